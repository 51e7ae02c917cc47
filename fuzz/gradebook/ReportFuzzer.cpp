// Any bytes as the texts that reach the report pages (course name, session name, question
// title, student name, vote, answer label): every page must keep the tag structure it has
// for plain texts, so no text can become markup.
#include "gradebook/reports/Reports_General.h"

#include "common/roster/DaviderChecksum.h"
#include "common/session/Lecture.h"

#include "framework/io/TextCodec.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// A roster of one student, S1, whose name is the text under test whatever ID is asked for. The
// name splits at its first space: "Ann Lee" gives "Ann" and "Lee", "Ann van Lee" gives "Ann" and
// "van Lee", and a name without a space has an empty last name.
class OneStudent : public gradebook::CourseRoster
{
public:
    QString name;
    QStringList studentIDs() override { return {QStringLiteral("S1")}; }
    QString studentName(const QString &) override { return name; }
    QString studentFirstName(const QString &) override { return name.section(QLatin1Char(' '), 0, 0); }
    QString studentLastName(const QString &) override { return name.section(QLatin1Char(' '), 1); }
    int type() override { return 0; }
    QString cmsName() override { return QStringLiteral("General"); }
};

class OneRegistration : public session::RegistrationLookup
{
public:
    // Only the first remote belongs to S1. Any other gets an empty string, so the second remote in
    // pagesWith votes without a registered student.
    QString studentForRemote(const QString &remote) const override
    {
        return remote == DaviderChecksum::normalisedRemoteID(1) ? QStringLiteral("S1") : QString();
    }
    QStringList remotesForStudent(const QString &) const override { return {DaviderChecksum::normalisedRemoteID(1)}; }
};

// The tag names of a page in order ("html", "/td", ...).
QStringList tagNames(const QString &page)
{
    QStringList tags;
    qsizetype at = 0;
    while ((at = page.indexOf(QLatin1Char('<'), at)) >= 0) {
        qsizetype end = at + 1;
        // A name ends at a space, at '>' or at the end of the page, so "<td width=5>" gives "td"
        // and attributes are not compared.
        while (end < page.size() && page.at(end) != QLatin1Char(' ') && page.at(end) != QLatin1Char('>'))
            ++end;
        tags.append(page.mid(at + 1, end - at - 1));
        // The end lies at least one character past the '<', so each round moves forward and the
        // loop stops.
        at = end;
    }
    return tags;
}

// Every page of the course with the six texts, joined.
QStringList pagesWith(const QStringList &texts)
{
    // Texts by index: 0 course, 1 session, 2 question title, 3 student name, 4 the registered
    // remote's vote, 5 the other remote's vote.
    static QTemporaryDir dir;
    session::SessionContext sessionContext;
    sessionContext.rootFolder = fw::FolderItem(dir.path());
    // A course name always, so that every page has its heading.
    const QString course = QStringLiteral("c") + texts.value(0);
    sessionContext.settings = [course](const QString &key) -> std::optional<QString> {
        if (key == QLatin1String("CourseName"))
            return course;
        if (key == QLatin1String("SessionPoints"))
            return QStringLiteral("Sum");
        return std::nullopt;
    };
    OneRegistration registration;
    // The contexts hold plain pointers to these locals, so both objects must stay alive until the
    // reports are written.
    sessionContext.registration = &registration;
    OneStudent roster;
    roster.name = texts.value(3);
    gradebook::GradebookContext context(sessionContext);
    context.roster = &roster;
    context.format = gradebook::ReportFormatter::framework(QStringLiteral("1.0"));
    gradebook::Sessions sessions(context);

    for (int s = 0; s < 2; ++s) {
        // The loop number completes the session name: L2403041000, then L2403041001.
        auto lecture = std::make_unique<gradebook::Lecture>(sessionContext, QStringLiteral("L240304100%1").arg(s));
        lecture->setLectureName(texts.value(1));
        gradebook::PollData *poll = lecture->newPoll(QStringLiteral("Q|AN|8"), QString());
        poll->Name = texts.value(2);
        // The different first letters keep the two votes non-empty and distinct even when both
        // texts are empty or equal, so the number of answers does not depend on the input.
        const QString vote = QStringLiteral("v") + texts.value(4);
        const QString other = QStringLiteral("w") + texts.value(5);
        const QString registered = DaviderChecksum::normalisedRemoteID(1);
        const QString stranger = DaviderChecksum::normalisedRemoteID(2);
        poll->Participants.addFirstVote(registered, vote, 1, 1);
        poll->Participants.addFirstVote(stranger, other, 1, 1);
        poll->responseCounts.set(fw::trim(vote), QStringLiteral("1"));
        poll->responseCounts.set(fw::trim(other), QStringLiteral("1"));
        poll->responsePoints.set(fw::trim(vote), 1.0);
        lecture->participants.add(registered);
        lecture->participants.add(stranger);
        // The move leaves the local pointer null, so the lecture must be filled before this line.
        sessions.mLectures.push_back(std::move(lecture));
    }
    // The participant lists are built once both lectures are in place, and before any report is
    // written.
    QStringList remotes, students;
    sessions.startParticipantList(remotes, students);
    sessions.finishParticipantList(remotes, students);

    gradebook::Reports_General reports(sessions);
    reports.blnLastName = reports.blnFirstName = reports.blnStudentID = true;
    QStringList pages;
    for (int s = 0; s < 2; ++s) {
        gradebook::Lecture &lecture = *sessions.mLectures[size_t(s)];
        const QString name = sessions.displayName(lecture, false);
        QString page;
        reports.WriteHTMLHeader(page, QStringLiteral("Student Session ") + name, course);
        reports.WriteHTMLStudentSessionReport(page, lecture, s);
        reports.WriteHTMLSessionSummary(page, lecture, s);
        pages.append(page);
    }
    QString term;
    reports.WriteHTMLHeader(term, QStringLiteral("Term"), course);
    reports.WriteHTMLStudentTermReport(term);
    reports.WriteHTMLStudentVotingReport(term);
    reports.WriteHTMLTermSummaryReport(term);
    gradebook::Reports_General::WriteHTMLFooter(term);
    pages.append(term);
    return pages;
}

// The tags of all pages run on in one list, so the order of the pages counts as well.
QStringList skeleton(const QStringList &pages)
{
    QStringList tags;
    for (const QString &page : pages)
        tags += tagNames(page);
    return tags;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Built once, on the first input, and kept as the measure for all later ones.
    static const QStringList golden =
        skeleton(pagesWith({QStringLiteral("Course"), QStringLiteral("Session"), QStringLiteral("Title"),
                            QStringLiteral("Ann Lee"), QStringLiteral("x"), QStringLiteral("y")}));
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // A zero character separates the texts: "A", zero, "B" gives course "A", session "B" and four
    // empty texts. Anything after the sixth is ignored.
    QStringList texts = fw::decodeUtf8(bytes).split(QChar(0));
    while (texts.size() < 6)
        texts.append(QString());
    // One tag more, fewer or renamed makes the lists differ, and the abort reports the input to
    // the fuzzer.
    if (skeleton(pagesWith(texts)) != golden)
        std::abort();
    return 0;
}

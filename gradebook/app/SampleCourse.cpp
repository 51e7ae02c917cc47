#include "gradebook/app/SampleCourse.h"

#include "gradebook/app/CourseArgument.h"
#include "common/ui/CourseList.h"
#include "common/ui/DialogUtils.h"

#include "common/roster/DaviderChecksum.h"
#include "common/session/Lecture.h"

#include "framework/io/FileData.h"
#include "framework/io/NoReplace.h"

#include <cerrno>

namespace gradebook::SampleCourse {

namespace {

struct Student
{
    const char *last;
    const char *first;
    const char *id;
    int remote; // 0: none registered
};

const Student kStudents[] = {
    {"Alvarez", "Marta", "malvarez", 101}, {"Brook", "Tobias", "tbrook", 102},   {"Chen", "Li", "lchen", 103},
    {"Dubois", "Amélie", "adubois", 104},  {"Eriksen", "Nils", "neriksen", 105}, {"Fischer", "Hanna", "hfischer", 106},
    {"Garcia", "Pablo", "pgarcia", 107},   {"Huang", "Mei", "mhuang", 0},
};

// Each session: its ID (the date and time), name, the correct answer of each question and
// the answers of remotes 101..108 (" " for no answer) per question.
struct SessionSpec
{
    const char *id;
    const char *name;
    const char *correct;           // one letter per question
    const char *answers[3];        // per question: one letter per remote, "." for none
};

const SessionSpec kSessions[] = {
    {"L2409091000", "Introduction", "BA", {"BBABCBB.", "AAAACAA.", ""}},
    {"L2409161000", "Chapter 1 Quiz", "CDA", {"CCCACBC.", "DDBDDAD.", "AABAA.AA"}},
    {"L2409231000", "Chapter 2 Quiz", "ABE", {"AA.BAAAC", "BB.BCBBB", "EE.EDEEA"}},
    {"L2409301000", "Review", "DC", {"DDDD.DDD", "CACB.CCC", ""}},
};

} // namespace

fw::IoStatus write(const fw::FolderItem &course)
{
    if (auto s = course.createFolder(true); !s)
        return s;
    for (const char *name : {"SessionData", "Images", "Reports"}) {
        if (auto s = course.child(QString::fromLatin1(name)).createFolder(); !s)
            return s;
    }
    QString roster = QStringLiteral("! Lastname, Firstname, StudentID\r\n");
    QString remotes;
    for (const Student &s : kStudents) {
        roster += QString::fromUtf8(s.last) + QStringLiteral(", ") + QString::fromUtf8(s.first) + QStringLiteral(", ")
                  + QString::fromLatin1(s.id) + QStringLiteral("\r\n");
        if (s.remote)
            remotes += DaviderChecksum::normalisedRemoteID(std::int32_t(s.remote)) + QLatin1Char(',') + QString::fromLatin1(s.id)
                       + QStringLiteral("\r\n");
    }
    const fw::FolderItem data = course.child(QStringLiteral("SessionData"));
    if (auto s = fw::writeText(course.child(QStringLiteral("Roster.txt")), roster); !s)
        return s;
    if (auto s = fw::writeText(data.child(QStringLiteral("RemoteID.csv")), remotes); !s)
        return s;
    const QString settings = QStringLiteral("CourseName,") + QString::fromLatin1(courseName)
                             + QStringLiteral("\r\nCMS,General\r\nSessionPoints,Sum\r\nShowSessionSummaryHelp,False\r\n");
    if (auto s = fw::writeText(data.child(QStringLiteral("Config.csv")), settings); !s)
        return s;

    session::SessionContext context;
    context.rootFolder = course;
    for (const SessionSpec &spec : kSessions) {
        Lecture lecture(context, QString::fromLatin1(spec.id));
        lecture.setLectureName(QString::fromLatin1(spec.name));
        lecture.participationPoints = 1;
        const QByteArray correct(spec.correct);
        for (int q = 0; q < correct.size(); ++q) {
            const QString answer = QString(QChar(correct.at(q)));
            PollData *poll = lecture.newPoll(QStringLiteral("Question ") + QString::number(q + 1) + QStringLiteral("|MC|8"), answer);
            poll->responsePoints.set(answer, 2);
            lecture.pollIndex = q;
            const QByteArray votes(spec.answers[q]);
            for (int r = 0; r < votes.size(); ++r) {
                if (votes.at(r) == '.')
                    continue;
                const QString vote = QString(QChar(votes.at(r)));
                lecture.recordVote(vote, DaviderChecksum::normalisedRemoteID(std::int32_t(101 + r)), 2 + r);
                poll->recordCount(vote);
            }
        }
        // The bytes a save writes, without its lock and box: the folder is nobody else's yet.
        if (auto s = fw::writeBytes(lecture.dataFile(), lecture.sessionBytes()); !s)
            return s;
    }
    return {};
}

namespace {

// Where the course is made before it is given its name: hidden from the choosers, and
// left by a run that could not finish it only until the next try.
const char *const kScratchName = ".Sample Course.making";

fw::IoStatus makeInto(const fw::FolderItem &classes, const fw::FolderItem &course)
{
    if (auto s = classes.createFolder(true); !s)
        return s;
    const fw::FolderItem scratch = classes.child(QString::fromLatin1(kScratchName));
    if (scratch.exists()) {
        if (auto s = scratch.removeRecursively(); !s)
            return s;
    }
    fw::IoStatus s = write(scratch);
    if (s)
        s = fw::renameNoReplace(scratch, course);
    if (!s)
        (void)scratch.removeRecursively(); // what stays is hidden, and removed at the next try
    return s;
}

} // namespace

Outcome createIfNoCourse(const fw::FolderItem &classes)
{
    Outcome outcome;
    if (!CourseList::courseRows(classes, {}).empty())
        return outcome;
    outcome.status = makeInto(classes, classes.child(QString::fromLatin1(courseName)));
    if (!outcome.status && outcome.status.code() == EEXIST && !CourseList::courseRows(classes, {}).empty())
        return {}; // a course of that name came meanwhile: no sample is wanted any more
    if (!outcome.status) {
        DialogUtils::ShowMessage(QStringLiteral("The sample course could not be made."), QStringLiteral("Scorva"), nullptr,
                                 outcome.status.message()
                                     + QStringLiteral(". Nothing of it was kept; it is made the next time Scorva starts with "
                                                      "no course."));
        return outcome;
    }
    outcome.made = true;
    // Not remembered, the sample is still the chooser's only row; its close remembers the
    // course chosen (and tells when it cannot).
    (void)rememberCourse(classes, QString::fromLatin1(courseName));
    return outcome;
}

} // namespace gradebook::SampleCourse

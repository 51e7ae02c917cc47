// The report pages: the page set of a small course byte for byte, its links and anchors, the
// escaping of every text from sessions, the roster and the settings, and a failed write.
#include "ReportCourse.h"

#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"

#include <QFile>
#include <QRegularExpression>

using gradebooktest::Question;
using gradebooktest::remote;
using reporttest::ReportCourse;

namespace {

// TEST_DATA_DIR has to be a string literal macro, since it is joined to the rest at compile time.
const QString kGolden = QStringLiteral(TEST_DATA_DIR "/golden/");

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class ReportPagesTest : public ReportCourse
{
};

TEST_F(ReportPagesTest, PageSetMatchesTheGoldenFiles)
{
    build();
    std::vector<std::pair<int, int>> progress;
    const gradebook::PageSetResult result =
        reports.writePageSet(root(), [&](int page, int total) { progress.emplace_back(page, total); });
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_EQ(result.pagesWritten, 9);
    ASSERT_EQ(progress.size(), 9u);
    // The page number passed to the callback counts from 0, so the ninth and last call reports 8
    // of 9.
    EXPECT_EQ(progress.back(), std::make_pair(8, 9));

    const QMap<QString, QByteArray> written = pages();
    // The list must stay in path order, because pages() returns a sorted map. An extra or missing
    // page fails here, before any contents are compared.
    const QStringList expected = {QStringLiteral("Reports/SessionDetail_1.html"), QStringLiteral("Reports/SessionDetail_2.html"),
                                  QStringLiteral("Reports/SessionDetail_3.html"), QStringLiteral("Reports/SessionSummary_1.html"),
                                  QStringLiteral("Reports/SessionSummary_2.html"), QStringLiteral("Reports/SessionSummary_3.html"),
                                  QStringLiteral("Reports/StudentTermReport.html"), QStringLiteral("Student_Voting_Data.html"),
                                  QStringLiteral("Term_Summary.html")};
    ASSERT_EQ(written.keys(), expected);
    // With this variable set, the run overwrites the golden files with the present output and
    // compares no contents, so a pass then says nothing about the pages themselves.
    const bool update = qEnvironmentVariableIsSet("GRADEBOOK_UPDATE_GOLDEN");
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        // The golden folder is flat: Reports/SessionDetail_1.html is kept as
        // Reports_SessionDetail_1.html. The key is copied first because replace() changes its
        // string in place.
        const QString golden = kGolden + QString(it.key()).replace(QLatin1Char('/'), QLatin1Char('_'));
        if (update) {
            QFile out(golden);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(it.value());
            continue;
        }
        QFile in(golden);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << golden.toStdString();
        EXPECT_EQ(it.value().toStdString(), in.readAll().toStdString()) << it.key().toStdString();
    }
}

TEST_F(ReportPagesTest, EveryLinkAndAnchorResolves)
{
    build();
    ASSERT_TRUE(reports.writePageSet(root()).ok);
    const QMap<QString, QByteArray> written = pages();
    // Group 1 takes an optional opening quote and \1 demands the same at the end, so href="a.html"
    // and HREF=a.html both match; group 2 is the bare target.
    static const QRegularExpression link(QStringLiteral("(?:HREF|href|SRC)=(\"?)([^\" >]+)\\1"));
    int links = 0;
    for (auto it = written.constBegin(); it != written.constEnd(); ++it) {
        const QString page = QString::fromUtf8(it.value());
        // Relative links count from the page's own folder, which is Reports for some pages and the
        // course folder for others.
        const QString folder = QFileInfo(dir.file(it.key())).path();
        auto m = link.globalMatch(page);
        while (m.hasNext()) {
            const QString target = m.next().captured(2);
            // x.html#q2 splits into the file x.html and the anchor q2. A target of only #q2 has no
            // file part and means the page itself.
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            const QString path = file.isEmpty() ? dir.file(it.key()) : QDir::cleanPath(folder + QLatin1Char('/') + file);
            ASSERT_TRUE(QFileInfo::exists(path)) << it.key().toStdString() << " -> " << target.toStdString();
            if (!anchor.isEmpty()) {
                QFile in(path);
                ASSERT_TRUE(in.open(QIODevice::ReadOnly));
                // Anchors are expected without quotes, and the closing '>' is part of the search
                // text, so q1 is not found in q10.
                EXPECT_TRUE(in.readAll().contains(("<a name=" + anchor + ">").toUtf8()))
                    << it.key().toStdString() << " -> " << target.toStdString();
            }
            ++links;
        }
    }
    // Guards against an empty pass: if the pattern stopped matching, the loops above would check
    // nothing.
    EXPECT_GT(links, 30);
}

TEST_F(ReportPagesTest, TextsFromSessionsRosterAndSettingsAreEscaped)
{
    reporttest::Texts t;
    t.course = QStringLiteral("<b>Bio</b> & \"Chem\"");
    t.firstTitle = QStringLiteral("<script>alert('q')</script>");
    t.sessionName = QStringLiteral("<i>Forces</i> & more");
    t.studentName = QStringLiteral("<u>Mary</u> O'Hara&Co");
    t.vote = QStringLiteral("<img src=x onerror=alert(1)>");
    // Three accepted answers, the last long enough to be broken over two lines.
    t.correct = QStringLiteral("<b>|a&b|this is a long answer <x>");
    build(t);
    ASSERT_TRUE(reports.writePageSet(root()).ok);
    const QMap<QString, QByteArray> written = pages();
    const QByteArray all = [&] {
        QByteArray joined;
        for (const QByteArray &page : written)
            joined += page;
        return joined;
    }();
    // The pages use tags such as <b> themselves, so a needle like <b>Bio includes text that only
    // the course name brings in.
    for (const char *raw : {"<b>Bio", "<script>", "<i>Forces", "<u>Mary", "<img src=x", "<x>", "O'Hara", "a&b"})
        EXPECT_FALSE(all.contains(raw)) << raw;
    // Escaping has to follow the other text steps. The answer is put in capitals and broken after
    // 20 raw characters (THIS IS A LONG ANSWE), so no entity such as &lt; is capitalised, cut or
    // counted at its longer length. The suffix -2 of the second session follows its escaped name.
    for (const char *escaped : {"&lt;b&gt;Bio&lt;/b&gt; &amp; &quot;Chem&quot;", "&lt;script&gt;alert(&#39;q&#39;)&lt;/script&gt;",
                                "&lt;i&gt;Forces&lt;/i&gt; &amp; more-2", "O&#39;Hara&amp;Co", "&lt;u&gt;Mary&lt;/u&gt;",
                                "&lt;img src=x onerror=alert(1)&gt;", "&lt;B&gt;, A&amp;B,</br>THIS IS A LONG ANSWE</br>R &lt;X&gt;"})
        EXPECT_TRUE(all.contains(escaped)) << escaped;
}

TEST_F(ReportPagesTest, FailedPageKeepsOldPagesAndStops)
{
    build();
    // The old contents show afterwards which files were left alone.
    dir.write(QStringLiteral("Reports/SessionSummary_2.html"), "old summary");
    dir.write(QStringLiteral("Term_Summary.html"), "old term");
    const fw::FolderItem failing = root().child(QStringLiteral("Reports")).child(QStringLiteral("SessionSummary_2.html"));
    gradebook::PageSetResult result;
    QStringList inUse;
    // The message comes while the progress window is up; the run closes it afterwards.
    context.ui.showFileInUse = [&](const fw::FolderItem &file) {
        inUse.append(file.name() + (progressOpen > 0 ? QStringLiteral(" (progress up)") : QString()));
    };
    {
        // The fault covers both runs: writeReports() shows the user's side, with the message and
        // the progress window, and writePageSet() gives the result fields checked below.
        fw::ScopedIoFault fault(failing, fw::IoFault::Write);
        EXPECT_FALSE(reports.writeReports());
        EXPECT_EQ(inUse, QStringList{QStringLiteral("SessionSummary_2.html (progress up)")});
        EXPECT_EQ(progressOpen, 0);
        result = reports.writePageSet(root());
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.failedFile, failing);
    // Four pages come before the failing one. The run stops there, so the term summary keeps its
    // old text and the voting data page is not created.
    EXPECT_EQ(result.pagesWritten, 4);
    EXPECT_EQ(dir.read(QStringLiteral("Reports/SessionSummary_2.html")), QByteArray("old summary"));
    EXPECT_EQ(dir.read(QStringLiteral("Term_Summary.html")), QByteArray("old term"));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Reports/SessionSummary_1.html"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Student_Voting_Data.html"))));
}

TEST_F(ReportPagesTest, FrameAndQuestionTypes)
{
    QString head;
    // Only the two ends of the header are compared; the text between them is left open.
    reports.WriteHTMLHeader(head, QStringLiteral("Term Summary"), QString());
    EXPECT_TRUE(head.startsWith(QStringLiteral("<html><head>\n<STYLE TYPE='text/css'>\n")));
    EXPECT_TRUE(head.endsWith(QStringLiteral("Report </title><meta name=\"generator\" content=\"Scorva 6.2.4\"></head><body>")));
    QString footer;
    gradebook::Reports_General::WriteHTMLFooter(footer);
    EXPECT_EQ(footer, QStringLiteral("</body></html>"));

    // Outer blanks and letter case are ignored, and an unknown or empty code counts as multiple
    // choice.
    const std::pair<const char *, const char *> types[] = {
        {" nu ", "Numeric"}, {"AN", "Alphanumeric"}, {"mc", "Multiple Choice"}, {"XY", "Multiple Choice"}, {"", "Multiple Choice"}};
    for (const auto &[code, name] : types)
        EXPECT_EQ(gradebook::Reports_General::Get_QuestionType(QString::fromLatin1(code)), QString::fromLatin1(name)) << code;
}

TEST_F(ReportPagesTest, ParticipantLabelsFollowTheFlags)
{
    roster.names = {{QStringLiteral("S1"), QStringLiteral("Mary_Ann Smith_Jones")}, {QStringLiteral("S2"), QStringLiteral("Smith")}};
    registration.add(remote(1), QStringLiteral("S1"));
    struct Case
    {
        bool last, first, id, remote;
        QString participant;
        // No value means that the participant gets no label at all.
        std::optional<QString> label;
    };
    const QString r1 = remote(1);
    // S2 has no remote, so the remote alone gives no label, while ID and remote give "S2," with an
    // empty last part. S9 is not on the roster, so its ID replaces the name and is not repeated
    // when the ID is asked for too. The unregistered remote appears once even with all four flags
    // on.
    const Case cases[] = {
        {true, true, false, false, QStringLiteral("S1"), QStringLiteral("Smith Jones,Mary Ann")},
        {true, true, false, false, QStringLiteral("S2"), QStringLiteral("Smith,Smith")},
        {true, false, false, true, QStringLiteral("S2"), QStringLiteral("Smith,")},
        {false, false, true, false, QStringLiteral("S9"), QStringLiteral("S9")},
        {true, false, false, false, QStringLiteral("S9"), QStringLiteral("S9")},
        {true, false, true, false, QStringLiteral("S9"), QStringLiteral("S9")},
        {false, false, false, true, QStringLiteral("S1"), r1},
        {false, false, false, true, QStringLiteral("S2"), std::nullopt},
        {false, false, true, true, QStringLiteral("S2"), QStringLiteral("S2,")},
        {true, true, true, true, remote(5), remote(5)},
    };
    for (const Case &c : cases) {
        // All four flags are set for every case, so nothing carries over from the one before.
        reports.blnLastName = c.last;
        reports.blnFirstName = c.first;
        reports.blnStudentID = c.id;
        reports.blnRemoteID = c.remote;
        EXPECT_EQ(reports.participantLabel(c.participant), c.label) << c.participant.toStdString();
    }
}

// The row of a participant's label on a student session page, up to its end.
QString rowOf(const QString &page, const QString &label)
{
    // The '>' in front and the blank and tag behind pin down the whole label, so S1 is not found
    // inside "Smith Jones,Mary Ann,S1".
    const qsizetype at = page.indexOf(QLatin1Char('>') + label + QStringLiteral(" </font>"));
    if (at < 0)
        return QString();
    return page.mid(at, page.indexOf(QStringLiteral("</tr>"), at) - at);
}

TEST_F(ReportPagesTest, StudentSessionRowsFindTheirVotesWhateverTheRemotesCase)
{
    // A web ID as the registration spells it and as the session file holds it.
    const std::pair<QString, QString> spellings[] = {
        {QStringLiteral("#ABCDEF123456"), QStringLiteral("#abcdef123456")},
        {QStringLiteral("#abcdef123456"), QStringLiteral("#ABCDEF123456")},
        {QStringLiteral("#AbCdEf123456"), QStringLiteral("#AbCdEf123456")},
    };
    roster.names = {{QStringLiteral("S1"), QStringLiteral("Ann Lee")}, {QStringLiteral("S2"), QStringLiteral("Bob Ray")}};
    // Leaves only the student ID, which the fixture turns on, so the labels are plain S1 and S2.
    reports.blnLastName = reports.blnFirstName = false;
    int n = 0;
    for (const auto &[registered, voted] : spellings) {
        SCOPED_TRACE(voted.toStdString());
        // Each round needs a fresh registration so that only its own spelling of the remote is on
        // record. The sessions do pile up: round n adds one more, read at index n - 1.
        registration = gradebooktest::MemoryRegistration();
        registration.add(registered, QStringLiteral("S1"));
        registration.add(remote(2), QStringLiteral("S2"));
        Question a;
        a.name = QStringLiteral("First");
        a.correct = QStringLiteral("B");
        a.votes = {{voted, QStringLiteral("B")}, {remote(2), QStringLiteral("A")}};
        Question b;
        b.name = QStringLiteral("Second");
        // The voters come in the opposite order to the first question, so matching votes by
        // position would put the wrong letters in the rows.
        b.votes = {{remote(2), QStringLiteral("D")}, {voted, QStringLiteral("C")}};
        Question c;
        c.name = QStringLiteral("Third");
        c.votes = {{remote(2), QStringLiteral("E")}};
        // For n = 1 this gives L2403011000, the same shape as the ids in build().
        addSession(QStringLiteral("L24030%1").arg(++n) + QStringLiteral("1000"), QStringLiteral("Forces"), {a, b, c});
        sessions.forceReload();
        ASSERT_EQ(sessions.sessionCount(true), n);
        QString page;
        reports.WriteHTMLStudentSessionReport(page, *sessions.session(n - 1), n - 1);
        // Taking the pieces from index 2 drops the first two cells and keeps the votes: green for
        // the right answer, plain where the question has no right answer, and NV where S1 did not
        // vote.
        EXPECT_EQ(rowOf(page, QStringLiteral("S1")).section(QStringLiteral("</td>"), 2),
                  QStringLiteral("<td align=center><font color=#69C44D><b>B</b></font></td>"
                                 "<td align=center>C</td><td align=center><i>NV</i></td>"));
        // The wrong A is red. S2's remote is spelled alike on both sides, so this row must stay
        // the same in every round.
        EXPECT_EQ(rowOf(page, QStringLiteral("S2")).section(QStringLiteral("</td>"), 2),
                  QStringLiteral("<td align=center><font color=#FF0000><b>A</b></font></td>"
                                 "<td align=center>D</td><td align=center>E</td>"));
    }
}

// One reports object is used three times with different flags; a label kept from an earlier run
// would leave the expected row missing.
TEST_F(ReportPagesTest, LabelsFollowTheFlagsOfEachRun)
{
    build();
    const QString r1 = remote(1);
    ASSERT_TRUE(reports.writePageSet(root()).ok);
    EXPECT_FALSE(rowOf(QString::fromUtf8(dir.read(QStringLiteral("Reports/SessionDetail_1.html"))),
                       QStringLiteral("Smith Jones,Mary Ann,S1")).isEmpty());
    reports.blnLastName = reports.blnFirstName = reports.blnStudentID = false;
    reports.blnRemoteID = true;
    ASSERT_TRUE(reports.writePageSet(root()).ok);
    EXPECT_FALSE(rowOf(QString::fromUtf8(dir.read(QStringLiteral("Reports/SessionDetail_1.html"))), r1).isEmpty());
    reports.blnStudentID = true;
    reports.blnRemoteID = false;
    QString alone;
    // A single page written outside a page set must follow the present flags too.
    reports.WriteHTMLStudentSessionReport(alone, *sessions.session(0), 0);
    EXPECT_FALSE(rowOf(alone, QStringLiteral("S1")).isEmpty());
}

} // namespace

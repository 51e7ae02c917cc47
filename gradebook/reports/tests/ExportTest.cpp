// The generic session data export (columns, quoting, failures) and the grade export dispatch
// (the writer of each course system, the Sapling file, the roster hand-off).
#include "ReportCourse.h"

#include "common/roster/StudentRoster.h"

#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"
#include "framework/testing/SystemReason.h"

#include <cerrno>

using gradebooktest::remote;
using reporttest::ReportCourse;

namespace {

// Answers both dialogs of the generic export in advance, so a test only picks columns and sessions
// and compares the text.
class GenericExportTest : public ReportCourse
{
protected:
    // Runs the export with the choices into "out.csv"; the file's text, or none on failure.
    std::optional<QString> run(const gradebook::ExportChoices &choices, const std::vector<gradebook::Lecture *> &list)
    {
        context.ui.exportOptions = [choices] { return std::optional<gradebook::ExportChoices>(choices); };
        // Whatever name the export proposes, the file goes to target(), from where the text is
        // read back.
        context.ui.saveFileDialog = [this](const QString &, const QString &, const QString &, const QString &,
                                           const QString &) { return std::optional<fw::FolderItem>(target()); };
        if (!reports.WroteGenericExport(list, QString()))
            return std::nullopt;
        return QString::fromUtf8(dir.read(QStringLiteral("out.csv")));
    }
    fw::FolderItem target() const { return root().child(QStringLiteral("out.csv")); }
};

// Zeros appear as a bare 0 and other figures with two decimals. The second session of the same
// name is headed Forces-2, and the one without a name gets its date, 3/6/24 for L2403061000.
TEST_F(GenericExportTest, DefaultColumns)
{
    build();
    const std::optional<QString> text = run({}, sessions.lectures());
    ASSERT_TRUE(text);
    // S1 has 2 + 3 points and 1 for participation in Forces, then 2 in the third session: 6 + 2 =
    // 8. S3 has no votes and still gets a row, as does the unregistered remote, whose votes earn
    // 0.
    EXPECT_EQ(*text, QStringLiteral("Student ID,Total,Forces,Forces-2,3/6/24\r\n"
                                    "S1,8.00,6.00,0,2.00\r\n"
                                    "S2,2.00,1.00,1.00,0\r\n"
                                    "S3,0,0,0,0\r\n")
                         + remote(5) + QStringLiteral(",0,0,0,0\r\n"));
    ASSERT_TRUE(context.lastSavedFolder);
    EXPECT_EQ(*context.lastSavedFolder, target());
}

TEST_F(GenericExportTest, EveryColumnWithQuotedAndEmptyCells)
{
    reporttest::Texts t;
    // The space parts first name from last, and an underscore stands for a blank inside one of
    // them, so this gives "Smith, Jr" and "Mary". The comma then forces quotes around the cell.
    t.studentName = QStringLiteral("Smith,_Jr Mary"); // first name with a comma
    build(t);
    roster.names.insert(QStringLiteral("S4"), QString()); // on the roster without a name
    // build() has already loaded the sessions, so the roster entry added since needs a reload; the
    // session is renamed only after it.
    sessions.forceReload();
    // Quotes inside a cell are doubled and the whole cell is quoted, as the headers below expect.
    sessions.session(0)->setLectureName(QStringLiteral("Forces \"A\""));
    gradebook::ExportChoices all;
    all.lastName = all.firstName = all.studentID = all.remoteID = true;
    all.aggPerformance = all.aggParticipation = all.aggTotal = true;
    all.performance = all.participation = all.total = true;
    const std::vector<gradebook::Lecture *> first = {sessions.session(0)};
    const std::optional<QString> text = run(all, first);
    ASSERT_TRUE(text);
    const QStringList lines = text->split(QStringLiteral("\r\n"));
    // The text ends in a line break, so the split yields an empty seventh piece. Stopping here on
    // a wrong count also keeps the at() calls below in range.
    ASSERT_EQ(lines.size(), 7) << text->toStdString(); // header, five participants, end
    EXPECT_EQ(lines.at(0), QStringLiteral("Last Name,First Name,Student ID,Remote ID,Aggregate Performance,"
                                          "Aggregate Participation,Aggregate Total,\"Forces \"\"A\"\" Performance\","
                                          "\"Forces \"\"A\"\" Participation\",\"Forces \"\"A\"\" Total\""));
    EXPECT_EQ(lines.at(1), QStringLiteral("Mary,\"Smith, Jr\",S1,") + remote(1) + QStringLiteral(",5.00,1.00,6.00,5.00,1.00,6.00"));
    // A one-word name fills both name columns, and a student without a remote shows the student ID
    // in the remote column. A zero aggregate performance keeps its decimals, unlike the other
    // zeros.
    EXPECT_EQ(lines.at(3), QStringLiteral("Cher,Cher,S3,S3,0.00,0,0,0,0,0"));
    // An empty roster name leaves both name cells empty instead of falling back to the ID.
    EXPECT_EQ(lines.at(4), QStringLiteral(",,S4,S4,0.00,0,0,0,0,0"));
    // An unregistered remote stands in for all four identity cells.
    EXPECT_EQ(lines.at(5), QStringList(4, remote(5)).join(QLatin1Char(',')) + QStringLiteral(",0.00,0,0,0,0,0"));
    EXPECT_EQ(lines.at(6), QString());
}

// S3 has no remote, so its row is gone. With no sessions chosen, Total sums nothing and is 0 even
// for S1, who has 8 over the whole course.
TEST_F(GenericExportTest, RemoteOnlyLeavesOutParticipantsWithoutARemote)
{
    build();
    gradebook::ExportChoices only;
    only.studentID = false;
    only.remoteID = true;
    const std::optional<QString> text = run(only, {});
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, QStringLiteral("Remote ID,Total\r\n") + remote(1) + QStringLiteral(",0\r\n") + remote(2)
                         + QStringLiteral(",0\r\n") + remote(5) + QStringLiteral(",0\r\n"));
}

TEST_F(GenericExportTest, CancelAndWriteFailure)
{
    build();
    // An empty optional is a cancelled options dialog: the export returns false and shows no
    // message.
    context.ui.exportOptions = [] { return std::optional<gradebook::ExportChoices>(); };
    EXPECT_FALSE(reports.WroteGenericExport(sessions.lectures(), QString()));
    EXPECT_TRUE(messages.isEmpty());

    dir.write(QStringLiteral("out.csv"), "old export");
    context.writeException = QStringLiteral("Could not write [filename].");
    // The fault lasts until the end of the test. The expected message joins the system's reason
    // with the context's template, in which [filename] has become out.csv.
    fw::ScopedIoFault fault(target(), fw::IoFault::Write, ENOSPC);
    EXPECT_FALSE(run({}, sessions.lectures()));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Cannot write ") + target().path()
                                    + QStringLiteral(": ") + fw::testing::systemReason(ENOSPC) + QStringLiteral(".|Scorva|Could not write out.csv.")});
    // A failed write must leave the earlier export as it was.
    EXPECT_EQ(dir.read(QStringLiteral("out.csv")), QByteArray("old export"));
}

// Replaces the writers with recorders, so the tests see which one a course system setting reaches,
// with which file name, and how each kind of outcome is reported.
class DispatchTest : public ReportCourse
{
protected:
    DispatchTest()
    {
        context.appFolder = fw::FolderItem(dir.file(QStringLiteral("app")));
        context.tempFolder = fw::FolderItem(dir.file(QStringLiteral("tmp")));
        // Writing this file creates the tmp folder, where the socket files are later looked for.
        dir.write(QStringLiteral("tmp/.keep"), "");
        // 6.2.4 is the lowest version for which the newer program name is expected;
        // SyncProgramNameByVersion tries both sides of it.
        context.versionMajor = 6;
        context.versionMinor = 2;
        context.versionPatch = 4;
        // The parts of the question are joined with '|' so that one string shows them all; the
        // reply is whatever answer holds at that moment.
        context.ui.askQuestion = [this](const QString &m, const QString &t, const QString &e, const QString &c,
                                        const QString &a) {
            messages.append(QStringList{m, t, e, c, a}.join(QLatin1Char('|')));
            return answer;
        };
        context.ui.launchBundle = [this](const fw::FolderItem &program) {
            launched.append(program.name());
            return true;
        };
        for (int kind = 1; kind <= 11; ++kind) {
            // kind is captured by value, so each writer logs its own number, while outcome is read
            // through this at the time of the call and can be changed between exports.
            reports.registerWriter(kind, [this, kind](gradebook::Reports_General &, const std::vector<gradebook::Lecture *> &,
                                                      const QString &file) {
                calls.append(QStringLiteral("%1:%2").arg(kind).arg(file));
                return outcome;
            });
        }
    }
    // Sets the course system and exports an empty session list. Returns the file name the
    // dispatcher hands back and, if asked, whether it succeeded.
    QString exportWith(const QString &cms, bool *ok = nullptr)
    {
        settings.insert(QStringLiteral("CMS"), cms);
        QString file;
        const bool result = reports.WroteCMSExport({}, file);
        if (ok)
            *ok = result;
        return file;
    }

    // The empty name leaves the dispatcher's own name, uploadfile.csv, in place.
    gradebook::ExportOutcome outcome = gradebook::ExportOutcome::written(QString());
    QStringList calls;
    QStringList launched;
    // 0 takes "Download Later", 1 takes "Download Roster".
    int answer = 0;
};

TEST_F(DispatchTest, EachSettingReachesItsWriter)
{
    // Pairs each setting with the expected log entry, kind and file name; only writer 4 is handed
    // a name. "moodle" here and "MOODLE" below reach the same writer, so letter case does not
    // matter.
    const std::pair<const char *, const char *> table[] = {
        {"Web CT V", "1:"}, {"bb", "2:"}, {"BLACKBOARD", "2:"}, {"BB73", "7:"}, {"BB80", "8:"}, {"ANGEL", "3:"},
        {"moodle", "4:MoodleUpload.xls"}, {"Web CT CE 4.1", "5:"}, {"Web CT CE 6.1", "6:"}, {"SAKAI", "9:"},
        {"D2L", "10:"}, {"Canvas", "11:"}};
    for (const auto &[cms, call] : table) {
        calls.clear();
        // Starts false so that a true must come from the call.
        bool ok = false;
        EXPECT_EQ(exportWith(QString::fromLatin1(cms), &ok), QStringLiteral("uploadfile.csv")) << cms;
        EXPECT_TRUE(ok);
        EXPECT_EQ(calls, QStringList{QString::fromLatin1(call)}) << cms;
    }
    // The Sapling file follows the main file and names the result.
    reports.blnDoSaplingExport = true;
    calls.clear();
    // Both calls of writer 4 return this same outcome; the log below tells the main file from the
    // Sapling file by the name passed in.
    outcome = gradebook::ExportOutcome::written(QStringLiteral("uploadfile_sapling.txt"));
    EXPECT_EQ(exportWith(QStringLiteral("MOODLE")), QStringLiteral("uploadfile_sapling.txt"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("4:MoodleUpload.xls"), QStringLiteral("4:uploadfile_sapling.txt")}));
}

// A setting that names no known system falls back to the generic export, here cancelled at its
// options dialog, which is why the result is false without a message.
TEST_F(DispatchTest, GeneralTypeTakesTheGenericExportAndAMissingWriterFails)
{
    build();
    int options = 0;
    context.ui.exportOptions = [&] {
        ++options;
        return std::optional<gradebook::ExportChoices>();
    };
    for (const char *cms : {"", "General", "Anything"}) {
        bool ok = true;
        exportWith(QString::fromLatin1(cms), &ok);
        EXPECT_FALSE(ok);
    }
    EXPECT_EQ(options, 3);
    EXPECT_TRUE(messages.isEmpty());

    // This instance has no writers registered but is built on the same sessions, so the setting
    // and the message log of the fixture still apply.
    gradebook::Reports_General bare(sessions);
    settings.insert(QStringLiteral("CMS"), QStringLiteral("SAKAI"));
    QString file;
    EXPECT_FALSE(bare.WroteCMSExport({}, file));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("Sakai")));
}

// Runs the outcomes under three setups: no sync program, one only in Resources, and one beside the
// gradebook. The log keeps growing, so it is cleared before each new setup.
TEST_F(DispatchTest, OnlyAMissingRosterAsksTheRosterQuestion)
{
    // Without the sync program: the writer's texts as they are.
    outcome = gradebook::ExportOutcome::rosterMissing(QStringLiteral("Canvas roster file \"roster.csv\" not found."));
    exportWith(QStringLiteral("CANVAS"));
    outcome = gradebook::ExportOutcome::failed(QStringLiteral("Error creating Canvas upload file"));
    exportWith(QStringLiteral("CANVAS"));
    // This outcome adds no text, so three exports leave two messages.
    outcome = gradebook::ExportOutcome::alreadyShown();
    exportWith(QStringLiteral("CANVAS"));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("Canvas roster file \"roster.csv\" not found."),
                                     QStringLiteral("Error creating Canvas upload file")}));

    // Only in "Resources": found for the writers, not for the question.
    dir.write(QStringLiteral("app/Resources/Pontivo"), "program");
    EXPECT_EQ(reports.GetCMSApp().path(), dir.file(QStringLiteral("app/Resources/Pontivo")));
    messages.clear();
    outcome = gradebook::ExportOutcome::rosterMissing(QStringLiteral("missing"));
    exportWith(QStringLiteral("CANVAS"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("missing")});

    // Beside the gradebook: the question for a missing roster, any other failure as itself.
    dir.write(QStringLiteral("app/Pontivo"), "program");
    // Present beforehand to show which of the two answers removes it.
    dir.write(QStringLiteral("tmp/restart.socket"), "");
    messages.clear();
    exportWith(QStringLiteral("CANVAS"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Canvas Roster not found|Scorva|Would you like to download your Canvas "
                                                   "roster now? (Recommended)|Download Later|Download Roster")});
    EXPECT_TRUE(launched.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("tmp/restart.socket")))); // "Download Later" changes nothing

    // This answer starts the program, leaves the two request files in tmp and removes
    // restart.socket.
    answer = 1;
    exportWith(QStringLiteral("CANVAS"));
    EXPECT_EQ(launched, QStringList{QStringLiteral("Pontivo")});
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("tmp/Roster.socket"))));
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("tmp/do_vtgo_sync.socket"))));
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("tmp/restart.socket"))));

    // The program is present and the answer is still 1, yet a failure other than a missing roster
    // asks nothing and shows its own text.
    messages.clear();
    outcome = gradebook::ExportOutcome::failed(QStringLiteral("Error creating Canvas upload file"));
    exportWith(QStringLiteral("CANVAS"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error creating Canvas upload file")});
}

TEST_F(DispatchTest, SyncProgramNameByVersion)
{
    dir.write(QStringLiteral("app/Resources/LMS Pontivo"), "program");
    // The version parts are compared in order: 6.3.0 counts as newer than 6.2.4 although its patch
    // is lower, and 6.1.9 as older although its patch is higher. The program file in Resources is
    // present for every row.
    const std::tuple<int, int, int, const char *> table[] = {
        {6, 2, 4, "LMS Pontivo.app"}, {6, 3, 0, "LMS Pontivo.app"}, {7, 0, 0, "LMS Pontivo.app"},
        {6, 2, 3, "Pontivo.app"},     {5, 9, 9, "Pontivo.app"},     {6, 1, 9, "Pontivo.app"}};
    for (const auto &[major, minor, patch, name] : table) {
        context.versionMajor = major;
        context.versionMinor = minor;
        context.versionPatch = patch;
        EXPECT_EQ(reports.GetPontivoAppName(), QString::fromLatin1(name)) << major << minor << patch;
    }
    (void)fw::FolderItem(dir.file(QStringLiteral("app/Resources/LMS Pontivo"))).remove();
    // The last row left 6.1.9, so this makes 6.5.9, which is new enough; with the file gone the
    // older name applies all the same.
    context.versionMinor = 5;
    EXPECT_EQ(reports.GetPontivoAppName(), QStringLiteral("Pontivo.app"));
}

} // namespace

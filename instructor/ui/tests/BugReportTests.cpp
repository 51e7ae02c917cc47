/*
 * Drives the error alert from the scripted answer to its result: nothing at all, a record appended
 * to SessionData/BugReports.txt, or a record together with a mail link. Answers are queued before
 * DialogUtils::FErrBox is called, because the modal run takes them in order. Afterwards the tests
 * read the captured links in opened and the file in the temporary course folder. The last tests
 * call BugReporting directly for the link, the stack trace and the version text.
 */
#include "Fixture.h"

#include "common/base/LogFileUtils.h"
#include "common/base/Preferences.h"
#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"
#include "framework/rt/Launch.h"
#include "framework/testing/SystemReason.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Window.h"
#include "instructor/ui/BugReporting.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <cerrno>
#include <optional>

using namespace fw::ui;

namespace {

// Gives each test a temporary course folder whose settings mix harmless rows with private ones, so
// a report can be checked both for what it carries and for what it leaves out.
struct BugReportTest : InstructorUiTest {
    fw::testing::TempDir dir;
    // Links the program asked the desktop to open, in order. The hook set in SetUp stores them
    // here instead of starting a mail program.
    std::vector<QUrl> opened;

    void SetUp() override
    {
        // The base set-up comes first because it creates app, which the next statement uses.
        InstructorUiTest::SetUp();
        app->RootFolder = fw::FolderItem(dir.path());
        dir.write("SessionData/Config.csv", "\"CourseName\",\"Physics 101\"\r\n\"WebCode\",\"ABC-SECRET-42\"\r\n"
                                            "\"WebPassword\",\"hunter2\"\r\n\"Timer\",30\r\n");
        const QString root = dir.path();
        // The path is captured by value: Preferences keeps the callback after SetUp has returned,
        // when a reference to root would dangle.
        Preferences::configure(Preferences::SettingsProfile::instructor(), [root] {
            return fw::FolderItem(root).child("SessionData").child("Config.csv");
        });
        // Returning true reports the link as opened. The hook holds this, so TearDown has to clear
        // it before the fixture goes away.
        fw::setOpenUrlHook([this](const QUrl &url) {
            opened.push_back(url);
            return true;
        });
        // The recent actions are shared by the whole process. Left over from an earlier test, they
        // would upset the numbering and the empty list that tests below expect.
        LogFileUtils::resetRecentActions();
        BugReporting::setExecutableName("Vottle");
    }
    void TearDown() override
    {
        fw::setOpenUrlHook({});
        BugReporting::setExecutableName({});
        Preferences::configure(Preferences::SettingsProfile::gradebook(), [] { return fw::FolderItem(); });
        // Comes last because the base TearDown destroys app.
        InstructorUiTest::TearDown();
    }
    QByteArray reports() const { return dir.read("SessionData/BugReports.txt"); }
};

} // namespace

// Three alerts are closed by the OK caption, by Escape and by Return. None of them may write a
// record or open a link, so neither key can send or save a report by accident.
TEST_F(BugReportTest, OkAndEscapeDoNothing)
{
    ScriptedAnswers answers;
    answers.then("OK").then(ScriptedAnswers::Escape).then(ScriptedAnswers::Return);
    for (int i = 0; i < 3; ++i)
        DialogUtils::FErrBox("Nil object in frmCommand.UIUpdate", nullptr);
    // The list needs its own parentheses: the preprocessor does not see braces as grouping, so the
    // commas would split the macro's arguments.
    EXPECT_EQ(answers.shown()[0].buttons, (QStringList{"OK", "Send Report", "Save Report"}));
    EXPECT_EQ(answers.shown()[0].className, "winAlertPanel");
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(QFile::exists(dir.file("SessionData/BugReports.txt")));
}

TEST_F(BugReportTest, SaveAppendsOneRecordAndKeepsEarlierOnes)
{
    LogFileUtils::LogAction("Start Session");
    LogFileUtils::LogAction("Poll Start");
    ScriptedAnswers answers;
    answers.then("Save Report").then("Save Report");
    DialogUtils::FErrBox("Out of bounds", nullptr);
    // Taken between the two saves. The final file must begin with exactly these bytes, which
    // proves that the second save appends and leaves the first record untouched.
    const QByteArray first = reports();
    DialogUtils::FErrBox("Out of bounds again", nullptr);
    const QString all = QString::fromUtf8(reports());
    EXPECT_TRUE(all.startsWith(QString::fromUtf8(first)));
    EXPECT_EQ(all.count("*****     Vottle Bug Report     *****     "), 2);
    EXPECT_TRUE(opened.empty());

    const QString record = QString::fromUtf8(first);
    // Ties this test to Linux; on another system the report would name that one.
    EXPECT_TRUE(record.contains("Operating System:\n    Linux\n\n"));
    EXPECT_TRUE(record.contains("Application:\n    Vottle\n\n"));
    EXPECT_TRUE(record.contains("Recent Actions:\n    00001 Start Session\n    00002 Poll Start\n\n"));
    EXPECT_TRUE(record.contains("Message Text:\nOut of bounds\n\n"));
    // The rows that are kept appear as they stand in the settings file, with their quotes and CRLF
    // line ends.
    EXPECT_TRUE(record.contains("Settings:\n\"CourseName\",\"Physics 101\"\r\n"));
    EXPECT_TRUE(record.contains("\"Timer\",30\r\n"));
    // Secrets stay out of the report.
    EXPECT_FALSE(record.contains("ABC-SECRET-42"));
    // The setting's name must be missing as well as its value: the whole row is left out, not just
    // blanked.
    EXPECT_FALSE(record.contains("WebCode"));
    EXPECT_FALSE(record.contains("hunter2"));
    EXPECT_TRUE(record.contains("Stack Trace:\n    "));
    EXPECT_FALSE(record.contains("MAC"));
}

// Sending does two things for one answer: it opens a mailto link and appends one record to the
// file, so the report exists locally whether or not the mail is ever sent.
TEST_F(BugReportTest, SendOpensOneMailAndSavesOneRecord)
{
    ScriptedAnswers answers;
    answers.then("Send Report");
    DialogUtils::FErrBox("Type mismatch & more?", nullptr);
    // Stops the test when nothing was opened, because front() on an empty vector is undefined.
    ASSERT_EQ(opened.size(), 1u);
    const QUrl url = opened.front();
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.path(), BugReporting::BugReportRecipients());
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue("subject", QUrl::FullyDecoded), "Vottle Bug Report");
    // The message contains an ampersand. Had it gone into the link unescaped, the body would end
    // there and the check for the whole message text would fail.
    const QString body = q.queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith("\n\n^^^^^^^^^^^^ IF POSSIBLE PLEASE DESCRIBE WHAT YOU WERE DOING BEFORE THE ERROR "
                                "OCCURRED ^^^^^^^^^^^^^\n\nApplication:\n    Vottle\n\n"));
    EXPECT_TRUE(body.contains("Message Text:\nType mismatch & more?\n\n"));
    EXPECT_FALSE(body.contains("ABC-SECRET-42"));
    EXPECT_EQ(QString::fromUtf8(reports()).count("Vottle Bug Report     *****"), 1);
}

TEST_F(BugReportTest, EmptyRecentActionsAndNoCourse)
{
    // With no actions logged, the section keeps its heading and an indented empty line, so the
    // layout of the report stays the same.
    EXPECT_TRUE(BugReporting::reportText("m").startsWith("Recent Actions:\n    \n\nMessage Text:\nm\n\n"));
    app->RootFolder = fw::FolderItem();
    ScriptedAnswers answers;
    answers.then("Save Report");
    DialogUtils::FErrBox("m", nullptr); // no course: nothing saved, and the teacher told so
    EXPECT_FALSE(QFile::exists(dir.file("SessionData/BugReports.txt")));
    // Two alerts for one call: the error itself, then the notice that the report was not saved. No
    // link is involved, as the answer was to save.
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[1].message, "The bug report could not be saved.");
    EXPECT_EQ(answers.shown()[1].explanation, "No course folder is open to hold it.");
}

// A full disk: the report not saved is told with the system's reason; "Don't Save" leaves the
// file as it was, Retry with room again appends the one record. Both when the file cannot be
// written and when its folder cannot be made.
TEST_F(BugReportTest, AReportThatCannotBeSavedIsToldAndRetryWithRoomSavesIt)
{
    const fw::FolderItem data = fw::FolderItem(dir.file("SessionData"));
    const fw::FolderItem file = data.child("BugReports.txt");
    // Each entry pairs the path where the fault is injected with the step that fails there:
    // writing the report file, or making the folder that should hold it.
    const struct {
        fw::FolderItem where;
        fw::IoFault fault;
    } roads[] = {{file, fw::IoFault::Write}, {data.child("SessionData"), fw::IoFault::MakeFolder}};
    for (const auto &road : roads) {
        SCOPED_TRACE(road.where.path().toStdString());
        // With SessionData itself as the course root, the report belongs in
        // SessionData/SessionData. That folder does not exist, so saving must create it first and
        // runs into the fault.
        if (road.fault == fw::IoFault::MakeFolder) // a course whose "SessionData" is not made yet
            app->RootFolder = data;
        const fw::FolderItem target = road.fault == fw::IoFault::MakeFolder ? road.where.child("BugReports.txt") : file;
        // Counts the record headings in the target file. A file that cannot be read counts as
        // empty, which covers the folder case, where it does not exist at first.
        const auto records = [&] {
            return QString::fromUtf8(fw::readBytes(target).valueOr(QByteArray())).count("Vottle Bug Report     *****");
        };
        // Counted once for both answers, so their order matters. From 0 records, "Don't Save" must
        // leave 0 and "Retry" must then give 1.
        const int before = records();
        for (const char *answer : {"Don't Save", "Retry"}) {
            // The fault lasts as long as this object. The optional lets the script end it early,
            // while the alert is still up; otherwise it ends with this pass of the loop, and the
            // next pass sets a new one.
            std::optional<fw::ScopedIoFault> full(std::in_place, road.where, road.fault, ENOSPC);
            ScriptedAnswers answers;
            answers.then("Save Report").then([&](ModalRun &run) {
                EXPECT_EQ(run.message, "The bug report could not be saved.");
                EXPECT_TRUE(run.explanation.contains(fw::testing::systemReason(ENOSPC))) << run.explanation.toStdString();
                EXPECT_EQ(run.buttons, (QStringList{"Retry", "Don't Save"}));
                if (QLatin1String(answer) == QLatin1String("Retry"))
                    full.reset();
                run.press(answer);
            });
            DialogUtils::FErrBox("Out of bounds", nullptr);
            // The error and one failure notice. A retry that failed again would bring up a third
            // alert.
            EXPECT_EQ(answers.shown().size(), 2u);
            EXPECT_EQ(records(), before + (QLatin1String(answer) == QLatin1String("Retry") ? 1 : 0)) << answer;
        }
    }
}

// Compares the raw text of the link, since a parsed URL would hide which characters were escaped.
TEST_F(BugReportTest, MailLinkEncodesSubjectAndBody)
{
    const QString plain = BugReporting::mailLink("a@x.example;b@y.example", "", "");
    // An empty subject falls back to the standard title, and an empty text leaves just the
    // standard opening, two line feeds (%0A) and a run of carets (%5E).
    EXPECT_TRUE(plain.startsWith("mailto:a@x.example;b@y.example?subject=Vottle%20Bug%20Report&body=%0A%0A%5E"));
    // "&body=" is 6 characters long, so this takes just the encoded body.
    const QString decoded = QUrl::fromPercentEncoding(plain.mid(plain.indexOf("&body=") + 6).toUtf8());
    EXPECT_TRUE(decoded.endsWith("\n\n")); // ends with the standard part

    const QString link = BugReporting::mailLink("a@x.example", "x=1&y=2 #3?", "My subject & co");
    EXPECT_TRUE(link.contains("?subject=My%20subject%20%26%20co&body="));
    EXPECT_TRUE(link.endsWith("%0A%0Ax%3D1%26y%3D2%20%233%3F"));
    // The single raw & and ? left are the link's own separators; those in the subject and text
    // became %26 and %3F. A raw # would start the fragment and cut off the rest of the body.
    EXPECT_EQ(link.count('&'), 1);
    EXPECT_EQ(link.count('?'), 1);
}

// An empty separator selects line breaks; a given one takes their place, which keeps the whole
// trace on a single line.
TEST_F(BugReportTest, StackTraceSeparator)
{
    const QString lines = BugReporting::stackTrace("");
    EXPECT_GT(lines.count('\n'), 1);
    const QString joined = BugReporting::stackTrace(" | ");
    EXPECT_FALSE(joined.contains('\n'));
    EXPECT_TRUE(joined.contains(" | "));
}

TEST_F(BugReportTest, VersionCarriesTheBuildTimeFixedInTheProgram)
{
    BugReporting::setVersion(3, 1, 0, 0);
    const QString body = BugReporting::ReportBody();
    // Checks just the shape of the build time, as its value differs between builds. The dots and
    // round brackets are escaped so that they match literally.
    EXPECT_TRUE(QRegularExpression("Version:\n    3\\.1\\.0\\.0 \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\)\n\n")
                    .match(body)
                    .hasMatch())
        << body.toStdString();
}

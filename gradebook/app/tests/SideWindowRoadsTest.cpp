// The roads through the side windows on the sample course: the export from the Export
// control through the chooser, the options (Back twice) and the save dialog to the file's
// bytes; the report run to its links; the student search and its file; the instructions.
#include "gradebook/app/App.h"
#include "gradebook/app/SampleCourse.h"
#include "gradebook/registration/frmStudent.h"
#include "gradebook/registration/winUnregistered.h"
#include "gradebook/summary/winNewSummary.h"
#include "gradebook/sidewindows/SideServices.h"
#include "gradebook/sidewindows/winChooseSession.h"
#include "gradebook/sidewindows/winExportOptions.h"
#include "gradebook/sidewindows/winGridHelp.h"
#include "gradebook/sidewindows/winNewExportOptions.h"
#include "gradebook/sidewindows/winReportInfo.h"
#include "gradebook/sidewindows/winSearch.h"
#include "gradebook/widgets/SmartSplitter.h"

#include "common/base/Preferences.h"
#include "common/ui/SearchField.h"
#include "framework/io/Markers.h"
#include "framework/io/Places.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"
#include "framework/ui/ModalHook.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using namespace gradebook;
using fw::ui::ModalRun;
using fw::ui::ScriptedAnswers;

namespace {

// Each test gets its own temporary root with a fresh sample course and an opened App, then drives
// the side windows by calling control handlers on the main window. Modal windows run inside those
// calls, so a test queues its ScriptedAnswers first and checks files, captions and window
// instances once the call returns. The constructor points the process-wide places at the root
// before anything is created there, and the destructor undoes this after the App is gone. Messages
// and opened pages are collected in lists instead of reaching the user.
class SideWindowRoads : public ::testing::Test {
protected:
    SideWindowRoads() : m_oldRoot(qgetenv(fw::places::rootVariable))
    {
        // The variable and the install root come first because the course is created in
        // classesFolder() straight after, and the tests later look for it under Classes/ in this
        // same temporary folder.
        qputenv(fw::places::rootVariable, root.path().toUtf8());
        fw::places::setInstallRoot(fw::FolderItem(root.path()));
        SampleCourse::createIfNoCourse(fw::places::classesFolder());
        App::Hooks h;
        h.msgBox = [this](const QString &m) { messages << m; };
        h.quit = [] {};
        h.showMainWindow = false;
        h.chooseCourse = [] {
            return std::optional<fw::FolderItem>(fw::places::classesFolder().child(QStringLiteral("Sample Course")));
        };
        app = std::make_unique<App>(h);
        EXPECT_TRUE(app->Event_Open());
        // Records the path and reports success, so a clicked report link starts no browser and the
        // test can compare the pages and their order.
        sideServices().openDocument = [this](const fw::FolderItem &page) {
            opened << page.path();
            return true;
        };
    }
    ~SideWindowRoads() override
    {
        // The App must go first: its hooks write to messages, which is declared after app and
        // would otherwise be destroyed before it. It also has to end while the places still point
        // at the temporary root.
        app.reset();
        fw::places::setInstallRoot({});
        qputenv(fw::places::rootVariable, m_oldRoot);
    }
    winNewSummary &main() { return *app->mainWindow(); }
    fw::FolderItem courseFolder() const { return app->RootFolder; }

    fw::testing::TempDir root;
    fw::testing::ScopedRuntimeFolder runtime;
    // Held by pointer because it can be built only after the constructor body has set the root,
    // and must be ended early in the destructor.
    std::unique_ptr<App> app;
    QStringList messages, opened;

private:
    QByteArray m_oldRoot;
};

// Ticks the given zero-based rows in column 0 and leaves the other rows as they are, so on a new
// chooser the rows passed are the whole selection.
void tick(winChooseSession &chooser, const std::vector<int> &rows)
{
    for (int row : rows)
        chooser.lstSessions->setCellCheck(row, 0, true);
}

// Three choosers take part: the one opened here directly, with row 0 ticked, and one after each
// Back, with row 1 and then rows 2 and 0. The file must reflect the last selection alone.
TEST_F(SideWindowRoads, ExportFromTheControlThroughBackTwiceToTheSavedFile)
{
    Sessions &sessions = app->course()->sessions;
    // Rows 0, 1 and 2 are ticked below, so fewer than three sessions would make the script
    // meaningless; the test stops here instead.
    ASSERT_GE(sessions.sessionCount(true), 3);
    const QString first = sessions.displayName(*sessions.session(0), false).trimmed();
    const QString third = sessions.displayName(*sessions.session(2), false).trimmed();

    main().clkExport_MouseDown();
    winChooseSession *chooser = winChooseSession::existing();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->lstSessions->listCount(), sessions.sessionCount(true));
    EXPECT_EQ(chooser->cmdExport->caption(), QStringLiteral("Next"));
    EXPECT_EQ(chooser->lstSessions->list(0), first);

    ScriptedAnswers answers;
    // Counted inside the script because a failed ASSERT there leaves just the lambda, not the
    // test. The final value of 2 proves that both Back presses led to a chooser.
    int choosersSeen = 0;
    // The hook runs after this statement ends, so it keeps its own copy of the rows: an
    // initializer_list would point at an array that is gone by then.
    const auto nextWith = [&](std::initializer_list<int> rows) {
        // The reference capture covers choosersSeen, which must outlive the scripted run; it does,
        // as the run takes place within the push further down.
        return [&, rows = std::vector<int>(rows)](ModalRun &run) {
            auto *c = dynamic_cast<winChooseSession *>(run.window);
            ASSERT_NE(c, nullptr);
            ++choosersSeen;
            for (int row = 0; row < c->lstSessions->listCount(); ++row)
                EXPECT_FALSE(c->lstSessions->cellCheck(row, 0)); // a new chooser: nothing ticked
            EXPECT_FALSE(c->chkSapling->value());
            tick(*c, rows);
            run.press(QStringLiteral("Next"));
        };
    };
    // The answers are used in queue order, one per modal window: options, chooser, options,
    // chooser, options, save dialog, message. A window added to or dropped from the road shifts
    // each later answer.
    answers.then(QStringLiteral("Back"))      // options of the first export
        .then(nextWith({1}))                  // the chooser Back showed
        .then(QStringLiteral("Back"))         // options of the second export
        .then(nextWith({2, 0}))               // the chooser of the second Back
        .then([](ModalRun &run) {             // options of the third export
            auto *o = dynamic_cast<winNewExportOptions *>(run.window);
            ASSERT_NE(o, nullptr);
            // This box is what puts the Last Name column in front of Student ID in the expected
            // heading.
            o->chkLastName->setValue(true);
            run.press(QStringLiteral("Export"));
        })
        .then(QStringLiteral("Save"), QStringLiteral("Grades.csv"))
        .then(QStringLiteral("OK")); // "Export Complete"
    // The script must be complete before the push, since the whole chain of windows runs inside it
    // and the checks below follow at once.
    tick(*chooser, {0});
    chooser->cmdExport->push();

    EXPECT_EQ(choosersSeen, 2);
    // Nothing pending means each scripted window appeared; nothing unanswered means no further one
    // did.
    EXPECT_EQ(answers.pending(), 0);
    EXPECT_EQ(answers.unanswered(), 0);
    const QByteArray csv = root.read(QStringLiteral("Classes/Sample Course/Grades.csv"));
    // Rows were ticked as 2, then 0, yet the first session comes before the third: columns follow
    // session order, not tick order. The line end right after the third name shows that row 1,
    // ticked in an abandoned chooser, left no column.
    EXPECT_TRUE(csv.startsWith(("Last Name,Student ID,Total," + first + "," + third + "\r\n").toUtf8())) << csv.left(120).constData();
    int completes = 0;
    for (const auto &s : answers.shown())
        completes += s.message == QStringLiteral("Export Complete");
    EXPECT_EQ(completes, 1); // the two exports given up by Back end in silence
    // Index 5 is the sixth window shown: two options and chooser pairs take 0 to 3, the third
    // options window is 4, and the save dialog follows.
    EXPECT_EQ(answers.shown()[5].kind, ModalRun::Kind::FileDialog);
    EXPECT_EQ(answers.shown()[5].title, QStringLiteral("Save Export File:"));
    EXPECT_EQ(winChooseSession::existing(), nullptr);

    // A second export starts the save dialog where the last file went; Cancel writes nothing.
    main().clkExport_MouseDown();
    tick(*winChooseSession::existing(), {0});
    answers.then(QStringLiteral("Export")).then(QStringLiteral("Cancel"));
    winChooseSession::existing()->cmdExport->push();
    // With the file dialog as the last window shown, no "Export Complete" came after the Cancel.
    EXPECT_EQ(answers.shown().back().kind, ModalRun::Kind::FileDialog);
    EXPECT_EQ(answers.unanswered(), 0);
}

TEST_F(SideWindowRoads, ReportSettingsReachThePagesAndTheLinksOpenThem)
{
    ScriptedAnswers answers;
    // Giving up the options must leave neither a summary page nor the window with the links.
    answers.then(QStringLiteral("Cancel"));
    main().clkReport_MouseDown();
    EXPECT_FALSE(courseFolder().child(QStringLiteral("Term_Summary.html")).exists());
    EXPECT_EQ(winReportInfo::existing(), nullptr);

    answers.then([](ModalRun &run) {
        auto *w = dynamic_cast<winExportOptions *>(run.window);
        ASSERT_NE(w, nullptr);
        // Select All ticks the boxes, and OK carries them into the course's report settings; the
        // two flags checked below are the evidence.
        w->cmdSelectAll->push();
        run.press(QStringLiteral("OK"));
    });
    main().clkReport_MouseDown();
    EXPECT_TRUE(app->course()->reports.blnLastName);
    EXPECT_TRUE(app->course()->reports.blnRemoteID);
    const QByteArray detail = root.read(QStringLiteral("Classes/Sample Course/Reports/SessionDetail_1.html"));
    EXPECT_TRUE(detail.contains("Alvarez,Marta")) << "students labelled last name, first name";

    winReportInfo *info = winReportInfo::existing();
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->lblSummary->text().endsWith(QStringLiteral("from your Vottle mac folder:")));
    // The links are clicked in index order, so the recorded paths must match one by one: 0 is the
    // term summary, 1 the voting data, 2 the student report in the Reports subfolder.
    for (int i : {0, 1, 2})
        info->lblLink(i)->click();
    EXPECT_EQ(opened, (QStringList{courseFolder().child("Term_Summary.html").path(),
                                   courseFolder().child("Student_Voting_Data.html").path(),
                                   courseFolder().child("Reports").child("StudentTermReport.html").path()}));
    // Opening a page leaves the window up for the next link; it goes away with its Close button.
    EXPECT_FALSE(info->isClosed());
    info->cmdClose->push();
    EXPECT_EQ(winReportInfo::existing(), nullptr);
}

TEST_F(SideWindowRoads, SearchNarrowsLiterallyAndExportsTheListedRows)
{
    ScriptedAnswers answers;
    winSearch *seen = nullptr;
    // This step runs while the search window is modal, inside clkSearch_MouseDown. The pointer is
    // kept to compare with the window shown the second time.
    answers.then([&](ModalRun &run) {
        auto *w = dynamic_cast<winSearch *>(run.window);
        ASSERT_NE(w, nullptr);
        seen = w;
        EXPECT_EQ(w->lstSearch->listCount(), main().sortedStudentID().size());
        EXPECT_EQ(w->lstSearch->heading(3), QStringLiteral("Average"));
        w->txtSearch->setAlignment(fw::ui::TextAlign::Left); // the field in its input state
        // Capitals here and small letters further down find the same single student, so the search
        // ignores case.
        w->txtSearch->setText(QStringLiteral("ALVAREZ"));
        w->cmdSearch->push();
        EXPECT_EQ(w->lstSearch->listCount(), 1);
        // Read as a pattern, this text would match each row; as plain text it matches none.
        w->txtSearch->setText(QStringLiteral(".*"));
        w->cmdSearch->push();
        EXPECT_EQ(w->lstSearch->listCount(), 0); // literal text, not a pattern
        w->cmdClear->push();
        EXPECT_EQ(w->lstSearch->listCount(), main().sortedStudentID().size());
        // Clear has just brought the full list back, so the search is repeated to leave one row
        // for the export.
        w->txtSearch->setText(QStringLiteral("alvarez"));
        w->cmdSearch->push();
        w->cmdExport->push();
        run.press(QStringLiteral("Close"));
    });
    // Answers the message box raised by the export, which opens while the search step above is
    // still running. It is therefore queued before the window is opened.
    answers.then(QStringLiteral("OK"));
    main().clkSearch_MouseDown();
    ASSERT_NE(seen, nullptr);
    const QByteArray csv = root.read(QStringLiteral("Classes/Sample Course/Search_Students.csv"));
    // Two line ends are the heading and one student: the export takes the narrowed list, not the
    // whole roster.
    ASSERT_EQ(csv.count('\n'), 2) << csv.constData();
    EXPECT_TRUE(csv.startsWith("Name, Student ID, Remote ID, Average, Total, \n"));
    // The name stands unquoted with spaces where a comma could be, as a comma would split it into
    // two columns.
    EXPECT_TRUE(csv.contains("\nAlvarez  Marta, ")) << csv.constData();
    EXPECT_TRUE(answers.shown().back().message.startsWith(QStringLiteral("Exported Sucessfully '")));

    // Close only hid it: the same narrowed window comes back.
    answers.then([&](ModalRun &run) {
        EXPECT_EQ(run.window, seen);
        EXPECT_EQ(seen->lstSearch->listCount(), 1);
        // A folder that cannot take the file: no success is claimed.
        ::chmod(QFile::encodeName(courseFolder().path()).constData(), 0500);
        // The result is stored and the folder made writable again before any check, so that a
        // failure cannot leave the folder locked for the cleanup.
        const bool wrote = seen->writeExport().ok();
        ::chmod(QFile::encodeName(courseFolder().path()).constData(), 0700);
        // The superuser may write in spite of the folder's mode, so the refusal is expected just
        // for other users.
        if (geteuid() != 0) {
            EXPECT_FALSE(wrote);
        }
        run.window->close();
    });
    main().clkSearch_MouseDown();
    EXPECT_FALSE(main().blnSearchScreenDisplayed);
}

TEST_F(SideWindowRoads, TheInstructionsStopShowingOnlyWhenTheBoxIsTickedAndCloseIsPressed)
{
    // A known starting value, so that the "False" read at the end can come only from the Close
    // button.
    Preferences::PrefsSetValue(QStringLiteral("ShowSessionSummaryHelp"), fw::Variant(QStringLiteral("True")));
    winGridHelp &help = winGridHelp::accessor();
    EXPECT_EQ(&winGridHelp::accessor(), &help);
    help.chkShowAgain->setValue(true);
    help.close(); // the close box stores nothing
    // The default passed is true, so an absent setting also counts as still showing.
    EXPECT_NE(Preferences::PrefsValue(QStringLiteral("ShowSessionSummaryHelp"), fw::Variant(true)).toText(), QStringLiteral("False"));
    winGridHelp &again = winGridHelp::accessor();
    EXPECT_NE(&again, &help);
    // The tick made in the closed window is not carried over; the box starts empty again.
    EXPECT_FALSE(again.chkShowAgain->value());
    again.chkShowAgain->setValue(true);
    again.cmdClose->push();
    // The choice is kept in the course's own Config.csv, not just in memory.
    EXPECT_TRUE(root.read(QStringLiteral("Classes/Sample Course/SessionData/Config.csv")).contains("ShowSessionSummaryHelp"));
    EXPECT_EQ(Preferences::PrefsValue(QStringLiteral("ShowSessionSummaryHelp"), fw::Variant(true)).toText(), QStringLiteral("False"));
}

} // namespace

namespace {

// The drag runs from x = 3 to x = 43, so the left list must grow by 40 and the right list start 40
// further on.
TEST_F(SideWindowRoads, DraggingTheSplitterMovesTheGridListsWithoutRefillingThem)
{
    winNewSummary &w = main();
    const int rows = w.lstFix->listCount();
    const QString firstLabel = w.lstFix->cell(0, 0);
    const int fixWidth = w.lstFix->width(), gradeLeft = w.lstGrade->left();
    ASSERT_TRUE(w.SmartSplitter1->mouseDown(3, 50));
    w.SmartSplitter1->mouseDrag(43, 50);
    w.SmartSplitter1->mouseUp(43, 50);
    EXPECT_EQ(w.lstFix->width(), fixWidth + 40);
    EXPECT_EQ(w.lstGrade->left(), gradeLeft + 40);
    // The same row count and first label show that the move changed the layout and left the
    // contents alone.
    EXPECT_EQ(w.lstFix->listCount(), rows);
    EXPECT_EQ(w.lstFix->cell(0, 0), firstLabel);
}

} // namespace

namespace {

// A course of a course system (D2L): Export writes its grade file at once and hands it to the
// sync program with the upload marker.
TEST(CourseSystemExportRoad, ExportWritesTheGradeFileAndStartsTheSyncProgram)
{
    fw::testing::TempDir root;
    fw::testing::ScopedRuntimeFolder runtime;
    const QByteArray oldRoot = qgetenv(fw::places::rootVariable);
    qputenv(fw::places::rootVariable, root.path().toUtf8());
    fw::places::setInstallRoot(fw::FolderItem(root.path()));
    SampleCourse::createIfNoCourse(fw::places::classesFolder());
    const QString config = QStringLiteral("Classes/Sample Course/SessionData/Config.csv");
    // The course system is changed in the file before the App opens the course, so that the course
    // is loaded as a D2L one.
    root.write(config, root.read(config).replace("CMS,General", "CMS,D2L"));
    root.write(QStringLiteral("Classes/Sample Course/gradesexport.csv"),
               "Username,Last Name,First Name,End-of-Line Indicator\r\nmalvarez,Alvarez,Marta,#\r\ntbrook,Brook,Tobias,#\r\n");
    // An empty file and a minimal XML are enough here, because launchProgram is replaced below and
    // runs nothing.
    root.write(QStringLiteral("Pontivo"), "");
    root.write(QStringLiteral("Pontivo.Xml"), "<x/>");
    // Declared outside the block so that it outlives the App, whose launch service writes to it.
    QStringList launched;
    {
        App::Hooks h;
        h.msgBox = [](const QString &) {};
        h.quit = [] {};
        h.showMainWindow = false;
        h.chooseCourse = [] { return std::optional<fw::FolderItem>(fw::places::classesFolder().child(QStringLiteral("Sample Course"))); };
        h.services = [&launched](SummaryServices &s) {
            s.launchProgram = [&launched](const fw::FolderItem &program) {
                launched << program.name();
                return true;
            };
        };
        App app(h);
        ASSERT_TRUE(app.Event_Open());
        app.mainWindow()->clkExport_MouseDown();
        winChooseSession *chooser = winChooseSession::existing();
        ASSERT_NE(chooser, nullptr);
        // "Export" instead of "Next": no options window follows for this course.
        EXPECT_EQ(chooser->cmdExport->caption(), QStringLiteral("Export"));
        chooser->lstSessions->setCellCheck(0, 0, true);
        ScriptedAnswers answers;
        // One answer is enough, as neither options nor a save dialog appears; the completion
        // message is the first window shown.
        answers.then(QStringLiteral("OK")); // "Export Complete"
        chooser->cmdExport->push();
        EXPECT_EQ(answers.shown().at(0).message, QStringLiteral("Export Complete"));
        EXPECT_TRUE(root.read(QStringLiteral("Classes/Sample Course/uploadfile.csv")).contains("malvarez"));
        // The marker and the launch go together: the upload request is left as a marker and the
        // program is started by name.
        EXPECT_TRUE(fw::markers::exists(QStringLiteral("UploadGrades.socket")));
        EXPECT_EQ(launched, QStringList{QStringLiteral("Pontivo")});
    }
    fw::places::setInstallRoot({});
    qputenv(fw::places::rootVariable, oldRoot);
}

// The help icons of the registration windows open their topics through the program's help.
TEST(RegistrationHelpRoad, HelpIconsOpenTheirTopics)
{
    fw::testing::TempDir root;
    fw::testing::ScopedRuntimeFolder runtime;
    const QByteArray oldRoot = qgetenv(fw::places::rootVariable);
    qputenv(fw::places::rootVariable, root.path().toUtf8());
    fw::places::setInstallRoot(fw::FolderItem(root.path()));
    SampleCourse::createIfNoCourse(fw::places::classesFolder());
    QStringList topics;
    {
        App::Hooks h;
        h.msgBox = [](const QString &) {};
        h.quit = [] {};
        h.showMainWindow = false;
        h.chooseCourse = [] { return std::optional<fw::FolderItem>(fw::places::classesFolder().child(QStringLiteral("Sample Course"))); };
        h.services = [&topics](SummaryServices &s) { s.showHelp = [&topics](const QString &topic) { topics << topic; }; };
        App app(h);
        ASSERT_TRUE(app.Event_Open());

        bool sawUnregistered = false;
        // A plain hook instead of a script, since it must pick out one window by type; any other
        // modal window is dismissed with Escape.
        fw::ui::ModalHook::install([&](ModalRun &run) {
            if (auto *w = dynamic_cast<winUnregistered *>(run.window)) {
                sawUnregistered = true;
                // The press on the canvas asks for the help topic; Exit then ends the modal run so
                // that the handler can return.
                w->Canvas1->mouseDown(5, 5);
                EXPECT_TRUE(run.press(QStringLiteral("Exit")));
                return;
            }
            run.pressEscape();
        });
        app.mainWindow()->clkUnregistered_MouseDown();
        // Removed as soon as the handler returns, as the hook refers to a local of this block.
        fw::ui::ModalHook::uninstall();
        EXPECT_TRUE(sawUnregistered);

        const QStringList students = app.course()->sessions.context().rosterStudentIDs();
        ASSERT_FALSE(students.isEmpty());
        // Replaces the showing of the details window with nothing, so openDetails returns at once
        // and the test can reach the window through wRemote().
        app.course()->registration->showDetails = [](fw::ui::Window &) {};
        app.course()->registration->openDetails(students.first());
        auto *student = dynamic_cast<frmStudent *>(app.course()->registration->wRemote());
        ASSERT_NE(student, nullptr);
        student->Canvas1->mouseDown(5, 5);
        student->close();
    }
    // An exact list: each icon gives one topic, in the order the windows were visited.
    EXPECT_EQ(topics, (QStringList{QStringLiteral("winUnregistered"), QStringLiteral("Scorva_assignRemote")}));
    fw::places::setInstallRoot({});
    qputenv(fw::places::rootVariable, oldRoot);
}

} // namespace

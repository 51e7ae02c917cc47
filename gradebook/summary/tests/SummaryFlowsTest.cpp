// The main window's flows: keys, clicks on the grid, the export hand-off and the Sync button
// (markers in a private runtime folder, programs started through a hook), and the
// auto-close and auto-sync timers on virtual time.
#include "gradebook/summary/tests/SummaryTestSupport.h"

#include "common/roster/StudentRoster.h"

#include "framework/core/Clock.h"
#include "framework/io/IoFault.h"
#include "framework/io/Markers.h"

using gradebooktest::Question;
using gradebooktest::remote;

namespace {

// The tests drive the window's handlers directly and read the result from asked, the log in which
// the hooks note each message, launch or opened window as one line of text. Comparing the whole
// list therefore also proves that nothing else was called.
class SummaryFlowsTest : public summarytest::SummaryTest
{
protected:
    SummaryFlowsTest()
    {
        // In name order "Doe, Jane" is row 0 and "Roe, Rick" row 1. Only Jane has a remote and a
        // vote, so the grid has one session, in column 3 after name, average and total.
        roster.names = {{QStringLiteral("jdoe"), QStringLiteral("Jane Doe")}, {QStringLiteral("rroe"), QStringLiteral("Rick Roe")}};
        registration.add(remote(1), QStringLiteral("jdoe"));
        Question q;
        q.name = QStringLiteral("Q");
        q.points = {{QStringLiteral("A"), 2}};
        q.votes = {{remote(1), QStringLiteral("A")}};
        addSession(QStringLiteral("L2403041000"), QStringLiteral("Quiz"), {q});
    }
    // Call this before window() so that the window is built with the Sakai settings. The roster
    // file written here is also what the export needs: the export test deletes it to force a
    // failure.
    void sakaiCourse()
    {
        roster.kind = StudentRoster::Sakai;
        settings.insert(QStringLiteral("CMS"), QStringLiteral("SAKAI"));
        dir.write(QStringLiteral("sakaigradebook.csv"), "Student ID,Student Name\njdoe,\"Doe,Jane\"\n");
    }
};

TEST_F(SummaryFlowsTest, EscapeClearsTheSelectionAndHighlightAndF1OpensHelp)
{
    gradebook::winNewSummary &w = window();
    w.lstFix->setListIndex(1);
    // Set by hand in place of a click; -1 means that no column is highlighted.
    w.intPaintThis_Column = 3;
    EXPECT_TRUE(w.handleKey(QString(QChar(27))));
    EXPECT_EQ(w.lstFix->listIndex(), -1);
    EXPECT_EQ(w.intPaintThis_Column, -1);
    EXPECT_TRUE(w.handleKey(QString(QChar(27)))); // nothing selected: still handled

    // F1 opens the help yet answers false, unlike Escape. The plain "x" also answers false, and
    // the single log entry below shows that it opened nothing.
    EXPECT_FALSE(w.handleKey(QString(QChar(0xF704))));
    EXPECT_FALSE(w.handleKey(QStringLiteral("x")));
    EXPECT_EQ(asked, QStringList{QStringLiteral("help frmSummary")});
}

// A first click only marks and a second click on the same place opens. The return value of
// lstGrade_CellClick() tells the two apart: true when it has just highlighted a column, false when
// it opened the session or ignored the click.
TEST_F(SummaryFlowsTest, ClicksHighlightAColumnThenOpenItsSessionAndEditors)
{
    gradebook::winNewSummary &w = window();
    EXPECT_FALSE(w.lstGrade_CellClick(0, 3)); // the grid help is still pending
    EXPECT_EQ(w.intPaintThis_Column, -1);
    // Calls the timer's action directly instead of waiting for it. From here on the label shows
    // the output format and clicks on the grid count.
    w.tmrGridHelp_Action();
    EXPECT_EQ(w.lblCMSType->text(), QStringLiteral("Output formatted for : General"));
    EXPECT_TRUE(w.lstGrade_CellClick(0, 3));
    EXPECT_EQ(w.intPaintThis_Column, 3);
    EXPECT_TRUE(asked.isEmpty());
    // The highlight belongs to the column, so a click in row 1 completes the one begun in row 0.
    EXPECT_FALSE(w.lstGrade_CellClick(1, 3)); // any row of the highlighted column
    EXPECT_EQ(asked, QStringList{QStringLiteral("session Quiz")});

    // A label: the first click marks the row, the second opens the student's editor.
    asked.clear();
    w.lstFix_CellClick(0, 0);
    EXPECT_TRUE(asked.isEmpty());
    w.lstFix_CellClick(0, 0);
    w.lstFix_CellClick(0, 1); // not the label
    // Three clicks but one entry: the first marked the row, the second opened the editor, and the
    // third, in column 1, added nothing.
    EXPECT_EQ(asked, QStringList{QStringLiteral("student jdoe")});
}

// Three exports on one window: a full one with the hand-off, one with the configuration out of
// place, and one that fails. Files and markers left by one export are still there for the next, so
// they are removed in between.
TEST_F(SummaryFlowsTest, ExportHandsTheGradesToTheSyncProgram)
{
    sakaiCourse();
    app.write(QStringLiteral("Pontivo"), "program");
    app.write(QStringLiteral("Pontivo.Xml"), "<x/>");
    // Made beforehand so that its absence after the export proves that the export removed it.
    ASSERT_TRUE(fw::markers::create(QStringLiteral("Roster.socket")));
    gradebook::winNewSummary &w = window();
    // Ticked rows of which none carries a session: every loaded session is exported.
    w.HandleExport({{true, nullptr}, {false, sessions.session(0)}}, false);
    // Neither row counts as a selection: the ticked one has no session and the one with a session
    // is not ticked.
    EXPECT_TRUE(w.selectedLectures.empty());
    // The order matters: the teacher is told where the file is before the sync program starts. A
    // logged message reads as text, title and explanation, separated by "|".
    EXPECT_EQ(asked, (QStringList{QStringLiteral("message Export Complete|Scorva|The file has been saved to your class folder in the "
                                                 "following location:\n\n")
                                      + dir.file(QStringLiteral("uploadfile.csv")),
                                  QStringLiteral("launch Pontivo")}));
    EXPECT_TRUE(dir.read(QStringLiteral("uploadfile.csv")).startsWith("Student ID,Student Name"));
    EXPECT_FALSE(fw::markers::exists(QStringLiteral("Roster.socket")));
    // This marker goes with the launch; the next export, which starts nothing, must not leave it.
    EXPECT_TRUE(fw::markers::exists(QStringLiteral("UploadGrades.socket")));

    // The program beside but its configuration only in "Resources": nothing is started.
    QFile::remove(app.file(QStringLiteral("Pontivo.Xml")));
    app.write(QStringLiteral("Resources/Pontivo.Xml"), "<x/>");
    // Left over from the first export; if it stayed, the check for its absence below would fail
    // whatever the second export did.
    ASSERT_TRUE(fw::markers::remove(QStringLiteral("UploadGrades.socket")));
    asked.clear();
    w.HandleExport({{true, sessions.session(0)}}, false);
    EXPECT_EQ(w.selectedLectures.size(), 1u);
    // One entry where the first export logged two, as the launch is missing.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(fw::markers::exists(QStringLiteral("UploadGrades.socket")));

    // A failed export (no roster) ends without a completion message.
    QFile::remove(dir.file(QStringLiteral("sakaigradebook.csv")));
    asked.clear();
    w.HandleExport({}, false);
    EXPECT_TRUE(asked.isEmpty());
}

// With no sync program in the application folder the button opens the web sync; with one it writes
// the markers and launches the program instead. A copy in "Resources" is enough here, and no
// configuration file is needed.
TEST_F(SummaryFlowsTest, SyncButtonLeavesTheRosterMarkersOrRunsTheWebSync)
{
    gradebook::winNewSummary &w = window();
    w.cmdSync->push();
    EXPECT_EQ(asked, QStringList{QStringLiteral("web sync now")});

    app.write(QStringLiteral("Resources/Pontivo"), "program");
    // A leftover restart marker would make the auto-close timer quit at once, so the button has to
    // remove it before that timer runs.
    ASSERT_TRUE(fw::markers::create(QStringLiteral("restart.socket")));
    asked.clear();
    w.cmdSync->push();
    EXPECT_EQ(asked, QStringList{QStringLiteral("launch Resources/Pontivo")});
    EXPECT_TRUE(fw::markers::exists(QStringLiteral("Roster.socket")));
    EXPECT_TRUE(fw::markers::exists(QStringLiteral("do_vtgo_sync.socket")));
    EXPECT_FALSE(fw::markers::exists(QStringLiteral("restart.socket")));
    EXPECT_TRUE(w.tmrAutoClose.isEnabled());
}

// Both timers are checked around their limits by moving the clock by hand. The marker and the web
// ID must be in place before the window is built, because that is when the auto-sync is armed.
TEST_F(SummaryFlowsTest, AutoCloseAndAutoSyncOnVirtualTime)
{
    // Declared before the window so that the window's timers run on this clock.
    fw::ScopedVirtualClock clock;
    ASSERT_TRUE(fw::markers::create(QStringLiteral("do_vtgo_sync.socket")));
    // Loaded first, so that the ID is added to a list that is already filled. The ID is "#"
    // followed by 12 digits.
    sessions.loadSessions();
    sessions.participants.append(QStringLiteral("#123456789012")); // a web answering ID
    gradebook::winNewSummary &w = window();
    // Building the window uses up the marker, which is why one marker leads to one sync.
    EXPECT_FALSE(fw::markers::exists(QStringLiteral("do_vtgo_sync.socket")));
    EXPECT_TRUE(w.tmrAutoSync.isEnabled());
    // One short of the limit: nothing at 999, the sync at 1000.
    clock.advance(999);
    EXPECT_FALSE(asked.contains(QStringLiteral("web sync now")));
    clock.advance(1);
    EXPECT_EQ(asked.count(QStringLiteral("web sync now")), 1);
    clock.advance(5000);
    EXPECT_EQ(asked.count(QStringLiteral("web sync now")), 1); // once per marker

    // Arms the auto-close. Time alone does not quit: after 600 there is still no restart marker,
    // so the window stays.
    w.createRosterSocketFile();
    clock.advance(600);
    EXPECT_FALSE(asked.contains(QStringLiteral("quit")));
    ASSERT_TRUE(fw::markers::create(QStringLiteral("restart.socket")));
    // The marker is noticed within the next 200, and the count shows that quit was called just
    // once.
    clock.advance(200);
    EXPECT_EQ(asked.count(QStringLiteral("quit")), 1);
}

// The counterpart of the test above: there is no marker, and the extra participant has the length
// of a web ID but not its form.
TEST_F(SummaryFlowsTest, NoAutoSyncWithoutTheMarkerOrAWebID)
{
    fw::ScopedVirtualClock clock;
    sessions.loadSessions();
    sessions.participants.append(QStringLiteral("123456789012#")); // 13 characters, no leading "#"
    gradebook::winNewSummary &w = window();
    EXPECT_FALSE(w.tmrAutoSync.isEnabled());
    // Runs the action although the timer is off, to show that the action by itself starts no sync
    // here either.
    w.tmrAutoSync_Action();
    EXPECT_TRUE(asked.isEmpty());
}

// Three runs over two sessions named "Quiz": cancelled, stopped by a locked page, and complete.
// Each builds on the folder the one before left, so their order matters.
TEST_F(SummaryFlowsTest, ReportRunWritesThePagesOrStopsAtALockedOne)
{
    Question q;
    q.name = QStringLiteral("Q");
    q.points = {{QStringLiteral("A"), 1}};
    q.votes = {{remote(1), QStringLiteral("A")}};
    addSession(QStringLiteral("L2403051000"), QStringLiteral("Quiz"), {q});
    gradebook::winNewSummary &w = window();
    context.ui.showFileInUse = [&w](const fw::FolderItem &file) { w.ShowFileInUseMessage(file); };
    services.reportOptions = {};

    // Cancel in the settings dialog: "Reports" made, nothing written.
    bool answer = false;
    // Destroys the window behind w, so neither w nor the hook that captured it may be used after
    // this line. The hook is set again for v below.
    m_window.reset();
    // Captures answer by reference, so changing the variable later changes what the dialog returns
    // without a new hook.
    services.reportOptions = [&answer] { return answer; };
    gradebook::winNewSummary &v = window();
    context.ui.showFileInUse = [&v](const fw::FolderItem &file) { v.ShowFileInUseMessage(file); };
    v.clkReport_MouseDown();
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("Reports"))).exists());
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("Reports"))).isEmpty());

    // The second detail page locked: the first is written, the run stops naming it.
    answer = true;
    {
        // The write fault lasts only for this block; the full run further down needs the page to
        // be writable again.
        fw::ScopedIoFault fault(root().child(QStringLiteral("Reports")).child(QStringLiteral("SessionDetail_2.html")), fw::IoFault::Write);
        v.clkReport_MouseDown();
    }
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Reports/SessionDetail_1.html"))));
    // Its absence shows that the detail pages come before the summaries and that the run ends at
    // the failure instead of going on with the next page.
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("Reports/SessionSummary_1.html"))));
    EXPECT_EQ(asked, QStringList{QStringLiteral("message Unable to write reports to SessionDetail_2.html\n\nPlease make sure it is "
                                                "not being used by another application|Scorva|")});

    // The whole set; the second "Quiz" is "Quiz-2" in its titles.
    asked.clear();
    // With this hook set, the complete run reports through it, and nothing else is logged.
    services.showReportInfo = [this] { asked << QStringLiteral("report info"); };
    m_window.reset();
    window().clkReport_MouseDown();
    EXPECT_EQ(asked, QStringList{QStringLiteral("report info")});
    for (const char *page : {"Reports/SessionDetail_2.html", "Reports/SessionSummary_2.html", "Term_Summary.html",
                             "Student_Voting_Data.html", "Reports/StudentTermReport.html"})
        EXPECT_TRUE(QFileInfo::exists(dir.file(QString::fromLatin1(page)))) << page;
    EXPECT_TRUE(dir.read(QStringLiteral("Reports/SessionDetail_2.html")).contains("Student Session Quiz-2"));
}

TEST_F(SummaryFlowsTest, ReportRunOpensTheTermSummaryOrSaysWhereThePagesAre)
{
    // No "HTML Reports" window: the run opens its first link itself.
    QStringList opened;
    bool opens = true;
    // Stands in for the system's way of opening a page. It notes the path relative to the class
    // folder, and its result tells the run whether some program took the page.
    services.openDocument = [&](const fw::FolderItem &page) {
        opened << QDir(dir.path()).relativeFilePath(page.path());
        return opens;
    };
    gradebook::winNewSummary &w = window();
    // The page was opened, so no message follows.
    w.clkReport_MouseDown();
    EXPECT_EQ(opened, QStringList{QStringLiteral("Term_Summary.html")});
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("Term_Summary.html"))));
    EXPECT_TRUE(asked.isEmpty());

    // Nothing opens web pages: the teacher is told where they are.
    opens = false;
    w.clkReport_MouseDown();
    // Exactly one message, which names both the term summary and the "Reports" folder, so the
    // teacher can find the pages by hand.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("message The reports have been written, but no program on this computer "
                                                   "opens web pages.|HTML Reports|The term summary is ")
                                    + root().child(QStringLiteral("Term_Summary.html")).path()))
        << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(root().child(QStringLiteral("Reports")).path())) << asked[0].toStdString();
}

TEST_F(SummaryFlowsTest, ToolbarAnswersNoSessionData)
{
    QFile::remove(dir.file(QStringLiteral("SessionData/L2403041000.csv")));
    // Clears whatever else the folder holds. This has to happen before window() builds the window,
    // so that it finds no session.
    for (const QString &f : QDir(dir.file(QStringLiteral("SessionData"))).entryList(QDir::Files))
        QFile::remove(dir.file(QStringLiteral("SessionData/") + f));
    gradebook::winNewSummary &w = window();
    w.clkExport_MouseDown();
    w.clkReport_MouseDown();
    w.clkSearch_MouseDown();
    // Export, report and search each answer with the same message: no text, the title "Scorva" and
    // the explanation.
    EXPECT_EQ(asked, QStringList(3, QStringLiteral("message |Scorva|No session data")));
}

// Runs through the controls in a table, one row for each press and the window name its message
// must begin with. The hooks are emptied before the window is built.
TEST_F(SummaryFlowsTest, ControlsWhoseWindowIsNotBuiltSaySo)
{
    // A window's hook left unset: its control says so instead of doing nothing.
    services.showHelp = {};
    services.openWebSync = {};
    services.openSessionDetail = {};
    services.openRemoteEditor = {};
    services.openStudentEditor = {};
    gradebook::winNewSummary &w = window();
    // Ends the pending grid help; until then clicks on the grid are ignored and the session column
    // row of the table would log nothing.
    w.tmrGridHelp_Action();
    const auto message = [](const char *what) {
        return QStringLiteral("message ") + QString::fromUtf8(what) + QStringLiteral(" is not available yet.|Scorva|");
    };
    const struct
    {
        const char *control;
        std::function<void()> press;
        const char *window;
    } cases[] = {
        {"Export", [&w] { w.clkExport_MouseDown(); }, "The Export Session Data window"},
        {"Search", [&w] { w.clkSearch_MouseDown(); }, "The student search window"},
        {"Unregistered", [&w] { w.clkUnregistered_MouseDown(); }, "The Unregistered Students & Remotes window"},
        {"Sync without the sync program", [&w] { w.cmdSync_Action(); }, "The web registration sync window"},
        {"?", [&w] { w.Canvas1->MouseDown(1, 1); }, "Scorva Help"},
        {"F1", [&w] { w.handleKey(QString(QChar(0xF704))); }, "Scorva Help"},
        {"Help > Scorva Help", [&w] { w.handleMenu(QStringLiteral("mnuRef")); }, "Scorva Help"},
        {"a session column, twice", [&w] { w.lstGrade_CellClick(0, 3), w.lstGrade_CellClick(0, 3); }, "The session detail window"},
        {"a student's name, twice", [&w] { w.lstFix_CellClick(0, 0), w.lstFix_CellClick(0, 0); }, "The student's remotes window"},
    };
    // The rows share one window, so the log, the active row and the highlighted column are reset
    // before each. The rows that click twice depend on this: their first click must mark and only
    // their second may ask for the window.
    for (const auto &c : cases) {
        asked.clear();
        w.intActiveRow = -1;
        w.intPaintThis_Column = -1;
        c.press();
        EXPECT_EQ(asked, QStringList{message(c.window)}) << c.control;
    }
    // The Search row was pressed above without a window to open, so the flag must not claim that
    // one is showing.
    EXPECT_FALSE(w.blnSearchScreenDisplayed);
}

} // namespace

// Start-up of the gradebook: one instance, the course chooser (Exit touches no course
// file), a course that opens and fills its grid, and the application's small services.
#include "gradebook/app/App.h"
#include "gradebook/app/CourseArgument.h"
#include "gradebook/sidewindows/winDebugOptions.h"
#include "common/base/CourseOptions.h"
#include "framework/ui/Controls.h"
#include "gradebook/app/MenuBar1.h"
#include "gradebook/app/SampleCourse.h"
#include "gradebook/session_window/frmSessionDetail.h"
#include "gradebook/sidewindows/ModGeneral.h"
#include "gradebook/sidewindows/winGridHelp.h"

#include "common/ui/DialogUtils.h"
#include "framework/core/Clock.h"
#include "framework/rt/Events.h"

#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"
#include "framework/io/Places.h"
#include "framework/rt/NamedMutex.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/MessageDialog.h"
#include "framework/ui/ModalHook.h"
#include "framework/testing/SystemReason.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>
#include <QElapsedTimer>

#include <cerrno>

#include <gtest/gtest.h>

using gradebook::App;

namespace {

// Gives a test an installation of its own in a temporary folder. The root variable and the install
// root both point there, so what a test writes through root as "Classes/..." is what
// fw::places::classesFolder() finds. The hooks an App gets from here put message texts into
// messages and count quit requests in quits, which the tests compare once Event_Open has returned.
class AppTest : public ::testing::Test
{
protected:
    // The variable's former value is fetched in the initializer list, before the body overwrites
    // it; the destructor needs it to put the environment back for whatever runs next in the
    // process.
    AppTest() : m_oldRoot(qgetenv(fw::places::rootVariable))
    {
        qputenv(fw::places::rootVariable, root.path().toUtf8());
        fw::places::setInstallRoot(fw::FolderItem(root.path()));
    }
    // The destructor body runs before the members are destroyed, so the places stop pointing at
    // the temporary folder while it still exists.
    ~AppTest() override
    {
        fw::places::setInstallRoot({});
        qputenv(fw::places::rootVariable, m_oldRoot);
    }

    // The lambdas capture the fixture, so an App built on them must not outlive the test body's
    // fixture. chooseCourse stays unset here: a test that gets as far as choosing a course
    // supplies its own.
    App::Hooks hooks()
    {
        App::Hooks h;
        h.msgBox = [this](const QString &m) { messages << m; };
        h.quit = [this] { ++quits; };
        h.showMainWindow = false;
        return h;
    }
    fw::FolderItem course(const QString &name) const { return fw::places::classesFolder().child(name); }
    // The hooks of a start on the sample course, which is made first.
    App::Hooks sampleCourse(bool showMainWindow)
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function has one to return. The Outcome converts to true only if the course was made
        // now, so calling this on a root that already lists a course fails here.
        EXPECT_TRUE(gradebook::SampleCourse::createIfNoCourse(fw::places::classesFolder()));
        App::Hooks h = hooks();
        h.showMainWindow = showMainWindow;
        // The hook stands in for the chooser window and hands back the folder at once, so no modal
        // window has to be answered for the choice.
        h.chooseCourse = [this] { return std::optional<fw::FolderItem>(course(QStringLiteral("Sample Course"))); };
        return h;
    }

    fw::testing::TempDir root;
    fw::testing::ScopedRuntimeFolder runtime;
    QStringList messages;
    int quits = 0;

private:
    QByteArray m_oldRoot;
};

TEST_F(AppTest, ASecondInstanceIsRefused)
{
    // The test plays the first instance by holding the mutex itself. This works only as long as
    // the name here is the one App tries to enter.
    fw::NamedMutex running(QStringLiteral("Muteckssv"));
    ASSERT_TRUE(running.tryEnter());
    bool chooserShown = false;
    App::Hooks h = hooks();
    // The hook would record a chooser that comes up; the refusal has to happen before a course is
    // asked for, so the flag must still be false at the end.
    h.chooseCourse = [&] {
        chooserShown = true;
        return std::optional<fw::FolderItem>();
    };
    App app(h);
    EXPECT_FALSE(app.Event_Open());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Scorva is already running.  Only one instance of Scorva can run at a time.")});
    EXPECT_FALSE(chooserShown);
    EXPECT_EQ(quits, 1);
}

TEST_F(AppTest, ExitInTheChooserTouchesNoCourseFile)
{
    // Opening a course makes such a picture turn up in "Images", as the sample course test shows.
    // This course has no "Images" folder, so finding SessionData alone afterwards shows that none
    // of that work was begun.
    root.write(QStringLiteral("Classes/Biology/SessionData/L2403041000_C1.jpg"), "picture");
    App::Hooks h = hooks();
    // An empty optional is the hook's way of saying Exit: Event_Open then returns false, asks once
    // to quit and leaves course() null.
    h.chooseCourse = [] { return std::optional<fw::FolderItem>(); };
    App app(h);
    EXPECT_FALSE(app.Event_Open());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(app.course(), nullptr);
    EXPECT_EQ(QDir(course(QStringLiteral("Biology")).path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("SessionData")});
}

TEST_F(AppTest, TheSampleCourseOpensAndFillsTheGrid)
{
    ASSERT_TRUE(gradebook::SampleCourse::createIfNoCourse(fw::places::classesFolder()));
    // The result is false without a failure: the course list is no longer empty, so the function
    // returns its default Outcome before writing or reporting anything.
    EXPECT_FALSE(gradebook::SampleCourse::createIfNoCourse(fw::places::classesFolder())); // a course is there now
    // Making the course also remembers it as the selected one, which is why the options name it
    // although no chooser has run.
    EXPECT_EQ(CourseOptions(fw::places::classesFolder()).selectedClass(), QStringLiteral("Sample Course"));
    // The picture is added before the App opens the course, since it is the opening that has to
    // bring it into "Images".
    root.write(QStringLiteral("Classes/Sample Course/SessionData/L2409091000_C1.jpg"), "picture");
    App::Hooks h = hooks();
    h.chooseCourse = [this] { return std::optional<fw::FolderItem>(course(QStringLiteral("Sample Course"))); };
    App app(h);
    ASSERT_TRUE(app.Event_Open());
    ASSERT_NE(app.mainWindow(), nullptr);
    const gradebook::winNewSummary &w = *app.mainWindow();
    EXPECT_EQ(w.lstFix->listCount(), 9); // eight students and the unregistered remote
    EXPECT_EQ(w.lstFix->cell(0, 0), QStringLiteral("Alvarez, Marta"));
    // Alvarez has remote 101, the first letter of each answer string, and is right in all ten
    // questions (2 + 3 + 3 + 2). At 2 points each that is 20, and one participation point in each
    // of four sessions makes 24.
    EXPECT_EQ(w.lstFix->cell(0, 2), QStringLiteral("24.00"));
    // Three leading columns and four sessions. The sessions therefore start at column 3, and
    // heading 4 is the second one, "Chapter 1 Quiz".
    EXPECT_EQ(w.lstGrade->columnCount(), 7);
    EXPECT_EQ(w.lstGrade->heading(4), QStringLiteral("Chapter 1 Quiz"));
    EXPECT_EQ(w.lblCourseName->text(), QStringLiteral("Sample Course"));
    EXPECT_TRUE(app.RootFolder.child(QStringLiteral("Images")).child(QStringLiteral("L2409091000_C1.jpg")).exists());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

TEST_F(AppTest, TheSampleCourseIsMadeWholeOrNotAtAllAndALaterStartMakesIt)
{
    const fw::FolderItem classes = fw::places::classesFolder();
    const QString scratch = QStringLiteral(".Sample Course.making");
    // A disk that fills at a folder, at the first file, at the table, or at the last session.
    const std::pair<const char *, fw::IoFault> fills[] = {{"Images", fw::IoFault::MakeFolder},
                                                          {"Roster.txt", fw::IoFault::Write},
                                                          {"SessionData/RemoteID.csv", fw::IoFault::Write},
                                                          {"SessionData/L2409301000.csv", fw::IoFault::Write}};
    // The four faults stop the writing at different depths, from a folder made before any file to
    // the last session, when almost everything is already in the scratch folder. After each one
    // the scratch folder must be gone too, so the closing listing includes hidden folders.
    for (const auto &[full, kind] : fills) {
        SCOPED_TRACE(full);
        // The fault is set on the path inside the scratch folder, because the files are written
        // there and reach their final name only by the rename. It ends with the loop pass, so the
        // next pass meets just its own fault.
        fw::ScopedIoFault noRoom(fw::FolderItem(root.file(QStringLiteral("Classes/") + scratch + u'/' + QString::fromLatin1(full))),
                                 kind, ENOSPC);
        // The failure is shown through DialogUtils directly and not through the msgBox hook, so it
        // has to be looked for in the script's record; the fixture's messages would stay empty.
        fw::ui::ScriptedAnswers script;
        EXPECT_FALSE(gradebook::SampleCourse::createIfNoCourse(classes));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, QStringLiteral("Scorva"));
        EXPECT_EQ(script.shown()[0].message, QStringLiteral("The sample course could not be made."));
        EXPECT_TRUE(script.shown()[0].explanation.contains(fw::testing::systemReason(ENOSPC)));
        EXPECT_TRUE(script.shown()[0].explanation.endsWith(
            QStringLiteral("Nothing of it was kept; it is made the next time Scorva starts with no course.")));
        // Nothing the chooser would list, nothing left over.
        EXPECT_EQ(QDir(classes.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // A run killed while making it left its scratch folder: the next start makes it afresh.
    root.write(QStringLiteral("Classes/") + scratch + QStringLiteral("/Roster.txt"), "! cut");
    fw::ui::ScriptedAnswers script;
    // The leftover folder holds a cut roster and does not count as a course, so the call goes
    // ahead. It removes the folder before writing, which is why nothing of "! cut" can reach the
    // finished course.
    ASSERT_TRUE(gradebook::SampleCourse::createIfNoCourse(classes));
    EXPECT_TRUE(script.shown().empty());
    EXPECT_FALSE(QFileInfo::exists(root.file(QStringLiteral("Classes/") + scratch)));
    // Nine line ends are the heading line and eight students.
    EXPECT_EQ(root.read(QStringLiteral("Classes/Sample Course/Roster.txt")).count("\r\n"), 9);
    // The pattern takes in the session files and leaves out "RemoteID.csv" and "Config.csv", which
    // lie in the same folder.
    EXPECT_EQ(QDir(root.file(QStringLiteral("Classes/Sample Course/SessionData"))).entryList({QStringLiteral("L*.csv")}, QDir::Files).size(), 4);
    EXPECT_EQ(CourseOptions(classes).selectedClass(), QStringLiteral("Sample Course"));
}

TEST_F(AppTest, ASessionWindowSavesAndTheGridFollows)
{
    // The main window is created but not shown; its lists can still be read through mainWindow().
    App app(sampleCourse(false));
    ASSERT_TRUE(app.Event_Open());
    const gradebook::winNewSummary &w = *app.mainWindow();
    // Collects column 4 from top to bottom. With the sessions starting at column 3 this is the
    // session with index 1, the one edited below.
    const auto column = [&w] {
        QStringList cells;
        for (int r = 0; r < w.lstGrade->listCount(); ++r)
            cells << w.lstGrade->cell(r, 4);
        return cells;
    };
    const QStringList before = column();

    // The window is modal within the main window: the hook plays the teacher. Session 1's
    // first question gets B as its only answer, worth 9.
    QString title;
    // The hook has to be in place before openSessionDetail, which returns only after the modal
    // window has been closed. Windows other than the session summary are answered with Return, so
    // that an unexpected message shows up as a failed expectation and does not hang the test.
    fw::ui::ModalHook::install([&](fw::ui::ModalRun &run) {
        auto *detail = dynamic_cast<gradebook::sessionwindow::frmSessionDetail *>(run.window);
        if (!detail)
            return (void)run.pressReturn();
        title = run.title;
        // The flag is up while the summary is shown and must be down again after it has closed,
        // which is checked once openSessionDetail has returned.
        EXPECT_TRUE(gradebook::ModGeneral::blnSetScoresDisplayed);
        // The boxes count from 0 for A, so 1 is B. The question's answer was C before, worth 2, so
        // both the letter and the points have to travel from the window into the poll.
        detail->Chk(1)->push();
        detail->txtPoints(1)->setText(QStringLiteral("9"));
        EXPECT_TRUE(run.press(QStringLiteral("Set and Close")));
    });
    app.openSessionDetail(*app.course()->sessions.session(1));
    fw::ui::ModalHook::uninstall();
    EXPECT_EQ(title, QStringLiteral("Session Summary"));
    // The App still has its window object after the close, so the test can ask it whether it is
    // closed.
    ASSERT_NE(app.sessionWindow(), nullptr);
    EXPECT_TRUE(app.sessionWindow()->isClosed());
    EXPECT_FALSE(gradebook::ModGeneral::blnSetScoresDisplayed);
    EXPECT_EQ(app.course()->sessions.session(1)->poll(0)->qCorrectAnswer(), QStringLiteral("B"));
    // The votes on this question are "CCCACBC.": remote 106, Fischer, is the one who answered B,
    // so at least that cell must differ from the column taken before.
    EXPECT_NE(column(), before); // the students who answered B gain 9
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

// A session that cannot be marked deleted (its new file not written): the message dialog with
// the warning icon, the failed save's words and the system's reason under them.
TEST_F(AppTest, ADeletedSessionNotWrittenIsAWarningWithTheReason)
{
    App app(sampleCourse(false));
    ASSERT_TRUE(app.Event_Open());
    gradebook::Lecture &session = *app.course()->sessions.session(1);
    // A deleted session is written under its ID with an "x" in front. The fault goes on that new
    // name; on the present file's name it would not meet this write.
    const fw::FolderItem file = app.RootFolder.child(QStringLiteral("SessionData")).child(QStringLiteral("x") + session.lectureID() + QStringLiteral(".csv"));
    fw::ui::ScriptedAnswers answers;
    // The expectations run inside the dialog, while its icon, title and texts can be read from the
    // run. The step must end by answering it, or setDeleted would not return.
    answers.then([&](fw::ui::ModalRun &run) {
        ASSERT_EQ(run.kind, fw::ui::ModalRun::Kind::MessageDialog);
        EXPECT_EQ(run.dialog->icon, fw::ui::MessageDialog::Icon::Caution);
        EXPECT_EQ(run.title, QStringLiteral("Scorva"));
        EXPECT_EQ(run.message, QStringLiteral("Error saving lecture data"));
        // Two layers of text are joined: the save's own sentence with the absolute path, then
        // after a blank line the write error with the path as given, the system's reason and a
        // full stop.
        EXPECT_EQ(run.explanation, QStringLiteral("Couldn't open ") + file.absolutePath() + QStringLiteral(" for writing\n\nCannot write ")
                                       + file.path() + QStringLiteral(": ") + fw::testing::systemReason(ENOSPC) + QLatin1Char('.'));
        run.pressReturn();
    });
    {
        // The inner block limits the fault to this one call, and the dialog appears within it.
        fw::ScopedIoFault full(file, fw::IoFault::Write, ENOSPC);
        EXPECT_FALSE(session.setDeleted(true));
    }
    EXPECT_EQ(int(answers.shown().size()), 1);
    // The mark must not stay set when its file could not be written, or the session in memory
    // would disagree with the files.
    EXPECT_FALSE(session.Deleted());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

// The instructor program writes a new class while the gradebook is open: the grid shows it once
// the teacher comes back to the gradebook.
TEST_F(AppTest, TheGridFollowsTheInstructorProgramWhenTheTeacherComesBack)
{
    App app(sampleCourse(true));
    ASSERT_TRUE(app.Event_Open());
    gradebook::winNewSummary &w = *app.mainWindow();
    w.Activate(); // the open's own activation
    ASSERT_EQ(w.lstGrade->columnCount(), 7);
    const int rows = w.lstFix->listCount();

    const fw::FolderItem data = app.RootFolder.child(QStringLiteral("SessionData"));
    const QStringList ids = gradebook::Lecture::availableIDs(app.course()->session);
    ASSERT_FALSE(ids.isEmpty());
    // The last listed session file serves as a pattern for the new classes, so the test need not
    // know the file format beyond its "#" rows.
    auto newest = fw::readBytes(data.child(ids.last() + QStringLiteral(".csv")));
    ASSERT_TRUE(newest.ok());
    // A new remote answers in the new class.
    QByteArray bytes = newest.value();
    // Finds the last row that begins with "#", a remote's row. The search looks for the line feed
    // before it, so the row itself begins one byte further on.
    const qsizetype lastLine = bytes.lastIndexOf("\n#", bytes.size() - 2);
    ASSERT_GT(lastLine, 0);
    QByteArray line = bytes.mid(lastLine + 1);
    // Only the part before the first comma is exchanged for an ID the course does not know. The
    // fields after it and the line end stay, so the row still fits the columns of the copied file.
    line = "#0000ABAB" + line.mid(line.indexOf(','));
    ASSERT_TRUE(fw::writeBytes(data.child(QStringLiteral("L2612301000.csv")), bytes + line).ok());
    w.Activate();
    // The new file adds one session column, 7 to 8, and the unknown remote adds one row, just as
    // the sample's unregistered remote has a row of its own.
    EXPECT_EQ(w.lstGrade->columnCount(), 8);
    EXPECT_EQ(w.lstFix->listCount(), rows + 1);

    // Nothing new: the grid stays as it is.
    w.lstFix->setListIndex(0);
    w.Activate();
    // The selection set before the second activation is the witness: a grid filled afresh could
    // lose it, so finding it again shows that an activation without new files leaves the list
    // alone.
    EXPECT_EQ(w.lstFix->listIndex(), 0);

    // The next class, while the teacher looks at the grid: it follows without an activation.
    const auto waitForColumns = [&w](int columns, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        // Events are run in short turns until the count is reached or the time is up, so the long
        // default limit costs nothing when the grid follows quickly. The count is returned in both
        // cases, and a failure then shows the real number.
        while (w.lstGrade->columnCount() != columns && t.elapsed() < ms)
            fw::doEvents(10);
        return w.lstGrade->columnCount();
    };
    // This copy goes without the added row, so the test waits for a column and expects no further
    // remote.
    ASSERT_TRUE(fw::writeBytes(data.child(QStringLiteral("L2612311000.csv")), bytes).ok());
    EXPECT_EQ(waitForColumns(9), 9);

    // With another window of the program shown (it may hold the sessions), the grid waits
    // for the teacher to come back to it.
    auto help = fw::ui::Window::create<fw::ui::Window>();
    help->show();
    ASSERT_TRUE(fw::writeBytes(data.child(QStringLiteral("L2701011000.csv")), bytes).ok());
    // Here the wait is meant to run out: it asks for 10 columns, gives the grid 1.5 seconds to
    // follow wrongly, and must still find 9. The limit is short because a passing test spends all
    // of it.
    EXPECT_EQ(waitForColumns(10, 1500), 9);
    help->close();
    w.Activate();
    EXPECT_EQ(w.lstGrade->columnCount(), 10);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

// Delete Session: once the teacher says yes, the session's column leaves the grid, as a fresh
// start on the same files shows it.
TEST_F(AppTest, ADeletedSessionLeavesTheGrid)
{
    App app(sampleCourse(true));
    ASSERT_TRUE(app.Event_Open());
    gradebook::winNewSummary &w = *app.mainWindow();
    w.Activate();
    const int columns = w.lstGrade->columnCount();
    const QString deleted = w.lstGrade->heading(3); // the first session's column
    // One hook serves two nested windows. Pushing Delete Session brings up the question while the
    // push is still running, so the hook is entered again and takes the lower branch to press Yes.
    fw::ui::ModalHook::install([&](fw::ui::ModalRun &run) {
        if (auto *detail = dynamic_cast<gradebook::sessionwindow::frmSessionDetail *>(run.window)) {
            detail->cmdDeleteSession->push();
            return;
        }
        EXPECT_TRUE(run.press(QStringLiteral("Yes"))) << run.message.toStdString();
    });
    app.openSessionDetail(*app.course()->sessions.session(0));
    fw::ui::ModalHook::uninstall();
    EXPECT_EQ(w.lstGrade->columnCount(), columns - 1);
    // (What the teacher sees: the list's own columns.)
    const auto *shown = static_cast<const QTreeWidget *>(w.lstGrade->widget());
    // The list keeps its own column count beside the widget's, so the widget is checked
    // separately: a column dropped from one and left in the other would still be on screen.
    EXPECT_EQ(shown->columnCount(), columns - 1);
    for (int c = 0; c < shown->columnCount(); ++c)
        EXPECT_NE(shown->headerItem()->text(c), deleted);
    // Another activation must not bring the column back when the files are looked at again.
    w.Activate();
    EXPECT_EQ(w.lstGrade->columnCount(), columns - 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(' ').toStdString();
}

// A session file that was not read whole: Set and Close in its Session Summary asks before
// replacing it, over the summary (which stays in front whatever the answer), with "Keep the
// File" as the answer Return gives; keeping leaves the file as it is and the summary open.
TEST_F(AppTest, ARegistrationCheckAnsweredYesThatWritesNothingSaysWhy)
{
    ASSERT_TRUE(gradebook::SampleCourse::createIfNoCourse(fw::places::classesFolder()));
    const fw::FolderItem data = course(QStringLiteral("Sample Course")).child(QStringLiteral("SessionData"));
    const fw::FolderItem remotes = data.child(QStringLiteral("RemoteID.csv"));
    // A registration of a student who left the roster: the check offers its removal.
    const QByteArray before = fw::readBytes(remotes).valueOr(QByteArray()) + "#0000FFFF,GONE0001\r\n";
    ASSERT_TRUE(fw::writeBytes(remotes, before).ok());
    App::Hooks h = hooks();
    h.chooseCourse = [this] { return std::optional<fw::FolderItem>(course(QStringLiteral("Sample Course"))); };
    int asked = 0;
    // Answers each registration question with yes and counts it, so the test can tell a removal
    // that was attempted and failed from one that was never offered.
    h.askRegistration = [&](const modRegistrationCheck::Question &) {
        ++asked;
        return true;
    };
    // Set after the course and the extra registration have been written, since both need the
    // folder to take writes. It covers the whole folder and stays on through the opening, and
    // reading is not affected.
    fw::ScopedIoFault full(data, fw::IoFault::Write, ENOSPC);
    App app(h);
    ASSERT_TRUE(app.Event_Open());
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The students that no longer appear in your course roster could "
                                                      "not be removed: Cannot write ")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral(": ") + fw::testing::systemReason(ENOSPC))) << messages[0].toStdString();
    // The file must be byte for byte what it was: a failed removal may neither drop the stale
    // registration nor damage the others.
    EXPECT_EQ(fw::readBytes(remotes).valueOr(QByteArray()), before);
}

TEST_F(AppTest, TheWriteFailureAdviceNamesTheSupportAddressOnlyWhenThereIsOne)
{
    for (const QString &address : {QString(), QStringLiteral("help@example.org")}) {
        App::Hooks h = hooks();
        h.chooseCourse = [] { return std::optional<fw::FolderItem>(); };
        App app(h);
        // The address is set before Event_Open and the advice is read after it. The start ends at
        // the chooser in both passes, so the text has to be ready even when no course opens.
        app.supportEmail = address;
        (void)app.Event_Open();
        EXPECT_TRUE(app.gStrWriteException.endsWith(address.isEmpty() ? QStringLiteral("contact your system administrator.")
                                                                      : QStringLiteral("administrator or help@example.org.")))
            << app.gStrWriteException.toStdString();
    }
}

TEST_F(AppTest, ReplacingADamagedSessionFileIsAskedOverTheSummaryAndKeepingIsTheDefault)
{
    ASSERT_TRUE(gradebook::SampleCourse::createIfNoCourse(fw::places::classesFolder()));
    const QString file = QStringLiteral("Classes/Sample Course/SessionData/L2409161000.csv");
    const QByteArray whole = root.read(file);
    // Cuts the file inside its last line. The search starts at size - 3 to step over the final
    // line break and finds the one before it; + 12 keeps that break (2 bytes) and 10 bytes of the
    // last line. In a file of 100 bytes with the earlier break at 60, bytes 0 to 71 remain.
    const QByteArray cut = whole.left(whole.lastIndexOf("\r\n", whole.size() - 3) + 12);
    root.write(file, cut);
    App::Hooks h = hooks();
    h.chooseCourse = [this] { return std::optional<fw::FolderItem>(course(QStringLiteral("Sample Course"))); };
    App app(h);
    fw::ui::ModalHook::install([](fw::ui::ModalRun &run) { run.pressReturn(); }); // the damage is told
    ASSERT_TRUE(app.Event_Open());
    // The session is looked for by its damage and not by a fixed index, which also proves that the
    // opening noticed the cut file.
    gradebook::Lecture *damaged = nullptr;
    for (int i = 0; i < app.course()->sessions.sessionCount(false); ++i)
        if (app.course()->sessions.session(i)->damagedFile())
            damaged = app.course()->sessions.session(i);
    ASSERT_NE(damaged, nullptr);

    // Keeping must come first: it leaves the damaged file in place, so the second pass is asked
    // again. After a replacement there would be nothing left to ask about.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        gradebook::sessionwindow::frmSessionDetail *detail = nullptr;
        QStringList asked;
        bool summaryInFront = false;
        bool summaryOpenAfterTheAnswer = false;
        fw::ui::ModalHook::install([&](fw::ui::ModalRun &run) {
            if (auto *d = dynamic_cast<gradebook::sessionwindow::frmSessionDetail *>(run.window)) {
                // Stored before the button is pressed, because the question comes up during that
                // press and the nested call of this hook compares its parent with this pointer.
                detail = d;
                EXPECT_TRUE(run.press(QStringLiteral("Set and Close")));
                // When the press returns, the question has been answered, so this sees what the
                // answer did to the summary. A summary that stayed open is then cancelled, as
                // openSessionDetail would otherwise not return.
                summaryOpenAfterTheAnswer = !d->isClosed(); // Replace saves, and Set and Close closes it
                summaryInFront = d->isClosed() || fw::ui::Window::frontmost() == d;
                if (!d->isClosed())
                    run.press(QStringLiteral("Cancel"));
                return;
            }
            if (run.kind != fw::ui::ModalRun::Kind::MessageDialog || !run.message.startsWith(QStringLiteral("Replace the session file")))
                return (void)run.pressReturn();
            asked << run.message;
            EXPECT_EQ(run.parent, detail); // over the summary, not behind it
            if (replace)
                EXPECT_TRUE(run.press(QStringLiteral("Replace")));
            else
                EXPECT_TRUE(run.pressReturn());
            // With Return pressed in the keeping pass, the chosen button shows which answer is the
            // default.
            EXPECT_EQ(run.chosenButton, replace ? QStringLiteral("Replace") : QStringLiteral("Keep the File"));
        });
        app.openSessionDetail(*damaged);
        fw::ui::ModalHook::uninstall();
        // Comparing the whole list also checks that the question came exactly once.
        EXPECT_EQ(asked, QStringList{QStringLiteral("Replace the session file L2409161000.csv?")});
        EXPECT_TRUE(summaryInFront);
        EXPECT_EQ(summaryOpenAfterTheAnswer, !replace);
        if (replace)
            EXPECT_NE(root.read(file), cut);
        else
            EXPECT_EQ(root.read(file), cut);
    }
}

// The instructions come only once the start-up's own messages have been answered: the
// teacher takes a while to read a damaged roster's message or a damaged session's, and the
// instructions must not cover them meanwhile. A course without registrations or sessions
// yet reads its roster only as the summary fills its grid.
TEST_F(AppTest, TheSummaryInstructionsWaitForTheStartUpMessages)
{
    const QString data = QStringLiteral("Classes/Sample Course/SessionData/");
    for (const bool sessions : {false, true}) {
        SCOPED_TRACE(sessions ? "a damaged session and roster" : "a damaged roster, nothing else yet");
        fw::ScopedVirtualClock clock;
        // The course of the previous pass has to go first: with a course still listed,
        // createIfNoCourse would make nothing and the next assertion would fail.
        QDir(course(QStringLiteral("Sample Course")).path()).removeRecursively();
        ASSERT_TRUE(gradebook::SampleCourse::createIfNoCourse(fw::places::classesFolder()));
        // The sample course is written with the instructions switched off; without this change
        // they would not be due at all and the order could not be tested.
        root.write(data + "Config.csv",
                   root.read(data + "Config.csv").replace("ShowSessionSummaryHelp,False", "ShowSessionSummaryHelp,True"));
        // Builds a UTF-16 little-endian roster by hand: the byte order mark, then each ASCII
        // character followed by a zero byte. The single 'x' added on writing makes the length odd,
        // so the last character is incomplete.
        QByteArray roster("\xFF\xFE", 2);
        for (const char c : QByteArray("Alvarez, Marta, 1001\r\n"))
            roster += QByteArray(1, c) + QByteArray(1, '\0');
        root.write(QStringLiteral("Classes/Sample Course/Roster.txt"), roster + 'x'); // half a character
        QStringList expected{QStringLiteral("This roster file could not be read whole:")};
        if (sessions) {
            const QByteArray whole = root.read(data + "L2409161000.csv");
            root.write(data + "L2409161000.csv", whole.left(whole.lastIndexOf("\r\n", whole.size() - 3) + 12));
            expected << QStringLiteral("This session file could not be read whole:");
        } else {
            // Removes the sessions and registrations but leaves "Config.csv", so the course still
            // opens with its instructions switched on and the roster's message comes only as the
            // grid is filled.
            for (const QString &name : QDir(root.file(data)).entryList({QStringLiteral("L*.csv"), QStringLiteral("RemoteID.csv")}))
                ASSERT_TRUE(QFile::remove(root.file(data + name)));
        }
        expected << QStringLiteral("instructions");

        App::Hooks h = hooks();
        // Replaces the recording hook with the real message box: a message must be an open modal
        // window here, so that time can pass while it is being read.
        h.msgBox = [](const QString &m) { DialogUtils::MsgBox(m); };
        h.chooseCourse = [this] { return std::optional<fw::FolderItem>(course(QStringLiteral("Sample Course"))); };
        QStringList order;
        const auto helpShown = [] { return gradebook::winGridHelp::existing() != nullptr; };
        // Moves the virtual clock on by 5 steps of 400 ms, 2 seconds in all, and runs events after
        // each step so that whatever has fallen due can act.
        const auto wait = [&clock] {
            for (int i = 0; i < 5; ++i) {
                clock.advance(400);
                fw::doEvents();
            }
        };
        // Notes the first line of each message, lets time pass and then looks for the instructions
        // while the message is still open. If they came too early, the list gets an entry out of
        // place and no longer equals the expected one.
        fw::ui::ModalHook::install([&](fw::ui::ModalRun &run) {
            order << run.message.section(QLatin1Char('\n'), 0, 0);
            wait(); // read for a while
            if (helpShown())
                order << QStringLiteral("instructions");
            run.pressReturn();
        });
        {
            App app(h);
            ASSERT_TRUE(app.Event_Open());
            fw::ui::ModalHook::uninstall();
            // With the messages answered, the same stretch of time must now bring the
            // instructions.
            wait();
            if (helpShown())
                order << QStringLiteral("instructions");
            EXPECT_EQ(order, expected) << order.join(QStringLiteral(" | ")).toStdString();
            // Closed by hand so that the next pass does not find this window through existing()
            // and take it for its own.
            if (gradebook::winGridHelp *help = gradebook::winGridHelp::existing())
                help->close();
        }
    }
}

TEST_F(AppTest, TheChooserRemembersTheCourseOnLineOne)
{
    // The remembered course stands on the second line, after another option, so the test can see
    // it move to line one while the other option is kept.
    root.write(QStringLiteral("Classes/Options.csv"), "Other,1\r\nSelectedClass,Zoology\r\n");
    for (const char *name : {"Zoology", "algebra", "Biology"})
        root.write(QStringLiteral("Classes/") + QLatin1String(name) + QStringLiteral("/SessionData/Config.csv"), "");
    fw::ui::ScriptedAnswers script;
    script.then([](fw::ui::ModalRun &run) {
        auto *chooser = dynamic_cast<gradebook::winDebugOptions *>(run.window);
        ASSERT_NE(chooser, nullptr);
        // The names are sorted without regard to case: algebra, Biology, Zoology. A plain byte
        // order would put "algebra" last. Zoology is thus at index 2, and index 1, chosen next, is
        // Biology.
        EXPECT_EQ(chooser->lstClasses->listCount(), 3);
        EXPECT_EQ(chooser->lstClasses->list(0), QStringLiteral("algebra"));
        EXPECT_EQ(chooser->lstClasses->listIndex(), 2); // the remembered one
        chooser->lstClasses->setListIndex(1);
        run.press(QStringLiteral("Choose"));
    });
    auto chooser = fw::ui::Window::create<gradebook::winDebugOptions>();
    chooser->showModal();
    EXPECT_FALSE(chooser->blnQuitApp);
    EXPECT_EQ(chooser->selectedFolder.name(), QStringLiteral("Biology"));
    // Trimming takes off the carriage return that splitting at the line feed leaves behind.
    EXPECT_EQ(root.read(QStringLiteral("Classes/Options.csv")).split('\n').value(0).trimmed(), QByteArray("\"SelectedClass\",\"Biology\""));
    EXPECT_TRUE(root.read(QStringLiteral("Classes/Options.csv")).contains("Other"));

    // Escape leaves the chooser as Exit does, with blnQuitApp set.
    script.then(fw::ui::ScriptedAnswers::Escape);
    auto again = fw::ui::Window::create<gradebook::winDebugOptions>();
    again->showModal();
    EXPECT_TRUE(again->blnQuitApp);
    // The value after the option is passed on as typed; matching it with a course is the work of
    // findCourse.
    EXPECT_EQ(gradebook::courseArgument({QStringLiteral("Scorva"), QStringLiteral("--course"), QStringLiteral("Bio")}),
              QStringLiteral("Bio"));
}

TEST_F(AppTest, TheChooserSaysWhenTheCourseCannotBeRemembered)
{
    root.write(QStringLiteral("Classes/Biology/SessionData/Config.csv"), "");
    const fw::FolderItem options = fw::places::classesFolder().child(QStringLiteral("Options.csv"));
    fw::ScopedIoFault full(options, fw::IoFault::Write, ENOSPC);
    fw::ui::ScriptedAnswers script;
    // Two steps are scripted because two modal windows follow each other: the chooser, and then
    // the message that its choice could not be saved, which the next step answers with OK.
    script.then([](fw::ui::ModalRun &run) {
        auto *chooser = dynamic_cast<gradebook::winDebugOptions *>(run.window);
        ASSERT_NE(chooser, nullptr);
        chooser->lstClasses->setListIndex(0);
        run.press(QStringLiteral("Choose"));
    });
    script.then(QStringLiteral("OK"));
    auto chooser = fw::ui::Window::create<gradebook::winDebugOptions>();
    chooser->showModal();
    EXPECT_FALSE(chooser->blnQuitApp); // the course opens all the same
    // The record holds the chooser at index 0 and the message at index 1.
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].title, QStringLiteral("Scorva"));
    EXPECT_EQ(script.shown()[1].message, QStringLiteral("The chosen course could not be remembered."));
    EXPECT_EQ(script.shown()[1].explanation,
              QStringLiteral("Cannot write ") + options.path() + QStringLiteral(": ") + fw::testing::systemReason(ENOSPC));
}

TEST_F(AppTest, ACourseNamedOnTheCommandLineThatCannotBeRememberedIsTold)
{
    root.write(QStringLiteral("Classes/Biology/SessionData/Config.csv"), "");
    const fw::FolderItem options = fw::places::classesFolder().child(QStringLiteral("Options.csv"));
    fw::ScopedIoFault full(options, fw::IoFault::Write, ENOSPC);
    fw::ui::ScriptedAnswers script;
    // With true as the third argument the failure is shown as a message besides being returned as
    // false.
    EXPECT_FALSE(gradebook::rememberCourse(fw::places::classesFolder(), QStringLiteral("Biology"), true));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].title, QStringLiteral("Scorva"));
    EXPECT_EQ(script.shown()[0].message, QStringLiteral("The chosen course could not be remembered."));
    EXPECT_EQ(script.shown()[0].explanation,
              QStringLiteral("Cannot write ") + options.path() + QStringLiteral(": ") + fw::testing::systemReason(ENOSPC));
}

TEST_F(AppTest, ServicesOfTheApplication)
{
    // No course is opened in this test; the services checked here must work on an App that has
    // only been constructed.
    App app(hooks());
    // The web sync choice from the help index.
    const std::pair<const char *, bool> indexes[] = {
        {"<Help><Topic Name=\" usenewwebsync \" HelpFile=\" TRUE \"/></Help>", true},
        {"<Help><Topic Name=\"UseNewWebSync\" HelpFile=\"FALSE\"/><Topic Name=\"UseNewWebSync\" HelpFile=\"TRUE\"/></Help>", false},
        {"<Help><Topic Name=\"Other\" HelpFile=\"TRUE\"/></Help>", false},
        {"<Help><Topic Name=\"UseNewWebSync\" HelpFile=\"TRUE\"", false}, // not XML
    };
    EXPECT_FALSE(app.ShowAdvanceSync()); // no "Resources"
    // The same App is asked after each rewriting of the file, so the index has to be read afresh
    // each time. The cases show that spaces and case are ignored in name and value, that the first
    // matching topic decides, and that a missing topic or unreadable XML means false.
    for (const auto &[xml, expected] : indexes) {
        root.write(QStringLiteral("Resources/Help_Master.xml"), xml);
        EXPECT_EQ(app.ShowAdvanceSync(), expected) << xml;
    }

    for (const char *label : {"B", " b ", "%ap%", "C", "A"})
        app.setUniqueResponse(QString::fromLatin1(label));
    // " b " is trimmed and counts as the B already there, and "%ap%" is not taken up. The rest
    // keep the order in which they came, without sorting.
    EXPECT_EQ(app.uniqueResponses(), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    EXPECT_EQ(App::NumberRemovePowerAndCalculate(QStringLiteral("1.50E+2"), 3), QStringLiteral("1.50E+2"));
    EXPECT_FALSE(app.isNetvottleEnabled());
}

TEST_F(AppTest, ACourseIsNamedByItsFolderOrItsShownName)
{
    // Folders as the instructor program makes them ("name-number-section"), each with the
    // name it shows in "Config.csv".
    const auto make = [this](const char *folder, const char *shown) {
        const QString course = QStringLiteral("Classes/") + QString::fromUtf8(folder);
        // The folder is made even when no shown name is given, so "History" is a course without
        // "Config.csv" and can be found by its folder name alone.
        QDir().mkpath(root.file(course + QStringLiteral("/SessionData")));
        if (shown)
            root.write(course + QStringLiteral("/SessionData/Config.csv"),
                       QByteArray("\"CourseName\",\"") + shown + "\",\"\"\r\n\"CMS\",\"General\",\"\"\r\n");
    };
    make("Physics-101", "Physics 101");
    make("Chemistry-200-A", "Chemistry 200");
    make("Chemistry-200-B", "Chemistry 200");
    make("History", nullptr);
    const fw::FolderItem classes = fw::places::classesFolder();
    // The two Chemistry folders share a shown name, so that name must be refused with both folders
    // listed, while either folder name still settles it. "../Classes" would lead to an existing
    // folder if it were joined to the path, yet it has to be treated as an unknown name.
    const struct
    {
        const char *name;
        const char *folder; // "" when none
        const char *problem;
    } cases[] = {
        {"Physics-101", "Physics-101", ""},
        {"Physics 101", "Physics-101", ""},
        {" physics 101 ", "Physics-101", ""},
        {"history", "History", ""},
        {"Chemistry-200-B", "Chemistry-200-B", ""},
        {"Chemistry 200", "", "Several courses are named Chemistry 200 (in the folders Chemistry-200-A, Chemistry-200-B); name the "
                              "course by its folder."},
        {"Biology", "", "There is no course named Biology."},
        {"../Classes", "", "There is no course named ../Classes."},
        {"", "", "No course was named."},
    };
    for (const auto &c : cases) {
        const gradebook::NamedCourse found = gradebook::findCourse(classes, QString::fromUtf8(c.name));
        // A search without a result returns a null folder, turned here into an empty string so
        // that one comparison serves both outcomes.
        EXPECT_EQ(found.folder.isNull() ? QString() : found.folder.name(), QString::fromUtf8(c.folder)) << c.name;
        EXPECT_EQ(found.problem, QString::fromUtf8(c.problem)) << c.name;
    }
}

TEST_F(AppTest, HelpItemsWithNothingToOpenSaySo)
{
    // No guide beside the program and no support host in this installation.
    App app(hooks());
    // The kinds are matched without regard to case or surrounding spaces. "other" is no known kind
    // and leaves no message, so four calls give three texts.
    for (const char *kind : {" user ", "Quick", "SUPPORT", "other"})
        app.LaunchDoc(QString::fromLatin1(kind));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("The user guide is not available yet."),
                                     QStringLiteral("The quick start guide is not available yet."),
                                     QStringLiteral("Online support is not available yet.")}));
}

TEST(MenuBar1, HelpMenuItemsInOrder)
{
    fw::ui::MenuItem *help = gradebook::MenuBar1::instance().find(QStringLiteral("mnuHelp"));
    ASSERT_NE(help, nullptr);
    QStringList items;
    // Joins name and caption of each item, so that one comparison covers the order, the names used
    // for lookups and the texts shown; separators have "-" as their caption.
    for (int i = 0; i < help->count(); ++i)
        items << help->item(i)->name() + QLatin1Char('=') + help->item(i)->caption();
    EXPECT_EQ(items, (QStringList{"mnuRef=Scorva Help", "UntitledSeparator=-", "mnuUserGuide=User Guide",
                                  "mnuOnlineSuport=Online Support", "UntitledSeparator1=-",
                                  "HelpCheckforVottleUpdates=Check for Vottle Updates", "UntitledSeparator0=-",
                                  "mnuPackageInfo=About Scorva"}));
    // This item is not in the Help menu, so finding it shows that the lookup from the menu bar
    // reaches the other menus as well.
    EXPECT_NE(gradebook::MenuBar1::instance().find(QStringLiteral("FileQuit")), nullptr);
}

} // namespace

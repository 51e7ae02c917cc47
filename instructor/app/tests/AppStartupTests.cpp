/*
 * Exercises the application object from start-up to shutdown, and its handling of an unhandled
 * exception, without real windows, a base or a real quit. Each test builds a ShellEnv, replaces
 * services of the App with lambdas that record their calls in a local struct, and then calls the
 * event methods directly. Message boxes are answered by ScriptedAnswers, which has to exist before
 * the call that shows the box. Checks on the order of events rely on the recorded lists.
 */
#include "ShellTestSupport.h"

#include "common/base/LogFileUtils.h"
#include "common/base/Preferences.h"
#include "framework/rt/Launch.h"
#include "framework/rt/NamedMutex.h"
#include "framework/ui/Controls.h"
#include "framework/ui/ModalHook.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <stdexcept>

using fw::ui::ModalRun;
using fw::ui::ScriptedAnswers;

namespace {
// Compared in full by both second-instance tests, so the two spaces after the first sentence
// matter.
const QString kAlreadyRunning =
    QStringLiteral("Vottle is already running.  Only one instance of Vottle can run at a time.");

struct Calls {
    int chooser = 0;
    QStringList events;
    int saveRemotes = 0;
};

// The lambdas keep a reference to calls, so it has to outlive their use; choice is copied into the
// lambda.
void wire(App &a, Calls &calls, CourseChoice choice)
{
    a.services.chooseCourse = [&calls, choice] {
        ++calls.chooser;
        return choice;
    };
    a.services.triggerEvent = [&calls](const QString &e, int min) {
        calls.events << e + QLatin1Char('/') + QString::number(min);
    };
    a.services.saveRemotes = [&calls] { ++calls.saveRemotes; };
}
} // namespace

// Event_Open returns an exit code when the program should end and std::nullopt when it should go
// on running. Here the test itself holds the mutex, so the App finds it taken and returns 0 before
// the chooser is reached.
TEST(AppStartup, SecondInstanceIsToldAndQuitsWithoutChooser)
{
    ShellEnv env;
    fw::NamedMutex first(QStringLiteral("Mutecksvt"));
    ASSERT_TRUE(first.tryEnter());
    Calls calls;
    wire(*env.app, calls, {});
    // The reply is queued beforehand because the box is modal and opens inside Event_Open.
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));

    EXPECT_EQ(env.app->Event_Open(), std::optional<int>(0));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].kind, ModalRun::Kind::MessageDialog);
    EXPECT_EQ(answers.shown()[0].message, kAlreadyRunning);
    EXPECT_EQ(calls.chooser, 0);

    // Its shutdown runs no script and leaves the registration table alone.
    env.app->Event_Close();
    EXPECT_TRUE(calls.events.isEmpty());
    EXPECT_EQ(calls.saveRemotes, 0);
}

#ifdef VOTTLE_EXE
// The same check against a real second process, built only when the build defines VOTTLE_EXE as
// the program's path.
TEST(AppStartup, RunningProgramKeepsASecondOneOut)
{
    ShellEnv env;
    env.course(QStringLiteral("Biology"));
    QProcess vottle;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets the program run on a machine without a display.
    pe.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    vottle.setProcessEnvironment(pe);
    vottle.start(QStringLiteral(VOTTLE_EXE), {});
    ASSERT_TRUE(vottle.waitForStarted(10000));

    // The program takes its mutex at start-up and holds it while its chooser is open.
    bool taken = false;
    // Polls for up to 200 x 50 ms = 10 seconds. A probe that gets the mutex gives it back at once,
    // or it would itself keep the starting program out.
    for (int i = 0; i < 200 && !taken; ++i) {
        fw::NamedMutex probe(QStringLiteral("Mutecksvt"));
        if (probe.tryEnter())
            probe.leave();
        else
            taken = true;
        if (!taken)
            QThread::msleep(50);
    }
    // On a timeout the program's own error output is shown, since the cause lies in the other
    // process.
    ASSERT_TRUE(taken) << vottle.readAllStandardError().constData();

    Calls calls;
    wire(*env.app, calls, {});
    ScriptedAnswers answers;
    answers.then(QStringLiteral("OK"));
    EXPECT_EQ(env.app->Event_Open(), std::optional<int>(0));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, kAlreadyRunning);
    EXPECT_EQ(calls.chooser, 0);

    // The program is still waiting in its chooser, so it is ended by force and then waited for.
    vottle.kill();
    vottle.waitForFinished(5000);
}
#endif

// The name is given with spaces around it and must arrive trimmed in strCurrentCourseName.
TEST(AppStartup, ChosenCourseBecomesTheRoot)
{
    ShellEnv env;
    const fw::FolderItem course = env.course(QStringLiteral("Physics"));
    Calls calls;
    wire(*env.app, calls, CourseChoice{false, course, QStringLiteral(" Physics ")});
    // Clears earlier entries, so a "Starting up" line found below comes from this start.
    LogFileUtils::resetRecentActions();

    EXPECT_EQ(env.app->Event_Open(), std::nullopt);
    EXPECT_EQ(calls.chooser, 1);
    EXPECT_EQ(env.app->RootFolder, course);
    EXPECT_EQ(env.app->strCurrentCourseName, "Physics");
    EXPECT_TRUE(env.app->thisPackageInfo.startsWith("Vottle "));
    EXPECT_EQ(env.app->helpFolder.name(), "Vottle help");
    EXPECT_TRUE(LogFileUtils::RecentActions({}).contains("Starting up" + QString(42, '.')));
    // Settings now come from the course's file.
    EXPECT_EQ(Preferences::PrefsFile().path(), course.child("SessionData").child("Config.csv").path());

    // After a completed start, closing triggers "SessionStop" and saves the remotes once, which
    // the shutdowns after an early exit must not do.
    env.app->Event_Close();
    EXPECT_EQ(calls.events, QStringList{"SessionStop/0"});
    EXPECT_EQ(calls.saveRemotes, 1);
}

// A default CourseChoice stands for leaving the chooser. Event_Open then returns 0, and
// bClassSelectionIsClosing makes the difference visible to the rest of the program.
TEST(AppStartup, QuitFromTheChooserEndsQuietly)
{
    ShellEnv env;
    Calls calls;
    wire(*env.app, calls, CourseChoice{});
    EXPECT_EQ(env.app->Event_Open(), std::optional<int>(0));
    EXPECT_TRUE(env.app->bClassSelectionIsClosing);
    env.app->Event_Close();
    EXPECT_TRUE(calls.events.isEmpty());
    EXPECT_EQ(calls.saveRemotes, 0);
}

// Nothing creates the folder beforehand, so asking for it has to do so.
TEST(AppStartup, ClassesFolderIsCreatedInTheDataFolder)
{
    ShellEnv env;
    const fw::FolderItem classes = env.app->classesFolder();
    EXPECT_TRUE(classes.isFolder());
    EXPECT_EQ(classes.path(), env.dir.file("Classes"));
}

// The limit is 36: version 35 is old and 36 is not. The unknown version -1 also lies below it and
// counts as old, unless the program runs without a base, which overrules each version tried.
TEST(AppStartup, OldBaseTable)
{
    ShellEnv env;
    struct Case { int version; bool baseless; bool old; };
    for (const Case c : {Case{35, false, true}, Case{36, false, false}, Case{87, false, false},
                         Case{-1, false, true}, Case{-1, true, false}, Case{35, true, false}}) {
        env.app->state().BASEVERSION = c.version;
        env.app->state().RunBaseless = c.baseless;
        EXPECT_EQ(env.app->IsOldBase(), c.old) << c.version << " " << c.baseless;
    }
}

// The argument is trimmed and matched whatever its case. Of the five calls two open something, one
// shows a message, and the empty and unknown names do nothing.
TEST(AppStartup, LaunchDocOpensGuidesAndTheSupportPage)
{
    ShellEnv env;
    // Only this guide exists in the data folder, so the request for the user guide has to fail.
    env.dir.write("QuickStartGuide.pdf", "%PDF");
    QStringList opened;
    auto previous = fw::setOpenUrlHook([&](const QUrl &u) {
        opened << (u.isLocalFile() ? QFileInfo(u.toLocalFile()).fileName() : u.toString());
        return true;
    });
    ScriptedAnswers answers;
    env.app->LaunchDoc("  quick ");
    env.app->LaunchDoc("USER");    // no user guide: it says so
    env.app->LaunchDoc("Support");
    env.app->LaunchDoc("");
    env.app->LaunchDoc("Downloads");
    // Put back before the checks: a failed ASSERT_EQ returns at once and would leave a hook that
    // refers to the local list.
    fw::setOpenUrlHook(previous);
    EXPECT_EQ(opened, (QStringList{"QuickStartGuide.pdf", env.app->gStrOnlineSupport}));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(answers.shown()[0].message.startsWith("\"UserGuide.pdf\" is not installed with this copy of Vottle."));
}

// 27 single characters and the 26 commas between them make 53. The comma is the separator, so it
// cannot be a member itself.
TEST(AppStartup, InvalidCharacterSetHoldsTwentySevenCharacters)
{
    ShellEnv env;
    const QStringList parts = env.app->rbInvalidCharacterSet.split(',');
    EXPECT_EQ(env.app->rbInvalidCharacterSet.size(), 53);
    EXPECT_EQ(parts.size(), 27);
    for (const QString &p : parts)
        EXPECT_EQ(p.size(), 1);
}

// ---- unhandled exceptions ----

namespace {
// All recorded steps share one list, which lets a test check their order as well as their
// presence.
struct SessionSpy {
    bool exists = false;
    bool throwOnSave = false;
    QStringList order;
};

void wireSession(App &a, SessionSpy &spy)
{
    a.services.hasCurrentSession = [&spy] { return spy.exists; };
    a.services.saveCurrentSession = [&spy] {
        // Noted before the throw, so a failed attempt still appears in the list.
        spy.order << "save";
        if (spy.throwOnSave)
            throw std::runtime_error("disk full");
    };
    a.services.errorReport = [&spy](const QString &message) { spy.order << "report:" + message; };
    // Records the exit code instead of ending the test process.
    a.services.quit = [&spy](int code) { spy.order << "quit:" + QString::number(code); };
}
} // namespace

// Saving comes first, so the session is already stored when the report is shown. std::out_of_range
// appears in the text as OutOfBoundsException.
TEST(AppUnhandledException, SavesTheSessionFirstThenReportsAndQuits)
{
    ShellEnv env;
    SessionSpy spy;
    spy.exists = true;
    wireSession(*env.app, spy);
    EXPECT_FALSE(env.app->Event_UnhandledException(std::make_exception_ptr(std::out_of_range("x"))));
    ASSERT_EQ(spy.order.size(), 3);
    EXPECT_EQ(spy.order[0], "save");
    EXPECT_TRUE(spy.order[1].startsWith("report:An unexpected error occurred : OutOfBoundsException\n\n"
                                        "This application will now quit but will attempt to save the "
                                        "current session before closing.\n\nTo help improve Vottle"));
    EXPECT_EQ(spy.order[2], "quit:0");

    // A second exception while the first is handled is not reported again.
    spy.order.clear();
    EXPECT_FALSE(env.app->Event_UnhandledException(std::make_exception_ptr(std::runtime_error("y"))));
    EXPECT_TRUE(spy.order.isEmpty());
}

// Two separate environments are used because an App reports only its first unhandled exception.
TEST(AppUnhandledException, NoSessionIsCreatedAndAFailedSaveStillReports)
{
    {
        ShellEnv env;
        SessionSpy spy; // no session
        wireSession(*env.app, spy);
        env.app->Event_UnhandledException(std::make_exception_ptr(std::runtime_error("x")));
        // Only the report and the quit are expected, no "save". A std::runtime_error has no type
        // name in the text, which leaves the space before the line breaks.
        ASSERT_EQ(spy.order.size(), 2);
        EXPECT_EQ(spy.order[0], "report:An unexpected error occurred : \n\nThis application will now quit but "
                                "will attempt to save the current session before closing.\n\nTo help improve "
                                "Vottle for everyone this error should be reported.");
    }
    {
        ShellEnv env;
        SessionSpy spy;
        spy.exists = true;
        spy.throwOnSave = true;
        wireSession(*env.app, spy);
        // The session not saved is told before the report, with why.
        ScriptedAnswers answers;
        // The answer is a function here, so the box can be noted in the same list as the other
        // steps before it is dismissed.
        answers.then([&spy](ModalRun &run) {
            spy.order << "told:" + run.message + "|" + run.explanation;
            run.pressReturn();
        });
        env.app->Event_UnhandledException(std::make_exception_ptr(std::bad_alloc()));
        // The order is save, told, report, quit: the failed save stops neither of the last two.
        ASSERT_EQ(spy.order.size(), 4);
        EXPECT_EQ(spy.order[1], "told:The session could not be saved after an unexpected error.|disk full");
        EXPECT_TRUE(spy.order[2].contains("OutOfMemoryException"));
        EXPECT_EQ(spy.order[3], "quit:0");
    }
}

// Without a runningPoll service the answer is false, so the question can be asked before any
// session exists.
TEST(AppState, InQuestionAsksTheSession)
{
    ShellEnv env;
    EXPECT_FALSE(AppState::InQuestion());
    env.app->services.runningPoll = [] { return true; };
    EXPECT_TRUE(AppState::InQuestion());
}


// The session start on the simulated base station (virtual clock): setting up the base, the
// no-base alert, another base on the frequency, a press during the handshake, the
// self-paced start; and a whole class from the course choice to a resumed session.
#include "instructor/device/tests/LinkFixture.h"
#include "instructor/start/tests/StartFixture.h"

#include "common/session/SessionServices.h"
#include "instructor/courses/winDebugOptions.h"
#include "instructor/device/InstructorRemoteID.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/PollControlLink.h"
#include "instructor/start/OpenCourse.h"
#include "instructor/start/StartDeviceServices.h"
#include "instructor/ui/CommandBarLink.h"
#include "common/session/SelfPaced.h"
#include "instructor/ui/WindowLinks.h"

using namespace fw::ui;

namespace {

// The start window's services with a hook on the search label's dots.
struct ObservedServices : StartDeviceServices {
    using StartDeviceServices::StartDeviceServices;
    std::function<void()> onDot;
    int dots = 0;
    void setProgressLabel(const QString &text) override
    {
        StartDeviceServices::setProgressLabel(text);
        ++dots;
        if (onDot)
            onDot();
    }
};

struct StartEnv : StartTest {
    void TestBody() override {}
};

class StartLinkTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        link.reset();
        start.SetUp();
        start.context.settings = session::settingsFromPreferences();
        wire();
        CommandBarLink::setCommandBarFactory([this] { return start.bar.get(); });
        winWelcome::services().commandBar = {};
    }
    void TearDown() override
    {
        DaviderExtensions::install(nullptr);
        CommandBarLink::setCommandBarFactory({});
        WindowLinks::setStartWindow({});
        winDebugOptions::resetSessionFolders() = {};
        start.TearDown();
        routed.reset();
        ownLink.reset();
        LinkTest::TearDown();
    }
    void wire()
    {
        DaviderExtensions::install(nullptr);
        ownLink.reset();
        routed = std::make_unique<ObservedServices>(*start.voting);
        ownLink = std::make_unique<DaviderExtensions>(&bindings(), start.context, *routed);
        DaviderExtensions::install(ownLink.get());
    }
    StartEnv start;
    std::unique_ptr<ObservedServices> routed;
    std::unique_ptr<DaviderExtensions> ownLink;
};

TEST_F(StartLinkTest, StartSessionSetsUpTheBaseAndOpensTheCommandBar)
{
    winWelcome &w = winWelcome::instance();
    w.show();
    sim().clearTrace();
    EXPECT_TRUE(w.HandleStartSessionPush());
    EXPECT_TRUE(ownLink->lastBase != nullptr);
    EXPECT_TRUE(sent().contains("10")); // the frequency went out
    EXPECT_GT(routed->dots, 0);         // the search label showed the handshake's dots
    EXPECT_TRUE(w.isClosed());
    EXPECT_TRUE(start.bar->visible());
    EXPECT_EQ(start.scripts, QStringList{"SessionStart"});
    EXPECT_EQ(start.context.VoteType, "Multiple");
    EXPECT_EQ(App::instance().StaticTextPointer, nullptr);
    EXPECT_TRUE(start.quits.empty());
}

TEST_F(StartLinkTest, NoBaseShowsTheAlertAndRetryGoesOnWithTheStart)
{
    sim().unplug();
    winWelcome &w = winWelcome::instance();
    w.show();
    ScriptedAnswers answers;
    answers.then([](ModalRun &run) {
        sim().plug();
        run.press("Retry");
    });
    // While the base is looked for and set up, a window says so; the set-up's dots are its.
    int dotsInTheWindow = 0;
    const auto looking = [] {
        for (Window *open : Window::windows())
            if (open->title() == QLatin1String("Looking for the Base...") && open->visible())
                return open;
        return static_cast<Window *>(nullptr);
    };
    routed->onDot = [&] {
        if (Window *shown = looking(); shown && App::instance().StaticTextPointer
                                       && App::instance().StaticTextPointer->window() == shown)
            ++dotsInTheWindow;
    };
    EXPECT_TRUE(w.HandleStartSessionPush());
    routed->onDot = {};
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Lost connection to base!");
    EXPECT_EQ(answers.shown()[0].buttons, (QStringList{"Retry", "Quit"}));
    EXPECT_GT(dotsInTheWindow, 0);
    EXPECT_EQ(looking(), nullptr);
    // The base found by Retry is set up once, and the session starts with it.
    EXPECT_EQ(sent().count("15"), 1);
    EXPECT_NE(ownLink->lastBase, nullptr);
    EXPECT_TRUE(w.isClosed());
    EXPECT_TRUE(start.bar->visible());
    EXPECT_EQ(start.scripts, QStringList{"SessionStart"});
    EXPECT_FALSE(w.bfreeze);
    EXPECT_EQ(App::instance().StaticTextPointer, nullptr);
    EXPECT_TRUE(start.quits.empty());
}

TEST_F(StartLinkTest, QuitInTheNoBaseAlertStartsNothing)
{
    sim().unplug();
    winWelcome &w = winWelcome::instance();
    w.show();
    ScriptedAnswers answers;
    answers.then("Quit");
    EXPECT_TRUE(w.HandleStartSessionPush());
    EXPECT_FALSE(start.bar->visible());
    EXPECT_TRUE(start.scripts.isEmpty());
    EXPECT_EQ(start.quits, std::vector<int>{0});
    sim().plug();
}

TEST_F(StartLinkTest, AnotherBaseOnTheFrequency)
{
    for (const char *answer : {"Yes", "No"}) {
        SCOPED_TRACE(answer);
        winWelcome::reset();
        start.opened.clear();
        start.scripts.clear();
        start.bar->hide();
        sim().model().setOtherBase("AA", "ROOM 12");
        sim().replug();
        winWelcome &w = winWelcome::instance();
        w.show();
        ScriptedAnswers answers;
        answers.then(QString::fromLatin1(answer));
        const bool result = w.HandleStartSessionPush();
        ASSERT_GE(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].title, "Base Found");
        EXPECT_EQ(answers.shown()[0].message, "Another base is using this frequency!");
        EXPECT_TRUE(start.context.strDuplicateBase.isEmpty());
        EXPECT_FALSE(w.bfreeze);
        if (QLatin1String(answer) == QLatin1String("Yes")) {
            EXPECT_FALSE(result);
            EXPECT_EQ(start.opened, QStringList{"settings:0"});
            EXPECT_FALSE(w.visible());
            EXPECT_TRUE(start.scripts.isEmpty());
            EXPECT_FALSE(start.bar->visible());
        } else {
            EXPECT_TRUE(result);
            EXPECT_TRUE(start.bar->visible());
        }
    }
    sim().model().setOtherBase(QString(), QString());
}

TEST_F(StartLinkTest, APressDuringTheHandshakeStartsNothing)
{
    winWelcome &w = winWelcome::instance();
    w.show();
    int presses = 0;
    routed->onDot = [&] {
        if (presses++ == 0) {
            // What the teacher can reach while the event loop runs.
            EXPECT_FALSE(w.clkStartSession->mouseDown(3, 3));
            EXPECT_TRUE(w.clkStartSession->KeyDown("\r"));
            EXPECT_TRUE(w.handleMenu("SessionStartSession"));
            EXPECT_TRUE(w.handleMenu("SessionResumeSession"));
        }
    };
    EXPECT_TRUE(w.HandleStartSessionPush());
    EXPECT_GT(presses, 0);
    EXPECT_EQ(start.scripts, QStringList{"SessionStart"}); // one start only
}

TEST_F(StartLinkTest, CancelledSelfPacedSettingsLeaveTheCloseBoxEndingTheProgram)
{
    bool created = false;
    winWelcome::services().selfPacedSettings = [&] {
        if (created)
            start.context.SelfPacedObject = std::make_unique<session::SelfPaced>();
    };
    winWelcome::services().selfPacedStartNow = [] { return true; };
    winWelcome &w = winWelcome::instance();
    w.show();
    EXPECT_TRUE(w.handleMenu("SelfPacedPollingStartSelfPacedPoll"));
    EXPECT_FALSE(w.clickedStart);
    EXPECT_FALSE(start.bar->visible());

    // A test set up: the session start runs without the offer, the script or the web check.
    created = true;
    start.context.blnSelfPacedRunning = true;
    EXPECT_TRUE(w.handleMenu("SelfPacedPollingStartSelfPacedPoll"));
    EXPECT_TRUE(w.clickedStart);
    EXPECT_TRUE(start.bar->visible());
    EXPECT_TRUE(start.scripts.isEmpty());
    w.close();
    EXPECT_TRUE(start.quits.empty());
}

// ---- a whole class ------------------------------------------------------------------------

TEST_F(StartLinkTest, ChooseStartPollEndRestartResumeAndPollAgain)
{
    ShellEnv &env = *start.env;
    env.dir.write("Classes/Physics-101/QuestionList.csv", "QLCSV\r\nQuestion 1\r\n");
    WindowLinks::setStartWindow({[] { winWelcome::instance().FireOnOpen(); },
                                 [] { winWelcome::instance().showModal(); },
                                 [] {
                                     if (winWelcome *w = winWelcome::existing())
                                         w->close();
                                 },
                                 [] { winWelcome::instance().show(); }});
    auto choose = [&] {
        ScriptedAnswers answers;
        answers.then([](ModalRun &run) {
            auto *chooser = dynamic_cast<winDebugOptions *>(run.window);
            ASSERT_TRUE(chooser);
            chooser->lstClasses->setListIndex(0);
            chooser->cmdStart->push();
        });
        const CourseChoice choice = chooseCourseAtStartUp();
        ASSERT_FALSE(choice.blnQuitNow);
        env.app->RootFolder = choice.selectedFolder;
        start.context.rootFolder = choice.selectedFolder;
    };
    // Poll control on the open bar, as the program binds it: the base link, and a view whose
    // close brings the start window back.
    std::unique_ptr<PollControl> control;
    auto openBar = [&] {
        PollControl::Services services;
        bindBaseLink(services, *ownLink);
        services.triggerEvent = [&](const QString &event) { start.scripts << event; };
        PollControl::View view;
        view.close = [&] { start.bar->close(); };
        view.showStartWindow = [] { WindowLinks::startWindow().show(); };
        control = std::make_unique<PollControl>(*start.voting, services, view);
        bindInstructorRemote(*start.voting, *control);
        control->sessionOpened();
    };
    // The heartbeat runs for that long; the base is asked for votes every 100 ms of a poll.
    auto run = [&](double milliseconds) {
        const double end = fw::microseconds() + milliseconds * 1000.0;
        double nextRead = 0;
        while (fw::microseconds() < end) {
            if (const VTDWrapperRef base = ownLink->DaviderBase(false);
                base && start.context.blnPollStart && fw::microseconds() >= nextRead) {
                ownLink->RequestVotes(base);
                ownLink->ReadVotes(base);
                nextRead = fw::microseconds() + 100000.0;
            }
            control->UIUpdate();
            clock->advance(5);
        }
    };
    // A multiple-choice poll from the bar's start button with votes from the simulator,
    // stopped by the stop button.
    auto poll = [&](const char *answer) {
        clock->advance(3000); // outside the start button's double-press guard
        control->startTyped(QStringLiteral("Multiple"));
        ASSERT_EQ(control->mode, 1);
        EXPECT_TRUE(sim().model().votingOpen());
        run(200);
        sim().model().vote(0x123456, answer);
        sim().model().vote(0x100001, "A");
        run(500);
        clock->advance(3000);
        control->HandleStopPolling_Push();
        EXPECT_EQ(control->mode, -1);
        EXPECT_FALSE(sim().model().votingOpen());
    };
    // The end of the class: the bar's close box saves the session and brings the start window.
    auto endSession = [&] {
        EXPECT_TRUE(control->handleClose_Push());
        EXPECT_FALSE(start.voting->haveSession());
        control.reset();
    };

    // 1. Choose the course; Start Session sets up the base, offers the list, opens the bar.
    choose();
    winWelcome::instance().show();
    {
        ScriptedAnswers answers;
        answers.then("No");
        EXPECT_TRUE(winWelcome::instance().HandleStartSessionPush());
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_TRUE(answers.shown()[0].message.startsWith("There is a Question List(s)"));
    }
    EXPECT_TRUE(start.bar->visible());
    EXPECT_EQ(winWelcome::existing(), nullptr);

    // 2. A poll through poll control with votes from the simulator; the class ends, the bar
    // closes, the session is saved and the start window is back.
    openBar();
    poll("C");
    const QString id = start.voting->CurrentSession(false)->lectureID();
    endSession();
    EXPECT_TRUE(start.bar->isClosed());
    ASSERT_NE(winWelcome::existing(), nullptr);
    EXPECT_TRUE(winWelcome::existing()->visible());
    EXPECT_EQ(winWelcome::existing()->lblCourse->text(), "Physics-101");

    // 3. Restart: a new program state over the same data folder; choose, Resume.
    winWelcome::reset();
    start.bar = std::make_unique<Window>();
    start.voting.reset();
    start.context.~InstructorContext();
    new (&start.context) instructor::InstructorContext();
    start.context.settings = session::settingsFromPreferences();
    env.app->setState(&start.context);
    start.voting = std::make_unique<Voting>(start.context);
    winWelcome::services().voting = start.voting.get();
    wire();
    Preferences::PrefsClose();
    choose();
    winWelcome &again = winWelcome::instance();
    again.show();
    {
        ScriptedAnswers answers;
        answers.then("Don't ask me again");
        again.HandleResumeSession();
    }
    ASSERT_TRUE(start.voting->haveSession());
    EXPECT_EQ(start.voting->CurrentSession(false)->lectureID(), id);
    EXPECT_EQ(start.voting->CurrentSession(false)->pollIndex, 0);
    EXPECT_TRUE(start.bar->visible());
    openBar();
    poll("D");
    endSession();

    // The file, read back, holds both polls and their votes.
    instructor::Lecture saved(start.context, id);
    ASSERT_EQ(saved.pollCount(), 2);
    const QString remote = DaviderChecksum::instructor::normalisedRemoteID(0x123456);
    ASSERT_NE(saved.polls[0]->Participants.find(remote), nullptr);
    EXPECT_EQ(saved.polls[0]->Participants.find(remote)->vote, "C");
    ASSERT_NE(saved.polls[1]->Participants.find(remote), nullptr);
    EXPECT_EQ(saved.polls[1]->Participants.find(remote)->vote, "D");
}

// ---- a course change between two classes ----------------------------------------------------

// The session files of a course folder ("L....csv").
QStringList sessionFiles(const fw::FolderItem &course)
{
    return QDir(course.child("SessionData").path()).entryList({"L*.csv"}, QDir::Files, QDir::Name);
}

TEST_F(StartLinkTest, ChangeCourseFilesEachClassInItsOwnCourseThroughARestart)
{
    ShellEnv &env = *start.env;
    const fw::FolderItem physics = start.courseFolder; // opened by the fixture
    const fw::FolderItem chemistry = env.course("Chemistry-200", "\"CourseName\",\"Chemistry-200\"\r\n");
    const QString remote = DaviderChecksum::instructor::normalisedRemoteID(0x123456);
    env.dir.write("Classes/Physics-101/SessionData/RemoteID.csv", (remote + ",\"p1\"\r\n").toUtf8());
    env.dir.write("Classes/Chemistry-200/SessionData/RemoteID.csv", (remote + ",\"c1\"\r\n").toUtf8());
    WindowLinks::setStartWindow({[] { winWelcome::instance().FireOnOpen(); },
                                 [] { winWelcome::instance().showModal(); },
                                 [] {
                                     if (winWelcome *w = winWelcome::existing())
                                         w->close();
                                 },
                                 [] { winWelcome::instance().show(); }});
    // The program's holders of the course, joined as the program joins them.
    std::unique_ptr<CourseRegistrations> registrations;
    auto follow = [&] {
        registrations = std::make_unique<CourseRegistrations>(OpenCourse::registrationEnvironment(*env.app, *start.voting));
        OpenCourse::follow(*env.app, start.context, *registrations);
    };
    follow();
    auto pick = [](winDebugOptions &chooser, const QString &name) {
        for (int i = 0; i < chooser.lstClasses->listCount(); ++i)
            if (chooser.lstClasses->list(i).startsWith(name))
                chooser.lstClasses->setListIndex(i);
        chooser.cmdStart->push();
    };
    // The start-up chooser; the application object keeps its choice (App::Event_Open).
    auto chooseAtStartUp = [&](const QString &name) {
        ScriptedAnswers answers;
        answers.then([&](ModalRun &run) { pick(*dynamic_cast<winDebugOptions *>(run.window), name); });
        const CourseChoice choice = chooseCourseAtStartUp();
        ASSERT_FALSE(choice.blnQuitNow);
        env.app->RootFolder = choice.selectedFolder;
    };
    std::unique_ptr<PollControl> control;
    auto openBar = [&] {
        PollControl::Services services;
        bindBaseLink(services, *ownLink);
        PollControl::View view;
        view.close = [&] { start.bar->close(); };
        view.showStartWindow = [] { WindowLinks::startWindow().show(); };
        control = std::make_unique<PollControl>(*start.voting, services, view);
        control->sessionOpened();
    };
    auto run = [&](double milliseconds) {
        const double end = fw::microseconds() + milliseconds * 1000.0;
        double nextRead = 0;
        while (fw::microseconds() < end) {
            if (const VTDWrapperRef base = ownLink->DaviderBase(false);
                base && start.context.blnPollStart && fw::microseconds() >= nextRead) {
                ownLink->RequestVotes(base);
                ownLink->ReadVotes(base);
                nextRead = fw::microseconds() + 100000.0;
            }
            control->UIUpdate();
            clock->advance(5);
        }
    };
    // One poll with one vote of the remote that both courses register (to another student).
    auto poll = [&](const char *answer) {
        clock->advance(3000);
        control->startTyped(QStringLiteral("Multiple"));
        ASSERT_EQ(control->mode, 1);
        run(200);
        sim().model().vote(0x123456, answer);
        run(500);
        clock->advance(3000);
        control->HandleStopPolling_Push();
        ASSERT_EQ(control->mode, -1);
    };
    auto endSession = [&] {
        EXPECT_TRUE(control->handleClose_Push());
        control.reset();
    };

    // 1. Physics: a class of one poll.
    chooseAtStartUp("Physics-101");
    winWelcome::instance().show();
    ASSERT_TRUE(winWelcome::instance().HandleStartSessionPush());
    openBar();
    poll("C");
    EXPECT_EQ(registrations->studentForRemote(remote), "p1");
    endSession();
    ASSERT_EQ(sessionFiles(physics).size(), 1);

    // 2. Change Course to Chemistry: the start window shows it, and its class starts from there.
    clock->advance(120000); // another minute: the session IDs differ
    bool started = false;
    {
        ScriptedAnswers answers;
        answers.then([&](ModalRun &run) { pick(*dynamic_cast<winDebugOptions *>(run.window), "Chemistry-200"); });
        answers.then([&](ModalRun &) {
            winWelcome &w = winWelcome::instance();
            EXPECT_EQ(w.lblCourse->text(), "Chemistry-200");
            started = w.HandleStartSessionPush();
        });
        winWelcome::existing()->HandleChangeCourse_Push();
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(env.app->RootFolder, chemistry);
    EXPECT_EQ(env.app->strCurrentCourseName, "Chemistry-200");
    EXPECT_TRUE(start.bar->visible());
    openBar();
    poll("D");
    EXPECT_EQ(registrations->studentForRemote(remote), "c1");
    const QString chemistryID = start.voting->CurrentSession(false)->lectureID();
    endSession();
    EXPECT_EQ(sessionFiles(physics).size(), 1);
    ASSERT_EQ(sessionFiles(chemistry), QStringList{chemistryID + ".csv"});
    EXPECT_EQ(Preferences::PrefsValue("CourseName", QString()).toText(), "Chemistry-200");
    EXPECT_EQ(env.dir.read("Classes/Physics-101/SessionData/Config.csv").contains("Chemistry"), false);

    // 3. Restart in Chemistry and Resume: the class goes on in its own file.
    winWelcome::reset();
    start.bar = std::make_unique<Window>();
    registrations.reset();
    start.voting.reset();
    start.context.~InstructorContext();
    new (&start.context) instructor::InstructorContext();
    start.context.settings = session::settingsFromPreferences();
    env.app->setState(&start.context);
    env.app->RootFolder = fw::FolderItem();
    start.voting = std::make_unique<Voting>(start.context);
    winWelcome::services().voting = start.voting.get();
    wire();
    follow();
    Preferences::PrefsClose();
    chooseAtStartUp("Chemistry-200");
    winWelcome &again = winWelcome::instance();
    again.show();
    again.HandleResumeSession();
    ASSERT_TRUE(start.voting->haveSession());
    EXPECT_EQ(start.voting->CurrentSession(false)->lectureID(), chemistryID);
    openBar();
    poll("E");
    endSession();

    EXPECT_EQ(sessionFiles(chemistry), QStringList{chemistryID + ".csv"});
    instructor::Lecture chemistryClass(start.context, chemistryID);
    ASSERT_EQ(chemistryClass.pollCount(), 2);
    ASSERT_NE(chemistryClass.polls[1]->Participants.find(remote), nullptr);
    EXPECT_EQ(chemistryClass.polls[1]->Participants.find(remote)->vote, "E");
    ASSERT_EQ(sessionFiles(physics).size(), 1);
    env.app->RootFolder = physics;
    instructor::Lecture physicsClass(start.context, sessionFiles(physics).first().section('.', 0, 0));
    ASSERT_EQ(physicsClass.pollCount(), 1);
    EXPECT_EQ(physicsClass.polls[0]->Participants.find(remote)->vote, "C");
}

} // namespace

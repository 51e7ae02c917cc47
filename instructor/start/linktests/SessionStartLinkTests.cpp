// The session start on the simulated base station (virtual clock): setting up the base, the
// no-base alert, another base on the frequency, a press during the handshake, the
// self-paced start; a whole class from the course choice to a resumed session; and a
// self-paced test after a class whose Resume did not start.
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
#include "instructor/selfpaced/SelfPacedStart.h"
#include "instructor/selfpaced/SelfPacedTest.h"
#include "instructor/ui/WindowLinks.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>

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
    // The heartbeat runs for that long; the base is asked for votes every 100 ms of a poll.
    void heartbeat(PollControl &control, double milliseconds)
    {
        const double end = fw::microseconds() + milliseconds * 1000.0;
        double nextRead = 0;
        while (fw::microseconds() < end) {
            if (const VTDWrapperRef base = ownLink->DaviderBase(false);
                base && start.context.blnPollStart && fw::microseconds() >= nextRead) {
                ownLink->RequestVotes(base);
                ownLink->ReadVotes(base);
                nextRead = fw::microseconds() + 100000.0;
            }
            control.UIUpdate();
            clock->advance(5);
        }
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
    auto run = [&](double milliseconds) { heartbeat(*control, milliseconds); };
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
    auto run = [&](double milliseconds) { heartbeat(*control, milliseconds); };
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

// ---- a self-paced test after a class ----------------------------------------------------------

// A class of two polls saved as the command bar leaves it (remote 0x65 answers A then B, 0x66 B
// then A, each poll with its picture), and the roads of a self-paced test of three questions
// (key C, D, E) started from the start window: the settings window's Start Polling, the bar's
// opening that runs the test, the students' answers by question number from the simulator, the
// stop.
class SelfPacedAfterClassTest : public StartLinkTest {
protected:
    static QString remote(std::int32_t id) { return DaviderChecksum::instructor::normalisedRemoteID(id); }

    QString savedClass()
    {
        instructor::Lecture session(start.context, QStringLiteral("L2601011100"));
        const char *answers[2][2] = {{"A", "B"}, {"B", "A"}};
        for (int i = 0; i < 2; ++i) {
            instructor::PollData *poll = session.newPoll(QStringLiteral("Question %1").arg(i + 1), QString());
            poll->PollType = QStringLiteral("Multiple");
            poll->start();
            session.recordVote(QLatin1String(answers[i][0]), remote(0x65), 1.0, 1, 0, 0);
            session.recordVote(QLatin1String(answers[i][1]), remote(0x66), 2.0, 1, 0, 0);
            clock->advance(60000);
            poll->stop();
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(i ? Qt::darkRed : Qt::darkGreen);
            session.pollPicGlobal(QStringLiteral("Q"), i, picture);
        }
        EXPECT_TRUE(session.save(QString(), QString()));
        clock->advance(120000); // the test's session takes a later minute
        return session.lectureID();
    }
    // Every file of the course named after the session (its file, backup, pictures, key copies).
    QMap<QString, QByteArray> filesOf(const QString &id) const
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(start.courseFolder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).fileName().startsWith(id)) {
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                files.insert(QDir(start.courseFolder.path()).relativeFilePath(path), file.readAll());
            }
        }
        return files;
    }

    // The test, from the start window's Self-Paced command to its stop; the ID of the session
    // that held it.
    QString runTest()
    {
        const QString keyPath = start.env->dir.write("Classes/Physics-101/quiz.spp", "AKCSV\r\n1,C,1\r\n2,D,1\r\n3,E,1\r\n");
        winWelcome::services().selfPacedSettings = [&] {
            instructor::SelfPacedChoices choices;
            choices.key = instructor::SelfPacedChoices::Key::Have;
            choices.file = fw::FolderItem(keyPath);
            instructor::SelfPacedStartServices s;
            s.setBaseFrequency = [&] {
                const VTDWrapperRef base = ownLink->DaviderBase(true);
                return base && (ownLink->SetBaseFrequency(base), true);
            };
            s.answerKeyFiles = &start.context.answerkey;
            EXPECT_EQ(instructor::startSelfPaced(start.context, choices, s), QString());
        };
        winWelcome &w = winWelcome::instance();
        w.show();
        EXPECT_TRUE(w.handleMenu("SelfPacedPollingStartSelfPacedPoll"));
        EXPECT_TRUE(start.bar->visible());
        EXPECT_TRUE(w.isClosed());

        // The bar opens on the prepared test and runs it.
        PollControl::Services services;
        bindBaseLink(services, *ownLink);
        services.confirmEndSelfPaced = [](const QString &, const QString &) { return true; };
        PollControl::View view;
        view.close = [&] { start.bar->close(); };
        view.showStartWindow = [] { winWelcome::instance().show(); };
        PollControl control(*start.voting, services, view);
        control.sessionOpened();
        instructor::SelfPacedRunServices run;
        run.setVoteType = [&](const QString &type) { start.context.VoteType = type; };
        run.runBaseless = [] { return false; };
        run.enableQuiz = [&](int questions, int) {
            start.context.selfPacedQuestions = questions;
            ownLink->EnableAlphaNumericQuiz(ownLink->DaviderBase(true));
        };
        run.setSelfPacedRunning = [&](bool on) { start.context.blnSelfPacedRunning = on; };
        run.currentSession = [&] { return start.voting->CurrentSession(true); };
        run.answerKeyCount = [&] { return int(start.context.answerkey.size()); };
        run.startPolling = [&] { control.HandleStartPolling_Push(); };
        instructor::installSelfPacedRun(run);
        session::SelfPaced &test = *start.context.SelfPacedObject;
        EXPECT_TRUE(test.blnStartAsSoonAsPossible);
        test.blnStartAsSoonAsPossible = false;
        test.Run();
        session::SelfPaced::RunHandler = nullptr;
        EXPECT_TRUE(start.context.blnPollStart);

        heartbeat(control, 300);
        for (const char *vote : {"0x65 C 1", "0x65 D 2", "0x65 E 3", "0x66 A 1", "0x66 A 2"}) {
            const QString reply = sim().execute(QStringLiteral("vote ") + QLatin1String(vote));
            EXPECT_TRUE(reply.startsWith(QLatin1String("ok vote"))) << vote << ": " << reply.toStdString();
        }
        heartbeat(control, 500);
        const QString id = start.voting->CurrentSession(false) ? start.voting->CurrentSession(false)->lectureID() : QString();
        clock->advance(3000);
        control.btnStopClick();
        EXPECT_FALSE(start.voting->haveSession());
        return id;
    }
    // The votes of a remote in a saved session, poll by poll ("" for none).
    static QStringList votesOf(const instructor::Lecture &session, std::int32_t id)
    {
        QStringList votes;
        for (int q = 0; q < session.pollCount(); ++q) {
            const session::VoteRecord *r = session.poll(q)->Participants.find(remote(id));
            votes << (r ? r->vote : QString());
        }
        return votes;
    }
};

// Every road by which a Resume's start stops before the command bar opens leaves no session
// current; the test that follows writes a session of its own, and the ended class's files stay
// byte for byte as the class left them.
TEST_F(SelfPacedAfterClassTest, AResumeThatDidNotStartLeavesTheEndedClassToItself)
{
    const QString classID = savedClass();
    const QMap<QString, QByteArray> before = filesOf(classID);
    ASSERT_TRUE(before.contains("SessionData/" + classID + ".csv"));
    ASSERT_GE(before.size(), 3) << "the class's file and its two pictures";
    start.setting("ShowQuestionListAlert", "False");
    FakeWebService web;
    modGeneralFunctions::setService(&web);
    const struct {
        const char *road;
        std::function<void()> arrange;
        const char *answer;
        const char *message; // of the dialog answered
    } roads[] = {
        {"another base on the frequency: Yes, to My Settings",
         [] {
             sim().model().setOtherBase("AA", "Room 101 base");
             sim().replug();
         },
         "Yes", "Another base is using this frequency!"},
        {"web answering unreachable: Cancel",
         [&] {
             sim().model().setOtherBase(QString(), QString());
             start.setting("EnableWebVoting", "TRUE");
             web.reachable = false;
         },
         "Cancel", "Vottle GO Network Connection Error"},
        {"the course unknown to web answering: Settings",
         [&] {
             web.reachable = true;
             web.courseKnown = false;
         },
         "Settings", "Vottle GO Session Error"},
        {"My Settings chosen while the SessionStart script runs",
         [&] {
             start.setting("EnableWebVoting", "FALSE");
             start.env->app->services.triggerEvent = [&](const QString &event, int) {
                 start.scripts << event;
                 winWelcome::instance().handleMenu("EditMySettings");
             };
         },
         nullptr, nullptr},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        road.arrange();
        winWelcome &w = winWelcome::instance();
        w.show();
        ScriptedAnswers answers;
        if (road.answer)
            answers.then(QString::fromLatin1(road.answer));
        start.opened.clear();
        w.HandleResumeSession();
        if (road.answer) {
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].message, road.message);
        }
        EXPECT_EQ(start.opened.size(), QLatin1String(road.answer) == QLatin1String("Cancel") ? 0 : 1);
        EXPECT_FALSE(start.bar->visible());
        EXPECT_FALSE(start.voting->haveSession());
    }
    // The settings window's Resume (a class resumed from the command bar's settings), web
    // answering unreachable and Cancel.
    start.env->app->services.triggerEvent = [&](const QString &event, int) { start.scripts << event; };
    start.setting("EnableWebVoting", "TRUE");
    web.reachable = false;
    {
        fw::ui::Window prefs;
        bool zeroQuestions = false;
        ScriptedAnswers answers;
        answers.then("Cancel");
        winWelcome::reset(); // the bar's settings window closes no start window behind it
        frmPrefsSessionStart::HandleResumeSession(&prefs, zeroQuestions);
        EXPECT_FALSE(start.bar->visible());
        EXPECT_FALSE(start.voting->haveSession());
        ASSERT_NE(winWelcome::existing(), nullptr) << "no window left to go on from";
        EXPECT_TRUE(winWelcome::existing()->visible());
    }
    start.setting("EnableWebVoting", "FALSE");
    modGeneralFunctions::setService(nullptr);

    const QString testID = runTest();
    ASSERT_FALSE(testID.isEmpty());
    EXPECT_NE(testID, classID);
    const QMap<QString, QByteArray> after = filesOf(classID);
    EXPECT_EQ(after.keys(), before.keys());
    for (const QString &file : before.keys())
        EXPECT_TRUE(after.value(file) == before.value(file)) << file.toStdString() << " was written over";

    // The test's votes and key are in its own session.
    instructor::Lecture test(start.context, testID);
    ASSERT_EQ(test.pollCount(), 3);
    EXPECT_EQ(votesOf(test, 0x65), (QStringList{"C", "D", "E"}));
    EXPECT_EQ(votesOf(test, 0x66), (QStringList{"A", "A", ""}));
    EXPECT_EQ(test.poll(2)->CorrectAnswersV2, QStringList{"E"});
    EXPECT_EQ(test.poll(0)->Name, "Question 1"); // numbered as its own, not after the class's
    EXPECT_TRUE(start.courseFolder.child("SessionData").child(testID + "-0.spp").exists());
}

// A test started while a session that already holds polls is current follows them: its
// pictures, its key's answers and the students' answers by question number count from its own
// first poll, and the earlier polls keep theirs.
TEST_F(SelfPacedAfterClassTest, ATestOnASessionWithPollsCountsFromItsOwnFirstPoll)
{
    const QString classID = savedClass();
    const QMap<QString, QByteArray> before = filesOf(classID);
    std::unique_ptr<instructor::Lecture> resumed = instructor::Lecture::mostRecentLecture(start.context);
    ASSERT_TRUE(resumed);
    resumed->pollIndex = 1;
    start.voting->SetCurrentSession(std::move(resumed));

    EXPECT_EQ(runTest(), classID);
    instructor::Lecture saved(start.context, classID);
    ASSERT_EQ(saved.pollCount(), 5);
    EXPECT_EQ(votesOf(saved, 0x65), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(votesOf(saved, 0x66), (QStringList{"B", "A", "A", "A", ""}));
    const QStringList keyed[] = {{}, {}, {"C"}, {"D"}, {"E"}};
    for (int q = 0; q < 5; ++q)
        EXPECT_EQ(saved.poll(q)->CorrectAnswersV2, keyed[q]) << q;
    // The class's start and stop times and pictures stay; the test's questions have theirs
    // after them.
    const QMap<QString, QByteArray> after = filesOf(classID);
    // Line n of the file up to the cells of its first `polls` polls (three leading cells, six
    // per poll).
    const auto line = [&](const QMap<QString, QByteArray> &files, int n, int polls) {
        return QString::fromUtf8(files.value("SessionData/" + classID + ".csv"))
            .split(QStringLiteral("\r\n"))
            .value(n)
            .section(QLatin1Char(','), 0, 2 + 6 * polls);
    };
    for (int n : {1, 2, 3, 4}) // headers, start and stop times, correct answers
        EXPECT_EQ(line(after, n, 2).toStdString(), line(before, n, 2).toStdString()) << "line " << n + 1;
    for (const QString &picture : {"Images/" + classID + "_Q1.jpg", "Images/" + classID + "_Q2.jpg"}) {
        ASSERT_TRUE(before.contains(picture)) << picture.toStdString();
        EXPECT_TRUE(after.value(picture) == before.value(picture)) << picture.toStdString() << " was written over";
    }
    for (int q = 3; q <= 5; ++q)
        EXPECT_TRUE(after.contains(QStringLiteral("Images/%1_Q%2.jpg").arg(classID).arg(q))) << q;
    // Only the test's questions are marked as self-paced in the file.
    EXPECT_EQ(line(after, 1, 5).count(QStringLiteral("|SPP")), 3) << line(after, 1, 5).toStdString();
}

} // namespace

// The session start on the simulated base station (virtual clock): setting up the base, the
// no-base alert, another base on the frequency, a press during the handshake, the
// self-paced start; and a whole class from the course choice to a resumed session.
#include "instructor/device/tests/LinkFixture.h"
#include "instructor/start/tests/StartFixture.h"

#include "common/session/SessionServices.h"
#include "instructor/courses/winDebugOptions.h"
#include "instructor/device/InstructorRemoteID.h"
#include "instructor/start/StartDeviceServices.h"
#include "instructor/ui/CommandBarLink.h"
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

TEST_F(StartLinkTest, NoBaseShowsTheAlertAndRetryDoesNotOpenTheBar)
{
    sim().unplug();
    winWelcome &w = winWelcome::instance();
    w.show();
    ScriptedAnswers answers;
    answers.then([](ModalRun &run) {
        sim().plug();
        run.press("Retry");
    });
    EXPECT_TRUE(w.HandleStartSessionPush());
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, "Lost connection to base!");
    EXPECT_EQ(answers.shown()[0].buttons, (QStringList{"Retry", "Quit"}));
    EXPECT_FALSE(w.isClosed());
    EXPECT_FALSE(w.bfreeze);
    EXPECT_FALSE(w.StaticText1->visible());
    EXPECT_FALSE(start.bar->visible());
    EXPECT_TRUE(start.scripts.isEmpty());

    // The teacher presses Start Session again: the base found by Retry is used.
    EXPECT_TRUE(w.HandleStartSessionPush());
    EXPECT_TRUE(start.bar->visible());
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
            App::instance().SelfPacedObject = std::make_shared<int>(1);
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
    // A poll on the open bar: the base takes votes, the routing puts them in the poll.
    auto poll = [&](const QString &question, const QString &answer) {
        const VTDWrapperRef base = ownLink->lastBase;
        instructor::PollData *p = start.voting->CurrentSession(true)->newPoll(question, QString());
        p->start();
        start.context.blnPollStart = true;
        EXPECT_TRUE(ownLink->startedAcceptingVotes(base));
        sim().model().vote(0x123456, answer.toLatin1().constData());
        sim().model().vote(0x100001, "A");
        EXPECT_TRUE(ownLink->RequestVotes(base));
        EXPECT_TRUE(ownLink->ReadVotes(base));
        routed->drainVoteQueue();
        EXPECT_TRUE(ownLink->stoppedAcceptingVotes(base));
        p->stop();
        start.context.blnPollStart = false;
    };
    // The end of the session: the bar closes, the session is saved, the start window returns.
    auto endSession = [&] {
        EXPECT_TRUE(start.voting->Close());
        start.bar->close();
        WindowLinks::startWindow().show();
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

    // 2. A poll with votes from the simulator; the session ends, the start window is back.
    poll("Q1|MC|", "C");
    const QString id = start.voting->CurrentSession(false)->lectureID();
    endSession();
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
    poll("Q2|MC|", "D");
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

} // namespace

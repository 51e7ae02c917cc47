// Poll control's roads on a stand-in base: what each road leaves behind when the base, the
// picture store or the web service fails, the menus per state, the remote's start type and
// the question titles.
#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"

#include "common/session/tests/CourseFixture.h"

#include "framework/core/Clock.h"
#include "framework/io/FileData.h"

#include <QDir>

namespace {

using instructor::Lecture;
using instructor::PollData;

class PollControlTest : public sessiontest::CourseFixtureOf<instructor::InstructorContext>
{
protected:
    PollControlTest()
        : voting(context)
    {
        context.BASEVERSION = 87;
        settings[QStringLiteral("TimerMode")] = QStringLiteral("Up");
        PollControl::Services s;
        s.baseConnected = [] { return true; };
        s.startAcceptingVotes = [this] {
            base << QStringLiteral("accept");
            if (onAccept)
                onAccept();
            return acceptWorks;
        };
        s.stopAcceptingVotes = [this] {
            base << QStringLiteral("stop");
            if (onStop)
                onStop();
            return true;
        };
        s.acceptingVotes = [] { return false; };
        s.lcdWrite = [](const QString &, int) { return true; };
        s.captureScreen = [] {
            QImage picture(800, 600, QImage::Format_RGB32);
            picture.fill(Qt::white);
            return picture;
        };
        s.triggerEvent = [this](const QString &event) { scripts << event; };
        s.showMessage = [this](const QString &text) { shown << text; };
        s.notice = [this](const QString &text) { notices << text; };
        s.setSettingInMemory = [this](const QString &key, const QString &value) { settings[key] = value; };
        s.popupMenu = [this](const std::vector<PollMenuItem> &items) {
            lastMenu = items;
            return menuChoice;
        };
        control = std::make_unique<PollControl>(voting, s);
        control->view.close = [this] { ++closes; };
        control->view.visible = [this] { return barVisible; };
        control->sessionOpened();
    }

    void start()
    {
        clock.advance(3000);
        control->HandleStartPolling_Push();
    }
    void stop()
    {
        clock.advance(3000);
        control->HandleStopPolling_Push();
    }
    // A vote that the base put into the session's queue.
    void queued(std::int32_t remote, const QString &vote)
    {
        voting.CurrentSession(true)->voteQueue.append(remote, vote);
    }

    fw::ScopedVirtualClock clock;
    Voting voting;
    std::unique_ptr<PollControl> control;
    QStringList base, scripts, shown, notices;
    std::function<void()> onAccept, onStop;
    bool acceptWorks = true;
    bool barVisible = true;
    int closes = 0;
    std::vector<PollMenuItem> lastMenu;
    std::optional<QString> menuChoice;
};

// ---- no vote dropped at the edges of a poll ---------------------------------------------------

TEST_F(PollControlTest, VotesQueuedOrHandedOnByTheBaseAtTheStopReachThePoll)
{
    start();
    PollData *poll = voting.CurrentSession(false)->poll(-1);
    queued(0x100001, QStringLiteral("A")); // waiting when the stop is pressed
    onStop = [this] { queued(0x100002, QStringLiteral("B")); }; // read by the closing sequence
    stop();
    EXPECT_EQ(control->mode, -1);
    EXPECT_FALSE(poll->running());
    EXPECT_EQ(poll->uniqueVoteCount(), 2);
    EXPECT_EQ(base, QStringList({"accept", "stop"}));
}

TEST_F(PollControlTest, AVoteThatArrivesWhileTheBaseStartsAcceptingIsKept)
{
    onAccept = [this] { queued(0x100003, QStringLiteral("C")); };
    start();
    PollData *poll = voting.CurrentSession(false)->poll(-1);
    EXPECT_EQ(voting.CurrentSession(false)->voteQueue.count(), 1);
    stop();
    EXPECT_EQ(poll->uniqueVoteCount(), 1);
}

// ---- failures on the start road -----------------------------------------------------------------

TEST_F(PollControlTest, ABaseThatRefusesToAcceptRollsTheStartBack)
{
    acceptWorks = false;
    start();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Couldn't start polling!\n\n")));
    EXPECT_EQ(control->mode, -1);
    EXPECT_FALSE(context.blnPollStart);
    EXPECT_FALSE(control->clock.running());
    EXPECT_TRUE(scripts.isEmpty()); // no "PollStart"
    EXPECT_EQ(voting.CurrentSession(false)->pollCount(), 0);
    // The next start works and is the first question.
    acceptWorks = true;
    start();
    EXPECT_EQ(control->mode, 1);
    EXPECT_EQ(voting.CurrentSession(false)->poll(-1)->Name, QStringLiteral("Question 1"));
}

TEST_F(PollControlTest, APictureThatCannotBeSavedIsReportedAndThePollRuns)
{
    // "Images" is a file: no picture can be stored.
    ASSERT_TRUE(fw::writeBytes(fw::FolderItem(dir.path() + QStringLiteral("/Images")), "x").ok());
    start();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("Couldn't save screen picture!")));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(control->mode, 1);
    EXPECT_TRUE(voting.CurrentSession(false)->runningPoll());
    EXPECT_EQ(scripts, QStringList({"PollStart"}));
    EXPECT_EQ(base, QStringList({"accept"}));
}

TEST_F(PollControlTest, TheQuestionPastTheThousandthKeepsItsAnonymousFlag)
{
    context.QuestionIDX = 1000;
    control->cmmFuncAction(QStringLiteral("Anonymous"));
    EXPECT_TRUE(control->blnAnonymousPolling);
    control->txtAnswer = QStringLiteral("B");
    start();
    PollData *poll = voting.CurrentSession(false)->poll(-1);
    EXPECT_TRUE(poll->AnonymousPolling);
    EXPECT_EQ(poll->correctAnswer(), 0);
    EXPECT_FALSE(control->blnAnonymousPolling); // for one question only
    EXPECT_EQ(context.QuestionIDX, 1001);
}

// ---- the guards ----------------------------------------------------------------------------------

TEST_F(PollControlTest, PressesTooCloseToTheLastAreDropped)
{
    // 150 ticks for a start after a stop; 90 for a stop after a start.
    start();
    clock.advance(1483); // 89 ticks
    control->HandleStopPolling_Push();
    EXPECT_EQ(control->mode, 1);
    clock.advance(17);
    control->HandleStopPolling_Push();
    EXPECT_EQ(control->mode, -1);
    clock.advance(2483); // 149 ticks
    control->HandleStartPolling_Push();
    EXPECT_EQ(control->mode, -1);
    clock.advance(17);
    control->HandleStartPolling_Push();
    EXPECT_EQ(control->mode, 1);
    // A start while a poll runs does nothing.
    clock.advance(3000);
    control->HandleStartPolling_Push();
    EXPECT_EQ(voting.CurrentSession(false)->pollCount(), 2);
}

// ---- the web service ---------------------------------------------------------------------------

TEST_F(PollControlTest, AnUnconfirmedWebEndTellsTheTeacher)
{
    settings[QStringLiteral("EnableWebVoting")] = QStringLiteral("TRUE");
    std::optional<int> answer;
    QList<int> ended;
    control->services.webEndPoll = [&](int number) {
        ended << number;
        return answer;
    };
    start();
    stop();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Web votes for this question may be incomplete.")));
    answer = 3;
    start();
    stop();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(ended, QList<int>({1, 2}));
}

// ---- the end of the class session -----------------------------------------------------------------

TEST_F(PollControlTest, EndingTheClassSavesOnceAndMakesNothing)
{
    start();
    queued(0x100001, QStringLiteral("D"));
    const QString id = voting.CurrentSession(false)->lectureID();
    // A poll still open is stopped with its votes.
    EXPECT_TRUE(control->handleClose_Push());
    EXPECT_FALSE(voting.haveSession());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(control->handleClose_Push());
    control->HandleStopPolling_Push();
    control->HandleStartPolling_Push();
    EXPECT_FALSE(voting.haveSession());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(control->voteCount().has_value()); // the counter makes no session either
    EXPECT_FALSE(voting.haveSession());

    Lecture saved(context, id);
    ASSERT_EQ(saved.pollCount(), 1);
    EXPECT_EQ(saved.poll(0)->uniqueVoteCount(), 1);
}

TEST_F(PollControlTest, ARefusedEndChangesNothing)
{
    start();
    control->winAlertSheetOpen = true;
    EXPECT_FALSE(control->handleClose_Push());
    EXPECT_FALSE(control->bClosing);
    EXPECT_FALSE(control->sessionEnded());
    control->winAlertSheetOpen = false;
    stop();
    // The stop saved the poll: the session file exists.
    EXPECT_TRUE(sessionData().child(voting.CurrentSession(false)->lectureID() + QStringLiteral(".csv")).exists());
}

TEST_F(PollControlTest, ALostBaseStopsThePollAndKeepsIt)
{
    VotingDeviceServices device(voting);
    device.setPollControl(control.get());
    context.blnShowingCommandBar = true;
    start();
    queued(0x100001, QStringLiteral("E"));
    EXPECT_TRUE(device.commandBarOpen());
    clock.advance(3000);
    device.stopPollingAction();
    Lecture *session = voting.CurrentSession(false);
    ASSERT_EQ(session->pollCount(), 1);
    EXPECT_FALSE(session->poll(0)->running());
    EXPECT_EQ(session->poll(0)->uniqueVoteCount(), 1);
}

// ---- the delayed restore ----------------------------------------------------------------------

TEST_F(PollControlTest, TheRestoreWaitsForAHiddenBarWithoutSpinning)
{
    control->restorePending = true;
    control->stopMessageShown = true;
    control->delayClose() = true;
    barVisible = false;
    EXPECT_FALSE(control->DelayedClose());
    EXPECT_TRUE(control->stopMessageShown);
    barVisible = true;
    settings[QStringLiteral("Timer")] = QString();
    EXPECT_TRUE(control->DelayedClose());
    EXPECT_FALSE(control->stopMessageShown);
    EXPECT_FALSE(control->restorePending);
    EXPECT_FALSE(control->delayClose());
    EXPECT_EQ(settings.value(QStringLiteral("TimerMode")), QStringLiteral("Up"));
    EXPECT_FALSE(control->timerArrowsVisible);
}

// ---- menus, the remote's start type, titles -----------------------------------------------------

TEST_F(PollControlTest, TheFunctionMenuFollowsTheSettingsAndState)
{
    auto find = [](const std::vector<PollMenuItem> &items, const QString &tag) -> const PollMenuItem * {
        for (const PollMenuItem &i : items)
            if (i.tag == tag)
                return &i;
        return nullptr;
    };
    std::vector<PollMenuItem> menu = control->functionMenu();
    ASSERT_EQ(menu.size(), 13u);
    EXPECT_EQ(menu[0].children.size(), 3u);
    EXPECT_FALSE(find(menu, QStringLiteral("Anonymous"))->checked);
    EXPECT_TRUE(find(menu, QStringLiteral("Register"))->enabled);
    EXPECT_FALSE(find(menu, QStringLiteral("Auto"))->enabled);
    EXPECT_TRUE(find(menu, QStringLiteral("SelectQuestion"))->children.empty());

    context.BASEVERSION = 20; // an older base
    settings[QStringLiteral("RunBaseless")] = QStringLiteral("true");
    control->blnAnonymousPolling = true;
    control->questionWindowOpen = true;
    control->demographicTitles = {QStringLiteral("Age"), QStringLiteral("Year")};
    control->questionListLoaded = true;
    control->questionListTitles = {QStringLiteral(" First "), QStringLiteral("Second")};
    menu = control->functionMenu();
    ASSERT_EQ(menu[0].children.size(), 1u);
    EXPECT_FALSE(menu[0].children[0].enabled);
    EXPECT_TRUE(find(menu, QStringLiteral("Anonymous"))->checked);
    EXPECT_FALSE(find(menu, QStringLiteral("Register"))->enabled);
    EXPECT_FALSE(find(menu, QStringLiteral("RollCall"))->enabled);
    const PollMenuItem *demo = find(menu, QStringLiteral("SelectDemo"));
    ASSERT_EQ(demo->children.size(), 2u);
    EXPECT_EQ(demo->children[1].caption, QStringLiteral("2. Year"));
    EXPECT_EQ(demo->children[1].tag, QStringLiteral("Demo,1"));
    const PollMenuItem *questions = find(menu, QStringLiteral("SelectQuestion"));
    ASSERT_EQ(questions->children.size(), 2u);
    EXPECT_EQ(questions->children[0].caption, QStringLiteral("1. First"));
    EXPECT_EQ(questions->children[0].tag, QStringLiteral("Q_0"));

    // Roll call refuses the menu; a choice is dispatched; a dismissal dispatches nothing.
    QStringList opened;
    control->openForTag = [&](const QString &tag) { opened << tag; };
    context.Registering = true;
    control->popupFunctionMenu();
    EXPECT_EQ(shown.size(), 1);
    context.Registering = false;
    settings[QStringLiteral("Transparency")] = QStringLiteral("medium");
    menuChoice = QStringLiteral("Demo,1");
    control->popupFunctionMenu();
    EXPECT_EQ(opened, QStringList({"Demo,1"}));
    EXPECT_EQ(context.VoteType, QStringLiteral("Multiple"));
    EXPECT_EQ(control->strTransparentLimit, QStringLiteral("MEDIUM"));
    menuChoice.reset();
    control->popupFunctionMenu();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(control->blnBringToFront());
}

TEST_F(PollControlTest, StartTypeByMenuScrollAndRemote)
{
    struct Case {
        QString tag, voteType, focused, picture;
    };
    for (const Case &c : {Case{"123", "Numeric", "123", "btn_Start_Num"}, Case{" ABC ", "Alpha", "Alpha", "btn_Start_Alpha"},
                          Case{"AE", "Multiple", "AE", "btn_Start_MC"}}) {
        control->cmmSingleButtonToolbar(c.tag);
        EXPECT_EQ(context.VoteType, c.voteType) << c.tag.toStdString();
        EXPECT_EQ(control->focusedbutton, c.focused);
        EXPECT_EQ(control->startPicture(), c.picture);
    }
    // Check marks: the current type; an empty type marks multiple choice.
    context.VoteType.clear();
    EXPECT_TRUE(control->singleButtonMenu()[0].checked);
    EXPECT_EQ(control->startPicture(true), QStringLiteral("btn_Start_MC_menu"));
    // Dismissing the menu changes nothing; multiple-choice-only opens none.
    control->popupSingleButtonToolbar();
    EXPECT_TRUE(context.VoteType.isEmpty());
    control->blnMCOnly = true;
    lastMenu.clear();
    control->popupSingleButtonToolbar();
    EXPECT_TRUE(lastMenu.empty());
    control->blnMCOnly = false;

    // The remote's arrows: forward Multiple -> Numeric -> Alpha -> Multiple.
    context.VoteType = QStringLiteral("Multiple");
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        control->ScrollButton(true);
        seen << context.VoteType;
    }
    EXPECT_EQ(seen, QStringList({"Numeric", "Alpha", "Multiple"}));
    control->ScrollButton(false);
    EXPECT_EQ(context.VoteType, QStringLiteral("Alpha"));

    // The remote's start key takes the focused type; empty starts multiple choice.
    for (const Case &c : {Case{"123", "Numeric", "", ""}, Case{"Alpha", "Alpha", "", ""}, Case{"", "Multiple", "", ""}}) {
        control->focusedbutton = c.tag;
        clock.advance(3000);
        control->PlayFromRemote();
        EXPECT_EQ(control->mode, 1);
        EXPECT_EQ(voting.CurrentSession(false)->poll(-1)->PollType, c.voteType);
        clock.advance(3000);
        control->PlayFromRemote(); // stops
        EXPECT_EQ(control->mode, -1);
    }
    // A satellite station's remote does nothing.
    context.blnPlayAsSat = true;
    clock.advance(3000);
    control->PlayFromRemote();
    EXPECT_EQ(control->mode, -1);
}

TEST_F(PollControlTest, QuestionTextsAreKeptWholeAndTitlesCountNonDemographicPolls)
{
    // The first question of a session takes the question and answer texts whole.
    Lecture *session = voting.CurrentSession(true);
    control->txtQuestion = QString(300, QLatin1Char('q'));
    control->txtAnswer = QStringLiteral(" C ");
    clock.advance(3000);
    control->mode = 0;
    context.blnPollStart = true;
    control->clkOKPush();
    EXPECT_EQ(session->poll(-1)->Name.size(), 300);
    EXPECT_EQ(session->poll(-1)->correctAnswer(), 3);
    stop();

    for (int i = 0; i < 3; ++i)
        session->newPoll(QString(), QString())->isDemographic = i == 0;
    control->prepNextQuestion();
    EXPECT_EQ(control->txtQuestion, QStringLiteral("Question 4"));
}

} // namespace

namespace {

TEST_F(PollControlTest, ActivationSendsTheWelcomeAndTheRemoteOnlyWhenChanged)
{
    QStringList sent;
    control->services.sendWelcome = [&](const QString &text) { sent << QStringLiteral("welcome:") + text; };
    control->services.setInstructorRemote = [&](const QString &remote) { sent << QStringLiteral("remote:") + remote; };
    settings[QStringLiteral("WelcomeMessage")] = QStringLiteral("  Hello class ");
    settings[QStringLiteral("InstructorRemote")] = QStringLiteral(" 12ABCD74 ");
    control->activated();
    control->activated();
    EXPECT_EQ(sent, QStringList({"welcome:Hello cl", "remote: 12ABCD74 "}));
    settings[QStringLiteral("WelcomeMessage")] = QStringLiteral("Hello classmates"); // same 8 characters
    control->activated();
    EXPECT_EQ(sent.size(), 2);
    settings[QStringLiteral("WelcomeMessage")] = QStringLiteral("Quiz");
    control->activated();
    EXPECT_EQ(sent.last(), QStringLiteral("welcome:Quiz"));
    // Without a base nothing is sent.
    context.RunBaseless = true;
    settings[QStringLiteral("WelcomeMessage")] = QStringLiteral("Other");
    control->activated();
    EXPECT_EQ(sent.size(), 3);
}

} // namespace

namespace {

TEST_F(PollControlTest, ASelfPacedSessionEndsOnlyAfterYes)
{
    QStringList asked;
    bool yes = false;
    control->services.confirmEndSelfPaced = [&](const QString &title, const QString &) {
        asked << title;
        return yes;
    };
    start();
    context.blnSelfPacedRunning = true;
    clock.advance(3000);
    control->btnStopClick();
    EXPECT_EQ(asked, QStringList({"Confirm End Session"}));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(control->blnBringToFront());
    EXPECT_TRUE(context.blnPollStart);

    yes = true;
    PollData *poll = voting.CurrentSession(false)->poll(-1);
    control->services.stopAcceptingVotes = [&] {
        base << QStringLiteral("stop");
        EXPECT_TRUE(poll->StopDate.has_value()); // every poll stamped before the end
        return true;
    };
    control->btnStopClick();
    EXPECT_TRUE(control->heartbeat().blnTerminateSPP);
    EXPECT_FALSE(context.blnPollStart);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(control->sessionEnded());
    EXPECT_EQ(base, QStringList({"accept", "stop"}));
    context.blnSelfPacedRunning = false;
}

} // namespace

namespace {

TEST_F(PollControlTest, EachQuestionStartNamesItsNewPollBeforeTheBaseIsTold)
{
    QStringList started;
    control->services.questionStarted = [&](int index) {
        started << QStringLiteral("%1 %2 base:%3")
                       .arg(index)
                       .arg(voting.CurrentSession(false)->poll(index)->Name)
                       .arg(base.join(QLatin1Char(',')));
    };
    start();
    stop();
    start();
    EXPECT_EQ(started, QStringList({"0 Question 1 base:", "1 Question 2 base:accept,stop"}));
}

TEST_F(PollControlTest, TheResultsActionFlipsTheChartUnlessRefused)
{
    QStringList results;
    control->services.showResults = [&](bool show, int index) {
        results << QStringLiteral("%1 %2").arg(show ? "show" : "hide").arg(index);
    };
    start();
    control->btnDisplayHistogramClick();
    EXPECT_TRUE(context.ShowingGraph);
    control->btnDisplayHistogramClick();
    EXPECT_EQ(results, QStringList({"show 0", "hide 0"}));
    // Refused: the sheet, a satellite, roll call (with its message).
    control->winAlertSheetOpen = true;
    control->btnDisplayHistogramClick();
    control->winAlertSheetOpen = false;
    context.blnPlayAsSat = true;
    control->btnDisplayHistogramClick();
    context.blnPlayAsSat = false;
    context.Registering = true;
    control->btnDisplayHistogramClick();
    EXPECT_EQ(results.size(), 2);
    EXPECT_FALSE(context.ShowingGraph);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Can't run poll AND do roll call")));
}

} // namespace

// The base display queue, the display's line texts and the polling heartbeat's turns, on the
// virtual clock.
#include "instructor/polling/BaseDisplay.h"
#include "instructor/polling/PollingHeartbeat.h"
#include "instructor/polling/TestVoteFeed.h"

#include "instructor/app/App.h"
#include "instructor/polling/Voting.h"

#include "instructor/device/InstructorRemoteID.h"

#include "common/session/tests/CourseFixture.h"

#include "framework/core/Clock.h"
#include "framework/io/FileData.h"

namespace {

using instructor::PollData;

constexpr double kTick = 1000.0 / 60.0;

// ---- the display queue ------------------------------------------------------------------

struct Display {
    ProgramState state;
    bool base = true;
    bool writesWork = true;
    QStringList written; // "line:text"
    BaseDisplayQueue queue{state,
                           {[this] { return base; },
                            [this](const QString &text, int line) {
                                written << QStringLiteral("%1:%2").arg(line).arg(text);
                                return writesWork;
                            },
                            {}}};
    Display() { state.BASEVERSION = 87; }
};

TEST(BaseDisplayQueue, RefreshStepPacesEachLineEveryEightTurns)
{
    Display d;
    d.state.blnPollStart = true; // no probe while a poll is open
    d.queue.queueLCD(QStringLiteral("one"), 1);
    d.queue.queueLCD(QStringLiteral("two"), 2);
    for (int iter = 0; iter < 12; ++iter)
        EXPECT_TRUE(d.queue.refreshStep(iter, true)) << iter;
    EXPECT_EQ(d.written, QStringList({"1:one", "2:two"}));
    // The same text in other letter case is no change; nothing is written at iter 11.
    d.queue.queueLCD(QStringLiteral("ONE"), 1);
    EXPECT_TRUE(d.queue.refreshStep(11, true));
    EXPECT_EQ(d.written.size(), 2);
    // No base at the line's turn: nothing written, false; at other turns true.
    d.base = false;
    d.queue.queueLCD(QStringLiteral("new"), 1);
    EXPECT_TRUE(d.queue.refreshStep(12, true));
    EXPECT_FALSE(d.queue.refreshStep(19, true));
    EXPECT_EQ(d.queue.lcdActual[1], QStringLiteral("one"));
}

TEST(BaseDisplayQueue, FailedWritesAreTriedAgainAndTheProbeWatchesTheLink)
{
    Display d;
    d.state.blnPollStart = true;
    d.writesWork = false;
    d.queue.queueLCD(QStringLiteral("two"), 2);
    d.queue.refreshStep(7, false);
    EXPECT_EQ(d.queue.lcdActual[2], QString());
    d.writesWork = true;
    d.queue.refreshStep(15, false);
    EXPECT_EQ(d.written, QStringList({"2:two", "2:two"}));
    EXPECT_EQ(d.queue.lcdActual[2], QStringLiteral("two"));

    // Between polls on a newer base the heartbeat's step writes line 2 again every 4 turns.
    d.state.blnPollStart = false;
    d.written.clear();
    d.queue.refreshStep(19, true);
    d.queue.refreshStep(23, true);
    d.queue.refreshStep(23, false); // the register timer's step never probes
    EXPECT_EQ(d.written, QStringList({"2:two", "2:two"}));
    d.writesWork = false;
    d.state.bGoUSBPlugin = true;
    d.queue.refreshStep(27, true);
    EXPECT_TRUE(d.state.lostconnection);
    // An older base is not probed.
    d.state.lostconnection = false;
    d.state.BASEVERSION = 0;
    d.written.clear();
    d.queue.refreshStep(27, true);
    EXPECT_TRUE(d.written.isEmpty());
}

TEST(BaseDisplayQueue, ImmediateWrites)
{
    Display d;
    d.queue.writeNow(1); // both copies empty: nothing
    EXPECT_TRUE(d.written.isEmpty());
    d.state.RunBaseless = true;
    d.queue.queueLCD(QStringLiteral("x"), 1);
    d.queue.writeNow(1);
    EXPECT_TRUE(d.written.isEmpty());
    d.state.RunBaseless = false;
    d.state.bGoUSBPlugin = true;
    d.writesWork = false;
    d.queue.queueLCD(QStringLiteral("y"), 2);
    d.queue.writeNow(2);
    EXPECT_FALSE(d.state.lostconnection); // a failed line 2 means nothing more
    d.queue.writeNow(1);
    EXPECT_TRUE(d.state.lostconnection);
    d.writesWork = true;
    d.queue.writeNow(1);
    EXPECT_EQ(d.queue.lcdActual[1], QStringLiteral("x"));
}

// ---- line texts -----------------------------------------------------------------------------

TEST(BaseDisplayText, Lines)
{
    using namespace BaseDisplayText;
    EXPECT_EQ(displaySeconds(65.4, 0, false), 66);
    EXPECT_EQ(displaySeconds(65.5, 0, false), 67);
    EXPECT_EQ(displaySeconds(0, 59.9, true), 60);
    EXPECT_EQ(line1(66, 12, QStringLiteral("NUM")), QStringLiteral("1:06   NUM    12"));
    EXPECT_EQ(line1(60, 0, QString()), QStringLiteral("1:00           0"));
    EXPECT_EQ(line1(5, 1234, QStringLiteral("1st")), QStringLiteral("0:05  1st   1234"));
    EXPECT_EQ(multipleChoiceLine2({0, 12, 0, 0, 0, 0}, 12, false), QStringLiteral(" 12  0  0  0  0"));
    EXPECT_EQ(multipleChoiceLine2({0, 12, 0, 0, 0, 0}, 12, true), QStringLiteral(" 100  0  0  0  0"));
    EXPECT_EQ(multipleChoiceLine2({}, 0, true), QStringLiteral("  0  0  0  0  0"));
    EXPECT_EQ(multipleChoiceLine2({0, 1, 2, 0, 0, 0}, 3, true), QStringLiteral(" 33 67  0  0  0"));
}

// ---- the heartbeat ----------------------------------------------------------------------------

class HeartbeatTest : public sessiontest::CourseFixtureOf<instructor::InstructorContext>
{
protected:
    HeartbeatTest()
        : voting(context)
        , display(context, {[this] { return base; },
                            [this](const QString &text, int line) {
                                written << QStringLiteral("%1:%2").arg(line).arg(text);
                                return true;
                            },
                            [this] { return exchanging; }})
        , composer(context, display)
        , heartbeat(voting, display, composer, {})
    {
        context.blnShowingCommandBar = true;
        context.BASEVERSION = 87;
        auto &h = heartbeat.hooks;
        h.hasPlayButton = [this] { return hasPlay; };
        h.baseConnected = [this] { return base; };
        h.alertNoBase = [this] { calls << QStringLiteral("alert"); };
        h.requestVotes = [this] {
            calls << QStringLiteral("request");
            return requestWorks;
        };
        h.readVotes = [this] {
            calls << QStringLiteral("read");
            return readWorks;
        };
        h.restartBase = [this] { calls << QStringLiteral("restart"); };
        h.acceptingVotes = [this] { return base; };
        h.clockRemaining = [this] { return remainingSeconds; };
        h.clockElapsed = [this] { return elapsedSeconds; };
        h.showStoppedState = [this] { calls << QStringLiteral("stopped state"); };
        h.selfPacedClockCountsUp = [this] { calls << QStringLiteral("counts up"); };
        h.stopPolling = [this] {
            calls << QStringLiteral("stop");
            context.blnPollStart = false;
        };
        h.demographicRunMidway = [this] { return demographicMidway; };
        h.closeCommandBar = [this] { calls << QStringLiteral("close"); };
        h.logAction = [this](const QString &text) { calls << text; };
        h.startWebFetch = [this] { calls << QStringLiteral("web"); };
        settings.insert(QStringLiteral("EnableWebVoting"), QStringLiteral("TRUE"));
    }
    PollData *runningPoll()
    {
        PollData *poll = voting.CurrentSession(true)->newPoll(QStringLiteral("Q|MC|"), QString());
        poll->start();
        context.blnPollStart = true;
        context.VoteType = QStringLiteral("Multiple");
        voting.CurrentSession(false)->voteQueue.reset();
        return poll;
    }
    void queue(std::vector<std::int32_t> remotes, QStringList votes)
    {
        VoteQueue &q = voting.CurrentSession(true)->voteQueue;
        for (size_t i = 0; i < remotes.size(); ++i)
            q.append(remotes[i], votes.at(qsizetype(i)));
    }
    QStringList without(const QString &call) const
    {
        QStringList out = calls;
        out.removeAll(call);
        return out;
    }

    fw::ScopedVirtualClock clock;
    Voting voting;
    BaseDisplayQueue display;
    BaseDisplayComposer composer;
    PollingHeartbeat heartbeat;
    QStringList calls;
    QStringList written;
    bool hasPlay = true;
    bool base = true;
    bool requestWorks = true;
    bool readWorks = true;
    bool demographicMidway = false;
    bool exchanging = false; // a vote request or read of the base is under way
    double remainingSeconds = 0;
    double elapsedSeconds = 0;
};

TEST_F(HeartbeatTest, VoteLoopHandsOnQueuedVotesInOrderWithinItsBudget)
{
    PollData *poll = runningPoll();
    queue({0x101, 0x202, 0x303}, {"A", "B", "C"});
    const std::int32_t start = fw::ticks();
    EXPECT_TRUE(heartbeat.UIUpdate());
    EXPECT_EQ(poll->Vote, QStringList({"", "A", "B", "C"}));
    EXPECT_EQ(voting.CurrentSession(false)->voteQueue.handedOn, 3);
    // Even with nothing waiting a turn spends one to two ticks in the loop.
    const std::int32_t spent = fw::ticks() - start;
    EXPECT_GE(spent, 1);
    EXPECT_LE(spent, 2);
    EXPECT_EQ(heartbeat.voteLoop(), 0);
}

TEST_F(HeartbeatTest, TheFadeTimerRunsTurnsWhileTheyAskForMore)
{
    App app;
    app.setState(&context);
    PollData *poll = runningPoll();
    FadeTimer timer;
    heartbeat.requestUIUpdates(timer);
    queue({0x101}, {"A"});
    clock.advance(5);
    EXPECT_EQ(poll->rawVoteCount(), 1);
    const std::int32_t turnsBefore = heartbeat.iter;
    clock.advance(100);
    EXPECT_GT(heartbeat.iter, turnsBefore); // turns go on
    // A turn that answers false (no start button) switches the timer off.
    hasPlay = false;
    clock.advance(100);
    EXPECT_EQ(timer.mode(), fw::Timer::Mode::Off);
    app.setState(nullptr);
}

TEST_F(HeartbeatTest, EveryQueuedEntryIsHandedOnWhateverTheBase)
{
    PollData *poll = runningPoll();
    context.BASEVERSION = 0; // an older base, read at odd turns
    queue({0x101, 0x202}, {"A", "B"});
    heartbeat.UIUpdate();
    EXPECT_EQ(poll->rawVoteCount(), 2);
}

TEST_F(HeartbeatTest, SelfPacedEntriesCarryTheirQuestion)
{
    instructor::Lecture *session = voting.CurrentSession(true);
    PollData *first = session->newPoll(QStringLiteral("Q1|MC|"), QString());
    session->newPoll(QStringLiteral("Q2|MC|"), QString());
    PollData *third = session->newPoll(QStringLiteral("Q3|MC|"), QString());
    context.blnSelfPacedRunning = true;
    queue({0x101, 0x202, 0x303}, {"B^3", "B", "B^x"});
    heartbeat.voteLoop();
    EXPECT_EQ(third->Vote, QStringList({"", "B"}));
    EXPECT_EQ(first->Vote, QStringList({"", "B", "B"}));
    context.blnSelfPacedRunning = false;
}

TEST_F(HeartbeatTest, TurnsEndEarlyOrStop)
{
    // No start button: the heartbeat stops.
    hasPlay = false;
    EXPECT_FALSE(heartbeat.UIUpdate());
    hasPlay = true;
    // No session: stops too.
    EXPECT_FALSE(heartbeat.UIUpdate());
    // Command bar hidden, held back, kill.
    context.blnShowingCommandBar = false;
    EXPECT_TRUE(heartbeat.UIUpdate());
    context.blnShowingCommandBar = true;
    heartbeat.bDontUpdateUI = true;
    calls.clear();
    EXPECT_TRUE(heartbeat.UIUpdate());
    EXPECT_TRUE(calls.isEmpty());
    heartbeat.bDontUpdateUI = false;
    heartbeat.kill = true;
    EXPECT_TRUE(heartbeat.NeedsUpdate());
    EXPECT_EQ(calls, QStringList({"stop", "close"}));
    // After RunKill the timer goes on firing but no turn runs; RunKill works once.
    EXPECT_TRUE(heartbeat.NeedsUpdate());
    heartbeat.RunKill();
    EXPECT_EQ(calls, QStringList({"stop", "close"}));
}

TEST_F(HeartbeatTest, OlderBaseIsAskedAndReadOnAlternateTurns)
{
    runningPoll();
    context.BASEVERSION = 0;
    remainingSeconds = 30;
    settings.insert(QStringLiteral("TimerMode"), QStringLiteral("Down"));
    for (int turn = 0; turn < 4; ++turn)
        heartbeat.UIUpdate();
    EXPECT_EQ(without(QStringLiteral("web")), QStringList({"request", "read", "request", "read"}));
    EXPECT_EQ(heartbeat.iter, 4);

    calls.clear();
    requestWorks = false;
    readWorks = false;
    heartbeat.UIUpdate();
    heartbeat.UIUpdate();
    EXPECT_EQ(without(QStringLiteral("web")), QStringList({"request", "alert", "restart", "read", "Error reading votes"}));
}

TEST_F(HeartbeatTest, NewerBaseIsReadWhileReportsWaitWithinTheBudget)
{
    runningPoll();
    int waiting = 7;
    heartbeat.hooks.reportsWaiting = [&] { return waiting; };
    heartbeat.hooks.readVotes = [&] {
        calls << QStringLiteral("read");
        --waiting;
        return true;
    };
    heartbeat.iter = 2; // an even turn: the schedule alone would not read
    heartbeat.UIUpdate();
    EXPECT_EQ(calls.count(QStringLiteral("read")), 7);
    EXPECT_EQ(waiting, 0);

    // A base that never runs dry is read only for the budget's ticks.
    calls.clear();
    heartbeat.hooks.readVotes = [&] {
        calls << QStringLiteral("read");
        clock.advance(10); // a read takes time
        return true;
    };
    waiting = 1000000;
    const std::int32_t start = fw::ticks();
    heartbeat.UIUpdate();
    EXPECT_LE(fw::ticks() - start, heartbeat.readBudgetTicks + 1 + 2); // reads, then the vote loop
    EXPECT_GT(calls.count(QStringLiteral("read")), 1);
}

// A turn that runs inside one of the waits of a vote request or read (the fiber reader's)
// leaves the base to it: no read, no request, no display write; votes are still handed on.
TEST_F(HeartbeatTest, ATurnInsideABaseExchangeLeavesTheBaseAlone)
{
    PollData *poll = runningPoll();
    queue({0x100001, 0x100002}, {QStringLiteral("A"), QStringLiteral("B")});
    display.queueLCD(QStringLiteral("line one"), 1);
    exchanging = true;
    heartbeat.hooks.baseExchangeUnderWay = [&] { return exchanging; };
    heartbeat.hooks.reportsWaiting = [] { return 5; };
    for (bool oldBase : {false, true}) {
        context.BASEVERSION = oldBase ? 30 : 87;
        for (int turn = 0; turn < 4; ++turn)
            heartbeat.UIUpdate();
    }
    EXPECT_EQ(calls.count(QStringLiteral("read")), 0);
    EXPECT_EQ(calls.count(QStringLiteral("request")), 0);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(poll->uniqueVoteCount(), 2);

    // Once the exchange is over the next turn reads what waits and writes the display.
    context.BASEVERSION = 87;
    exchanging = false;
    heartbeat.hooks.reportsWaiting = [&] { return calls.count(QStringLiteral("read")) < 1 ? 1 : 0; };
    heartbeat.UIUpdate();
    heartbeat.UIUpdate();
    EXPECT_EQ(calls.count(QStringLiteral("read")), 1);
    EXPECT_FALSE(written.isEmpty());
}

TEST_F(HeartbeatTest, ABaseThatVanishesKeepsTheHeartbeatGoing)
{
    runningPoll();
    heartbeat.iter = 3; // the display's turn
    // Found at the check, gone at the display refresh: the turn goes on, and the next turn's
    // base check runs the lost-base alert.
    int asked = 0;
    heartbeat.hooks.baseConnected = [&] { return ++asked <= 2; };
    EXPECT_TRUE(heartbeat.UIUpdate());
    calls.clear();
    EXPECT_TRUE(heartbeat.UIUpdate());
    EXPECT_TRUE(calls.contains(QStringLiteral("alert")));
}

TEST_F(HeartbeatTest, TimeOuts)
{
    const struct {
        const char *timerMode;
        bool baseless, selfPaced, registering, midway;
        QStringList expected;
    } cases[] = {
        {"Down", false, false, false, false, {"stopped state", "stop"}},
        {"Up", false, false, false, false, {}},
        {"Down", false, false, true, false, {}},
        {"Down", false, false, false, true, {"stop"}},
        {"Down", false, true, false, false, {"counts up"}},
        {"Up", false, true, false, false, {"counts up"}},
        {"Down", true, false, false, false, {"stopped state", "stop"}},
        {"Down", true, false, false, true, {"stopped state", "stop"}},
        {"Down", true, true, false, false, {"counts up"}},
    };
    for (const auto &c : cases) {
        voting.Close();
        runningPoll();
        settings.insert(QStringLiteral("TimerMode"), QLatin1String(c.timerMode));
        context.RunBaseless = c.baseless;
        context.blnSelfPacedRunning = c.selfPaced;
        context.blnSelfPacedCountDown = c.selfPaced;
        context.Registering = c.registering;
        demographicMidway = c.midway;
        remainingSeconds = 0;
        heartbeat.delayClose = false;
        calls.clear();
        EXPECT_TRUE(heartbeat.UIUpdate());
        EXPECT_EQ(without(QStringLiteral("web")), c.expected) << c.timerMode << c.baseless << c.selfPaced << c.registering;
        EXPECT_EQ(heartbeat.delayClose, c.expected.contains(QStringLiteral("stopped state")));
    }
    context.RunBaseless = context.blnSelfPacedRunning = context.Registering = false;
}

TEST_F(HeartbeatTest, DisplaySectionComposesBothLines)
{
    PollData *poll = runningPoll();
    settings.insert(QStringLiteral("TimerMode"), QStringLiteral("Down"));
    remainingSeconds = 65.4;
    poll->recordVote(QStringLiteral("A"), QStringLiteral("#00000101"), 1, -1, 0);
    poll->recordVote(QStringLiteral("C"), QStringLiteral("#00000202"), 1, -1, 0);
    heartbeat.UIUpdate();
    EXPECT_EQ(display.lcdDesired[1], QStringLiteral("1:06    NUM    2"));
    EXPECT_EQ(display.lcdDesired[2], QStringLiteral("  1  0  1  0  0"));
    EXPECT_EQ(written, QStringList({"1:1:06    NUM    2", "2:  1  0  1  0  0"}));

    // A numeric poll shows what the poll record prepared; "Processing..." under a flood.
    context.VoteType = QStringLiteral("Numeric");
    poll->bDontCalculate = true;
    composer.ToggleBetweenPercentandNumberofVotesTime = 0;
    heartbeat.UIUpdate();
    EXPECT_EQ(display.lcdDesired[2], QStringLiteral("Processing..."));
}

TEST_F(HeartbeatTest, NumbersAndPercentagesAlternate)
{
    PollData *poll = runningPoll();
    settings.insert(QStringLiteral("TimerMode"), QStringLiteral("Down"));
    settings.insert(QStringLiteral("basemc"), QStringLiteral("numandperc"));
    composer.BaseMultiple = 5;
    poll->recordVote(QStringLiteral("A"), QStringLiteral("#00000101"), 1, -1, 0);
    QStringList markers;
    for (double left = 59; left >= 40; left -= 1) {
        remainingSeconds = left;
        heartbeat.UIUpdate();
        markers << context.lcdLine1;
    }
    // The marker changes every 5 display seconds.
    EXPECT_EQ(markers.mid(0, 12), QStringList({"NUM", "NUM", "NUM", "NUM", "NUM", "PCT", "PCT", "PCT", "PCT", "PCT",
                                               "NUM", "NUM"}));
    EXPECT_EQ(display.lcdDesired[2].trimmed().section(QLatin1Char(' '), 0, 0),
              context.lcdLine1 == QLatin1String("PCT") ? "100" : "1");
}

// ---- the register timer --------------------------------------------------------------------

TEST_F(HeartbeatTest, RegisterTimerTicks)
{
    QStringList events;
    heartbeat.hooks.triggerEvent = [&](const QString &event, int) { events << event; };
    context.Registering = true;
    for (int tick = 0; tick < 4; ++tick)
        heartbeat.TimerRegister_Action();
    EXPECT_EQ(calls, QStringList({"request", "read", "request", "read"}));
    EXPECT_EQ(heartbeat.iter, 4);
    EXPECT_EQ(events.count(QStringLiteral("Idle")), 4);
    EXPECT_EQ(events.count(QStringLiteral("SessionProgress")), 4);

    // A running countdown is mirrored on the display queue, written by later refresh steps.
    PollData *poll = runningPoll();
    settings.insert(QStringLiteral("TimerMode"), QStringLiteral("Down"));
    remainingSeconds = 95.4;
    for (int r = 0; r < 3; ++r)
        poll->recordVote(QString(QLatin1Char("AAE"[r])), QStringLiteral("#0000%1").arg(r + 1, 2, 10, QLatin1Char('0')), 1, -1, 0);
    events.clear();
    written.clear();
    heartbeat.TimerRegister_Action();
    EXPECT_EQ(display.lcdDesired[1], QStringLiteral("1:35           3"));
    EXPECT_EQ(display.lcdDesired[2], QStringLiteral(" 67  0  0  0 33"));
    EXPECT_EQ(events, QStringList({"SessionProgress", "PollProgress"}));
    EXPECT_TRUE(written.isEmpty()); // never written at once

    // A countdown that ran out with registration closed: the close is delayed.
    context.Registering = false;
    remainingSeconds = 0;
    events.clear();
    heartbeat.TimerRegister_Action();
    EXPECT_TRUE(heartbeat.delayClose);
    EXPECT_EQ(events, QStringList({"SessionProgress"}));

    // No base: nothing at all.
    base = false;
    calls.clear();
    events.clear();
    const std::int32_t iter = heartbeat.iter;
    heartbeat.TimerRegister_Action();
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(heartbeat.iter, iter);
}

// Roll call's presses come as fast as a poll's votes: on a request tick (even iter) the
// register timer still reads a newer base while its reports wait.
TEST_F(HeartbeatTest, RegisterTimerReadsANewerBaseWhileReportsWait)
{
    context.Registering = true;
    int waiting = 5;
    heartbeat.hooks.reportsWaiting = [&] { return waiting; };
    heartbeat.hooks.readVotes = [&] {
        calls << QStringLiteral("read");
        --waiting;
        return true;
    };
    heartbeat.iter = 0;
    heartbeat.TimerRegister_Action();
    EXPECT_EQ(calls, QStringList({"request", "read", "read", "read", "read", "read"}));
    EXPECT_EQ(waiting, 0);

    // Inside the waits of a read under way, that read takes what waits.
    bool exchanging = true;
    heartbeat.hooks.baseExchangeUnderWay = [&] { return exchanging; };
    waiting = 5;
    calls.clear();
    heartbeat.iter = 1;
    heartbeat.TimerRegister_Action();
    EXPECT_EQ(calls, QStringList({"read"}));
    EXPECT_EQ(waiting, 4);
    exchanging = false;

    // An older base is only asked and read on alternate ticks.
    context.BASEVERSION = 30;
    waiting = 5;
    calls.clear();
    heartbeat.iter = 1;
    heartbeat.TimerRegister_Action();
    EXPECT_EQ(calls, QStringList({"read"}));
}

// ---- web answers and the chart -------------------------------------------------------------

TEST_F(HeartbeatTest, WebAnswersOfTheCurrentQuestionAreMergedWhenNewOrChanged)
{
    PollData *poll = runningPoll();
    std::vector<instructor::webpolling> answers;
    heartbeat.hooks.webAnswers = [&] { return &answers; };
    QStringList drawn;
    heartbeat.hooks.drawChart = [&](int index) { drawn << QString::number(index); };
    heartbeat.hooks.repaintCounter = [&] { calls << QStringLiteral("counter"); };
    context.ShowingGraph = true;
    answers.push_back({QStringLiteral("1"), 1, QStringLiteral(" ABCDEFGHJKLM "), QStringLiteral("b"), false});
    answers.push_back({QStringLiteral("1"), 3, QStringLiteral("ZZZZZZZZZZZZ"), QStringLiteral("A"), false}); // another question
    heartbeat.HandleTimerTick(true);
    EXPECT_EQ(poll->rawVoteCount(), 1);
    EXPECT_EQ(calls, QStringList({"counter", "web"}));
    EXPECT_EQ(drawn, QStringList({"0"}));
    EXPECT_TRUE(answers[0].recorded);
    EXPECT_FALSE(answers[1].recorded);
    // As the fetch changes them (the mark cleared): the same answer in other case with
    // blanks: not again; a new answer: recorded.
    const auto fetched = [&](const char *vote) {
        answers[0].Vote = QString::fromLatin1(vote);
        answers[0].recorded = false;
    };
    fetched("B ");
    heartbeat.HandleTimerTick(true);
    EXPECT_EQ(poll->rawVoteCount(), 1);
    fetched("C");
    heartbeat.HandleTimerTick(true);
    EXPECT_EQ(poll->rawVoteCount(), 2);
    // A short web ID is recorded under "#ID", the key it is looked up by: once, not at every tick.
    answers.push_back({QStringLiteral("2"), 1, QStringLiteral("W7"), QStringLiteral("E"), false});
    heartbeat.HandleTimerTick(true);
    heartbeat.HandleTimerTick(true);
    EXPECT_EQ(poll->rawVoteCount(), 3);
    EXPECT_NE(poll->Participants.find(QStringLiteral("#W7")), nullptr);
    answers.pop_back();

    // Off, or a satellite station: neither merging nor fetching.
    calls.clear();
    context.blnPlayAsSat = true;
    heartbeat.HandleTimerTick(true);
    context.blnPlayAsSat = false;
    settings.insert(QStringLiteral("EnableWebVoting"), QStringLiteral("no"));
    heartbeat.HandleTimerTick(true);
    EXPECT_TRUE(calls.isEmpty());
    // Lower case with a blank switches it on; with no poll open only the fetch starts.
    settings.insert(QStringLiteral("EnableWebVoting"), QStringLiteral("true "));
    context.blnPollStart = false;
    answers[0].Vote = QStringLiteral("D");
    heartbeat.HandleTimerTick(true);
    EXPECT_EQ(calls, QStringList({"web"}));
    EXPECT_EQ(poll->rawVoteCount(), 3);

    // Another poll of the same number (the marks belong to the poll they were made in): its
    // answers are looked up again.
    answers[0].recorded = true;
    voting.CurrentSession(false)->polls.clear();
    PollData *again = runningPoll();
    answers[0].QuestionIDX = voting.CurrentSession(false)->pollIndex + 1;
    heartbeat.HandleTimerTick(true);
    const session::VoteRecord *r = again->Participants.find(QStringLiteral("#ABCDEFGHJKLM"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->vote, QStringLiteral("D"));
}

TEST_F(HeartbeatTest, ChartRedrawnOncePerFlag)
{
    QStringList drawn;
    heartbeat.hooks.drawChart = [&](int index) { drawn << QString::number(index); };
    heartbeat.HandleTimerTickForChartUpdate();
    EXPECT_TRUE(drawn.isEmpty());
    context.RefreshChartFlag = true;
    heartbeat.HandleTimerTickForChartUpdate();
    heartbeat.HandleTimerTickForChartUpdate();
    EXPECT_EQ(drawn, QStringList({"0"}));
    EXPECT_FALSE(context.RefreshChartFlag);
}

// ---- the stepped drain ----------------------------------------------------------------------

TEST_F(HeartbeatTest, SteppedDrainHandsOnAFewPerPassThenCountsRemotesApart)
{
    PollData *poll = runningPoll();
    context.BASEVERSION = 0;
    heartbeat.doEvents = [this](int ms) { clock.advance(ms); };
    int reads = 0;
    std::vector<std::int32_t> remotes;
    QStringList votes;
    for (std::int32_t r : {5, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23})
        remotes.push_back(r), votes << QStringLiteral("A");
    heartbeat.hooks.readVotes = [&] {
        // The older base's reader hands its votes on itself; here the queue is filled once.
        if (++reads == 1)
            queue(remotes, votes);
        if (reads == 2)
            context.blnPollStart = false; // the stop command, run inside an event-loop turn
        return true;
    };
    settings.insert(QStringLiteral("slowprocessnum"), QStringLiteral("5"));
    EXPECT_TRUE(heartbeat.urunvotes());
    // Passes: request, read (queue filled), 5 handed on and request, 5 more and read (stop).
    EXPECT_EQ(poll->rawVoteCount(), 10);
    EXPECT_EQ(heartbeat.distinctRemotes, 11);
    const VoteQueue &q = voting.CurrentSession(false)->voteQueue;
    EXPECT_EQ(q.count(), 12); // the queue is left alone
    EXPECT_EQ(q.at(0).remote, 5);
    // The stop's drain hands on the rest.
    while (voting.handOnNextQueued()) {
    }
    EXPECT_EQ(poll->rawVoteCount(), 12);
}

TEST_F(HeartbeatTest, SteppedDrainSendsBatchesOnceTheQueueStandsStill)
{
    PollData *poll = runningPoll();
    context.BASEVERSION = 0;
    heartbeat.doEvents = [this](int ms) { clock.advance(ms); };
    std::vector<std::int32_t> remotes;
    QStringList votes;
    for (int r = 0; r < 100; ++r)
        remotes.push_back(0x100 + r), votes << QStringLiteral("B");
    queue(remotes, votes);
    settings.insert(QStringLiteral("slowprocessnum"), QStringLiteral("0")); // normal passes hand on none
    // The counter is repainted right after a batch: stop there.
    heartbeat.hooks.repaintCounter = [&] {
        if (poll->rawVoteCount() > 0)
            context.blnPollStart = false;
    };
    const std::int32_t start = fw::ticks();
    EXPECT_TRUE(heartbeat.urunvotes());
    EXPECT_EQ(poll->rawVoteCount(), 51);
    EXPECT_GT(fw::ticks() - start, 60); // the queue stood still for more than a second first
    EXPECT_EQ(heartbeat.distinctRemotes, 100);
}

TEST_F(HeartbeatTest, SteppedDrainNeedsTheStartButton)
{
    runningPoll();
    queue({1, 2}, {"A", "B"});
    hasPlay = false;
    EXPECT_FALSE(heartbeat.urunvotes());
    EXPECT_EQ(voting.CurrentSession(false)->voteQueue.count(), 2);
}

// ---- the test vote feed ----------------------------------------------------------------------

class FeedTest : public HeartbeatTest
{
protected:
    FeedTest()
    {
        const fw::FolderItem course = fw::FolderItem(dir.path()).child(QStringLiteral("Course"));
        (void)course.createFolder();
        context.rootFolder = course;
        settings.insert(QStringLiteral("AutoVote"), QStringLiteral(" true "));
        poll = runningPoll();
        poll->PollType = QStringLiteral("ALPHA");
    }
    void file(const char *name, const QByteArray &bytes)
    {
        ASSERT_TRUE(fw::writeBytes(fw::FolderItem(dir.path()).child(QLatin1String(name)), bytes).ok());
    }
    // The votes of the poll since the last call, as "remote:vote".
    QStringList sent()
    {
        QStringList out;
        for (int i = m_seen + 1; i < poll->Remote.size(); ++i)
            out << QString::number(DaviderChecksum::instructor::numericRemoteID(poll->Remote.at(i))) + QLatin1Char(':')
                       + poll->Vote.at(i);
        m_seen = int(poll->Remote.size()) - 1;
        return out;
    }

    PollData *poll = nullptr;
    TestVoteFeed feed{voting};

private:
    int m_seen = 0;
};

TEST_F(FeedTest, GroupsOfTheVoteFilePerClick)
{
    file("v7votes.txt", "3\r\nA\r\nB\r\n\r\nC\r\nD");
    feed.RunAutoVote();
    EXPECT_EQ(sent(), QStringList({"2:A", "3:B"}));
    feed.RunAutoVote();
    EXPECT_EQ(sent(), QStringList({"2:C", "3:D"}));
    feed.RunAutoVote();
    EXPECT_EQ(sent(), QStringList({"2:A", "3:B"}));
    EXPECT_EQ(feed.studentcount, 3);
}

TEST_F(FeedTest, LongLinesAndTheDefaultCount)
{
    QByteArray bytes = "x\n";
    for (int i = 2; i <= 21; ++i)
        bytes += "  twenty characters!\n";
    bytes += "V";
    file("v7votes.txt", bytes);
    feed.RunAutoVote();
    const QStringList votes = sent();
    ASSERT_EQ(votes.size(), 21);
    EXPECT_EQ(votes.first(), QStringLiteral("2:  twenty charact"));
    EXPECT_EQ(votes.last(), QStringLiteral("2:V")); // line 22 from remote 2
}

TEST_F(FeedTest, OffOrMissingSendsNothing)
{
    settings.insert(QStringLiteral("AutoVote"), QStringLiteral("FALSE"));
    file("v7votes.txt", "3\nA\n");
    feed.RunAutoVote();
    EXPECT_TRUE(sent().isEmpty());
    settings.insert(QStringLiteral("AutoVote"), QStringLiteral("TRUE"));
    QFile::remove(dir.file(QStringLiteral("v7votes.txt")));
    feed.RunAutoVote();
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(feed.Answers.isEmpty()); // tried again at the next click
}

TEST_F(FeedTest, SelfPacedFileSendsEveryQuestionEveryClick)
{
    instructor::Lecture *session = voting.CurrentSession(false);
    PollData *second = session->newPoll(QStringLiteral("Q2|AN|"), QString());
    context.blnSelfPacedRunning = true;
    file("v7sppvotes.txt", "A\nB*2\n\nC\nX*abc");
    feed.RunAutoVote();
    feed.RunAutoVote();
    EXPECT_EQ(poll->Vote, QStringList({"", "A", "B", "A", "B"}));
    EXPECT_EQ(second->Vote, QStringList({"", "C", "X", "C", "X"}));
    // Remote numbers start again at 0 for each question.
    EXPECT_EQ(second->Remote.at(1), DaviderChecksum::instructor::normalisedRemoteID(0));
    EXPECT_EQ(poll->Remote.at(2), DaviderChecksum::instructor::normalisedRemoteID(1));
    context.blnSelfPacedRunning = false;
}

} // namespace

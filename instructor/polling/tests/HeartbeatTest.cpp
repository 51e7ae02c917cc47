// The base display queue, the display's line texts and the polling heartbeat's turns, on the
// virtual clock.
#include "instructor/polling/BaseDisplay.h"
#include "instructor/polling/PollingHeartbeat.h"
#include "instructor/polling/Voting.h"

#include "common/session/tests/CourseFixture.h"

#include "framework/core/Clock.h"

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
                            }}};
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
                            }})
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
        h.runKill = [this] {
            calls << QStringLiteral("kill");
            heartbeat.killalreadyran = true;
        };
        h.logAction = [this](const QString &text) { calls << text; };
        h.webVoteTick = [this](bool) { calls << QStringLiteral("web"); };
    }
    PollData *runningPoll()
    {
        PollData *poll = voting.CurrentSession(true)->newPoll(QStringLiteral("Q|MC|"), QString());
        poll->start();
        context.blnPollStart = true;
        context.VoteType = QStringLiteral("Multiple");
        context.currentvoteprocessed = -1;
        return poll;
    }
    void queue(std::vector<std::int32_t> remotes, QStringList votes)
    {
        VoteQueue &q = voting.CurrentSession(true)->voteQueue;
        q.votecount = std::int32_t(remotes.size());
        q.GlobalRemotes = std::move(remotes);
        q.GlobalVotes = {votes.begin(), votes.end()};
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
    EXPECT_EQ(context.currentvoteprocessed, 2);
    // Even with nothing waiting a turn spends one to two ticks in the loop.
    const std::int32_t spent = fw::ticks() - start;
    EXPECT_GE(spent, 1);
    EXPECT_LE(spent, 2);
    EXPECT_EQ(heartbeat.voteLoop(), 0);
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
    context.currentvoteprocessed = -1;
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
    EXPECT_EQ(calls, QStringList({"kill"}));
    // After RunKill the timer goes on firing but no turn runs.
    EXPECT_TRUE(heartbeat.NeedsUpdate());
    EXPECT_EQ(calls, QStringList({"kill"}));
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

} // namespace

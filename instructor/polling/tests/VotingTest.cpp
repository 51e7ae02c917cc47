// The current session, vote routing and the instructor remote's commands, on a virtual clock.
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"

#include "instructor/device/InstructorRemoteID.h"

#include "common/session/tests/CourseFixture.h"

#include "framework/core/Clock.h"

#include <climits>

namespace {

using instructor::Lecture;
using instructor::PollData;
namespace rid = DaviderChecksum::instructor;

constexpr std::int32_t kStudent = 0x0A0B0C;
constexpr std::int32_t kInstructor = 0x123456;
// The text form of an ID as the hooks receive it. Script events get it without its first
// character, hence the mid(1) in the expected lists, while roll call, grid and assignment get it
// whole.
const QString kStudentText = rid::normalisedRemoteID(kStudent);

// One tick of the system tick count.
constexpr double kTick = 1000.0 / 60.0;

// Fixture that swaps each outside effect of Voting for a line of text in calls, so a test can
// compare what happened and in which order. Hooks that answer a question return a plain member
// that the test sets beforehand. The session context and the settings come from the base fixture.
class VotingTest : public sessiontest::CourseFixtureOf<instructor::InstructorContext>
{
protected:
    // The hooks are filled in before the first voting() call hands them to Voting. They reach the
    // members through this when called, so a test may change startEnabled, mode or executable
    // after Voting exists.
    VotingTest()
    {
        // The result tells Voting whether a script ran for the event. For "instructorVote" a true
        // result takes the press away from the built-in command; for "vote" it changes nothing, as
        // the vote is recorded either way.
        hooks.triggerEvent = [this](const QString &event, const QStringList &properties) {
            calls << event + QLatin1Char(':') + properties.join(QLatin1Char('|'));
            return scriptRuns.contains(event);
        };
        hooks.assignRemote = [this](const QString &remote) { calls << QStringLiteral("assign:") + remote; };
        // The letter arrives as its place in the alphabet: "C" is recorded as "rollcall:3:" and
        // "E" as "rollcall:5:".
        hooks.rollCallVote = [this](int letter, const QString &remote) {
            calls << QStringLiteral("rollcall:%1:%2").arg(letter).arg(remote);
        };
        hooks.gridRecordVote = [this](const QString &vote, const QString &remote) {
            calls << QStringLiteral("grid:") + vote + QLatin1Char(':') + remote;
        };
        hooks.repaintCounter = [this] { calls << QStringLiteral("counter"); };
        hooks.startButtonEnabled = [this] { return startEnabled; };
        // The start press depends on this number: with no notice open, -1 plays, 0 pushes the OK
        // control and 1 does nothing, as StartPressByCommandBarState shows.
        hooks.commandBarMode = [this] { return mode; };
        hooks.playFromRemote = [this] { calls << QStringLiteral("play"); };
        hooks.clkOKPush = [this] { calls << QStringLiteral("clkOK"); };
        hooks.btnStopClick = [this] { calls << QStringLiteral("stop"); };
        hooks.btnDisplayHistogramClick = [this] { calls << QStringLiteral("histogram"); };
        hooks.pushClkInc = [this] { calls << QStringLiteral("clkInc"); };
        hooks.scrollButton = [this](bool forward) { calls << (forward ? QStringLiteral("scroll+") : QStringLiteral("scroll-")); };
        hooks.setLetterSelected = [this](const QString &letter) { calls << QStringLiteral("letter:") + letter; };
        hooks.frequencyNoticeOpen = [this] { return noticeOpen; };
        hooks.closeFrequencyNotice = [this] { calls << QStringLiteral("closeNotice"); };
        hooks.chartVisible = [this] { return chartShown; };
        hooks.drawChart = [this](int index) { calls << QStringLiteral("draw:%1").arg(index); };
        hooks.postKeyboardEvent = [this](int c, int key, bool down) {
            calls << QStringLiteral("key:%1:%2:%3").arg(c).arg(key).arg(down ? "down" : "up");
        };
        hooks.executableName = [this] { return executable; };
    }

    Voting &voting()
    {
        // Made on first use and then kept, so the session, LastCommand and the debounce time carry
        // over from one call to the next within a test.
        if (!m_voting)
            m_voting = std::make_unique<Voting>(context, hooks);
        return *m_voting;
    }
    // A session with a running poll of the type ("MC", "NU", "AN").
    PollData *runningPoll(const QString &type = QStringLiteral("MC"))
    {
        // Makes the session if there is none. The poll stays in that session's list, so a test
        // that calls Close() must fetch a new pointer afterwards.
        PollData *poll = voting().CurrentSession(true)->newPoll(QStringLiteral("Q|") + type + QStringLiteral("|"), QString());
        poll->start();
        // Routing looks at this flag in the context, which start() on the poll is not relied on to
        // set; both are needed for a vote to count as cast during a poll.
        context.blnPollStart = true;
        return poll;
    }
    void vote(std::int32_t remote, const QString &text, bool fromScript = false)
    {
        voting().ProcessVote(remote, text, fromScript, 0, 0);
    }
    // Can be called after Voting exists: the setting is looked up when a vote comes in, so the
    // same remote turns from a student's into the instructor's halfway through a test.
    void instructorRemote() { settings.insert(QStringLiteral("InstructorRemote"), rid::normalisedRemoteID(kInstructor)); }
    // Turns ticks into the milliseconds the clock takes: 30 ticks are 500 ms, 60 ticks one second.
    void advanceTicks(int ticks) { clock.advance(ticks * kTick); }

    // Time stands still unless advanceTicks() moves it, which makes the gaps between votes and
    // presses exact.
    fw::ScopedVirtualClock clock;
    Voting::Hooks hooks;
    QStringList calls;
    QStringList scriptRuns; // events whose script runs
    bool startEnabled = true;
    int mode = -1;
    bool noticeOpen = false;
    bool chartShown = false;
    QString executable = QStringLiteral("Vottle");

private:
    // Declared last so that it is destroyed first, while the hooks, the calls list and the clock
    // that it may still use are alive.
    std::unique_ptr<Voting> m_voting;
};

// ---- the current session ----------------------------------------------------------------

TEST_F(VotingTest, SessionIsMadeOnlyWhenAskedToAndClosedWithASaveOnlyWhenItHasPolls)
{
    // With false the call only looks and returns null when there is no session; with true it makes
    // one, and later calls return that same object.
    EXPECT_EQ(voting().CurrentSession(false), nullptr);
    EXPECT_FALSE(voting().haveSession());

    Lecture *empty = voting().CurrentSession(true);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(voting().CurrentSession(false), empty);
    // The file is taken before Close(), because the session that names it is gone afterwards.
    const fw::FolderItem emptyFile = empty->dataFile();
    EXPECT_TRUE(voting().Close());
    EXPECT_FALSE(voting().haveSession());
    EXPECT_FALSE(emptyFile.exists());

    runningPoll();
    const fw::FolderItem file = voting().CurrentSession(false)->dataFile();
    EXPECT_TRUE(voting().Close());
    EXPECT_TRUE(file.exists());
    EXPECT_FALSE(voting().haveSession());
}

// Replacing a session differs from closing it: Close() writes a session with polls to its file,
// while the replaced one here leaves no file although it has a running poll.
TEST_F(VotingTest, SetCurrentSessionDropsThePreviousUnsaved)
{
    runningPoll();
    const fw::FolderItem first = voting().CurrentSession(false)->dataFile();
    auto other = std::make_unique<Lecture>(context, QStringLiteral("L1101010101"));
    // The plain pointer is taken before the move, since other is empty once Voting owns the
    // session.
    Lecture *second = other.get();
    voting().SetCurrentSession(std::move(other));
    EXPECT_EQ(voting().CurrentSession(true), second);
    EXPECT_FALSE(first.exists());
}

// The warning is due only if ShouldWarn is set and the two frequency settings differ. With both
// missing the fallbacks do not differ, but "C" beside a missing second setting does.
TEST_F(VotingTest, BaseFrequencyWarning)
{
    const struct {
        bool shouldWarn;
        const char *f1;
        const char *f2;
        bool due;
    } cases[] = {{true, "A", "B", true}, {true, "A", "A", false}, {false, "A", "B", false}, {true, nullptr, nullptr, false},
                 {true, "C", nullptr, true}, {true, "a", "a", false}};
    for (const auto &c : cases) {
        // The rows with a null pointer test a missing key, so what an earlier row stored has to go
        // first.
        settings.clear();
        if (c.f1)
            settings.insert(QStringLiteral("Frequency1"), QLatin1String(c.f1));
        if (c.f2)
            settings.insert(QStringLiteral("Frequency2"), QLatin1String(c.f2));
        voting().ShouldWarn = c.shouldWarn;
        EXPECT_EQ(voting().WarnBaseCode(), c.due) << c.f1 << c.f2;
    }
}

// ---- routing ----------------------------------------------------------------------------

TEST_F(VotingTest, EachStudentVoteHasOneDestination)
{
    // The flags are tried in a fixed order: assignment first, then roll call for A to E, then the
    // running poll. An "A" during assignment goes nowhere, and an "L" during roll call still
    // reaches the poll.
    const struct {
        bool assigning, registering, polling;
        const char *vote;
        // Compared as a whole list, so the order counts too: the counter is repainted before the
        // script event is raised.
        QStringList expected; // hook calls
        int recorded;         // votes handed to the poll
    } cases[] = {
        // The assignment window takes "L", even with a poll running.
        {true, false, true, "L", {"assign:" + kStudentText}, 0},
        {true, false, false, "A", {}, 0},
        // Roll call takes the letters A to E; everything else goes to a running poll.
        {false, true, true, "C", {"rollcall:3:" + kStudentText}, 0},
        {false, true, true, "L", {"counter", "vote:votingRemote|" + kStudentText.mid(1) + "|receivedVote|L"}, 1},
        {false, true, true, "12", {"counter", "vote:votingRemote|" + kStudentText.mid(1) + "|receivedVote|12"}, 1},
        {false, true, false, "E", {"rollcall:5:" + kStudentText}, 0},
        {false, false, true, "B", {"counter", "vote:votingRemote|" + kStudentText.mid(1) + "|receivedVote|B"}, 1},
        // Nothing open: the vote changes only the vote-rate fields.
        {false, false, false, "B", {}, 0},
    };
    for (const auto &c : cases) {
        // A fresh session for each row keeps the vote count to this row's single vote. The calls
        // are cleared after closing so that nothing from the close is compared.
        voting().Close();
        calls.clear();
        context.AssigningRemote = c.assigning;
        context.Registering = c.registering;
        context.blnPollStart = false;
        PollData *poll = c.polling ? runningPoll() : nullptr;
        // The clock does not move between rows, so without this reset the stamp of an earlier vote
        // could pass for this one's.
        context.lastvotetick = 0;
        vote(kStudent, QString::fromLatin1(c.vote));
        EXPECT_EQ(calls, c.expected) << c.vote << c.assigning << c.registering << c.polling;
        if (poll) {
            EXPECT_EQ(poll->rawVoteCount(), c.recorded) << c.vote;
        }
        EXPECT_EQ(context.lastvotetick, fw::ticks()) << c.vote;
    }
    context.AssigningRemote = context.Registering = false;
}

// With the graph showing, a recorded vote sets the refresh flag instead of drawing at once. With
// the grid showing, the grid gets the vote before the counter is repainted and the script event
// raised.
TEST_F(VotingTest, ChartFlagGridAndScriptsOfARecordedVote)
{
    PollData *poll = runningPoll();
    context.ShowingGraph = true;
    context.blnShowingGrid = true;
    scriptRuns << QStringLiteral("vote"); // a script's result does not keep the vote out
    vote(kStudent, QStringLiteral("D"));
    EXPECT_TRUE(context.RefreshChartFlag);
    EXPECT_EQ(poll->uniqueVoteCount(), 1);
    EXPECT_EQ(calls, QStringList({"grid:D:" + kStudentText, "counter",
                                  "vote:votingRemote|" + kStudentText.mid(1) + "|receivedVote|D"}));
    // A vote a script submits runs no script.
    calls.clear();
    // A second remote is used so that the unique count can rise from 1 to 2. The script flag only
    // holds back the event, which stops a script that submits votes from calling itself again; the
    // vote is recorded as usual.
    vote(kStudent + 1, QStringLiteral("A"), true);
    EXPECT_FALSE(calls.join(QLatin1Char(' ')).contains(QStringLiteral("vote:")));
    EXPECT_EQ(poll->uniqueVoteCount(), 2);
}

TEST_F(VotingTest, InstructorRemotePresses)
{
    // With the default "00000000" no remote is the instructor's.
    runningPoll();
    vote(kInstructor, QStringLiteral("B"));
    EXPECT_EQ(voting().CurrentSession(false)->poll(-1)->uniqueVoteCount(), 1);

    instructorRemote();
    // A number is taken as it stands, so "66" gives 66, while "B" gives 2 and "L" gives 6. Text
    // that names no command, such as "X" or nothing at all, gives 0.
    const struct {
        const char *vote;
        std::int32_t code;
    } codes[] = {{"66", 66}, {"B", 2}, {"X", 0}, {"L", 6}, {"", 0}};
    for (const auto &c : codes) {
        // Half a second lies beyond the debounce, so each row's press is taken on its own merits.
        advanceTicks(30);
        vote(kInstructor, QString::fromLatin1(c.vote));
        EXPECT_EQ(voting().LastCommand, c.code) << c.vote;
    }
    EXPECT_EQ(voting().CurrentSession(false)->poll(-1)->uniqueVoteCount(), 1); // never recorded

    // During roll call the press is ignored altogether, rate measurement included.
    context.Registering = true;
    const std::int32_t tick = context.lastvotetick;
    advanceTicks(30);
    vote(kInstructor, QStringLiteral("66"));
    // Still 0 from the empty press in the table's last row; a press that had been taken would have
    // left 66 here.
    EXPECT_EQ(voting().LastCommand, 0);
    EXPECT_EQ(context.lastvotetick, tick);
    context.Registering = false;
}

TEST_F(VotingTest, InstructorScriptTakesThePressUnlessItSubmitsIt)
{
    instructorRemote();
    scriptRuns << QStringLiteral("instructorVote");
    vote(kInstructor, QStringLiteral("B"));
    EXPECT_EQ(calls, QStringList({"instructorVote:votingRemote|" + rid::normalisedRemoteID(kInstructor).mid(1)
                                  + "|receivedVote|B"}));
    calls.clear();
    // The script hands the press back: the command runs, with no script event.
    vote(kInstructor, QStringLiteral("B"), true);
    // "B" is command 2, the histogram. No time has passed since the first press, so this also
    // shows that a press kept by the script never reached the debounce; otherwise the same code
    // would be dropped now.
    EXPECT_EQ(calls, QStringList({"histogram"}));
}

TEST_F(VotingTest, UnregisteredFilter)
{
    // The blanks around the value must not matter: the filter is expected to work with this text.
    settings.insert(QStringLiteral("ACCEPTUNREGISTEREDVOTES"), QStringLiteral("  false "));
    registration.add(rid::normalisedRemoteID(0x000202), QStringLiteral("reg"));
    // The filter belongs to programs whose name ends in "_k12" in upper or lower case, with an
    // ending such as ".app" left out. A dot earlier in the name must not cut the suffix off, and
    // "_k12" followed by more text does not count.
    const struct {
        const char *exe;
        bool filters;
    } editions[] = {{"Vottle_k12", true}, {"VOTTLE_K12.app", true}, {"vottle.debug_k12", true},
                    {"Vottle", false}, {"Vottle_k12_beta", false}};
    for (const auto &e : editions) {
        voting().Close();
        executable = QString::fromLatin1(e.exe);
        PollData *poll = runningPoll();
        // Loans are kept in the session, so they have to be entered again after each Close().
        voting().CurrentSession(false)->loanRemotes.set(rid::normalisedRemoteID(0x000101), QStringLiteral("lent"));
        vote(0x000101, QStringLiteral("A")); // lent
        vote(0x000202, QStringLiteral("A")); // registered
        const std::int32_t tick = context.lastvotetick;
        // One tick has to pass before the third vote; a measured vote would otherwise stamp the
        // same tick and look like a dropped one.
        advanceTicks(1);
        vote(0x000303, QStringLiteral("A")); // neither
        EXPECT_EQ(poll->uniqueVoteCount(), e.filters ? 2 : 3) << e.exe;
        // A dropped vote is not measured either.
        EXPECT_EQ(context.lastvotetick == tick, e.filters) << e.exe;
        // The lent, unregistered remote counts as registered, as the filter let it through.
        EXPECT_EQ(poll->uniqueVoteCountOnlyRegistered(), 2) << e.exe;
    }
    // Between polls the same remote still reaches roll call.
    executable = QStringLiteral("Vottle_k12");
    context.blnPollStart = false;
    context.Registering = true;
    calls.clear();
    vote(0x000303, QStringLiteral("A"));
    EXPECT_EQ(calls, QStringList({"rollcall:1:" + rid::normalisedRemoteID(0x000303)}));
    context.Registering = false;
}

// Twelve votes make eleven gaps. The poll is marked when those average 2 ticks or less; 3 ticks is
// too slow, and ten gaps are too few whatever their length.
TEST_F(VotingTest, FloodGuardMarksThePollAfterElevenQuickGaps)
{
    const struct {
        int gapTicks;
        int votes;
        bool selfPaced;
        bool marked;
    } cases[] = {
        {1, 12, false, true},  // 11 gaps of 1 tick
        {2, 12, false, true},  // 11 gaps of 2 ticks
        {3, 12, false, false}, // too slow
        {1, 11, false, false}, // 10 gaps only
        {1, 12, true, false},  // never during a self-paced test
    };
    for (const auto &c : cases) {
        voting().Close();
        // The measurement lives in the context, not in the poll, so it would run on from one row
        // into the next.
        context.lastvotetick = context.lastvotecount = context.lastvoteaverage = 0;
        context.blnSelfPacedRunning = false;
        PollData *poll = runningPoll();
        context.blnSelfPacedRunning = c.selfPaced;
        // The pause keeps the first vote from counting as a gap: a long wait only moves the last
        // tick. From then on each vote adds one gap, so 12 votes give exactly 11.
        advanceTicks(120);
        for (int i = 0; i < c.votes; ++i) {
            vote(0x100 + i, QStringLiteral("A"));
            advanceTicks(c.gapTicks);
        }
        EXPECT_EQ(poll->bDontCalculate, c.marked) << c.gapTicks << " " << c.votes << " " << c.selfPaced;
    }
    context.blnSelfPacedRunning = false;
}

TEST_F(VotingTest, FloodAverageRestartsAfterThirtyGapsAndIgnoresLongPauses)
{
    advanceTicks(120);
    // The first vote follows a long pause and adds no gap, so 31 votes leave the count at 30. The
    // next quick vote sets it back to 0 instead of raising it to 31.
    for (int i = 0; i < 31; ++i) {
        vote(kStudent, QStringLiteral("A"));
        advanceTicks(1);
    }
    EXPECT_EQ(context.lastvotecount, 30);
    vote(kStudent, QStringLiteral("A"));
    EXPECT_EQ(context.lastvotecount, 0); // started afresh
    EXPECT_EQ(context.lastvotetick, fw::ticks());
    advanceTicks(1);
    vote(kStudent, QStringLiteral("A"));
    EXPECT_EQ(context.lastvotecount, 1);
    advanceTicks(3);
    vote(kStudent, QStringLiteral("A"));
    EXPECT_EQ(context.lastvotecount, 2);
    // The average covers only the gaps since the restart, 1 and 3 ticks; the thirty earlier gaps
    // no longer weigh on it.
    EXPECT_EQ(context.lastvoteaverage, 2); // (1 + 3) / 2
    // A pause of a second keeps the average; only the last tick moves.
    advanceTicks(60);
    vote(kStudent, QStringLiteral("A"));
    EXPECT_EQ(context.lastvotecount, 2);
    EXPECT_EQ(context.lastvoteaverage, 2);
    EXPECT_EQ(context.lastvotetick, fw::ticks());
    // A save (its stop handling) zeroes the measurement.
    runningPoll();
    voting().CurrentSession(false)->save(QString(), QString());
    EXPECT_EQ(context.lastvotetick, 0);
    EXPECT_EQ(context.lastvotecount, 0);
}

TEST_F(VotingTest, AnyRemoteAndAnyTextIsRoutedWithoutHarm)
{
    PollData *poll = runningPoll(QStringLiteral("AN"));
    // Codes 0 to 31, the zero character included, which must not end the text early.
    QString controls;
    for (int c = 0; c < 32; ++c)
        controls += QChar(c);
    // Empty, very long and malformed texts, a question mark-up with no answer before it, and
    // numbers beyond the range of a double and of a 32-bit integer.
    const QString texts[] = {QString(), QString(10000, QLatin1Char('x')), controls,
                             QString::fromUtf8(QByteArray("\xff\xfe\xc3(\xed\xa0\x80", 7)), QStringLiteral("^7"),
                             QStringLiteral("1e400"), QStringLiteral("-99999999999")};
    // Both ends of the integer range, the values around zero, and the two on either side of the
    // 24-bit limit.
    const std::int32_t remotes[] = {INT_MIN, -1, 0, 1, 0xFFFFFF, 0x1000000, INT_MAX};
    int n = 0;
    for (std::int32_t remote : remotes) {
        for (const QString &text : texts) {
            vote(remote, text);
            ++n;
        }
    }
    EXPECT_GT(poll->uniqueVoteCount(), 0);
    // Seven remotes with seven texts each make 49 votes, and each one is counted even if its text
    // is no answer. How many remotes stay distinct once normalised is left open above.
    EXPECT_EQ(poll->rawVoteCount(), n);
    // The same texts as instructor presses.
    instructorRemote();
    // There is nothing to compare in this loop: it passes if each press returns without a crash.
    for (const QString &text : texts) {
        advanceTicks(30);
        vote(kInstructor, text);
    }
}

// ---- instructor-remote commands --------------------------------------------------------

TEST_F(VotingTest, DebounceOnTheTickClock)
{
    // The same code is dropped 5 ticks after it was taken, but taken again after 30 more. The
    // debounce compares code and time, so a different code gets through after a single tick.
    voting().ProcessInstructorVote(2);
    advanceTicks(5);
    voting().ProcessInstructorVote(2);
    EXPECT_EQ(calls.count(QStringLiteral("histogram")), 1);
    advanceTicks(30);
    voting().ProcessInstructorVote(2);
    EXPECT_EQ(calls.count(QStringLiteral("histogram")), 2);
    // Another code is always taken.
    advanceTicks(1);
    voting().ProcessInstructorVote(1);
    EXPECT_EQ(calls.count(QStringLiteral("play")), 1);
    // A held key repeating every 8 ticks: dropped repeats do not move the time of the last
    // press taken, so about every second or third repeat is taken.
    calls.clear();
    advanceTicks(40);
    int taken = 0;
    for (int i = 0; i < 12; ++i) {
        // A press that is taken moves LastCommandTime and a dropped one leaves it alone, so
        // comparing it before and after counts the presses taken without looking at the hooks.
        const std::int32_t before = voting().LastCommandTime;
        voting().ProcessInstructorVote(2);
        if (voting().LastCommandTime != before || i == 0)
            ++taken;
        advanceTicks(8);
    }
    EXPECT_EQ(calls.count(QStringLiteral("histogram")), taken);
    // The 12 presses fall at ticks 0 to 88 in steps of 8. Taking every second one gives 6, at 0,
    // 16 and so on to 80; taking every third gives 4, at 0, 24, 48 and 72.
    EXPECT_GE(taken, 4);
    EXPECT_LE(taken, 6);
    // Codes without a command are still taken by the debounce.
    advanceTicks(30);
    voting().ProcessInstructorVote(11);
    EXPECT_EQ(voting().LastCommand, 11);
}

TEST_F(VotingTest, CommandTable)
{
    // Some codes depend on the poll: 1 plays or stops, and 33 and 44 scroll only while the poll
    // flag is off. The flag has its own column because the scroll rows need it set with no poll
    // made.
    const struct {
        std::int32_t code;
        bool polling;
        bool pollStart;
        QStringList expected;
    } cases[] = {
        {3, false, false, {"key:0:124:down", "key:0:124:up"}},
        {66, true, true, {"key:0:124:down", "key:0:124:up"}},
        {4, false, false, {"key:0:123:down", "key:0:123:up"}},
        {55, false, false, {"key:0:123:down", "key:0:123:up"}},
        {1, false, false, {"play"}},
        {1, true, true, {"stop"}},
        {2, true, true, {"histogram"}},
        {5, true, true, {"clkInc"}},
        {33, false, false, {"scroll-"}},
        {44, false, false, {"scroll+"}},
        {33, false, true, {}},
        {44, false, true, {}},
        {11, false, false, {}},
        {22, false, false, {}},
        {0, false, false, {}},
        {6, false, false, {}},
    };
    for (const auto &c : cases) {
        voting().Close();
        if (c.polling)
            runningPoll();
        // Set after runningPoll(), which turns the flag on itself, so that the row has the last
        // word.
        context.blnPollStart = c.pollStart;
        calls.clear();
        advanceTicks(30);
        voting().ProcessInstructorVote(c.code);
        EXPECT_EQ(calls, c.expected) << c.code;
    }
}

TEST_F(VotingTest, StartPressByCommandBarState)
{
    // A disabled start button stops the press before the tick is stamped. Past that check the
    // stamp is set whatever follows, even if the press only closes the frequency notice or, in
    // mode 1, calls nothing.
    const struct {
        bool enabled;
        bool notice;
        int mode;
        QStringList expected;
        bool stamped;
    } cases[] = {
        {false, false, -1, {}, false},
        {true, true, -1, {"closeNotice"}, true},
        {true, false, -1, {"play"}, true},
        {true, false, 0, {"clkOK"}, true},
        {true, false, 1, {}, true},
    };
    for (const auto &c : cases) {
        startEnabled = c.enabled;
        noticeOpen = c.notice;
        mode = c.mode;
        // A marker value: if it is still 7 afterwards, the press did not stamp.
        context.stoppedOnThisTick = 7;
        calls.clear();
        advanceTicks(30);
        voting().ProcessInstructorVote(1);
        EXPECT_EQ(calls, c.expected) << c.enabled << c.notice << c.mode;
        EXPECT_EQ(context.stoppedOnThisTick, c.stamped ? fw::ticks() : 7);
    }
}

TEST_F(VotingTest, CorrectAnswerStepsOfAMultipleChoicePoll)
{
    settings.insert(QStringLiteral("PerformanceCorrectChoice"), QStringLiteral("3"));
    PollData *poll = runningPoll();
    // Code 5 steps the correct answer only once the poll has ended and its chart is shown; during
    // a poll it adds time to the clock.
    poll->stop();
    context.blnPollStart = false;
    chartShown = true;
    poll->setCorrectAnswer(3);
    // Points left on another choice must be cleared by the step: choice 5 goes from 2 to 0, and
    // the new answer 4 gets the 3 points from the setting.
    poll->Points[5] = 2;
    advanceTicks(30);
    voting().ProcessInstructorVote(5);
    EXPECT_EQ(poll->correctAnswer(), 4);
    EXPECT_EQ(poll->Points[5], 0);
    EXPECT_EQ(poll->Points[4], 3);
    EXPECT_TRUE(poll->showAnswer);
    EXPECT_EQ(calls, QStringList({"letter:D", "draw:0"}));
    // Nothing has saved the session before this, so the file's existence shows that the step
    // saves.
    EXPECT_TRUE(voting().CurrentSession(false)->dataFile().exists());

    // After the fifth choice comes no answer at all: the number goes to 0 and the selected letter
    // to empty text.
    poll->setCorrectAnswer(5);
    calls.clear();
    advanceTicks(30);
    voting().ProcessInstructorVote(5);
    EXPECT_EQ(poll->correctAnswer(), 0);
    EXPECT_EQ(calls, QStringList({"letter:", "draw:0"}));
}

TEST_F(VotingTest, CorrectAnswerStepsThroughTheBinsOfTheShownPollsOwnType)
{
    // The next poll's type is multiple choice; the shown poll is numeric.
    context.VoteType = QStringLiteral("Multiple");
    PollData *poll = runningPoll(QStringLiteral("NU"));
    poll->stop();
    context.blnPollStart = false;
    chartShown = true;
    // The bins are put in by hand, as no votes were cast to build them.
    for (const char *value : {"1", "2", "3"}) {
        instructor::PollingAggregates bin;
        bin.VoteValue = QLatin1String(value);
        poll->PollingAggregatesA.push_back(bin);
    }
    // "9" matches none of the bins, so the first press starts from the first one. Its 5 points
    // must not carry over to the new answer.
    poll->CorrectAnswersV2 = {QStringLiteral("9")};
    poll->CorrectAnswersV2Points = {5};
    // Five presses go through the three bins, then to no answer, then back to the first bin.
    const QStringList marked[] = {{"1"}, {"2"}, {"3"}, {}, {"1"}};
    for (const QStringList &expected : marked) {
        advanceTicks(30);
        voting().ProcessInstructorVote(5);
        EXPECT_EQ(poll->CorrectAnswersV2, expected);
        // One zero per marked answer; with no answer marked, the points list must be empty as
        // well, so the two lists keep the same length.
        EXPECT_EQ(poll->CorrectAnswersV2Points, std::vector<double>(size_t(expected.size()), 0.0));
        int flagged = 0;
        for (const auto &bin : poll->PollingAggregatesA)
            flagged += bin.boolCorrect ? 1 : 0;
        EXPECT_EQ(flagged, expected.size());
    }
    // The choice number belongs to multiple-choice polls and stays untouched while a numeric poll
    // is stepped.
    EXPECT_EQ(poll->correctAnswer(), 0);
}

TEST_F(VotingTest, CorrectAnswerStepIsSkippedOrCutShort)
{
    // Chart hidden, no poll running: nothing.
    PollData *poll = runningPoll();
    poll->stop();
    context.blnPollStart = false;
    advanceTicks(30);
    voting().ProcessInstructorVote(5);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(poll->correctAnswer(), 0);

    // Anonymous latest poll: the answer becomes none, nothing saved or drawn.
    chartShown = true;
    poll->setCorrectAnswer(2);
    // The anonymous flag of question 1 sits at position 0, one below QuestionIDX.
    context.QuestionIDX = 1;
    context.setAnonymousFlag(0);
    advanceTicks(30);
    voting().ProcessInstructorVote(5);
    EXPECT_EQ(poll->correctAnswer(), 0);
    EXPECT_TRUE(calls.isEmpty());
    // The ordinary step saves the session, so the missing file shows that the press ended before
    // that point.
    EXPECT_FALSE(voting().CurrentSession(false)->dataFile().exists());
}

// ---- the base link's side -----------------------------------------------------------------

TEST_F(VotingTest, LinkServicesHandQueuedVotesOnInOrder)
{
    VotingDeviceServices services(voting());
    // Making the services must not bring a session into being; only a poll or an explicit request
    // does.
    EXPECT_FALSE(services.haveSession());
    PollData *poll = runningPoll();
    EXPECT_TRUE(services.inQuestion());
    // The queue is part of the current session, so this reference holds only as long as that
    // session does.
    VoteQueue &queue = services.voteQueue();
    EXPECT_EQ(&queue, &voting().CurrentSession(false)->voteQueue);
    queue.append(0x101, QStringLiteral("A"));
    queue.append(0x202, QStringLiteral("B"));
    // The first remote votes again, so the raw count of 3 and the order A, B, C show that the
    // queue merges nothing.
    queue.append(0x101, QStringLiteral("C"));
    services.drainVoteQueue();
    EXPECT_EQ(queue.handedOn, 3);
    EXPECT_EQ(queue.waiting(), 0);
    EXPECT_EQ(poll->rawVoteCount(), 3);
    // The list starts with an empty entry, so the first vote sits at index 1.
    EXPECT_EQ(poll->Vote, QStringList({"", "A", "B", "C"}));
    services.drainVoteQueue(); // nothing twice
    EXPECT_EQ(poll->rawVoteCount(), 3);

    // A direct hand-over (a press of the instructor's remote, an older base's vote).
    services.processVote(0x303, QStringLiteral("D"), false, 0, 0);
    EXPECT_EQ(poll->rawVoteCount(), 4);
}

TEST_F(VotingTest, SelfPacedQueueEntriesCarryTheirQuestion)
{
    Lecture *session = voting().CurrentSession(true);
    session->newPoll(QStringLiteral("Q1|MC|"), QString());
    PollData *second = session->newPoll(QStringLiteral("Q2|MC|"), QString());
    // Neither poll has been started and the poll flag is off; in a self-paced run the queue entry
    // itself says where the vote goes.
    context.blnSelfPacedRunning = true;
    VotingDeviceServices services(voting());
    VoteQueue &queue = services.voteQueue();
    // The number after the caret is the question, counted from 1: "B^2" records "B" in the second
    // poll, with the suffix taken off.
    queue.append(0x101, QStringLiteral("B^2"));
    services.drainVoteQueue();
    EXPECT_EQ(second->Vote, QStringList({"", "B"}));
    context.blnSelfPacedRunning = false;
}

} // namespace

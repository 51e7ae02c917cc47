#pragma once
// The polling heartbeat: one turn of the command bar's UIUpdate, run by the shared 5 ms fade
// timer for as long as turns ask for more. A turn asks an old-generation base for votes and
// reads them on alternate turns, keeps the base display paced, hands the session's queued
// votes to vote routing for up to two ticks, stops the poll when its countdown runs out, and
// composes the base display's two lines.
//
// The command bar's controls, the base link and the other timers' work are Hooks (empty =
// not there); the turn's own state is the members named after the command bar's properties.
#include "framework/rt/Timer.h"
#include "instructor/app/FadeTimer.h"
#include "instructor/session/webpolling.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace instructor {
class PollData;
}
class Voting;
class BaseDisplayQueue;
class BaseDisplayComposer;

class PollingHeartbeat : public UIUpdateTarget
{
public:
    struct Hooks
    {
        // ---- the command bar ----
        std::function<bool()> hasPlayButton;        // a control "btnPlay" exists
        std::function<void()> enablePlayButton;
        std::function<void()> bringToFront;         // without flashing
        std::function<bool()> registerTimerEnabled; // "TimerRegister" runs (it advances iter)
        // The countdown clock of the current toolbar size.
        std::function<double()> clockRemaining;     // asking may stop a clock that ran out
        std::function<double()> clockElapsed;
        std::function<bool()> clockTextChanged;     // lastStringDrawn differs from GetNextString
        std::function<void()> repaintClock;
        // The stopped state's controls (label shown, clock, arrows and counter hidden,
        // "tmrDelayedClose" enabled); delayClose is set by the turn.
        std::function<void()> showStoppedState;
        // The self-paced clock starts counting up and "TimerRunPopup" is enabled.
        std::function<void()> selfPacedClockCountsUp;
        std::function<void()> stopPolling; // HandleStopPolling_Push
        // The bar redraws its clocks and counters from the model (a turn of the clock alone,
        // while the heartbeat's own turn waits beneath a box or a question).
        std::function<void()> clocksGoOn;
        // An automatic run of demographic questions stands at a question that is not its last.
        std::function<bool()> demographicRunMidway;

        // ---- the base link ----
        std::function<bool()> baseConnected; // DaviderBase(true) gives a base
        std::function<void()> alertNoBase;   // the lost-base alert over the command bar
        // "Quit" was chosen in the lost-base alert: the program is ending, the bar's turns too.
        std::function<bool()> quitting;
        std::function<bool()> requestVotes;
        std::function<bool()> readVotes;
        // After a failed request: the device manager dropped, the link reset, the base told to
        // accept votes again.
        std::function<void()> restartBase;
        std::function<bool()> acceptingVotes;
        // Reports waiting to be read (kept by the link and in the plug-in's queue). When given,
        // a base that is not old-generation is read on every turn for as long as reports wait,
        // within the read budget, so that a full-rate base never overflows the queue.
        std::function<int()> reportsWaiting;
        // A vote request or read of the base is under way and this turn runs in one of its
        // waits: the turn leaves the base alone (no reads, no display writes) so that the
        // exchange ends on time and its echo and reports are not taken from it.
        std::function<bool()> baseExchangeUnderWay;
        // The exchange under way is held beneath what holds this turn (its wait ran past its
        // end): it takes nothing until that returns.
        std::function<bool()> baseExchangeHeld;

        // ---- windows and the web answers ----
        std::function<void()> closeCommandBar;   // handleClose_Push: ends the class session
        std::function<void(int pollIndex)> drawChart; // the results chart of a poll, shown anew
        std::function<void(const QString &vote, const QString &remote)> gridRecordVote;
        std::function<void()> repaintCounter;
        // The web answers fetched so far (one record per web remote), or none; and the start
        // of the next fetch. Both empty until web answering is built: the tick does nothing.
        std::function<std::vector<instructor::webpolling> *()> webAnswers;
        std::function<void()> startWebFetch;

        std::function<void(const QString &event, int minimumTicks)> triggerEvent;
        std::function<void()> yieldToThreads;    // cooperative threads run
        std::function<void(const QString &text)> logAction;
    };

    PollingHeartbeat(Voting &voting, BaseDisplayQueue &display, BaseDisplayComposer &composer, Hooks hooks);

    Hooks hooks;

    // The command bar's properties of the heartbeat.
    // Ticks a turn may spend reading a base whose reports keep coming.
    std::int32_t readBudgetTicks = 2;

    std::int32_t iter = 0;
    std::int32_t UIUpdateLastUpdate = 0;
    bool HandleTimerTickJustRan = false;
    std::int32_t lastUpdate = 0;
    bool bDontUpdateUI = false;
    bool dontrunuiupdate = false;
    bool kill = false;
    bool killalreadyran = false;
    bool blnBringToFront = true;
    bool blnTerminateSPP = false;
    bool delayClose = false;

    // Puts the heartbeat on the shared fade timer's list (the command bar's requestUIUpdates),
    // which arms a 5 ms shot unless one is armed.
    void requestUIUpdates(FadeTimer &timer) { timer.addToUpdateList(this); }
    // The fade timer's call: nothing once RunKill has run, else one turn.
    bool NeedsUpdate() override;
    // One turn; true asks for another.
    bool UIUpdate();
    bool quittingNow() const;
    // The roll-call register timer's tick (every 200 ms while registration is open): asks the
    // base for votes or reads them (a newer base's reports while they wait, as a turn does),
    // paces the display, mirrors a countdown on it.
    void TimerRegister_Action();
    // Merges the web answers of the current question that are new or changed into the poll.
    void HandleTimerTick(bool fromHeartbeat);
    // Redraws the results chart when vote routing has flagged it.
    void HandleTimerTickForChartUpdate();
    // Stops the poll and closes the command bar, once.
    void RunKill();

    // A turn waits beneath something that runs the events for a while (a script's box, the
    // scripts' question, a script that waits or computes): the heartbeat's own timer cannot
    // turn again until it returns. Meanwhile its clock goes on alone, every heldTurnMs: while
    // a poll is open the base is asked for votes and read (unless an exchange with it is
    // under way that is not held too) and the queued votes are handed on, so each vote counts
    // with the time it reached the program; the clocks are redrawn and a countdown that ran
    // out stops the poll then, as a turn would.
    static constexpr int heldTurnMs = 100;
    void heldTurn();
    bool inTurn() const { return m_turnDepth > 0; }

    // The stepped drain of an older base: runs while the poll is open, handing on
    // "slowprocessnum" queued votes per pass (51 once the queue has stood still for a second
    // with more than 20 votes), asking and reading the base on alternate passes and giving the
    // event loop short turns. At the end it counts the distinct remotes of the queue into
    // distinctRemotes; the queue itself is left as it is. False without a start button.
    bool urunvotes();
    std::int32_t iterurun = 0;
    std::int32_t distinctRemotes = 0;
    // Lets the event loop run for that many milliseconds (the stop command, timers).
    std::function<void(int milliseconds)> doEvents;

    // The vote loop of a turn: hands queued votes on until the two-tick budget is spent (a
    // turn lasts at least one tick). Returns how many were handed on.
    int voteLoop();

private:
    bool baseConnected() const { return hooks.baseConnected && hooks.baseConnected(); }
    bool timerModeUp() const;
    double remaining() const { return hooks.clockRemaining ? hooks.clockRemaining() : 0; }
    void showStopped();
    void selfPacedCountsUp();
    // The base schedule; false when the turn is to end with `result`.
    bool baseSchedule(bool &result);
    // A newer base's reports read while they wait, for at most readBudgetTicks.
    void readWhileReportsWait();
    bool firstTimeOutCheck();
    bool secondTimeOutCheck();
    bool displaySection();
    // A base of today is there, not registering, and accepting a poll's votes: what a held
    // turn may read it for.
    bool baseTakesVotesForHeldReads();
    // The held turn's votes: the base read while it accepts votes, the queue handed on.
    void takeVotesWhileHeld();
    // The base asked for votes and read, as the bar's base reader does.
    void readBase();
    // While a poll is open and the exchange under way is held (see baseExchangeHeld), the base
    // is read in its place, at most every heldReadIntervalMs.
    void readInPlaceOfHeldExchange();
    static constexpr int heldReadIntervalMs = 50;
    double m_nextHeldRead = 0;

    // The poll the web tick last recorded into and its number of answers then: another poll,
    // or one holding fewer answers (a new poll in the old one's place, answers removed),
    // starts the answers' marks afresh.
    const instructor::PollData *m_webTickPoll = nullptr;
    int m_webTickAnswers = 0;
    int m_turnDepth = 0;
    std::int32_t m_turnStarted = 0;
    std::int32_t m_turnEnded = 0;
    fw::Timer m_heldTurnClock;
    Voting &m_voting;
    BaseDisplayQueue &m_display;
    BaseDisplayComposer &m_composer;
};

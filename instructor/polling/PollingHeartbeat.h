#pragma once
// The polling heartbeat: one turn of the command bar's UIUpdate, run by the shared 5 ms fade
// timer for as long as turns ask for more. A turn asks an old-generation base for votes and
// reads them on alternate turns, keeps the base display paced, hands the session's queued
// votes to vote routing for up to two ticks, stops the poll when its countdown runs out, and
// composes the base display's two lines.
//
// The command bar's controls, the base link and the other timers' work are Hooks (empty =
// not there); the turn's own state is the members named after the command bar's properties.
#include "instructor/app/FadeTimer.h"

#include <QString>

#include <cstdint>
#include <functional>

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
        // An automatic run of demographic questions stands at a question that is not its last.
        std::function<bool()> demographicRunMidway;

        // ---- the base link ----
        std::function<bool()> baseConnected; // DaviderBase(true) gives a base
        std::function<void()> alertNoBase;   // the lost-base alert over the command bar
        std::function<bool()> requestVotes;
        std::function<bool()> readVotes;
        // After a failed request: the device manager dropped, the link reset, the base told to
        // accept votes again.
        std::function<void()> restartBase;
        std::function<bool()> acceptingVotes;

        // ---- other timers' work ----
        std::function<void(bool)> webVoteTick;   // HandleTimerTick
        std::function<void()> chartUpdateTick;   // HandleTimerTickForChartUpdate
        std::function<void()> runKill;           // RunKill: sets killalreadyran when done
        std::function<void(const QString &event, int minimumTicks)> triggerEvent;
        std::function<void()> yieldToThreads;    // cooperative threads run
        std::function<void(const QString &text)> logAction;
    };

    PollingHeartbeat(Voting &voting, BaseDisplayQueue &display, BaseDisplayComposer &composer, Hooks hooks);

    Hooks hooks;

    // The command bar's properties of the heartbeat.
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

    // The fade timer's call: nothing once RunKill has run, else one turn.
    bool NeedsUpdate() override;
    // One turn; true asks for another.
    bool UIUpdate();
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
    bool firstTimeOutCheck();
    bool secondTimeOutCheck();
    bool displaySection();

    Voting &m_voting;
    BaseDisplayQueue &m_display;
    BaseDisplayComposer &m_composer;
};

#include "instructor/polling/PollingHeartbeat.h"

#include "instructor/polling/BaseDisplay.h"
#include "instructor/polling/Voting.h"

#include "instructor/device/DaviderExtensions.h"

#include "framework/core/Clock.h"
#include "framework/core/Text.h"

PollingHeartbeat::PollingHeartbeat(Voting &voting, BaseDisplayQueue &display, BaseDisplayComposer &composer,
                                   Hooks h)
    : hooks(std::move(h))
    , m_voting(voting)
    , m_display(display)
    , m_composer(composer)
{
}

bool PollingHeartbeat::NeedsUpdate()
{
    if (killalreadyran)
        return true;
    return UIUpdate();
}

bool PollingHeartbeat::timerModeUp() const
{
    return fw::upper(fw::trim(m_voting.context().settingText(QStringLiteral("TimerMode"), QStringLiteral("Up"))))
           == QLatin1String("UP");
}

bool PollingHeartbeat::UIUpdate()
{
    ProgramState &app = m_voting.context();
    if (!app.blnShowingCommandBar)
        return true;
    if (blnBringToFront && hooks.bringToFront)
        hooks.bringToFront();
    if (kill) {
        if (hooks.runKill)
            hooks.runKill();
        return true;
    }
    if (bDontUpdateUI)
        return true;
    UIUpdateLastUpdate = fw::ticks();

    // The web-vote tick every other turn, the first turn included.
    if (HandleTimerTickJustRan) {
        HandleTimerTickJustRan = false;
    } else {
        if (hooks.webVoteTick)
            hooks.webVoteTick(true);
        HandleTimerTickJustRan = true;
    }
    if (std::int64_t(lastUpdate) + 60 < fw::ticks() || app.IsOldBase()) {
        if (hooks.chartUpdateTick)
            hooks.chartUpdateTick();
        lastUpdate = fw::ticks();
    }
    if (!app.blnShowingCommandBar || dontrunuiupdate)
        return true;
    if (!hooks.hasPlayButton || !hooks.hasPlayButton())
        return false;

    if (!app.RunBaseless && (!baseConnected() || app.lostconnection) && hooks.alertNoBase)
        hooks.alertNoBase();
    if (!app.RunBaseless) {
        bool result = true;
        if (!baseSchedule(result))
            return result;
    }
    voteLoop();
    if (firstTimeOutCheck())
        return true;
    if (!app.blnShowingCommandBar)
        return true;
    if (!app.RunBaseless && !baseConnected())
        return true;
    if (!app.RunBaseless && secondTimeOutCheck())
        return true;
    if (!m_voting.CurrentSession(false))
        return false;
    return displaySection();
}

bool PollingHeartbeat::baseSchedule(bool &result)
{
    ProgramState &app = m_voting.context();
    if (baseConnected()) {
        if (hooks.enablePlayButton)
            hooks.enablePlayButton();
        if (iter % 2 == 0 && app.IsOldBase()) {
            if (!(hooks.requestVotes && hooks.requestVotes())) {
                if (hooks.alertNoBase)
                    hooks.alertNoBase();
                if (hooks.restartBase)
                    hooks.restartBase();
            }
        }
        if (iter % 2 != 0 && (app.IsOldBase() || app.isMacintosh)) {
            if (hooks.readVotes && !hooks.readVotes() && hooks.logAction)
                hooks.logAction(QStringLiteral("Error reading votes"));
            if (blnTerminateSPP) {
                result = true;
                return false;
            }
        }
        // A base that is gone by now is dealt with by the next turn's base check: the
        // heartbeat goes on (it would otherwise stop for good with the poll still open).
        (void)m_display.refreshStep(iter, true);
    }
    if (!(hooks.registerTimerEnabled && hooks.registerTimerEnabled()))
        ++iter;
    return true;
}

int PollingHeartbeat::voteLoop()
{
    int handedOn = 0;
    const std::int64_t deadline = std::int64_t(fw::ticks()) + 2;
    while (fw::ticks() < deadline) {
        if (m_voting.handOnNextQueued())
            ++handedOn;
        else
            DaviderExtensions::sleepMs(1);
        if (hooks.yieldToThreads)
            hooks.yieldToThreads();
    }
    return handedOn;
}

void PollingHeartbeat::showStopped()
{
    delayClose = true;
    if (hooks.showStoppedState)
        hooks.showStoppedState();
}

void PollingHeartbeat::selfPacedCountsUp()
{
    m_voting.context().blnSelfPacedCountDown = false;
    if (hooks.selfPacedClockCountsUp)
        hooks.selfPacedClockCountsUp();
}

// Without a base. True when the turn ends here.
bool PollingHeartbeat::firstTimeOutCheck()
{
    ProgramState &app = m_voting.context();
    if (!app.RunBaseless || app.Registering)
        return false;
    const bool countingSelfPaced = app.blnSelfPacedRunning && app.blnSelfPacedCountDown;
    if (countingSelfPaced && remaining() <= 0 && app.blnPollStart) {
        selfPacedCountsUp();
        return false;
    }
    if (!timerModeUp() && remaining() <= 0 && app.blnPollStart) {
        showStopped();
        if (hooks.stopPolling)
            hooks.stopPolling();
        return true;
    }
    return false;
}

// With a base. True when the turn ends here.
bool PollingHeartbeat::secondTimeOutCheck()
{
    ProgramState &app = m_voting.context();
    if (!(hooks.acceptingVotes && hooks.acceptingVotes()) || app.Registering)
        return false;
    const bool countingSelfPaced = app.blnSelfPacedRunning && app.blnSelfPacedCountDown;
    if (countingSelfPaced && remaining() <= 0 && app.blnPollStart) {
        selfPacedCountsUp();
        return false;
    }
    if (!timerModeUp() && !app.blnSelfPacedRunning && remaining() <= 0 && app.blnPollStart) {
        if (!(hooks.demographicRunMidway && hooks.demographicRunMidway()))
            showStopped();
        if (hooks.stopPolling)
            hooks.stopPolling();
        return true;
    }
    return false;
}

bool PollingHeartbeat::displaySection()
{
    ProgramState &app = m_voting.context();
    instructor::Lecture *session = m_voting.CurrentSession(false);
    const bool up = timerModeUp();
    const bool countsUp = up || (app.blnSelfPacedRunning && !app.blnSelfPacedCountDown);
    if (!((session->runningPoll() && countsUp) || remaining() > 0 || app.AssigningRemote))
        return true;
    if (kill) {
        if (hooks.runKill)
            hooks.runKill();
        return true;
    }
    if (hooks.clockTextChanged && hooks.clockTextChanged() && hooks.repaintClock)
        hooks.repaintClock();

    BaseDisplayComposer::Inputs in;
    in.remaining = remaining();
    in.elapsed = hooks.clockElapsed ? hooks.clockElapsed() : 0;
    in.timerModeUp = up;
    in.basemc = fw::trim(m_voting.context().settingText(QStringLiteral("basemc"), QString()));
    in.onlyRegistered =
        fw::upper(fw::trim(m_voting.context().settingText(QStringLiteral("OnlyRegistered"), QStringLiteral("FALSE"))))
        == QLatin1String("TRUE");
    instructor::PollData *poll = session->poll(-1);
    const std::int32_t seconds = m_composer.composeLine1(in, poll);
    if (hooks.triggerEvent)
        hooks.triggerEvent(QStringLiteral("PollProgress"), 60);
    if (!poll)
        return true;
    m_composer.composeLine2(in, seconds, *poll);
    return true;
}

#include "instructor/polling/PollingHeartbeat.h"

#include "instructor/polling/BaseDisplay.h"
#include "instructor/polling/Voting.h"

#include "instructor/device/DaviderExtensions.h"

#include "framework/core/Clock.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/rt/Events.h"

#include <algorithm>
#include <set>

#include <cmath>

PollingHeartbeat::PollingHeartbeat(Voting &voting, BaseDisplayQueue &display, BaseDisplayComposer &composer,
                                   Hooks h)
    : hooks(std::move(h))
    , m_heldTurnClock(fw::Timer::Mode::Off, heldTurnMs)
    , m_voting(voting)
    , m_display(display)
    , m_composer(composer)
{
    m_heldTurnClock.setAction([this] {
        if (m_turnDepth == 0) {
            // Turns come every few milliseconds while they run; once they have stopped the
            // clock is not needed.
            if (std::int64_t(fw::ticks()) - m_turnEnded > 60)
                m_heldTurnClock.setMode(fw::Timer::Mode::Off);
            return;
        }
        if (std::int64_t(fw::ticks()) - m_turnStarted >= heldTurnMs * 60 / 1000)
            heldTurn();
    });
}

void PollingHeartbeat::heldTurn()
{
    ProgramState &app = m_voting.context();
    if (!app.blnShowingCommandBar || quittingNow() || kill || killalreadyran || bDontUpdateUI || dontrunuiupdate)
        return;
    takeVotesWhileHeld();
    if (!app.blnShowingCommandBar || quittingNow() || kill || killalreadyran)
        return;
    if (hooks.clockTextChanged && hooks.clockTextChanged() && hooks.repaintClock)
        hooks.repaintClock();
    if (!firstTimeOutCheck() && !app.RunBaseless && baseConnected())
        (void)secondTimeOutCheck();
    if (hooks.clocksGoOn)
        hooks.clocksGoOn();
}

bool PollingHeartbeat::baseTakesVotesForHeldReads()
{
    ProgramState &app = m_voting.context();
    return !app.RunBaseless && !app.IsOldBase() && !app.Registering && baseConnected()
           && hooks.acceptingVotes && hooks.acceptingVotes();
}

void PollingHeartbeat::takeVotesWhileHeld()
{
    if (!baseTakesVotesForHeldReads())
        return;
    // An exchange under way that still runs takes what waits; one held beneath the same box
    // as this turn takes nothing until the box closes, so the base is read here meanwhile.
    const bool exchanging = hooks.baseExchangeUnderWay && hooks.baseExchangeUnderWay();
    if (!exchanging)
        readBase();
    else
        readInPlaceOfHeldExchange();
    // What is queued now reaches the poll now (a poll's end closes the queue at its mark).
    const instructor::Lecture *session = m_voting.CurrentSession(false);
    for (std::int32_t n = session ? session->voteQueue.waiting() : 0; n > 0 && m_voting.handOnNextQueued(); --n) {
    }
}

void PollingHeartbeat::readBase()
{
    m_nextHeldRead = fw::microseconds() + heldReadIntervalMs * 1000.0;
    if (hooks.requestVotes && hooks.readVotes && hooks.requestVotes() && !hooks.readVotes() && hooks.logAction)
        hooks.logAction(QStringLiteral("Error reading votes"));
}

void PollingHeartbeat::readInPlaceOfHeldExchange()
{
    if (!(hooks.baseExchangeHeld && hooks.baseExchangeHeld()) || fw::microseconds() < m_nextHeldRead
        || !baseTakesVotesForHeldReads())
        return;
    readBase();
}

bool PollingHeartbeat::quittingNow() const { return hooks.quitting && hooks.quitting(); }

bool PollingHeartbeat::NeedsUpdate()
{
    // Once "Quit" was chosen the bar takes no more turns: a turn run by whatever events are
    // still handed out before the program ends would only hold up its end (the vote loop, the
    // base schedule, the web tick) and ask for the next turn.
    if (quittingNow())
        return false;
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
    struct Turn {
        PollingHeartbeat &h;
        explicit Turn(PollingHeartbeat &heartbeat) : h(heartbeat)
        {
            if (h.m_turnDepth++ == 0) {
                h.m_turnStarted = fw::ticks();
                if (!h.m_heldTurnClock.isRunning()) {
                    h.m_heldTurnClock.setMode(fw::Timer::Mode::Multiple);
                    h.m_heldTurnClock.setEnabled(true);
                }
            }
        }
        ~Turn()
        {
            if (--h.m_turnDepth == 0)
                h.m_turnEnded = fw::ticks();
        }
    } turn(*this);
    ProgramState &app = m_voting.context();
    if (!app.blnShowingCommandBar)
        return true;
    if (blnBringToFront && hooks.bringToFront)
        hooks.bringToFront();
    if (kill) {
        RunKill();
        return true;
    }
    if (bDontUpdateUI)
        return true;
    UIUpdateLastUpdate = fw::ticks();

    // The web-vote tick every other turn, the first turn included.
    if (HandleTimerTickJustRan) {
        HandleTimerTickJustRan = false;
    } else {
        HandleTimerTick(true);
        HandleTimerTickJustRan = true;
    }
    if (std::int64_t(lastUpdate) + 60 < fw::ticks() || app.IsOldBase()) {
        HandleTimerTickForChartUpdate();
        lastUpdate = fw::ticks();
    }
    if (!app.blnShowingCommandBar || dontrunuiupdate)
        return true;
    if (!hooks.hasPlayButton || !hooks.hasPlayButton())
        return false;

    if (!app.RunBaseless && (!baseConnected() || app.lostconnection) && hooks.alertNoBase) {
        // The acquisition's own notice of a lost base ended a self-paced test, and the bar
        // with it: the teacher has been told, and there is no bar left to turn.
        if (!app.blnShowingCommandBar)
            return false;
        hooks.alertNoBase();
    }
    if (quittingNow())
        return false; // "Quit" in the alert (this turn's or one the events ran meanwhile)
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
    const bool exchanging = hooks.baseExchangeUnderWay && hooks.baseExchangeUnderWay();
    if (exchanging) {
        if (hooks.enablePlayButton)
            hooks.enablePlayButton();
        // The exchange may be held beneath a box that this turn runs in (the bar's base
        // reader's wait handed out the press that raised it): it reads nothing meanwhile.
        readInPlaceOfHeldExchange();
    } else if (baseConnected()) {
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
        readWhileReportsWait();
        // A base that is gone by now is dealt with by the next turn's base check: the
        // heartbeat goes on (it would otherwise stop for good with the poll still open).
        (void)m_display.refreshStep(iter, true);
    }
    if (!(hooks.registerTimerEnabled && hooks.registerTimerEnabled()))
        ++iter;
    return true;
}

// Back-pressure: a newer base sends up to a report per millisecond, far more than one read
// every other turn (or every other register tick) takes in; read while reports wait, within
// the budget.
void PollingHeartbeat::readWhileReportsWait()
{
    if (m_voting.context().IsOldBase() || !hooks.reportsWaiting || !hooks.readVotes)
        return;
    // Inside the waits of a request or read under way, that exchange takes what waits.
    if (hooks.baseExchangeUnderWay && hooks.baseExchangeUnderWay())
        return;
    const std::int64_t until = std::int64_t(fw::ticks()) + readBudgetTicks;
    while (hooks.reportsWaiting() > 0 && fw::ticks() <= until) {
        if (!hooks.readVotes()) {
            if (hooks.logAction)
                hooks.logAction(QStringLiteral("Error reading votes"));
            break;
        }
    }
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
        RunKill();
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

// ---- the register timer ----------------------------------------------------------------------

void PollingHeartbeat::TimerRegister_Action()
{
    if (!baseConnected())
        return;
    if (iter % 2 == 0) {
        if (!(hooks.requestVotes && hooks.requestVotes()) && hooks.logAction)
            hooks.logAction(QStringLiteral("Error requesting votes"));
    } else {
        if (!(hooks.readVotes && hooks.readVotes()) && hooks.logAction)
            hooks.logAction(QStringLiteral("Error reading votes"));
    }
    // Roll call's presses come at the same rate as a poll's votes.
    readWhileReportsWait();
    (void)m_display.refreshStep(iter, false);
    ++iter;
    if (hooks.triggerEvent)
        hooks.triggerEvent(QStringLiteral("SessionProgress"), 18000);
    if (!baseConnected())
        return;

    ProgramState &app = m_voting.context();
    const bool up = timerModeUp();
    if (hooks.acceptingVotes && hooks.acceptingVotes() && !app.Registering && !up && remaining() <= 0) {
        delayClose = true;
        return;
    }
    instructor::Lecture *session = m_voting.CurrentSession(false);
    const bool pollRunsDown = session && session->runningPoll() && !up;
    if (!(pollRunsDown || remaining() > 0 || app.AssigningRemote)) {
        if (hooks.triggerEvent)
            hooks.triggerEvent(QStringLiteral("Idle"), 60);
        return;
    }
    // Mirror the countdown; the lines reach the base through later refresh steps.
    if (hooks.clockTextChanged && hooks.clockTextChanged() && hooks.repaintClock)
        hooks.repaintClock();
    instructor::PollData *poll = session ? session->poll(-1) : nullptr;
    const double seconds = up ? std::trunc(hooks.clockElapsed ? hooks.clockElapsed() : 0) : fw::round(remaining());
    m_display.queueLCD(BaseDisplayText::line1(fw::toInt32(seconds), poll ? poll->uniqueVoteCount() : 0, QString()), 1);
    if (hooks.triggerEvent)
        hooks.triggerEvent(QStringLiteral("PollProgress"), 60);
    if (poll)
        m_display.queueLCD(BaseDisplayText::multipleChoiceLine2(poll->voteCounts(), poll->uniqueVoteCount(), true), 2);
}

// ---- the web-vote and chart ticks -----------------------------------------------------------------

void PollingHeartbeat::HandleTimerTick(bool)
{
    ProgramState &app = m_voting.context();
    if (app.blnPlayAsSat)
        return;
    if (fw::upper(fw::trim(m_voting.context().settingText(QStringLiteral("EnableWebVoting"), QString())))
        != QLatin1String("TRUE"))
        return;
    std::vector<instructor::webpolling> *answers = hooks.webAnswers ? hooks.webAnswers() : nullptr;
    instructor::Lecture *session = app.blnPollStart && answers ? m_voting.CurrentSession(false) : nullptr;
    instructor::PollData *poll = session ? session->poll(session->pollIndex) : nullptr;
    if (poll) {
        const bool grid = fw::upper(fw::trim(
                              m_voting.context().settingText(QStringLiteral("ShowGrid"), QStringLiteral("False"))))
                          == QLatin1String("TRUE");
        if (poll != m_webTickPoll || poll->Participants.count() < m_webTickAnswers) {
            for (instructor::webpolling &record : *answers)
                record.recorded = false;
            m_webTickPoll = poll;
        }
        // The list is read afresh for each index: the fetch may add records meanwhile.
        for (size_t i = 0; i < answers->size(); ++i) {
            if ((*answers)[i].recorded)
                continue;
            const instructor::webpolling record = (*answers)[i];
            if (record.QuestionIDX != session->pollIndex + 1)
                continue;
            const QString remote = fw::trim(record.RemoteID);
            const QString key = QLatin1Char('#') + QString(remote).remove(QLatin1Char('#'));
            const session::VoteRecord *known = poll->Participants.find(key);
            // Marked only while the fetch has not changed the answer meanwhile.
            const auto markRecorded = [&] {
                if (i < answers->size() && (*answers)[i].Vote == record.Vote && (*answers)[i].QuestionIDX == record.QuestionIDX)
                    (*answers)[i].recorded = true;
            };
            if (known && fw::upper(fw::trim(known->vote)) == fw::upper(fw::trim(record.Vote))) {
                markRecorded();
                continue;
            }
            // Recorded under the web ID it was looked up by, so an unchanged answer is not
            // recorded again at the next tick.
            session->recordVote(fw::trim(record.Vote), key, fw::val(record.nTries), -1, 0, 0);
            markRecorded();
            if (grid && hooks.gridRecordVote)
                hooks.gridRecordVote(record.Vote, remote);
            if (hooks.repaintCounter)
                hooks.repaintCounter();
            if (app.ShowingGraph && hooks.drawChart)
                hooks.drawChart(session->pollIndex);
        }
    }
    if (poll)
        m_webTickAnswers = poll->Participants.count();
    if (hooks.startWebFetch)
        hooks.startWebFetch();
}

void PollingHeartbeat::HandleTimerTickForChartUpdate()
{
    ProgramState &app = m_voting.context();
    if (!app.RefreshChartFlag)
        return;
    const instructor::Lecture *session = m_voting.CurrentSession(false);
    if (hooks.drawChart)
        hooks.drawChart(session ? session->pollIndex : 0);
    app.RefreshChartFlag = false;
}

void PollingHeartbeat::RunKill()
{
    if (killalreadyran)
        return;
    if (hooks.stopPolling)
        hooks.stopPolling();
    if (hooks.closeCommandBar)
        hooks.closeCommandBar();
    killalreadyran = true;
}

// ---- the stepped drain of an older base -------------------------------------------------------

bool PollingHeartbeat::urunvotes()
{
    ProgramState &app = m_voting.context();
    const QString perPass = m_voting.context().settingText(QStringLiteral("slowprocessnum"), QStringLiteral("5"));
    const int n = fw::isNumeric(perPass) ? fw::toInt32(fw::val(perPass)) : 0;
    if (!hooks.hasPlayButton || !hooks.hasPlayButton())
        return false;
    const auto events = [this](int ms) {
        if (doEvents)
            doEvents(ms);
        else
            fw::doEvents(ms);
    };
    const auto repaint = [this] {
        if (hooks.repaintCounter)
            hooks.repaintCounter();
        if (hooks.repaintClock)
            hooks.repaintClock();
    };
    if (!baseConnected() && hooks.alertNoBase)
        hooks.alertNoBase();
    for (int i = 0; i < 101; ++i)
        events(1);
    std::int32_t highest = 0;
    std::int32_t highestTick = 0;
    bool batch = false;

    while (app.blnPollStart) {
        const int handOn = batch ? 51 : n;
        for (int i = 0; i < handOn; ++i)
            (void)m_voting.handOnNextQueued();
        if (batch) {
            repaint();
            for (int i = 0; i < 6; ++i)
                events(1);
        }
        batch = false;
        const bool base = baseConnected();
        if (base) {
            if (hooks.enablePlayButton)
                hooks.enablePlayButton();
            if (iterurun % 2 == 0) {
                if (!(hooks.requestVotes && hooks.requestVotes())) {
                    if (hooks.alertNoBase)
                        hooks.alertNoBase();
                    if (hooks.restartBase)
                        hooks.restartBase();
                }
            } else if (hooks.readVotes && !hooks.readVotes() && hooks.logAction) {
                hooks.logAction(QStringLiteral("Error reading votes"));
            }
            ++iterurun;
        } else {
            // Without a base the pass counter stands still: give the stop command a turn.
            events(1);
        }
        const instructor::Lecture *session = m_voting.CurrentSession(false);
        const std::int32_t count = session ? session->voteQueue.count() : 0;
        if (count > highest) {
            highest = count;
            highestTick = fw::ticks();
        }
        if (base && iterurun % 11 == 0) {
            repaint();
            events(1);
            events(1);
        }
        if (std::int64_t(highestTick) + 60 < fw::ticks() && highest > 20) {
            batch = true;
            if (iterurun % 10 == 0) {
                if (hooks.repaintCounter)
                    hooks.repaintCounter();
                for (int i = 0; i < 6; ++i)
                    events(1);
            }
        }
        if (hooks.yieldToThreads)
            hooks.yieldToThreads();
    }

    // How many remotes the queue holds, counted apart: the queue and its count stay as they are.
    std::set<std::int32_t> remotes;
    if (const instructor::Lecture *session = m_voting.CurrentSession(false)) {
        for (const QueuedVote &entry : session->voteQueue.entries())
            remotes.insert(entry.remote);
    }
    distinctRemotes = std::int32_t(remotes.size());
    if (hooks.repaintCounter)
        hooks.repaintCounter();
    return true;
}

#include "instructor/polling/PollControl.h"

#include "instructor/polling/Voting.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "framework/core/Clock.h"
#include "framework/core/Date.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <algorithm>
#include <limits>

using instructor::Lecture;
using instructor::PollData;

namespace {

constexpr std::int32_t kStartGuardTicks = 150;
constexpr std::int32_t kStopGuardTicks = 90;

const QString kRollCallRefusal = QStringLiteral(
    "Can't run poll AND do roll call\n\nYou must finish roll call before you start a new question");

bool is(const QString &text, const char *word)
{
    return fw::upper(fw::trim(text)) == QLatin1String(word);
}

// "A" to "E" give 1 to 5, "L" 6, anything else 0 (case-blind, not trimmed).
std::int32_t voteNumber(const QString &label)
{
    const QString u = label.toUpper();
    if (u.size() != 1)
        return 0;
    const QChar c = u.at(0);
    if (c >= QLatin1Char('A') && c <= QLatin1Char('E'))
        return c.unicode() - 'A' + 1;
    return c == QLatin1Char('L') ? 6 : 0;
}

} // namespace

// ---- the poll clock -------------------------------------------------------------------------

void PollClock::start(std::int32_t duration, std::int32_t alreadyElapsed)
{
    m_duration = duration;
    const std::int64_t s = std::int64_t(fw::ticks()) - std::int64_t(alreadyElapsed) * 60;
    m_startTicks = s > 0 ? s : 1;
}

double PollClock::elapsed() const
{
    if (m_startTicks <= 0)
        return 0;
    return double(std::int64_t(fw::ticks()) - m_startTicks) / 60.0;
}

double PollClock::remaining() const
{
    if (m_startTicks <= 0 || m_duration <= 0)
        return 0;
    return std::max(0.0, m_duration - elapsed());
}

// ---- construction -----------------------------------------------------------------------------

PollControl::PollControl(Voting &voting, Services s, View v)
    : services(std::move(s))
    , view(std::move(v))
    , m_voting(voting)
{
    ProgramState &app = voting.context();
    m_display = std::make_unique<BaseDisplayQueue>(
        app, BaseDisplayQueue::Link{[this] { return !baseless() && services.baseConnected && services.baseConnected(); },
                                    [this](const QString &text, int line) {
                                        return services.lcdWrite && services.lcdWrite(text, line);
                                    }});
    m_composer = std::make_unique<BaseDisplayComposer>(app, *m_display);
    PollingHeartbeat::Hooks h;
    h.hasPlayButton = [] { return true; };
    h.enablePlayButton = [this] {
        if (!m_stopping)
            playEnabled = true;
    };
    h.bringToFront = [this] {
        if (view.bringToFront)
            view.bringToFront();
    };
    h.registerTimerEnabled = [] { return false; };
    h.clockRemaining = [this] {
        // A countdown that ran out reads 0 once; a clock that is not counting down reads 0.
        return clock.countsDown() && clock.running() ? clock.remaining() : 0.0;
    };
    h.clockElapsed = [this] { return clock.elapsed(); };
    h.showStoppedState = [this] {
        stopMessageShown = true;
        restorePending = true;
        timerArrowsVisible = false;
        if (view.showStoppedState)
            view.showStoppedState(true);
    };
    h.stopPolling = [this] { HandleStopPolling_Push(); };
    h.selfPacedClockCountsUp = [this] {
        clock.start(0, 0);
        if (view.selfPacedCountsUp)
            view.selfPacedCountsUp();
    };
    h.baseConnected = [this] { return services.baseConnected && services.baseConnected(); };
    h.alertNoBase = [this] {
        if (services.alertNoBase)
            services.alertNoBase();
    };
    h.requestVotes = [this] { return services.requestVotes && services.requestVotes(); };
    h.readVotes = [this] { return services.readVotes && services.readVotes(); };
    h.restartBase = [this] {
        if (services.restartBase)
            services.restartBase();
    };
    h.acceptingVotes = [this] { return services.acceptingVotes && services.acceptingVotes(); };
    h.reportsWaiting = [this] { return services.reportsWaiting ? services.reportsWaiting() : 0; };
    h.closeCommandBar = [this] { handleClose_Push(); };
    h.triggerEvent = [this](const QString &event, int) {
        if (services.triggerEvent)
            services.triggerEvent(event);
    };
    h.logAction = [this](const QString &text) { log(text); };
    m_heartbeat = std::make_unique<PollingHeartbeat>(voting, *m_display, *m_composer, std::move(h));
    // The heartbeat's "running out" check: a countdown that reached 0 stops once.
}

PollControl::~PollControl() = default;

// ---- helpers ----------------------------------------------------------------------------------

QString PollControl::setting(const QString &key, const QString &def) const
{
    return m_voting.context().settingText(key, def);
}

void PollControl::setInMemory(const QString &key, const QString &value)
{
    if (services.setSettingInMemory)
        services.setSettingInMemory(key, value);
}

void PollControl::refresh()
{
    if (view.refresh)
        view.refresh();
}

void PollControl::message(const QString &text)
{
    const bool front = blnBringToFront();
    blnBringToFront() = false;
    if (services.showMessage)
        services.showMessage(text);
    blnBringToFront() = front;
}

void PollControl::log(const QString &text)
{
    if (services.logAction)
        services.logAction(text);
}

bool PollControl::baseless() const
{
    return m_voting.context().RunBaseless;
}

Lecture *PollControl::session() const
{
    return m_voting.CurrentSession(false);
}

PollData *PollControl::currentPoll() const
{
    Lecture *s = session();
    return s ? s->poll(-1) : nullptr;
}

std::optional<int> PollControl::voteCount() const
{
    if (const PollData *p = currentPoll())
        return p->uniqueVoteCount();
    return std::nullopt;
}

std::int32_t PollControl::countDownTime() const
{
    const ProgramState &app = m_voting.context();
    if (is(setting(QStringLiteral("TimerMode"), QStringLiteral("Up")), "UP") && !app.blnPlayAsSat)
        return -1;
    const QString timer = fw::trim(setting(QStringLiteral("Timer")));
    if (is(timer, "FALSE"))
        return -1;
    const qsizetype colon = timer.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 0;
    const std::int32_t minutes = fw::toInt32(fw::val(timer.left(colon)));
    const std::int32_t seconds = fw::toInt32(fw::val(timer.mid(colon + 1)));
    return minutes * 60 + (seconds > 0 ? seconds : 0);
}

// ---- the session's opening and end ------------------------------------------------------------

void PollControl::sessionOpened()
{
    ProgramState &app = m_voting.context();
    app.blnPollStart = false;
    app.blnShowingCommandBar = true;
    app.blnFreqChanged = false;
    app.blnLogBase = is(setting(QStringLiteral("LogBase"), QStringLiteral("FALSE")), "TRUE");
    app.blnLogNetvottle = is(setting(QStringLiteral("LogNetvottle"), QStringLiteral("FALSE")), "TRUE");
    blnMCOnly = is(setting(QStringLiteral("MCOnly"), QStringLiteral("FALSE")), "TRUE");
    mode = -1;
    ButtonClickTick = 0;
    restorePending = false;
    stopMessageShown = false;
    delayClose() = false;
    kill() = false;
    m_heartbeat->killalreadyran = false;
    bClosing = false;
    m_sessionEnded = false;
    playEnabled = true;
    if (!baseless() && services.baseLogin)
        services.baseLogin();
    if (view.requestUIUpdates)
        view.requestUIUpdates();
    refresh();
}

void PollControl::activated()
{
    ProgramState &app = m_voting.context();
    if (baseless() || !(services.baseConnected && services.baseConnected()))
        return;
    const QString welcome = fw::trim(setting(QStringLiteral("WelcomeMessage"))).left(8);
    if (app.WelcomeMessageLastSent != welcome) {
        if (services.sendWelcome)
            services.sendWelcome(welcome);
        app.WelcomeMessageLastSent = welcome;
    }
    const QString stored = setting(QStringLiteral("InstructorRemote"));
    const QString remote = fw::trim(stored).left(8);
    if (app.InstructorRemoteLastSent != remote) {
        if (services.setInstructorRemote)
            services.setInstructorRemote(stored);
        app.InstructorRemoteLastSent = remote;
    }
}

bool PollControl::handleClose_Push()
{
    if (m_sessionEnded)
        return true;
    // Refused while the demographic sheet is attached: nothing changes.
    if (winAlertSheetOpen)
        return false;
    ProgramState &app = m_voting.context();
    m_sessionEnded = true;
    // A poll still open is stopped and kept with its votes.
    if (app.blnPollStart || mode == 1) {
        ButtonClickTick = std::numeric_limits<std::int32_t>::min() / 2;
        const bool front = blnBringToFront();
        HandleStopPolling_Push();
        blnBringToFront() = front;
    }
    if (Lecture *s = session()) {
        if (!tempPolls.empty()) {
            blnAnonymousPolling = false;
            tempPolls.clear();
        }
        if (std::any_of(s->polls.begin(), s->polls.end(), [](const auto &p) { return p->isDemographic; }))
            s->RemoveDemographicQuestions();
    }
    bClosing = true;
    blnBringToFront() = false;
    if (view.hide)
        view.hide();
    if (!m_heartbeat->blnTerminateSPP && is(setting(QStringLiteral("EnableWebVoting")), "TRUE")
        && services.webEndSession)
        services.webEndSession();
    // The close query: a base still accepting votes stops.
    if (!baseless() && !app.blnBaseNotFound && services.acceptingVotes && services.acceptingVotes()
        && services.stopAcceptingVotes)
        services.stopAcceptingVotes();
    // The close event.
    app.blnShowingCommandBar = false;
    if (!baseless() && services.stopPollKill)
        services.stopPollKill();
    m_voting.Close();
    // Closing the bar unbinds its view: both calls are taken before.
    const std::function<void()> showStart = view.showStartWindow;
    const std::function<void()> closeBar = view.close;
    if (showStart)
        showStart();
    // The session's windows go with the bar: after the last save (which empties the grid) and
    // once the start window stands, so that closing them never closes the program's last window.
    if (services.closeSessionWindows)
        services.closeSessionWindows();
    if (closeBar)
        closeBar();
    return true;
}

// ---- the start road -------------------------------------------------------------------------

void PollControl::HandleStartPolling_Push()
{
    ProgramState &app = m_voting.context();
    if (m_sessionEnded)
        return;
    // A start while a poll is open would stop it: the callers stop first.
    if (mode == 1 || app.blnPollStart)
        return;
    m_voting.CurrentSession(true);
    if (fw::ticks() < std::int64_t(ButtonClickTick) + kStartGuardTicks)
        return;
    if (app.blnPlayAsSat)
        return;
    restorePending = false;
    TogglePolling();
    blnCheckNetwork_inPolling =
        is(setting(QStringLiteral("CheckNetworkInPolling"), QStringLiteral("FALSE")), "TRUE");
    if (bClosing)
        return;
    LetterSelected.clear();
    if (is(app.VoteType, "NUMERIC"))
        focusedbutton = QStringLiteral("123");
    else if (is(app.VoteType, "ALPHA"))
        focusedbutton = QStringLiteral("Alpha");
    else
        focusedbutton = QStringLiteral("AE");
    if (winAlertSheetOpen)
        return;
    ButtonClickTick = fw::ticks();
    refresh();
}

void PollControl::startTyped(const QString &voteType)
{
    ProgramState &app = m_voting.context();
    if (app.blnPollStart)
        return;
    app.VoteType = voteType;
    HandleStartPolling_Push();
}

void PollControl::prepNextQuestion()
{
    int nonDemographic = 0;
    if (Lecture *s = m_voting.CurrentSession(true))
        nonDemographic = int(std::count_if(s->polls.begin(), s->polls.end(), [](const auto &p) { return !p->isDemographic; }));
    txtQuestion = QStringLiteral("Question ") + QString::number(nonDemographic + 1);
}

namespace {
struct Busy {
    int &count;
    explicit Busy(int &c) : count(c) { ++count; }
    ~Busy() { --count; }
};
} // namespace

void PollControl::TogglePolling()
{
    Busy busy(m_busy);
    ProgramState &app = m_voting.context();
    instructor::InstructorContext &ctx = m_voting.context();

    // Entry.
    const QString multipleKey = is(app.VoteType, "ALPHA")     ? QStringLiteral("BaseAlpha2")
                                : is(app.VoteType, "NUMERIC") ? QStringLiteral("BaseNum2")
                                                              : QStringLiteral("BaseMultiple");
    const QString multiple = fw::trim(setting(multipleKey));
    if (multiple == QLatin1String("0"))
        BaseMultiple = 2;
    else if (multiple == QLatin1String("1"))
        BaseMultiple = 5;
    else if (multiple == QLatin1String("2"))
        BaseMultiple = 10;
    if (restorePending)
        delayClose() = false;
    if (app.Registering) {
        message(kRollCallRefusal);
        return;
    }

    // A poll that is about to stop first takes every vote still on its way: the base stops
    // accepting and hands on what it holds, the queue is drained into the poll while it still
    // runs, and only then is the poll stopped.
    Lecture *s = m_voting.CurrentSession(true);
    if (app.blnPollStart && s->runningPoll()) {
        if (!baseless() && services.stopAcceptingVotes)
            services.stopAcceptingVotes();
        drainQueue();
    }

    app.blnPollStart = !app.blnPollStart;
    const bool starting = app.blnPollStart;
    if (!starting)
        blnAnonymousPolling = false;
    clock.setDuration(0);
    if (s->runningPoll())
        s->poll(-1)->stop();
    if (view.requestUIUpdates)
        view.requestUIUpdates();

    if (starting) {
        gCurrGridPref = setting(QStringLiteral("ShowGridVotes"), QStringLiteral("False"));
        if (!blnAnonymousPolling)
            ctx.setAnonymousFlag(ctx.QuestionIDX, false);
    } else {
        setInMemory(QStringLiteral("ShowGridVotes"), gCurrGridPref);
        if (PollData *p = s->poll(-1); p && is(setting(QStringLiteral("ShowCorrectAnswer"), QStringLiteral("FALSE")), "TRUE"))
            p->showAnswer = true;
        if (ctx.drawChart && s->poll(-1) && !app.blnSelfPacedRunning) {
            const QImage chart = ctx.drawChart(s->pollIndex);
            if (!chart.isNull())
                s->pollPicGlobal(QStringLiteral("C"), s->pollIndex, chart);
        }
        app.lcdLine1.clear();
        app.lcdLine2.clear();
    }

    // The transition.
    if (mode == -1) {
        if (!baseless() && !(services.baseConnected && services.baseConnected()) && services.alertNoBase)
            services.alertNoBase();
        mode = 0;
        prepNextQuestion();
    } else if (mode == 0) {
        mode = -1;
        if (restorePending && delayClose()) {
        } else if (view.resizeToPage) {
            view.resizeToPage(-1);
        }
    } else if (mode == 1) {
        if (PollData *p = s->poll(-1)) {
            p->PollType = app.VoteType;
            if (is(setting(QStringLiteral("ShowQuestionBox")), "TRUE"))
                p->showAnswer = true;
            if (is(app.VoteType, "ALPHA"))
                p->SignificantDigits = fw::toInt32(fw::val(fw::trim(setting(QStringLiteral("AlphaSig")))) + 1);
            else if (is(app.VoteType, "NUMERIC") && is(setting(QStringLiteral("ResultsNum")), "CATEGORIZED"))
                p->SignificantDigits = fw::toInt32(fw::val(fw::trim(setting(QStringLiteral("NumSig")))) + 1);
            if (p->isNumeric())
                p->PollTypeChartType = fw::upper(fw::trim(setting(QStringLiteral("ResultsNum"))));
        }
        if (services.triggerEvent)
            services.triggerEvent(QStringLiteral("PollEnd"));
        mode = -1;
        // After an automatic stop the bar keeps its size until the restore.
        if (!delayClose() && view.resizeToPage)
            view.resizeToPage(-1);
    }

    // After the transition.
    if (mode == 0)
        clkOKPush();
    const bool questionBox = is(setting(QStringLiteral("ShowQuestionBox"), QStringLiteral("false")), "TRUE");
    if (!questionBox && starting) {
        if (app.blnPollStart && mode == 1 && is(setting(QStringLiteral("EnableWebVoting")), "TRUE") && services.webStartPoll
            && s->poll(-1))
            services.webStartPoll(s->pollIndex + 1);
        if (!LetterSelected.isEmpty() && mode == 1)
            if (PollData *p = s->poll(-1))
                p->setCorrectAnswer(voteNumber(LetterSelected));
    } else if (!starting) {
        LetterSelected.clear();
    }
    timerArrowsVisible = !(is(setting(QStringLiteral("TimerMode")), "UP") || restorePending
                           || (app.blnSelfPacedRunning && !app.blnSelfPacedCountDown))
                         && mode == 1 && countDownTime() > 0;
    if (bClosing && !starting) {
        // Closing: the stop still saves what was polled.
        if (s->poll(-1))
            s->save(QString(), QString());
        return;
    }
    refresh();

    if (!starting) {
        // The stop tail: the base already stopped and the queue was drained above.
        if (s->poll(-1))
            s->save(QString(), QString());
    } else if (mode == 1) {
        blankBaseDisplay();
    }
}

void PollControl::blankBaseDisplay()
{
    ProgramState &app = m_voting.context();
    app.lcdLine1.clear();
    app.lcdLine2.clear();
    if (!baseless() && services.lcdWrite) {
        services.lcdWrite(QString(), 1);
        services.lcdWrite(QString(), 2);
    }
}

void PollControl::resetVoteQueue()
{
    Lecture *s = m_voting.CurrentSession(true);
    s->voteQueue.reset();
    m_voting.context().packetcount = 0;
}

void PollControl::drainQueue()
{
    while (m_voting.handOnNextQueued()) {
    }
}

// ---- opening a question -----------------------------------------------------------------------

void PollControl::clkOKPush()
{
    ProgramState &app = m_voting.context();
    instructor::InstructorContext &ctx = m_voting.context();
    Lecture *s = m_voting.CurrentSession(true);

    if (s->pollCount() > 0 && s->poll(-1) && !s->poll(-1)->isDemographic) {
        if (std::any_of(s->polls.begin(), s->polls.end(), [](const auto &p) { return p->isDemographic; }))
            s->RemoveDemographicQuestions();
        tempPolls.clear();
        ctx.intQuestionCounter = s->pollCount();
        prepNextQuestion();
    }
    if (app.blnSelfPacedRunning)
        setInMemory(QStringLiteral("ShowGrid"), QStringLiteral("False"));
    if (app.Registering) {
        message(QStringLiteral(
            "Can't run poll AND do roll call\n\nYou must finish roll call before you start this question"));
        return;
    }
    mode = 1;
    if (view.resizeToPage)
        view.resizeToPage(1);
    if (is(txtQuestion, "QLCSV"))
        txtQuestion = QStringLiteral("Question ") + QString::number(s->pollIndex + 1);

    PollData *poll = nullptr;
    if (!app.blnSelfPacedRunning) {
        poll = s->newPoll(txtQuestion, txtAnswer);
        poll->PollType = app.VoteType;
    } else {
        poll = s->poll(0);
    }
    if (!poll)
        return;
    if (services.questionStarted)
        services.questionStarted(s->pollIndex);

    const double grabStart = fw::microseconds();
    if (!app.blnSelfPacedRunning && services.captureScreen) {
        const QImage grabbed = services.captureScreen();
        if (!grabbed.isNull()) {
            const QImage scaled = grabbed.scaled(1024, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            s->pollPicGlobal(QStringLiteral("Q"), -1, scaled);
            if (!s->hasScreenCap(-1))
                s->pollPicGlobal(QStringLiteral("Q"), -1, scaled);
            // The picture is optional: a failed save is reported and the poll goes on.
            if (!s->hasScreenCap(-1) && services.notice)
                services.notice(QStringLiteral("Couldn't save screen picture!\n\nThere was an error saving the "
                                               "file. Perhaps your disk is full or your SessionData folder is not "
                                               "writable."));
        }
    }
    log(QStringLiteral("NewGrabTime : ") + QString::number((fw::microseconds() - grabStart) / 1000000.0));

    timerArrowsVisible = countDownTime() > 0;
    // The anonymous flag is kept on the poll itself (any number of questions) and in the
    // program's table while it has room.
    ctx.setAnonymousFlag(ctx.QuestionIDX, blnAnonymousPolling);
    if (blnAnonymousPolling) {
        poll->AnonymousPolling = true;
        setInMemory(QStringLiteral("ShowGridVotes"), QStringLiteral("False"));
    }
    if (!app.blnSelfPacedRunning) {
        if (blnAnonymousPolling) {
            poll->setCorrectAnswer(0);
            poll->AnonymousPolling = true;
        } else {
            poll->setCorrectAnswer(voteNumber(fw::trim(txtAnswer)));
        }
    }
    finishStartingQuestion(poll);
    if (mode != 1)
        return; // the start was rolled back
    if (is(setting(QStringLiteral("ShowQuestionBox"), QStringLiteral("false")), "TRUE") && app.blnPollStart
        && is(setting(QStringLiteral("EnableWebVoting")), "TRUE") && services.webStartPoll)
        services.webStartPoll(s->pollIndex + 1);
    ++ctx.QuestionIDX;
    blnAnonymousPolling = false;
}

void PollControl::finishStartingQuestion(PollData *poll)
{
    ProgramState &app = m_voting.context();
    Lecture *s = m_voting.CurrentSession(true);
    // The queue is emptied before the base accepts, so no vote that arrives is wiped.
    resetVoteQueue();
    poll->start();
    std::int32_t startValue = countDownTime();
    if (app.blnSelfPacedRunning && m_voting.context().SelfPacedObject)
        startValue = m_voting.context().SelfPacedObject->TimeAsSeconds;

    if (!baseless()) {
        // Accepting votes switches the base to the answer mode of the poll's type first.
        const bool accepted = services.startAcceptingVotes && services.startAcceptingVotes();
        if (!accepted) {
            message(QStringLiteral("Couldn't start polling!\n\nThere was an error comunicating with the Vottle base."));
            // Back to idle: no clock, no poll left open, no "PollStart".
            if (!s->polls.empty() && s->polls.back().get() == poll && !app.blnSelfPacedRunning) {
                s->polls.pop_back();
                s->pollIndex = int(s->polls.size()) - 1;
                if (m_voting.context().intQuestionCounter > 0)
                    --m_voting.context().intQuestionCounter;
            } else {
                poll->stop();
            }
            clock.stop();
            app.blnPollStart = false;
            mode = -1;
            if (view.resizeToPage)
                view.resizeToPage(-1);
            refresh();
            return;
        }
    }
    clock.start(startValue, 0);
    if (view.clockStarted)
        view.clockStarted(startValue, 0);
    if (services.triggerEvent)
        services.triggerEvent(QStringLiteral("PollStart"));
    if (view.requestUIUpdates)
        view.requestUIUpdates();
}

void PollControl::addTime(int seconds)
{
    if (!clock.running() || !clock.countsDown())
        return;
    clock.setDuration(std::max(1, clock.duration() + seconds));
    refresh();
}

// ---- the stop road ----------------------------------------------------------------------------

void PollControl::HandleStopPolling_Push()
{
    ProgramState &app = m_voting.context();
    // Nothing to stop: a stop while no poll is open would start one.
    if (!app.blnPollStart && mode != 1)
        return;
    if (app.blnSelfPacedRunning) {
        app.blnPollStart = false;
        mode = -1;
        if (!baseless() && services.stopAcceptingVotes)
            services.stopAcceptingVotes();
        drainQueue();
        handleClose_Push();
        return;
    }
    if (winAlertSheetOpen)
        return;
    if (fw::ticks() < std::int64_t(ButtonClickTick) + kStopGuardTicks)
        return;
    ButtonClickTick = fw::ticks();
    if (app.blnPlayAsSat)
        return;
    m_stopping = true;
    app.IncomingRemoteID1 = app.IncomingRemoteID2 = -1;
    app.lastvoteSLOTaVote = app.lastvoteSLOTbVote = -1;
    playEnabled = false;
    Lecture *s = session();
    PollData *poll = s ? s->poll(-1) : nullptr;
    if (poll && poll->isDemographic)
        tempPoll = poll;

    // The web stop: the base's votes are still coming in; the web's last votes join the poll.
    if (is(setting(QStringLiteral("EnableWebVoting")), "TRUE") && services.webEndPoll && s) {
        const std::optional<int> recorded = services.webEndPoll(s->pollIndex + 1);
        if (!recorded)
            message(QStringLiteral("The web answering service did not confirm the end of this question.\n\n"
                                   "Web votes for this question may be incomplete."));
    }
    TogglePolling();
    LetterSelected.clear();
    m_stopping = false;
    if (kill())
        return;
    playEnabled = true;
    if ((is(app.VoteType, "NUMERIC") || is(app.VoteType, "ALPHA")) && currentPoll())
        mostPopularOnBase();
    refresh();
}

void PollControl::mostPopularOnBase()
{
    ProgramState &app = m_voting.context();
    currentPoll()->SetLCDDisplayStringSetToMostPopularVoteOnPollingStop();
    m_display->queueLCD(app.lcdLine2, 2);
    QString line1 = m_display->lcdDesired[1];
    for (const char *rank : {"2nd", "3rd", "4th", "5th"}) {
        const qsizetype at = line1.indexOf(QLatin1String(rank));
        if (at >= 0)
            line1.replace(at, 3, QStringLiteral("1st"));
    }
    m_display->lcdDesired[1] = line1;
    if (!baseless() && services.lcdWrite) {
        services.lcdWrite(m_display->lcdDesired[1], 1);
        services.lcdWrite(m_display->lcdDesired[2], 2);
    }
}

namespace {
const QString kConfirmTitle = QStringLiteral("Confirm End Session");
const QString kConfirmText =
    QStringLiteral("Once ended, a Self-Paced Polling session cannot be resumed. Do you want to end this session?");
} // namespace

bool PollControl::confirmEnd()
{
    blnBringToFront() = false;
    const bool yes = services.confirmEndSelfPaced && services.confirmEndSelfPaced(kConfirmTitle, kConfirmText);
    return yes;
}

bool PollControl::btnStopClick()
{
    if (!playEnabled)
        return true;
    if (m_voting.context().blnSelfPacedRunning) {
        if (!confirmEnd()) {
            blnBringToFront() = true;
            return true;
        }
        m_heartbeat->blnTerminateSPP = true;
        if (Lecture *s = session())
            for (auto &p : s->polls)
                p->StopDate = fw::Date::now();
        HandleStopPolling_Push();
        return true;
    }
    HandleStopPolling_Push();
    return true;
}

void PollControl::btnDisplayHistogramClick()
{
    ProgramState &app = m_voting.context();
    if (app.blnSelfPacedRunning || winAlertSheetOpen || app.blnPlayAsSat)
        return;
    if (app.Registering) {
        message(kRollCallRefusal);
        return;
    }
    app.ShowingGraph = !app.ShowingGraph;
    if (services.showResults) {
        const Lecture *s = session();
        services.showResults(app.ShowingGraph, s ? s->pollIndex : -1);
    }
}

void PollControl::stopButton()
{
    if (!playEnabled)
        return;
    const bool selfPaced = m_voting.context().blnSelfPacedRunning;
    if (selfPaced && !confirmEnd()) {
        blnBringToFront() = true;
        return;
    }
    blnBringToFront() = true;
    if (selfPaced) {
        m_heartbeat->blnTerminateSPP = true;
        if (Lecture *s = session())
            for (auto &p : s->polls)
                p->StopDate = fw::Date::now();
    }
    HandleStopPolling_Push();
    if (m_voting.context().blnSelfPacedRunning)
        handleClose_Push();
}

void PollControl::TimerRunPopup_Action()
{
    if (confirmEnd()) {
        blnBringToFront() = true;
        HandleStopPolling_Push();
        handleClose_Push();
    }
    blnBringToFront() = true;
}

// ---- the instructor's remote ------------------------------------------------------------------

void PollControl::PlayFromRemote()
{
    ProgramState &app = m_voting.context();
    if (app.blnPlayAsSat)
        return;
    if (app.IsOldBase()) {
        if (app.blnPollStart)
            HandleStopPolling_Push();
        else
            HandleStartPolling_Push();
        return;
    }
    if (app.blnPollStart) {
        if (app.blnSelfPacedRunning) {
            const bool yes = confirmEnd();
            blnBringToFront() = true;
            if (yes)
                kill() = true;
            return;
        }
        HandleStopPolling_Push();
        return;
    }
    if (focusedbutton == QLatin1String("123"))
        app.VoteType = QStringLiteral("Numeric");
    else if (focusedbutton == QLatin1String("Alpha"))
        app.VoteType = QStringLiteral("Alpha");
    else
        app.VoteType = QStringLiteral("Multiple");
    HandleStartPolling_Push();
}

// ---- the start type ---------------------------------------------------------------------------

QString PollControl::startPicture(bool menuOpen) const
{
    const QString &type = m_voting.context().VoteType;
    QString name = is(type, "ALPHA")     ? QStringLiteral("btn_Start_Alpha")
                   : is(type, "NUMERIC") ? QStringLiteral("btn_Start_Num")
                                         : QStringLiteral("btn_Start_MC");
    return menuOpen ? name + QStringLiteral("_menu") : name;
}

std::vector<PollMenuItem> PollControl::singleButtonMenu() const
{
    const QString &type = m_voting.context().VoteType;
    return {{QStringLiteral("Multiple Choice (A-E)"), QStringLiteral("AE"), true,
             is(type, "MULTIPLE") || fw::trim(type).isEmpty(), {}},
            {QStringLiteral("Numeric (123)"), QStringLiteral("123"), true, is(type, "NUMERIC"), {}},
            {QStringLiteral("Alphanumeric (ABC/123)"), QStringLiteral("ABC"), true, is(type, "ALPHA"), {}}};
}

void PollControl::popupSingleButtonToolbar()
{
    if (blnMCOnly || questionWindowOpen || questionListPanelOpen)
        return;
    blnBringToFront() = false;
    std::optional<QString> chosen;
    if (services.popupMenu)
        chosen = services.popupMenu(singleButtonMenu());
    refresh();
    if (chosen)
        cmmSingleButtonToolbar(*chosen);
}

void PollControl::cmmSingleButtonToolbar(const QString &tag)
{
    ProgramState &app = m_voting.context();
    if (blnMCOnly)
        return;
    blnBringToFront() = true;
    const QString t = fw::trim(tag);
    if (fw::equals(t, QStringLiteral("ABC"))) {
        focusedbutton = QStringLiteral("Alpha");
        app.VoteType = QStringLiteral("Alpha");
    } else if (t == QLatin1String("123")) {
        focusedbutton = QStringLiteral("123");
        app.VoteType = QStringLiteral("Numeric");
    } else if (fw::equals(t, QStringLiteral("AE"))) {
        focusedbutton = QStringLiteral("AE");
        app.VoteType = QStringLiteral("Multiple");
    }
    refresh();
}

void PollControl::ScrollButton(bool forward)
{
    ProgramState &app = m_voting.context();
    if (app.IsOldBase() || blnMCOnly || questionWindowOpen || questionListPanelOpen)
        return;
    QString next;
    if (is(app.VoteType, "MULTIPLE"))
        next = forward ? QStringLiteral("Numeric") : QStringLiteral("Alpha");
    else if (is(app.VoteType, "NUMERIC"))
        next = forward ? QStringLiteral("Alpha") : QStringLiteral("Multiple");
    else if (is(app.VoteType, "ALPHA"))
        next = forward ? QStringLiteral("Multiple") : QStringLiteral("Numeric");
    else
        next = forward ? QStringLiteral("Numeric") : QStringLiteral("Alpha");
    app.VoteType = next;
    focusedbutton = next == QLatin1String("Numeric") ? QStringLiteral("123")
                    : next == QLatin1String("Alpha") ? QStringLiteral("Alpha")
                                                     : QStringLiteral("AE");
    refresh();
}

// ---- the function menu ------------------------------------------------------------------------

std::vector<PollMenuItem> PollControl::functionMenu() const
{
    const ProgramState &app = m_voting.context();
    const bool questionOpen = questionWindowOpen;
    PollMenuItem onTheFly{QStringLiteral("Question On The Fly"), QStringLiteral("On The Fly"), true, false, {}};
    onTheFly.children.push_back({QStringLiteral("Multiple Choice (A-E)"), QStringLiteral("AE"), !questionOpen, false, {}});
    if (!app.IsOldBase()) {
        onTheFly.children.push_back({QStringLiteral("Numeric (123)"), QStringLiteral("123"), !questionOpen, false, {}});
        onTheFly.children.push_back(
            {QStringLiteral("Alphanumeric (ABC/123)"), QStringLiteral("ABC"), !questionOpen, false, {}});
    }
    const bool baselessSetting = is(setting(QStringLiteral("RunBaseless"), QStringLiteral("FALSE")), "TRUE");
    const PollMenuItem separator{QStringLiteral("-"), QString(), true, false, {}};
    std::vector<PollMenuItem> menu;
    menu.push_back(onTheFly);
    menu.push_back({QStringLiteral("Anonymous Polling"), QStringLiteral("Anonymous"), true, blnAnonymousPolling, {}});
    menu.push_back(separator);
    menu.push_back({QStringLiteral("Loan Daviders"), QStringLiteral("Register"), !baselessSetting, false, {}});
    menu.push_back({QStringLiteral("Roll Call Registration"), QStringLiteral("RollCall"), !baselessSetting, false, {}});
    menu.push_back(separator);
    menu.push_back(
        {QStringLiteral("Run All Demographics"), QStringLiteral("Auto"), !demographicTitles.isEmpty(), false, {}});
    PollMenuItem demo{QStringLiteral("Select Demographic Question"), QStringLiteral("SelectDemo"),
                      !demographicTitles.isEmpty(), false, {}};
    for (int i = 0; i < demographicTitles.size(); ++i)
        demo.children.push_back({QString::number(i + 1) + QStringLiteral(". ") + demographicTitles[i],
                                 QStringLiteral("Demo,") + QString::number(i), true, false, {}});
    menu.push_back(demo);
    menu.push_back(separator);
    PollMenuItem select{QStringLiteral("Select Question"), QStringLiteral("SelectQuestion"), true, false, {}};
    if (questionListLoaded)
        for (int i = 0; i < questionListTitles.size(); ++i)
            select.children.push_back({QString::number(i + 1) + QStringLiteral(". ") + fw::trim(questionListTitles[i]),
                                       QStringLiteral("Q_") + QString::number(i), true, false, {}});
    menu.push_back(select);
    menu.push_back({QStringLiteral("Load Question List"), QStringLiteral("LoadQuestionList"), true, false, {}});
    menu.push_back(separator);
    menu.push_back({QStringLiteral("My Settings"), QStringLiteral("Settings"), true, false, {}});
    return menu;
}

void PollControl::popupFunctionMenu()
{
    if (m_voting.context().blnPlayAsSat)
        return;
    if (m_voting.context().Registering) {
        message(kRollCallRefusal);
        return;
    }
    blnBringToFront() = false;
    const std::vector<PollMenuItem> menu = functionMenu();
    strTransparentLimit = fw::upper(setting(QStringLiteral("Transparency"), QStringLiteral("LOW")));
    std::optional<QString> chosen;
    if (services.popupMenu)
        chosen = services.popupMenu(menu);
    if (chosen)
        cmmFuncAction(*chosen);
}

void PollControl::cmmFuncAction(const QString &tag)
{
    blnBringToFront() = true;
    const QString t = fw::trim(tag);
    if (fw::equals(t, QStringLiteral("Anonymous"))) {
        blnAnonymousPolling = !blnAnonymousPolling;
        refresh();
        return;
    }
    if (t.startsWith(QLatin1String("Demo,"), Qt::CaseInsensitive) || fw::equals(t, QStringLiteral("Auto")))
        m_voting.context().VoteType = QStringLiteral("Multiple");
    if (openForTag)
        openForTag(t);
}

// ---- the heartbeat and the delayed restore ----------------------------------------------------

bool PollControl::UIUpdate()
{
    return m_heartbeat->NeedsUpdate();
}

bool PollControl::DelayedClose()
{
    if (view.visible && !view.visible())
        return false;
    delayClose() = false;
    restorePending = false;
    stopMessageShown = false;
    if (view.resizeToPage)
        view.resizeToPage(-1);
    if (fw::trim(setting(QStringLiteral("Timer"))).size() <= 1)
        setInMemory(QStringLiteral("TimerMode"), QStringLiteral("Up"));
    timerArrowsVisible = is(setting(QStringLiteral("TimerMode")), "DOWN");
    if (view.showStoppedState)
        view.showStoppedState(false);
    refresh();
    return true;
}

#include "instructor/polling/PollControl.h"

#include "instructor/polling/Voting.h"
#include "instructor/app/App.h"
#include "instructor/app/PrefsHelpers.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "common/ui/DialogUtils.h"

#include "framework/core/Clock.h"
#include "framework/core/Date.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using instructor::Lecture;
using instructor::PollData;

namespace {

constexpr std::int32_t kStartGuardTicks = 150;
constexpr std::int32_t kStopGuardTicks = 90;

const QString kWebErrorExplanation = QStringLiteral(
    "A network connection error occurred during polling for this question and some Vottle GO votes may have been "
    "lost. Check your connection and re-poll this question if you have students using Vottle GO.");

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

QString answerTypeName(const QString &type)
{
    if (is(type, "NUMERIC"))
        return QStringLiteral("numeric");
    if (is(type, "ALPHA"))
        return QStringLiteral("alphanumeric");
    return QStringLiteral("multiple-choice");
}

} // namespace

using Preferences::convertIntToActualTime;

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
                                    },
                                    [this] { return services.readingVotes && services.readingVotes(); }});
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
    h.clocksGoOn = [this] {
        if (view.clocksGoOn)
            view.clocksGoOn();
    };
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
    h.quitting = [this] { return services.quitting && services.quitting(); };
    h.requestVotes = [this] { return services.requestVotes && services.requestVotes(); };
    h.readVotes = [this] { return services.readVotes && services.readVotes(); };
    h.restartBase = [this] {
        if (services.restartBase)
            services.restartBase();
    };
    h.acceptingVotes = [this] { return services.acceptingVotes && services.acceptingVotes(); };
    h.reportsWaiting = [this] { return services.reportsWaiting ? services.reportsWaiting() : 0; };
    h.baseExchangeUnderWay = [this] { return services.readingVotes && services.readingVotes(); };
    h.baseExchangeHeld = [this] { return services.baseExchangeHeld && services.baseExchangeHeld(); };
    h.closeCommandBar = [this] { handleClose_Push(); };
    h.triggerEvent = [this](const QString &event, int minimumTicks) {
        if (services.triggerPeriodicEvent)
            services.triggerPeriodicEvent(event, minimumTicks);
        else if (services.triggerEvent)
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

void PollControl::setForTheRun(const QString &key, const QString &value)
{
    if (services.setSettingForTheRun)
        services.setSettingForTheRun(key, value);
    else
        setInMemory(key, value);
}

void PollControl::refresh()
{
    if (view.refresh)
        view.refresh();
}

void PollControl::message(const QString &text)
{
    if (unattended && services.report) {
        services.report(QString(text).replace(QStringLiteral("\n\n"), QStringLiteral(": ")));
        return;
    }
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
    if (services.getQuestionList)
        services.getQuestionList();
    app.blnPollStart = false;
    app.blnShowingCommandBar = true;
    app.blnFreqChanged = false;
    app.blnLogBase = is(setting(QStringLiteral("LogBase"), QStringLiteral("FALSE")), "TRUE");
    app.blnLogNetvottle = is(setting(QStringLiteral("LogNetvottle"), QStringLiteral("FALSE")), "TRUE");
    blnMCOnly = is(setting(QStringLiteral("MCOnly"), QStringLiteral("FALSE")), "TRUE");
    strTransparentLimit.clear();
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
    // The log-in runs the events: a class ended meanwhile opens no further.
    if (m_sessionEnded)
        return;
    hostQuestion = 0;
    forceClose = false;
    if (app.blnPlayAsSat)
        SyncTimingWithServer();
    if (view.requestUIUpdates)
        view.requestUIUpdates();
    refresh();
}

void PollControl::activated()
{
    ProgramState &app = m_voting.context();
    if (view.armCheckPolling)
        view.armCheckPolling(app.blnPlayAsSat);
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
    closeSessionSaved();
    // Closing the bar unbinds its view: both calls are taken before.
    const std::function<void()> showStart = view.showStartWindow;
    const std::function<void()> closeBar = view.close;
    if (showStart)
        showStart();
    // The session's windows go with the bar: after the last save (which empties the grid) and
    // once the start window stands, so that closing them never closes the program's last window.
    if (services.closeSessionWindows)
        services.closeSessionWindows();
    forgetQuestionList();
    if (closeBar)
        closeBar();
    return true;
}

void PollControl::forgetQuestionList()
{
    // A question list belongs to the class it was chosen for: its panel closes, and neither
    // its file nor its questions reach a later session (which opens no panel of its own).
    armQuestionInformation(false);
    if (services.closeQuestionListPanel)
        services.closeQuestionListPanel();
    questionListPanelOpen = false;
    chosenQuestionList.clear();
    panel = {};
    questionListLoaded = false;
    questionListTitles.clear();
}

namespace {

// What a session holds that its file lacks, for the teacher and the log.
QString unsavedPolls(Lecture &s)
{
    const int polls = s.pollCount() - s.savedPollCount;
    if (polls <= 0)
        return QStringLiteral("the changes to the polls of session ") + s.lectureID() + QStringLiteral(" since its last save");
    return QString::number(polls) + (polls == 1 ? QStringLiteral(" poll") : QStringLiteral(" polls"))
           + QStringLiteral(" of session ") + s.lectureID();
}

// The other files of the session not written, by name, for the teacher and the log.
QString unwrittenNames(Lecture &s, const std::vector<session::UnwrittenFile> &files)
{
    QStringList names;
    for (const session::UnwrittenFile &f : files)
        names << f.file.name();
    return (files.size() == 1 ? QStringLiteral("the file ") : QStringLiteral("the files ")) + names.join(QStringLiteral(", "))
           + QStringLiteral(" of session ") + s.lectureID();
}

} // namespace

void PollControl::closeSessionSaved()
{
    Lecture *s = session();
    // A session without polls has nothing to write (the file, if any, stays as it is). No
    // later save follows this one: a file it cannot write, the session file or any other,
    // holds the class until it is written or the teacher lets it go.
    while (s && !s->polls.empty()) {
        const std::optional<fw::IoStatus> saved = s->saveUntold(QString(), QString());
        if (!saved)
            break;
        const std::vector<session::UnwrittenFile> files = s->unwrittenFiles();
        if (saved->ok() && files.empty())
            break;
        // What would be lost, and why: the polls (when the session file is not written), then
        // each other file.
        QStringList lostParts;
        QStringList reasons;
        if (!saved->ok()) {
            lostParts << unsavedPolls(*s);
            reasons << saved->message();
        }
        if (!files.empty())
            lostParts << unwrittenNames(*s, files);
        for (const session::UnwrittenFile &f : files)
            reasons << f.reason();
        const QString what = lostParts.join(QStringLiteral(" and "));
        UnsavedEnd answer = UnsavedEnd::NoAnswer;
        if (!unattended && services.askUnsavedEnd) {
            const bool front = blnBringToFront();
            blnBringToFront() = false;
            QString lost = what;
            lost[0] = lost[0].toUpper();
            const QString folders = files.empty() ? QStringLiteral("the SessionData folder")
                                                  : QStringLiteral("the folders named above");
            answer = services.askUnsavedEnd(
                saved->ok() ? QStringLiteral("Files of the session are not saved.")
                            : QStringLiteral("The polls since the last save are not saved."),
                reasons.join(QStringLiteral(".\n")) + QStringLiteral(".\n\n") + lost
                    + QStringLiteral(" would be lost. Free some room on the disk (or make ") + folders
                    + QStringLiteral(" writable) and click Retry, or click End Anyway to end the class without them."));
            blnBringToFront() = front;
        }
        if (answer == UnsavedEnd::Retry)
            continue;
        const QString line = QStringLiteral("The class ended")
                             + (answer == UnsavedEnd::EndAnyway ? QStringLiteral(" at the teacher's word") : QString())
                             + QStringLiteral(" without saving ") + what + QStringLiteral(": ")
                             + reasons.join(QStringLiteral("; "));
        if (services.report)
            services.report(line);
        else
            log(line);
        break;
    }
    m_voting.SetCurrentSession(nullptr);
}

// ---- the start road -------------------------------------------------------------------------

void PollControl::HandleStartPolling_Push()
{
    startRoad();
    // A stop pressed while the poll's "PollStart" script ran, now that the start has ended.
    if (std::exchange(m_stopKept, false)) {
        ButtonClickTick = std::numeric_limits<std::int32_t>::min() / 2;
        HandleStopPolling_Push();
        // A stop that was refused after all leaves the poll taking votes again.
        m_keptStopAt.reset();
        if (Lecture *s = session())
            s->voteQueue.open();
        if (std::exchange(m_baseStoppedAtKeptStop, false) && m_voting.context().blnPollStart
            && services.startAcceptingVotes)
            services.startAcceptingVotes();
    }
}

void PollControl::startRoad()
{
    ProgramState &app = m_voting.context();
    if (m_sessionEnded)
        return;
    // A start while a poll is open would stop it: the callers stop first.
    if (mode == 1 || app.blnPollStart)
        return;
    m_voting.CurrentSession(true);
    if (fw::ticks() < std::int64_t(ButtonClickTick) + kStartGuardTicks && !demographics.autoPoll)
        return;
    if (app.blnPlayAsSat)
        return;
    // The guards count from the press: the base's opening within the toggle takes a while.
    const std::int32_t pressedAt = fw::ticks();
    m_startPressedAt = pressedAt;
    restorePending = false;
    TogglePolling();
    blnCheckNetwork_inPolling =
        is(setting(QStringLiteral("CheckNetworkInPolling"), QStringLiteral("FALSE")), "TRUE");
    if (bClosing)
        return;
    // The statistics of a self-paced test give way to the new poll.
    if (services.showingStatistics && services.showingStatistics() && services.selfPacedStatistics)
        services.selfPacedStatistics(false);
    LetterSelected.clear();
    if (is(app.VoteType, "NUMERIC"))
        focusedbutton = QStringLiteral("123");
    else if (is(app.VoteType, "ALPHA"))
        focusedbutton = QStringLiteral("Alpha");
    else
        focusedbutton = QStringLiteral("AE");
    if (winAlertSheetOpen)
        return;
    ButtonClickTick = pressedAt;
    if (PollData *p = currentPoll(); p && mode == 1) {
        // A typed question's correct answer, the question chosen in the question-list panel,
        // then a demographic question's title.
        applyViewerAnswer(p);
        if (panel.shown)
            applyPanelQuestion(p);
        if (demographics.questionIndex != -1 && demographics.viewerShown
            && demographics.questionIndex < demographicTitles.size())
            p->Name = fw::trim(demographicTitles[demographics.questionIndex]);
    }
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
    Lecture *s = m_voting.CurrentSession(true);
    questionIndex = s ? int(s->polls.size()) : 0;
    QString text = QStringLiteral("1");
    if (services.nextQuestion)
        if (const std::optional<QString> entry = services.nextQuestion(questionIndex))
            text = entry->isNull() ? QStringLiteral("Question ") + QString::number(questionIndex + 1) : *entry;
    // A bare number is no title: the coming non-demographic poll's number takes its place.
    if (fw::isNumeric(text)) {
        int nonDemographic = 0;
        if (s)
            nonDemographic =
                int(std::count_if(s->polls.begin(), s->polls.end(), [](const auto &p) { return !p->isDemographic; }));
        text = QStringLiteral("Question ") + QString::number(nonDemographic + 1);
    }
    txtQuestion = fw::trim(text);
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

    // The question viewer the question-list panel opened for the class goes at every start
    // and stop.
    if (services.closeQuestionViewer)
        services.closeQuestionViewer();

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
    // The base display alternates at this pace.
    m_composer->BaseMultiple = BaseMultiple;
    armAutoDemo(false);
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
        if (!baseless() && services.stopAcceptingVotes && !std::exchange(m_baseStoppedAtKeptStop, false))
            services.stopAcceptingVotes();
        drainQueue();
    }

    app.blnPollStart = !app.blnPollStart;
    const bool starting = app.blnPollStart;
    if (!starting)
        blnAnonymousPolling = false;
    clock.setDuration(0);
    if (!starting) {
        // A stopped poll's clock runs no more, here and on the bar.
        clock.stop();
        if (view.clockStopped)
            view.clockStopped();
    }
    // A self-paced test's questions all open at its start: its last question counts as
    // running before the start, and stopping it there would stamp a stop time before its
    // start time. The test's end stamps every question.
    if (s->runningPoll() && !(starting && app.blnSelfPacedRunning)) {
        s->poll(-1)->stop();
        if (!starting && m_stopPressedAt)
            s->poll(-1)->StopDate = m_stopPressedAt;
    }
    if (view.requestUIUpdates)
        view.requestUIUpdates();

    if (starting) {
        gCurrGridPref = setting(QStringLiteral("ShowGridVotes"), QStringLiteral("False"));
        if (!blnAnonymousPolling)
            ctx.setAnonymousFlag(ctx.QuestionIDX, false);
    } else {
        // A demographic question forced the A to E buttons on: the teacher's choice comes back.
        if (const QString ae = fw::upper(showae); ae == QLatin1String("TRUE") || ae == QLatin1String("FALSE")) {
            if (services.saveSetting)
                services.saveSetting(QStringLiteral("ShowAEButton"), showae);
            showae.clear();
        }
        // The survey's viewer closes; it is still the one a next question replaces.
        if (demographics.viewerHeld && services.closeDemographicViewer)
            services.closeDemographicViewer();
        demographics.viewerShown = false;
        setInMemory(QStringLiteral("ShowGridVotes"), gCurrGridPref);
        // The poll's own settings (its countdown, its grid) end with it: the course's are back.
        if (services.endPollSettings)
            services.endPollSettings();
        // Only a demographic poll's answers go to the demographics file: a single demographic
        // question leaves its index set, and the next ordinary poll must not overwrite it.
        if (PollData *p = s->poll(-1);
            p && p->isDemographic && demographics.questionIndex != -1 && services.saveDemographicResults)
            services.saveDemographicResults(demographics.questionIndex, s->pollIndex);
        if (PollData *p = s->poll(-1); p && is(setting(QStringLiteral("ShowCorrectAnswer"), QStringLiteral("FALSE")), "TRUE"))
            p->showAnswer = true;
        if (ctx.drawChart && s->poll(-1) && !app.blnSelfPacedRunning) {
            const QImage chart = ctx.drawChart(s->pollIndex);
            if (!chart.isNull())
                s->pollPicGlobal(QStringLiteral("C"), s->pollIndex, chart);
        }
        // A poll with a correct answer shows its results when correct answers are to be shown.
        if (PollData *p = s->poll(-1);
            p && is(setting(QStringLiteral("ShowCorrectAnswer"), QStringLiteral("FALSE")), "TRUE")
            && (p->correctAnswer() > 0 || (!app.blnSelfPacedRunning && !p->CorrectAnswersV2.isEmpty()))) {
            const bool chartOpen = services.chartWindowOpen ? services.chartWindowOpen() : app.ShowingGraph;
            if (!chartOpen)
                btnDisplayHistogramClick();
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
    // The transition's waits run the events (the bar's animated resize, the scripts of the
    // poll's start and end): a close met there has ended the class, its session saved and
    // freed. What is left to do concerns that session only.
    const auto sessionGone = [this, s] { return m_voting.CurrentSession(false) != s; };
    if (sessionGone())
        return;

    // After the transition.
    if (mode == 0)
        clkOKPush();
    if (sessionGone())
        return;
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
            saveWithoutDemographicPolls(s);
        return;
    }
    refresh();
    if (sessionGone())
        return;

    if (!starting) {
        // The stop tail: the base already stopped and the queue was drained above, and the
        // session is saved before an automatic survey moves on or ends.
        if (s->poll(-1))
            saveWithoutDemographicPolls(s);
        if (demographics.autoPoll) {
            if (demographics.questionIndex >= demographicTitles.size() - 1) {
                demographics.autoPoll = false;
                demographics.questionIndex = -1;
                if (demographics.viewerHeld && services.closeDemographicViewer)
                    services.closeDemographicViewer();
                demographics.viewerHeld = false;
                demographics.viewerShown = false;
                blnBringToFront() = false;
                const QString done = QStringLiteral("Demographic questions complete.");
                winAlertSheetOpen = true;
                if (services.demographicsSheet)
                    services.demographicsSheet(done);
                else if (services.showMessage)
                    services.showMessage(done);
                winAlertSheetOpen = false;
                blnBringToFront() = true;
                restoreSurveyTimer();
                return;
            }
            armAutoDemo(true);
            if (services.setDemographicViewerCaption)
                services.setDemographicViewerCaption(QStringLiteral("End"));
        }
    } else if (mode == 1) {
        if (PollData *p = s->poll(-1); p && demographics.autoPoll && demographics.questionIndex != -1
                                         && demographics.viewerShown
                                         && demographics.questionIndex < demographicTitles.size())
            p->Name = fw::trim(demographicTitles[demographics.questionIndex]);
        blankBaseDisplay();
    }
}

bool PollControl::adoptStoppedPoll()
{
    Lecture *s = session();
    if (!s || s->pollCount() > 0 || !tempPoll)
        return false;
    // The bar's pointer is only compared: the poll is taken back only while the session
    // still owns it, so a poll that is gone is never touched.
    auto &released = s->releasedPolls;
    const auto it = std::find_if(released.begin(), released.end(), [this](const auto &p) { return p.get() == tempPoll; });
    if (it == released.end())
        return false;
    s->polls.push_back(std::move(*it));
    released.erase(it);
    return true;
}

void PollControl::stopForLostBase()
{
    ProgramState &app = m_voting.context();
    Lecture *s = session();
    if (!s)
        return;
    // A self-paced test is not ended here: the lost-base notice is its own, and the test ends
    // after it through the stop. The file holds first what the base gave so far.
    if (app.blnSelfPacedRunning) {
        drainQueue();
        if (PollData *current = s->poll(-1); current && current->running())
            current->stop();
        if (s->poll(-1))
            saveWithoutDemographicPolls(s);
        return;
    }
    if ((app.blnPollStart || mode == 1) && !busy() && !m_sessionEnded) {
        ButtonClickTick = std::numeric_limits<std::int32_t>::min() / 2;
        HandleStopPolling_Push(); // drains the queue into the poll and saves
        if (!app.blnPollStart && mode != 1)
            return;
    }
    if (s->poll(-1))
        saveWithoutDemographicPolls(s);
}

void PollControl::saveWithoutDemographicPolls(Lecture *s)
{
    // The file holds no demographic poll; the ones stopped so far stay in memory.
    std::vector<std::unique_ptr<PollData>> demographic;
    for (auto &p : s->polls)
        if (p->isDemographic)
            demographic.push_back(std::move(p));
    if (demographic.empty()) {
        s->save(QString(), QString());
        return;
    }
    s->polls.erase(std::remove(s->polls.begin(), s->polls.end(), nullptr), s->polls.end());
    s->pollIndex = std::max(0, int(s->polls.size()) - 1);
    s->save(QString(), QString());
    for (PollData *kept : tempPolls)
        for (auto &p : demographic)
            if (p.get() == kept)
                s->polls.push_back(std::move(p));
}

bool PollControl::demographicStepDue() const
{
    return (demographics.autoPoll || demographics.allButNotAuto)
           && demographics.questionIndex < demographicTitles.size() - 1;
}

void PollControl::restoreSurveyTimer()
{
    if (!fw::trim(strPreviousTimer).isEmpty()) {
        setInMemory(QStringLiteral("Timer"), strPreviousTimer);
        strPreviousTimer.clear();
    }
    if (!fw::trim(strPreviousTimerMode).isEmpty()) {
        setInMemory(QStringLiteral("TimerMode"), strPreviousTimerMode);
        strPreviousTimerMode.clear();
    }
}

void PollControl::armAutoDemo(bool on)
{
    autoDemoArmed = on;
    if (view.armAutoDemo)
        view.armAutoDemo(on);
}

void PollControl::armQuestionInformation(bool on)
{
    questionInformationArmed = on;
    if (view.armQuestionInformation)
        view.armQuestionInformation(on);
}

void PollControl::forceShowAE()
{
    showae = fw::upper(setting(QStringLiteral("ShowAEButton"), QStringLiteral("TRUE")));
    if (services.saveSetting)
        services.saveSetting(QStringLiteral("ShowAEButton"), QStringLiteral("TRUE"));
    setInMemory(QStringLiteral("ShowAEButton"), QStringLiteral("TRUE"));
    refresh();
}

void PollControl::endDemographicSurvey()
{
    demographics.autoPoll = false;
    if (m_voting.context().blnPollStart)
        HandleStopPolling_Push();
    if (!fw::trim(strPreviousTimerMode).isEmpty()) {
        setInMemory(QStringLiteral("TimerMode"), strPreviousTimerMode);
        strPreviousTimerMode.clear();
    }
    if (demographics.viewerHeld && services.closeDemographicViewer)
        services.closeDemographicViewer();
    demographics.viewerHeld = false;
    demographics.viewerShown = false;
}

void PollControl::tmrAutoDemo_Action()
{
    // The next question waits until "Polling stopped!" is gone.
    if (stopMessageShown)
        return;
    armAutoDemo(false);
    forceShowAE();
    ProgramState &app = m_voting.context();
    if (app.blnPlayAsSat)
        return;
    if (!app.blnPollStart)
        HandleStartPolling_Push();
    else
        HandleStopPolling_Push();
}

void PollControl::tmrQuestionInformation_Action()
{
    armQuestionInformation(false);
    if (!chosenQuestionList.isEmpty() && services.showQuestionListPanel)
        services.showQuestionListPanel();
}

// ---- the base-frequency warning -----------------------------------------------------------------

bool PollControl::frequencyWarningDue() const
{
    if (!services.frequencyWarning || !m_voting.WarnBaseCode())
        return false;
    if (fw::trim(setting(QStringLiteral("FREQUENCYALERT"), QStringLiteral("0"))) == QLatin1String("-1"))
        return false;
    return !(demographics.questionIndex != -1 && demographics.viewerShown);
}

void PollControl::showFrequencyWarning(PollData *poll)
{
    const QString pair = fw::upper(fw::trim(setting(QStringLiteral("Frequency1"), QStringLiteral("A"))))
                         + fw::upper(fw::trim(setting(QStringLiteral("Frequency2"), QStringLiteral("A"))));
    const std::int32_t alert = fw::toInt32(fw::val(fw::trim(setting(QStringLiteral("FREQUENCYALERT"), QStringLiteral("0")))));
    const int closeAfter = alert == 1 ? 5 : alert == 2 ? 15 : alert == 3 ? 30 : 0;
    // While the warning is up the bar is hidden and its update pass rests.
    if (poll)
        m_heartbeat->dontrunuiupdate = true;
    if (view.hide)
        view.hide();
    if (poll)
        m_heartbeat->bDontUpdateUI = true;
    blnBringToFront() = false;
    frequencyWarningOpen = true;
    const bool again = services.frequencyWarning(pair, closeAfter);
    frequencyWarningOpen = false;
    m_voting.ShouldWarn = again;
    // The poll starts as the warning closes.
    if (poll)
        finishStartingQuestion(poll);
    blnBringToFront() = true;
    m_heartbeat->bDontUpdateUI = false;
    if (bClosing)
        return;
    if (view.show)
        view.show();
    m_heartbeat->dontrunuiupdate = false;
}

void PollControl::closeFrequencyWarning()
{
    if (frequencyWarningOpen && services.closeFrequencyWarning)
        services.closeFrequencyWarning();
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

void PollControl::routeQueuedVotesThenReset()
{
    drainQueue();
    resetVoteQueue();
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

    if (!demographicStepDue() && s->pollCount() > 0 && s->poll(-1) && !s->poll(-1)->isDemographic) {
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
    // A question shown in the bar's viewer is polled under its title.
    if (services.viewerQuestion)
        if (const auto shown = services.viewerQuestion(); shown && !fw::trim(shown->title).isEmpty())
            txtQuestion = fw::trim(shown->title);

    PollData *poll = nullptr;
    if (!app.blnSelfPacedRunning) {
        poll = s->newPoll(txtQuestion, txtAnswer);
        poll->PollType = app.VoteType;
        m_openedPoll = poll;
    } else {
        poll = s->poll(s->selfPacedFirstPoll()); // the test's first question
    }
    if (!poll)
        return;
    if (services.questionStarted)
        services.questionStarted(s->pollIndex);

    // A question of the question-list panel brings its own countdown.
    if (panel.shown && panel.selected >= 0 && panel.selected < int(panel.questions.size())) {
        const ListQuestion &q = panel.questions[std::size_t(panel.selected)];
        if (q.pollingTimer == 1) {
            setInMemory(QStringLiteral("TimerMode"), QStringLiteral("Down"));
            setInMemory(QStringLiteral("Timer"), convertIntToActualTime(q.timer + 1));
        } else {
            setInMemory(QStringLiteral("TimerMode"), QStringLiteral("Up"));
            setInMemory(QStringLiteral("Timer"), QString());
        }
    }

    // A demographic survey moves on to its next question, timed by the demographics file.
    if (demographicStepDue()) {
        ++demographics.questionIndex;
        if (fw::trim(strPreviousTimerMode).isEmpty())
            strPreviousTimerMode = setting(QStringLiteral("TimerMode"));
        if (fw::trim(strPreviousTimer).isEmpty())
            strPreviousTimer = setting(QStringLiteral("Timer"));
        if (demographics.questionIndex > 0 && demographics.viewerHeld && services.closeDemographicViewer)
            services.closeDemographicViewer();
        demographics.viewerShown =
            services.showDemographicQuestion && services.showDemographicQuestion(demographics.questionIndex);
        demographics.viewerHeld = demographics.viewerShown;
        poll->isDemographic = true;
        const QString timer = fw::trim(demographics.timer);
        if (!timer.isEmpty() && !is(timer, "FALSE")) {
            setInMemory(QStringLiteral("TimerMode"), QStringLiteral("Down"));
            setInMemory(QStringLiteral("Timer"), timer);
        }
    } else if (demographics.autoPoll || demographics.allButNotAuto) {
        demographics.autoPoll = false;
        demographics.allButNotAuto = false;
        demographics.questionIndex = -1;
        restoreSurveyTimer();
    }

    const double grabStart = fw::microseconds();
    if (!app.blnSelfPacedRunning && services.captureScreen) {
        const QImage grabbed = services.captureScreen();
        if (!grabbed.isNull()) {
            const QImage scaled = grabbed.scaled(1024, 768, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            s->pollPicGlobal(QStringLiteral("Q"), -1, scaled);
            if (!s->hasScreenCap(-1))
                s->pollPicGlobal(QStringLiteral("Q"), -1, scaled);
            // The picture is optional: the teacher is told of a failed save, and the poll
            // goes on (it takes the votes all the same).
            if (!s->hasScreenCap(-1))
                message(QStringLiteral("Couldn't save screen picture!\n\nThere was an error saving the "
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
    if (frequencyWarningDue()) {
        showFrequencyWarning(poll);
        if (bClosing)
            return;
    } else {
        finishStartingQuestion(poll);
    }
    if (mode != 1)
        return; // the start was rolled back
    if (is(setting(QStringLiteral("ShowQuestionBox"), QStringLiteral("false")), "TRUE") && app.blnPollStart
        && is(setting(QStringLiteral("EnableWebVoting")), "TRUE") && services.webStartPoll)
        services.webStartPoll(s->pollIndex + 1);
    // The question being asked is tied to the poll just started.
    if (demographics.questionIndex >= 0 && services.demographicAsked)
        services.demographicAsked(demographics.questionIndex, s->pollIndex);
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
    std::int32_t elapsed = 0;
    if (app.blnPlayAsSat) {
        // A satellite's clock follows the host's poll.
        const std::int32_t hostElapsed = hostElapsedSeconds();
        if (is(setting(QStringLiteral("TimerMode"), QStringLiteral("Up")), "UP")
            || (app.blnSelfPacedRunning && !app.blnSelfPacedCountDown)) {
            startValue = -1;
            elapsed = hostElapsed;
        } else {
            startValue -= hostElapsed;
        }
    }
    if (app.blnSelfPacedRunning && m_voting.context().SelfPacedObject)
        startValue = m_voting.context().SelfPacedObject->TimeAsSeconds;

    m_baseStoppedAtKeptStop = false;
    if (!baseless()) {
        // Accepting votes switches the base to the answer mode of the poll's type first.
        const bool accepted = services.startAcceptingVotes && services.startAcceptingVotes();
        if (!accepted) {
            message(QStringLiteral("Couldn't start polling!\n\nThere was an error comunicating with the Vottle base."));
            // Back to idle: no clock, no poll left open, no "PollStart".
            if (!s->polls.empty() && s->polls.back().get() == poll && !app.blnSelfPacedRunning) {
                if (m_openedPoll == poll)
                    m_openedPoll = nullptr;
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
    // A base that did not take the poll's answer mode still accepts votes, in its last mode.
    if (!baseless() && services.answerModeRefused && services.answerModeRefused())
        message(QStringLiteral("The base did not switch to ") + answerTypeName(app.VoteType)
                + QStringLiteral(" answers!\n\nRemotes may answer as in the last question. Stop this question and "
                                 "start it again."));
    clock.start(startValue, elapsed);
    if (view.clockStarted)
        view.clockStarted(startValue, elapsed);
    if (services.triggerEvent) {
        m_pollStartScript = true;
        services.triggerEvent(QStringLiteral("PollStart"));
        m_pollStartScript = false;
    }
    if (view.requestUIUpdates)
        view.requestUIUpdates();
}

void PollControl::SyncTimingWithServer()
{
    if (!services.serverMilliseconds)
        return;
    constexpr std::int64_t kWrap = 2147483647;
    const std::int64_t before = std::int64_t(fw::ticks()) % kWrap;
    const std::optional<std::int64_t> server = services.serverMilliseconds();
    const std::int64_t after = std::int64_t(fw::ticks()) % kWrap;
    if (!server)
        return;
    AppState::ServerMilliseconds = std::int32_t(std::uint32_t(std::uint64_t(*server) & 0xFFFFFFFFu));
    AppState::ClientMilliseconds = int((before + after) / 2);
}

void PollControl::tmrCheckPolling_Action()
{
    ProgramState &app = m_voting.context();
    if (!app.blnPlayAsSat || m_sessionEnded)
        return;
    const HostPoll host = services.hostPoll ? services.hostPoll() : HostPoll{};
    switch (host.state) {
    case HostPoll::State::SessionGone:
        // The host ended its class: this station closes and the program quits.
        forceClose = true;
        if (view.armCheckPolling)
            view.armCheckPolling(false);
        handleClose_Push();
        if (services.quitProgram)
            services.quitProgram();
        return;
    case HostPoll::State::NoAnswer:
        // The host is gone silent: the class ends here, keeping what was polled.
        if (view.armCheckPolling)
            view.armCheckPolling(false);
        handleClose_Push();
        return;
    case HostPoll::State::Unchanged:
        return;
    case HostPoll::State::NotPolling:
        // The host stopped: so does this station.
        if (app.blnPollStart)
            TogglePolling();
        return;
    case HostPoll::State::Polling:
        if (host.question == hostQuestion && app.blnPollStart)
            return;
        hostQuestion = host.question;
        AppState::ServerStartTimeMilliseconds = host.startMilliseconds;
        // The start and stop roads refuse at a satellite: the follower drives the state
        // machine itself, closing the question it followed before opening the host's, whose
        // countdown is set once that stop has put the course's own back.
        if (app.blnPollStart)
            TogglePolling();
        setInMemory(QStringLiteral("Timer"), host.timer);
        setInMemory(QStringLiteral("TimerMode"), host.timerMode);
        TogglePolling();
        if (PollData *p = currentPoll(); p && mode == 1 && !fw::trim(host.text).isEmpty())
            p->Name = fw::trim(host.text);
        return;
    }
}

std::int32_t PollControl::hostElapsedSeconds() const
{
    // The host's poll began at ServerStartTimeMilliseconds on the service's clock, which read
    // ServerMilliseconds when the local tick count read ClientMilliseconds; a tick is 16.67 ms.
    constexpr std::int64_t kWrap = 2147483647;
    constexpr double kTickMs = 16.67;
    const auto ticksNow = [] { return double(std::int64_t(fw::ticks()) % kWrap); };
    double offset = double(AppState::ServerStartTimeMilliseconds) - double(AppState::ServerMilliseconds);
    const double t = ticksNow();
    while ((t - AppState::ClientMilliseconds) * kTickMs - offset >= 10000000.0)
        offset += 10000000.0;
    const double t2 = ticksNow();
    return std::int32_t(std::llround(std::abs((t2 - AppState::ClientMilliseconds) * kTickMs - offset) / 1000.0));
}

void PollControl::addTime(int seconds)
{
    if (!clock.running() || !clock.countsDown())
        return;
    clock.setDuration(std::max(1, clock.duration() + seconds));
    if (view.countdownChanged)
        view.countdownChanged(clock.duration());
    refresh();
}

void PollControl::stepCountdown(bool more)
{
    const int step = App::instance().intCountDownIncValue;
    addTime(more ? step : -step);
}

// ---- the stop road ----------------------------------------------------------------------------

void PollControl::HandleStopPolling_Push()
{
    ProgramState &app = m_voting.context();
    if (app.blnLogNetvottle) {
        app.dblNetvottleStartMicroseconds = fw::microseconds();
        app.logstrings << QStringLiteral("0          Stop Pressed");
    }
    // Nothing to stop: a stop while no poll is open would start one.
    if (!app.blnPollStart && mode != 1)
        return;
    // A stop met inside a stop's own waits (the web service's end of the poll, a message; the
    // heartbeat's clock goes on there) is that stop.
    if (m_stopping)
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
    if (fw::ticks() < std::int64_t(ButtonClickTick) + kStopGuardTicks && !demographics.autoPoll)
        return;
    // Not while a start or stop is under way (a press met in one of its waits). A press while
    // the start's "PollStart" script runs is kept, and the poll stops when the start has ended.
    if (busy()) {
        if (m_pollStartScript
            && (fw::ticks() >= std::int64_t(m_startPressedAt) + kStopGuardTicks || demographics.autoPoll)) {
            // The poll ends now, although its stop waits for the start: no vote that comes
            // later is handed to it, and it is stopped as of now.
            if (!m_stopKept) {
                m_keptStopAt = fw::Date::now();
                // The base is told now, whatever the script still does: it takes no later
                // vote, and what it took until now is read and reaches the poll before the
                // queue closes.
                if (!baseless() && services.stopAcceptingVotes && services.acceptingVotes
                    && services.acceptingVotes()) {
                    services.stopAcceptingVotes();
                    m_baseStoppedAtKeptStop = true;
                }
                drainQueue();
                if (Lecture *s = session())
                    s->voteQueue.close();
            }
            m_stopKept = true;
        }
        return;
    }
    ButtonClickTick = fw::ticks();
    if (app.blnPlayAsSat)
        return;
    m_stopping = true;
    m_stopPressedAt = m_keptStopAt ? *m_keptStopAt : fw::Date::now();
    m_keptStopAt.reset();
    // The answer typed in the question-list panel is the correct answer.
    if (panel.shown)
        if (const QString typed = fw::trim(panel.answerField); !typed.isEmpty() && currentPoll())
            currentPoll()->setCorrectAnswer(voteNumber(typed));
    app.IncomingRemoteID1 = app.IncomingRemoteID2 = -1;
    app.lastvoteSLOTaVote = app.lastvoteSLOTbVote = -1;
    playEnabled = false;
    Lecture *s = session();
    PollData *poll = s ? s->poll(-1) : nullptr;
    if (poll && poll->isDemographic) {
        tempPoll = poll;
        if (std::find(tempPolls.begin(), tempPolls.end(), poll) == tempPolls.end())
            tempPolls.push_back(poll);
    }

    // The web stop: the base's votes are still coming in; the web's last votes join the poll.
    if (is(setting(QStringLiteral("EnableWebVoting")), "TRUE") && services.webEndPoll && s) {
        const std::optional<int> recorded = services.webEndPoll(s->pollIndex + 1);
        QStringList *logged = services.webErrorsLogged ? services.webErrorsLogged() : nullptr;
        // The service could not be reached during the poll, or did not confirm its end: some
        // web votes may not have arrived. Told once; the lines logged go with the message.
        if (!recorded || (logged && !logged->isEmpty())) {
            const bool front = blnBringToFront();
            blnBringToFront() = false;
            if (unattended && services.report)
                services.report(QStringLiteral("Vottle GO Network Connection Error: ") + kWebErrorExplanation);
            else if (services.showExplainedMessage)
                services.showExplainedMessage(QString(), QStringLiteral("Vottle GO Network Connection Error"),
                                              kWebErrorExplanation);
            else if (services.showMessage)
                services.showMessage(QStringLiteral("Vottle GO Network Connection Error\n\n") + kWebErrorExplanation);
            blnBringToFront() = front;
            if (logged)
                logged->clear();
        }
    }
    TogglePolling();
    m_stopPressedAt.reset();
    // What came after a waiting stop's moment reaches the routing as between polls.
    if (Lecture *stopped = session(); stopped && !app.blnPollStart)
        stopped->voteQueue.open();
    LetterSelected.clear();
    m_stopping = false;
    if (kill())
        return;
    // The question-list panel moves on to its next question.
    if (panel.shown && panel.selected >= 0) {
        if (panel.selected < int(panel.questions.size())) {
            const ListQuestion &q = panel.questions[std::size_t(panel.selected)];
            if (q.showCorrectAnswer && !app.blnSelfPacedRunning && !app.ShowingGraph)
                btnDisplayHistogramClick();
        }
        if (panel.selected + 1 < int(panel.questions.size()))
            selectPanelQuestion(panel.selected + 1);
        refresh();
    }
    playEnabled = true;
    if (app.blnLogNetvottle)
        app.logstrings << fw::str((fw::microseconds() - app.dblNetvottleStartMicroseconds) / 1000000.0)
                              + QStringLiteral("          Enable Start Button 1");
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
            // A poll that was stopped keeps the time it stopped at.
            for (auto &p : s->polls)
                if (!p->StopDate)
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
    const bool showingStatistics = services.showingStatistics && services.showingStatistics();
    // During a self-paced test the results are the test's statistics, behind a student-data warning.
    if (app.blnSelfPacedRunning) {
        if (!showingStatistics) {
            if (!is(setting(QStringLiteral("SelfPacedStatsAlertShow"), QStringLiteral("TRUE")), "FALSE")) {
                blnBringToFront() = false;
                if (services.selfPacedWarning)
                    services.selfPacedWarning(QStringLiteral("Self-Paced Polling Warning"),
                                              QStringLiteral("You are about to display student data.  Make sure that "
                                                             "your screen is not viewable by students before continuing."));
                blnBringToFront() = true;
            }
            if (services.selfPacedStatistics)
                services.selfPacedStatistics(true);
        } else if (services.selfPacedStatistics) {
            services.selfPacedStatistics(false);
        }
        return;
    }
    // The statistics of an ended test still on screen go first.
    if (showingStatistics) {
        if (services.selfPacedStatistics)
            services.selfPacedStatistics(false);
        return;
    }
    if (winAlertSheetOpen || app.blnPlayAsSat)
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
            // A poll that was stopped keeps the time it stopped at.
            for (auto &p : s->polls)
                if (!p->StopDate)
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
    return menuOpen || startMenuOpen ? name + QStringLiteral("_menu") : name;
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
    // Between the questions of a demographic survey the type stays multiple choice.
    const bool demographicNotLast =
        demographics.questionIndex != -1 && demographics.questionIndex != demographicTitles.size() - 1;
    if (blnMCOnly || questionWindowOpen || demographicNotLast || questionListPanelOpen)
        return;
    blnBringToFront() = false;
    startMenuOpen = true;
    refresh();
    std::optional<QString> chosen;
    if (services.popupMenu)
        chosen = services.popupMenu(singleButtonMenu());
    startMenuOpen = false;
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
    if (view.showStartType)
        view.showStartType();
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
        // Roll call still opening: its window comes up in front by itself in a moment. A message
        // here would hold that opening (its waits for the base run beneath the message) until
        // the teacher answered it, so the second choice shows nothing.
        if (!(services.rollCallOpening && services.rollCallOpening())) {
            message(kRollCallRefusal);
            if (services.showRollCall)
                services.showRollCall();
        }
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

// What a command of the function menu opens, as the teacher would name it.
QString PollControl::windowForTag(const QString &tag)
{
    if (fw::equals(tag, QStringLiteral("ABC")) || tag == QLatin1String("123") || fw::equals(tag, QStringLiteral("AE")))
        return QStringLiteral("The on-the-fly question window");
    if (fw::equals(tag, QStringLiteral("Register")))
        return QStringLiteral("The loan window");
    if (fw::equals(tag, QStringLiteral("RollCall")))
        return QStringLiteral("Roll call");
    if (fw::equals(tag, QStringLiteral("Settings")))
        return QStringLiteral("The settings window");
    if (fw::equals(tag, QStringLiteral("Log")))
        return QStringLiteral("The student login list");
    return QStringLiteral("This window");
}

void PollControl::setWindowOpener(const QString &word, WindowOpener opener)
{
    if (opener)
        m_windowOpeners.insert(fw::upper(word), std::move(opener));
    else
        m_windowOpeners.remove(fw::upper(word));
}

bool PollControl::hasWindowOpener(const QString &word) const
{
    return m_windowOpeners.contains(fw::upper(word));
}

namespace {
// The function menu's fixed words, in the order they are tested.
enum class FuncCommand { None, Register, ABC, Numeric, AE, Settings, Anonymous, LoadQuestionList, SelectQuestion,
                         RollCall, Auto, Demo, Chart, Slice, Question };

FuncCommand funcCommand(const QString &tag)
{
    static const std::pair<const char *, FuncCommand> kWords[] = {
        {"Register", FuncCommand::Register},
        {"ABC", FuncCommand::ABC},
        {"123", FuncCommand::Numeric},
        {"AE", FuncCommand::AE},
        {"Settings", FuncCommand::Settings},
        {"Anonymous", FuncCommand::Anonymous},
        {"LoadQuestionList", FuncCommand::LoadQuestionList},
        {"SelectQuestion", FuncCommand::SelectQuestion},
        {"RollCall", FuncCommand::RollCall},
        {"Auto", FuncCommand::Auto},
    };
    const QString trimmed = fw::trim(tag);
    for (const auto &[word, command] : kWords)
        if (fw::equals(trimmed, QLatin1String(word)))
            return command;
    // The prefixes are tested on the tag as it came.
    static const std::pair<const char *, FuncCommand> kPrefixes[] = {
        {"Demo", FuncCommand::Demo},
        {"Chart", FuncCommand::Chart},
        {"Slice", FuncCommand::Slice},
        {"Q_", FuncCommand::Question},
    };
    for (const auto &[prefix, command] : kPrefixes)
        if (tag.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return command;
    return FuncCommand::None;
}
} // namespace

void PollControl::cmmFuncAction(const QString &tag)
{
    blnBringToFront() = true;
    const QString t = fw::trim(tag);
    const FuncCommand command = funcCommand(tag);
    switch (command) {
    case FuncCommand::None:
        return; // a tag that matches no command changes nothing
    case FuncCommand::Anonymous:
        blnAnonymousPolling = !blnAnonymousPolling;
        LetterSelected.clear();
        refresh();
        return;
    case FuncCommand::Auto: {
        if (frequencyWarningDue())
            showFrequencyWarning(nullptr);
        forceShowAE();
        if (questionInformationArmed)
            armQuestionInformation(false);
        if (questionListPanelOpen) {
            if (services.closeQuestionListPanel)
                services.closeQuestionListPanel();
            questionListPanelOpen = false;
        }
        const bool automatic = is(setting(QStringLiteral("AutoAdvanceCheck"), QStringLiteral("FALSE")), "TRUE");
        demographics.autoPoll = automatic;
        if (automatic)
            demographics.questionIndex = -1;
        else
            demographics.allButNotAuto = true;
        switchToMultipleChoice();
        if (automatic)
            HandleStartPolling_Push();
        else
            startDemographicPoll();
        return;
    }
    case FuncCommand::Demo: {
        demographics.questionIndex = -1;
        demographics.autoPoll = false;
        const QStringList parts = tag.split(QLatin1Char(','));
        if (parts.size() != 2)
            return;
        forceShowAE();
        demographics.questionIndex = fw::toInt32(fw::val(parts[1]));
        demographics.viewerShown =
            services.showDemographicQuestion && services.showDemographicQuestion(demographics.questionIndex);
        demographics.viewerHeld = demographics.viewerShown;
        switchToMultipleChoice();
        startDemographicPoll();
        return;
    }
    case FuncCommand::Question: {
        blnBringToFront() = false;
        if (services.showQuestionListPanel)
            services.showQuestionListPanel();
        const QStringList parts = tag.split(QLatin1Char('_'));
        selectPanelQuestion(fw::toInt32(fw::val(parts.last())));
        return;
    }
    case FuncCommand::LoadQuestionList:
    case FuncCommand::SelectQuestion:
        chooseQuestionList(fw::equals(t, QStringLiteral("LoadQuestionList")));
        return;
    case FuncCommand::Chart:
    case FuncCommand::Slice: {
        // The chart-type menu's styles belong to the results chart window.
        if (tag.split(QLatin1Char(',')).size() != 2)
            return;
        const auto opener =
            m_windowOpeners.constFind(command == FuncCommand::Chart ? QStringLiteral("CHART") : QStringLiteral("SLICE"));
        if (opener != m_windowOpeners.cend())
            (*opener)(tag);
        return;
    }
    case FuncCommand::ABC:
    case FuncCommand::Numeric:
    case FuncCommand::AE:
        QOTFtype = t;
        blnBringToFront() = false;
        break;
    case FuncCommand::Register:
        blnBringToFront() = false;
        break;
    case FuncCommand::RollCall:
        // Roll call takes multiple-choice presses into an empty queue; what was queued before
        // is routed first, never dropped.
        if (!baseless()) {
            switchToMultipleChoice();
            routeQueuedVotesThenReset();
        }
        blnBringToFront() = false;
        break;
    case FuncCommand::Settings:
        break;
    }
    // The commands that open a window.
    const auto opener = m_windowOpeners.constFind(fw::upper(t));
    if (opener == m_windowOpeners.cend()) {
        // No window is registered for this command yet: say so and leave the bar as it is.
        blnBringToFront() = true;
        message(DialogUtils::notAvailableYet(windowForTag(t)));
        return;
    }
    (*opener)(t);
    // The loan window and roll call take the place of the bar and the question panel.
    if (fw::equals(t, QStringLiteral("Register")) && view.hide)
        view.hide();
    if ((fw::equals(t, QStringLiteral("Register")) || fw::equals(t, QStringLiteral("RollCall"))) && questionListPanelOpen) {
        if (services.closeQuestionListPanel)
            services.closeQuestionListPanel();
        questionListPanelOpen = false;
    }
}

void PollControl::chooseQuestionList(bool checkPoints)
{
    blnBringToFront() = false;
    std::optional<QString> chosen = services.chooseQuestionList ? services.chooseQuestionList() : std::nullopt;
    blnBringToFront() = true;
    chosenQuestionList = chosen.value_or(QString());
    if (chosenQuestionList.isEmpty())
        return;
    // A question list's first line reads "QLCSV".
    if (services.isQuestionListFile && !services.isQuestionListFile(chosenQuestionList)) {
        message(fw::trim(QFileInfo(chosenQuestionList).fileName()) + QStringLiteral("\n\nIs not a valid question list file."));
        chosenQuestionList.clear();
        return;
    }
    if (checkPoints && services.figureMaxPoints) {
        blnBringToFront() = false;
        services.figureMaxPoints(chosenQuestionList);
        blnBringToFront() = true;
    }
    armQuestionInformation(true);
}

void PollControl::switchToMultipleChoice()
{
    m_voting.context().VoteType = QStringLiteral("Multiple");
    if (!baseless() && services.enableMultipleChoice)
        services.enableMultipleChoice();
}

void PollControl::startDemographicPoll()
{
    // Only a poll this start opened becomes demographic: a refused start leaves the last,
    // real poll as it was.
    m_openedPoll = nullptr;
    HandleStartPolling_Push();
    PollData *opened = m_openedPoll;
    m_openedPoll = nullptr;
    if (opened && mode == 1 && m_voting.context().blnPollStart && currentPoll() == opened)
        opened->isDemographic = true;
}

// ---- the question-list panel ----------------------------------------------------------------

QString PollControl::QuestionListPanel::entry(int index) const
{
    if (index < 0 || index >= int(questions.size()))
        return QString();
    return questions[std::size_t(index)].title + QStringLiteral("  (") + QString::number(index + 1)
           + QStringLiteral(" of ") + QString::number(questions.size()) + QLatin1Char(')');
}

void PollControl::selectPanelQuestion(int index)
{
    if (index < 0 || index >= int(panel.questions.size()))
        return;
    panel.selected = index;
    const ListQuestion &q = panel.questions[std::size_t(index)];
    panel.answerField = fw::trim(q.answer);
    if (q.anonymous != blnAnonymousPolling) {
        blnAnonymousPolling = q.anonymous;
        refresh();
    }
    if (services.selectPanelQuestion)
        services.selectPanelQuestion(index);
}

void PollControl::applyViewerAnswer(PollData *poll)
{
    if (!services.viewerQuestion)
        return;
    const auto shown = services.viewerQuestion();
    if (!shown || !shown->visible || shown->correctAnswer.isEmpty())
        return;
    const QString &answer = shown->correctAnswer; // not trimmed
    const ProgramState &app = m_voting.context();
    const auto textual = [](const QString &type) { return is(type, "NUMERIC") || is(type, "ALPHA"); };
    if (textual(poll->PollType) || textual(app.VoteType)) {
        for (const QString &piece : answer.split(QLatin1Char(','))) {
            poll->CorrectAnswersV2.push_back(piece);
            poll->CorrectAnswersV2Points.push_back(-1);
        }
        return;
    }
    static const QStringList letters = {"A", "B", "C", "D", "E"};
    if (letters.contains(answer.toUpper())) {
        poll->setCorrectAnswer(voteNumber(answer.toUpper()));
        poll->showAnswer = true;
    }
}

void PollControl::applyPanelQuestion(PollData *poll)
{
    if (panel.selected < 0 || panel.selected >= int(panel.questions.size()))
        return;
    const ListQuestion &q = panel.questions[std::size_t(panel.selected)];
    // The name is the entry's text before "(": the title and its two blanks, kept as they are.
    const QString text = fw::trim(panel.entry(panel.selected));
    if (!text.isEmpty()) {
        const QString first = text.split(QLatin1Char('(')).first();
        poll->Name = first.isEmpty() ? text : first;
    }
    poll->showAnswer = q.showCorrectAnswer;
    poll->PollType = fw::trim(q.type);
    if (is(poll->PollType, "NUMERIC") || is(poll->PollType, "ALPHA")) {
        for (int i = 0; i < q.correctAnswers.size(); ++i) {
            poll->CorrectAnswersV2.push_back(q.correctAnswers[i]);
            const double points = i < int(q.correctPoints.size()) ? q.correctPoints[std::size_t(i)] : 0;
            poll->CorrectAnswersV2Points.push_back(points > 0 ? std::floor(points) : -1);
        }
    } else {
        if (!q.answer.isEmpty())
            poll->setCorrectAnswer(voteNumber(q.answer));
        if (const QString typed = fw::trim(panel.answerField); !typed.isEmpty())
            poll->setCorrectAnswer(voteNumber(typed));
        for (int i = 0; i < 5 && i < q.points.size(); ++i)
            if (const double v = fw::val(q.points[i]); v > 0)
                poll->Points[std::size_t(i + 1)] = v;
    }
    poll->intQuestionListIDX = panel.selected;
    if (q.displayOptions == 1)
        setForTheRun(QStringLiteral("ChartType"), QStringLiteral("2"));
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
    // A countdown length is at least two characters as stored ("m:ss").
    if (setting(QStringLiteral("Timer")).size() <= 1)
        setInMemory(QStringLiteral("TimerMode"), QStringLiteral("Up"));
    timerArrowsVisible = is(setting(QStringLiteral("TimerMode")), "DOWN");
    if (view.showStoppedState)
        view.showStoppedState(false);
    refresh();
    return true;
}

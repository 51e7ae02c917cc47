#pragma once
// Poll control: the command bar's poll state machine and every road into and out of a poll,
// without a widget. The command bar binds its buttons, keys and timers to the methods here and
// draws what the state says; tests drive the same methods directly.
//
// A poll's road: the start road (HandleStartPolling_Push: debounce, satellite refusal) calls
// TogglePolling, which prepares the next question's title and opens it (clkOKPush: a new poll
// record, the screen picture, the countdown, the anonymous flag, the correct answer) and starts
// it (finishStartingQuestion: the vote queue emptied, the base switched to the poll's answer
// mode and told to accept votes, then the clock, the "PollStart" script and the heartbeat). The
// stop road (HandleStopPolling_Push) ends it: the base stops accepting and hands on its last
// votes, the queue is drained into the still running poll, then the poll is stopped, its record
// completed, "PollEnd" runs and the session is saved.
//
// The base, the screen capture, scripts, web polling, settings and every modal ask are reached
// through the Services below (an empty entry is something that is not there). Windows that poll
// control only mentions (charts, question lists, demographic viewers) are not part of it.
#include "framework/core/Date.h"
#include "instructor/polling/BaseDisplay.h"
#include "instructor/polling/PollingHeartbeat.h"
#include "instructor/web/HostPoll.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Voting;
namespace instructor {
class Lecture;
class PollData;
} // namespace instructor

// The poll clock as the model keeps it: counting down from a duration, or up, in ticks.
class PollClock
{
public:
    void start(std::int32_t duration, std::int32_t alreadyElapsed);
    void stop() { m_startTicks = 0; }
    bool running() const { return m_startTicks > 0; }
    double elapsed() const;
    // Seconds left of a countdown (0 when up or not running).
    double remaining() const;
    std::int32_t duration() const { return m_duration; }
    void setDuration(std::int32_t seconds) { m_duration = seconds; }
    bool countsDown() const { return m_duration > 0; }

private:
    std::int32_t m_duration = 0;
    std::int64_t m_startTicks = 0;
};

// One item of a pop-up menu poll control builds; "-" is a separator.
struct PollMenuItem
{
    QString caption;
    QString tag;
    bool enabled = true;
    bool checked = false;
    std::vector<PollMenuItem> children;
};

class PollControl
{
public:
    // The teacher's answer when the class end cannot save: Retry, end the class without the
    // polls not written, or none (the question was closed without an answer, as when the
    // program is ended from outside).
    enum class UnsavedEnd { Retry, EndAnyway, NoAnswer };

    struct Services
    {
        // ---- the base station (all empty: running without a base) ----
        std::function<bool()> baseConnected;                 // DaviderBase(true) finds a base
        std::function<void()> alertNoBase;                   // the lost-base alert
        std::function<bool()> quitting;                      // "Quit" was chosen in that alert
        // Switches the base to the answer mode of the poll's type, then accepts votes.
        std::function<bool()> startAcceptingVotes;
        // Stops accepting and reads what the base still holds into the vote queue.
        std::function<bool()> stopAcceptingVotes;
        std::function<bool(const QString &text, int line)> lcdWrite;
        std::function<void()> stopPollKill;                  // the session's end: SentPollStopKill
        std::function<void()> baseLogin;                     // the bar opens: welcome text, remote
        std::function<void(const QString &text)> sendWelcome; // the remotes' welcome text
        std::function<void(const QString &remote)> setInstructorRemote;
        // The base's vote readers for a turn of the heartbeat.
        std::function<bool()> requestVotes;
        std::function<bool()> readVotes;
        std::function<void()> restartBase;
        std::function<bool()> acceptingVotes;
        std::function<int()> reportsWaiting; // reports of the base not yet read
        std::function<bool()> readingVotes;  // a read of the base is under way
        // The read under way is held beneath something that runs the events (a script's box).
        std::function<bool()> baseExchangeHeld;

        // ---- the rest of the program ----
        std::function<QImage()> captureScreen;               // FullScreenGrab: null when none
        std::function<void(const QString &event)> triggerEvent; // event scripts, interval 0
        // The heartbeat's periodic events with their minimum interval in ticks (when empty,
        // they go to triggerEvent).
        std::function<void(const QString &event, int minimumTicks)> triggerPeriodicEvent;
        // A message titled "Vottle" with an OK button, over the bar (modal).
        std::function<void(const QString &message)> showMessage;
        // A message dialog on the bar with a title (may be empty), the message and its explanation.
        std::function<void(const QString &title, const QString &message, const QString &explanation)>
            showExplainedMessage;
        // A notice that does not hold the road (logged, shown on the bar).
        std::function<void(const QString &message)> notice;
        // The class end could not write the session file: the teacher may free room and try
        // again, or end the class without what was not written.
        std::function<UnsavedEnd(const QString &message, const QString &explanation)> askUnsavedEnd;
        // A line for stderr and the log: what a class end left unsaved, and, where no one may
        // answer, the messages that would have been shown.
        std::function<void(const QString &text)> report;
        // The self-paced end confirmation ("Confirm End Session"): true only for Yes.
        std::function<bool(const QString &title, const QString &message)> confirmEndSelfPaced;
        // The self-paced statistics window: open or not, and shown (true) or closed (false);
        // the student-data warning before it opens (one "OK").
        std::function<bool()> showingStatistics;
        std::function<void(bool show)> selfPacedStatistics;
        std::function<void(const QString &title, const QString &message)> selfPacedWarning;
        // The results chart window: shown with the poll's chart (true) or closed (false).
        std::function<void(bool show, int pollIndex)> showResults;
        // A question starts: its poll record is made (the session's pollIndex names it) and
        // the base is not yet told. The results histogram takes the poll, the response grid
        // empties.
        std::function<void(int pollIndex)> questionStarted;
        // The question viewer the bar keeps (QuestionViewer; empty or none: no viewer): the
        // title and correct answer it holds, and whether it is visible. A question starts
        // under its title; the start button takes its correct answers.
        struct ViewerQuestion
        {
            QString title;
            QString correctAnswer;
            bool visible = false;
        };
        std::function<std::optional<ViewerQuestion>()> viewerQuestion;
        // The class session ends: the windows that belong to it (results chart, response
        // grid) close.
        std::function<void()> closeSessionWindows;
        // The results chart window is open (empty: the chart is open while it is meant to be shown).
        std::function<bool()> chartWindowOpen;
        // A pop-up menu at the mouse: the chosen item's tag, none when dismissed.
        std::function<std::optional<QString>(const std::vector<PollMenuItem> &items)> popupMenu;
        // Settings: read (with default), set for this run only, saved to the course. A value
        // set in memory is the poll's own (its countdown, its grid): no save of the course's
        // settings writes it, and the course's value comes back when the poll ends
        // (endPollSettings); one set for the run stays until the course closes, unsaved too
        // (empty: set in memory).
        std::function<void(const QString &key, const QString &value)> setSettingInMemory;
        std::function<void(const QString &key, const QString &value)> setSettingForTheRun;
        std::function<void()> endPollSettings;
        // Roll call is still opening (its window not shown yet): the function menu then shows
        // nothing, neither itself nor the refusal it gives once roll call runs (empty: never).
        std::function<bool()> rollCallOpening;
        // Brings the open roll call window to the front, restored when minimized: the teacher
        // who asks for the function menu during roll call is told why there is none, and then
        // finds roll call in front (empty: nothing is moved).
        std::function<void()> showRollCall;
        std::function<void(const QString &key, const QString &value)> saveSetting;
        std::function<void(const QString &text)> logAction;

        // ---- web answering (empty: not offered) ----
        std::function<bool(int pollNumber)> webStartPoll;
        // The end of the poll: the web votes recorded, or none when the service did not
        // acknowledge it.
        std::function<std::optional<int>(int pollNumber)> webEndPoll;
        // The lines the web vote collection logged during the poll when the service could not
        // be reached (null: none kept); the stop tells the teacher once and empties them.
        std::function<QStringList *()> webErrorsLogged;
        std::function<void()> webEndSession;
        // A satellite station: the host's polling, and the service's clock (milliseconds).
        std::function<HostPoll()> hostPoll;
        std::function<std::optional<std::int64_t>()> serverMilliseconds;
        std::function<void()> quitProgram;

        // ---- the base-frequency warning (empty: never shown) ----
        // Shown modally with the base's frequency pair; closes itself after the seconds given
        // (0: stays until closed). Returns whether the teacher still wants the warning.
        std::function<bool(const QString &frequencyPair, int closeAfterSeconds)> frequencyWarning;
        // Closes the open warning (the instructor remote's start key), which ends its modal run.
        std::function<void()> closeFrequencyWarning;
        // Sends the multiple-choice answer mode to the base (the demographic commands); its
        // result is not looked at.
        std::function<void()> enableMultipleChoice;
        // True when the base refused the answer mode sent with the last start.
        std::function<bool()> answerModeRefused;

        // ---- demographic surveys (empty: none) ----
        // Shows demographic question index in a question viewer; false when none is shown.
        std::function<bool(int index)> showDemographicQuestion;
        std::function<void()> closeDemographicViewer;
        // The viewer's close button caption ("End" between the questions of a survey).
        std::function<void(const QString &caption)> setDemographicViewerCaption;
        // Writes the answers of the survey's current question into the demographics file.
        std::function<void(int questionIndex, int pollIndex)> saveDemographicResults;
        // A poll started while demographic question questionIndex is asked: the question's poll.
        std::function<void(int questionIndex, int pollIndex)> demographicAsked;
        // The bar opened around a session: the course's demographic questions are read.
        std::function<void()> getQuestionList;
        // The alert sheet on the bar with one "OK" button (the survey's end).
        std::function<void(const QString &message)> demographicsSheet;

        // ---- the question-list panel (empty: not open) ----
        std::function<void()> showQuestionListPanel;
        std::function<void()> closeQuestionListPanel;
        std::function<void(int index)> selectPanelQuestion;
        // Closes the question viewer the panel opened, if it is still there.
        std::function<void()> closeQuestionViewer;
        // The open-file dialog for a question list ("Open Question List File:"): the chosen
        // file's path, none when cancelled.
        std::function<std::optional<QString>()> chooseQuestionList;
        // Warns when the list's points exceed the session's maximum points.
        std::function<void(const QString &path)> figureMaxPoints;
        std::function<bool(const QString &path)> isQuestionListFile;
        // The course's simple question list ("QuestionList.csv"): the entry at a position,
        // none when the list has no entry there; a null text for an entry without a
        // "Question" value.
        std::function<std::optional<QString>(int position)> nextQuestion;
    };

    // What the bar shows; called after each change (every entry may be empty).
    struct View
    {
        std::function<void()> refresh;                       // makeGraphicChanges and counters
        // The selected type's normal skin on the start buttons of both sizes.
        std::function<void()> showStartType;
        std::function<void(int page)> resizeToPage;          // 1 polling page, -1 collapse
        std::function<void(std::int32_t duration, std::int32_t elapsed)> clockStarted;
        std::function<void(bool stopped)> showStoppedState;  // "Polling stopped!" on or off
        std::function<void()> bringToFront;
        std::function<void()> hide;
        std::function<void()> close;                         // closes the bar window
        std::function<void()> showStartWindow;
        std::function<bool()> visible;
        std::function<void()> requestUIUpdates;              // the shared heartbeat runs
        // A self-paced countdown ran out: the clocks count up from 0, TimerRunPopup is armed.
        std::function<void()> selfPacedCountsUp;
        std::function<void()> show;                          // the bar back after a warning
        // The demographic survey's timer (tmrAutoDemo, 500 ms) on or off.
        std::function<void(bool enabled)> armAutoDemo;
        // The question-list panel's timer (tmrQuestionInformation, 1000 ms) on or off.
        std::function<void(bool enabled)> armQuestionInformation;
        // The satellite's follower (tmrCheckPolling, 1000 ms) on or off.
        std::function<void(bool enabled)> armCheckPolling;
        // The poll stopped: the clocks stop where they are.
        std::function<void()> clockStopped;
        // A running countdown got more or less time: its new duration in seconds.
        std::function<void(std::int32_t duration)> countdownChanged;
        // The clocks and counters follow the model (the heartbeat's clock while its turn waits).
        std::function<void()> clocksGoOn;
    };

    // A question of the course's question list as the panel holds it.
    struct ListQuestion
    {
        QString title;
        QString type = QStringLiteral("MULTIPLE"); // "MULTIPLE", "NUMERIC", "ALPHA"
        bool showCorrectAnswer = false;
        QString answer;
        QStringList points;                   // "A" to "E"
        QStringList correctAnswers;           // numeric and alphanumeric
        std::vector<double> correctPoints;    // one per accepted answer
        int displayOptions = 0;
        bool anonymous = false;
        int pollingTimer = 0;                 // 1: count down
        int timer = 0;                        // 0-based, 15 s steps
    };
    // The question-list panel while it is shown: its questions, the selected entry and the
    // answer field the teacher may change.
    struct QuestionListPanel
    {
        bool shown = false;
        std::vector<ListQuestion> questions;
        int selected = -1;
        QString answerField;
        // The entries of its question selector: title, two blanks, "(n of N)".
        QString entry(int index) const;
    };
    QuestionListPanel panel;
    // The panel's selector moves to entry index: the answer field and the anonymous flag follow.
    void selectPanelQuestion(int index);

    // The demographic survey.
    struct DemographicSurvey
    {
        bool autoPoll = false;               // the questions advance by themselves
        bool allButNotAuto = false;          // every question, started by hand
        int questionIndex = -1;              // the question being polled
        bool viewerShown = false;            // a demographic question is on show
        bool viewerHeld = false;             // the bar holds the survey's viewer
        QString timer;                       // the demographics file's auto-advance (m:ss or "FALSE")
    };
    DemographicSurvey demographics;
    QString showae;
    QString strPreviousTimer;
    QString strPreviousTimerMode;
    bool autoDemoArmed = false;
    bool questionInformationArmed = false;
    bool frequencyWarningOpen = false;
    // The chosen question list (empty: none).
    QString chosenQuestionList;
    // The type of the next on-the-fly question ("ABC", "123", "AE").
    QString QOTFtype;
    // "End Demographics" in the survey's viewer: the survey stops advancing, a running poll
    // stops and the teacher's timer mode comes back.
    void endDemographicSurvey();
    // The automatic survey's tick: the next question once the stop notice is gone.
    void tmrAutoDemo_Action();
    // The question-list panel's tick: opens the panel when a list is chosen.
    void tmrQuestionInformation_Action();
    // A satellite station follows its host course once a second.
    void tmrCheckPolling_Action();
    // Reads the web service's clock: ServerMilliseconds and the tick count halfway through.
    void SyncTimingWithServer();
    bool forceClose = false;
    int hostQuestion = 0; // the host's question this station last followed
    // The remote's start key while the frequency warning is up closes it.
    void closeFrequencyWarning();

    PollControl(Voting &voting, Services services, View view = {});
    Voting &voting() { return m_voting; }
    ~PollControl();
    PollControl(const PollControl &) = delete;
    PollControl &operator=(const PollControl &) = delete;

    Services services;
    View view;

    // ---- state ----
    std::int32_t mode = -1; // -1 idle, 0 preparing, 1 polling
    std::int32_t ButtonClickTick = 0;
    std::int32_t BaseMultiple = 2;
    QString LetterSelected;
    QString focusedbutton;
    // The question-entry texts: the title and correct answer of the coming question, kept here
    // whole (the bar's fields show them).
    QString txtQuestion;
    QString txtAnswer;
    bool bClosing = false;
    bool stopMessageShown = false; // "Polling stopped!" is up
    bool restorePending = false;   // tmrDelayedClose armed (single shot)
    bool playEnabled = true;
    bool blnMCOnly = false;
    bool blnAnonymousPolling = false;
    bool winAlertSheetOpen = false;   // the demographic sheet is attached to the bar
    bool timerArrowsVisible = false;
    QString gCurrGridPref;
    std::vector<instructor::PollData *> tempPolls;
    // The poll the bar stopped last (a demographic question), or none.
    instructor::PollData *tempPoll = nullptr;
    // The chart-type menu's fix-up: a session left without polls takes back the poll the bar
    // stopped last, when the session still holds it aside (Lecture::releasedPolls). True
    // when the poll was appended.
    bool adoptStoppedPoll();
    bool blnCheckNetwork_inPolling = false;
    bool questionListPanelOpen = false;
    PollClock clock;
    QString strTransparentLimit;
    // What the function menu offers besides the fixed items (empty: none).
    QStringList demographicTitles;
    QStringList questionListTitles;
    bool questionListLoaded = false;
    bool questionWindowOpen = false; // an on-the-fly window or question viewer belongs to the bar
    int questionIndex = -1;          // the simple question list's position in use
    bool startMenuOpen = false;      // the start-type menu is showing
    // The function menu's table of window openers: the commands that open another window,
    // by their fixed word ("Register", "ABC", "123", "AE", "Settings", "RollCall") or, for the
    // chart-type menu, their prefix ("Chart", "Slice"); each opener gets the tag as matched
    // (trimmed for a word). A word whose window is not registered says "... is not available
    // yet."; a tag that matches no command changes nothing. An empty opener removes one.
    using WindowOpener = std::function<void(const QString &tag)>;
    void setWindowOpener(const QString &word, WindowOpener opener);
    bool hasWindowOpener(const QString &word) const;

    // The heartbeat's flags that the roads share with it.
    bool &delayClose() { return m_heartbeat->delayClose; }
    bool &blnBringToFront() { return m_heartbeat->blnBringToFront; }
    bool &kill() { return m_heartbeat->kill; }

    // ---- the session's opening and end ----
    // The bar opened around a class session: flags reset, base logged in by the caller.
    void sessionOpened();
    // Ends the class session (the close buttons): stops a running poll, saves and drops the
    // session, forgets the class's question list, closes the bar and shows the start window.
    // Once only; never makes a session.
    // False when refused (the demographic sheet is attached).
    bool handleClose_Push();
    // The bar became the active window: the welcome text and the instructor's remote are sent
    // again when they differ (first 8 characters) from what the base was last given.
    void activated();
    bool sessionEnded() const { return m_sessionEnded; }
    // No one may be there to answer (the program ends on a termination signal): the class
    // end still saves but asks nothing, and what it could not write, like every message of
    // poll control, goes to the report.
    bool unattended = false;

    // ---- roads ----
    void HandleStartPolling_Push();
    void HandleStopPolling_Push();
    // A lost base: the open poll stops now with every vote it was handed (the stop button's
    // double-press guard does not apply) and the session is saved; with no poll open the
    // session is saved as it stands. Nothing is stopped while a start or stop is under way.
    void stopForLostBase();
    void TogglePolling();
    void clkOKPush();
    void finishStartingQuestion(instructor::PollData *poll);
    void prepNextQuestion();
    // The instructor remote's start key while idle, and its stop key while a question runs.
    void PlayFromRemote();
    bool btnStopClick();
    // The results buttons and the remote's results key: the results chart on or off.
    void btnDisplayHistogramClick();
    // The stop buttons of the bar: in a self-paced session the end is confirmed first.
    void stopButton();
    // The end of a self-paced session's countdown (TimerRunPopup): asks once.
    void TimerRunPopup_Action();
    // A press of one of the typed start buttons: the type, then the start road.
    void startTyped(const QString &voteType);
    // Adds (or removes) seconds to a running countdown; the bar's clocks follow.
    void addTime(int seconds);
    // The countdown arrows and the instructor remote's add-time key: one step of the
    // program's countdown increment (`App.intCountDownIncValue`) more or less.
    void stepCountdown(bool more);

    // ---- the start type ----
    std::vector<PollMenuItem> singleButtonMenu() const;
    void popupSingleButtonToolbar();
    void cmmSingleButtonToolbar(const QString &tag);
    void ScrollButton(bool forward);
    // The start button's picture for the current type ("btn_Start_MC", ... with "_menu").
    QString startPicture(bool menuOpen = false) const;

    // ---- the function menu ----
    std::vector<PollMenuItem> functionMenu() const;
    void popupFunctionMenu();
    void cmmFuncAction(const QString &tag);

    // ---- the heartbeat and the delayed restore ----
    // Hands every queued vote to the routing, then empties the queue (the registration
    // windows start from an empty queue without losing a press).
    void routeQueuedVotesThenReset();
    // Hands every queued vote to the routing (the register timer's reads, between turns).
    void routeQueuedVotes() { drainQueue(); }
    PollingHeartbeat &heartbeat() { return *m_heartbeat; }
    BaseDisplayQueue &display() { return *m_display; }
    BaseDisplayComposer &composer() { return *m_composer; }
    // The turn of the vote intake loop (the bar's UIUpdate).
    bool UIUpdate();
    // The automatic stop's restore, 5 s after it was armed; returns at once while the bar is
    // hidden (the caller re-arms the timer).
    bool DelayedClose();

    // The running poll's count of remotes that voted; none without a current poll. Never
    // makes a session.
    std::optional<int> voteCount() const;
    instructor::Lecture *session() const;
    instructor::PollData *currentPoll() const;

    // A start or stop road is under way (the base is being told something).
    bool busy() const { return m_busy > 0; }
    // A road is talking to the base: busy, but not while the start road's "PollStart" script
    // runs (the base has taken the poll by then, and its votes are read meanwhile).
    bool talkingToBase() const { return busy() && !m_pollStartScript; }

    // The seconds of the countdown set in the course (-1 counting up).
    std::int32_t countDownTime() const;
    // A satellite: the seconds the host's current poll has run, from the last clock
    // synchronisation with the web service.
    std::int32_t hostElapsedSeconds() const;

private:
    QString setting(const QString &key, const QString &def = QString()) const;
    void setInMemory(const QString &key, const QString &value);
    void setForTheRun(const QString &key, const QString &value);
    void refresh();
    void message(const QString &text);
    static QString windowForTag(const QString &tag);
    void log(const QString &text);
    bool baseless() const;
    void resetVoteQueue();
    void drainQueue();
    void completeStoppedPoll(instructor::PollData *poll);
    void blankBaseDisplay();
    void mostPopularOnBase();
    bool confirmEnd();
    bool demographicStepDue() const;
    bool frequencyWarningDue() const;
    // Shows the frequency warning; the poll (when given) starts as it closes.
    void showFrequencyWarning(instructor::PollData *poll);
    void forceShowAE();
    void armAutoDemo(bool on);
    void armQuestionInformation(bool on);
    void restoreSurveyTimer();
    // Starts a demographic poll through the start road; marks only the poll it created.
    void startDemographicPoll();
    void applyPanelQuestion(instructor::PollData *poll);
    // The correct answer typed for an on-the-fly question, from the bar's viewer.
    void applyViewerAnswer(instructor::PollData *poll);
    void saveWithoutDemographicPolls(instructor::Lecture *s);
    // The class end's save and the session's end: a session file that cannot be written is
    // asked about until it is written or the teacher ends the class without it.
    void closeSessionSaved();
    // The class's question list goes with the class: the panel closed, the chosen file and
    // the panel's questions forgotten.
    void forgetQuestionList();
    void switchToMultipleChoice();
    void chooseQuestionList(bool checkPoints);

    Voting &m_voting;
    std::unique_ptr<BaseDisplayQueue> m_display;
    std::unique_ptr<BaseDisplayComposer> m_composer;
    std::unique_ptr<PollingHeartbeat> m_heartbeat;
    bool m_sessionEnded = false;
    bool m_stopping = false;
    // When the teacher pressed Stop: the poll's stop time, whatever the stop waits for (the
    // web service, a message) before the poll is stopped.
    std::optional<fw::Date> m_stopPressedAt;
    instructor::PollData *m_openedPoll = nullptr; // the poll the last opening created
    int m_busy = 0;
    // The start road itself (HandleStartPolling_Push without a kept stop).
    void startRoad();
    // The start road's "PollStart" script is running; a stop pressed meanwhile is kept and
    // carried out when the start road ends. The start's press counts for the stop's guard.
    bool m_pollStartScript = false;
    bool m_stopKept = false;
    // When the kept stop was pressed (or the countdown ran out): the poll's end.
    std::optional<fw::Date> m_keptStopAt;
    // The base was told to stop accepting when the stop was kept: the stop itself does not
    // tell it again, and a kept stop refused after all opens voting on it again.
    bool m_baseStoppedAtKeptStop = false;
    std::int32_t m_startPressedAt = 0;
    QHash<QString, WindowOpener> m_windowOpeners; // by upper-cased word
};

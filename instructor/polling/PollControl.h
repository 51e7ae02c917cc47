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
#include "instructor/polling/BaseDisplay.h"
#include "instructor/polling/PollingHeartbeat.h"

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
    struct Services
    {
        // ---- the base station (all empty: running without a base) ----
        std::function<bool()> baseConnected;                 // DaviderBase(true) finds a base
        std::function<void()> alertNoBase;                   // the lost-base alert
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

        // ---- the rest of the program ----
        std::function<QImage()> captureScreen;               // FullScreenGrab: null when none
        std::function<void(const QString &event)> triggerEvent; // event scripts, interval 0
        // A message titled "Vottle" with an OK button, over the bar (modal).
        std::function<void(const QString &message)> showMessage;
        // A notice that does not hold the road (logged, shown on the bar).
        std::function<void(const QString &message)> notice;
        // The self-paced end confirmation ("Confirm End Session"): true only for Yes.
        std::function<bool(const QString &title, const QString &message)> confirmEndSelfPaced;
        // The results chart window: shown with the poll's chart (true) or closed (false).
        std::function<void(bool show, int pollIndex)> showResults;
        // A question starts: its poll record is made (the session's pollIndex names it) and
        // the base is not yet told. The results histogram takes the poll, the response grid
        // empties.
        std::function<void(int pollIndex)> questionStarted;
        // The class session ends: the windows that belong to it (results chart, response
        // grid) close.
        std::function<void()> closeSessionWindows;
        // A pop-up menu at the mouse: the chosen item's tag, none when dismissed.
        std::function<std::optional<QString>(const std::vector<PollMenuItem> &items)> popupMenu;
        // Settings: read (with default), set for this run only, saved to the course.
        std::function<void(const QString &key, const QString &value)> setSettingInMemory;
        std::function<void(const QString &key, const QString &value)> saveSetting;
        std::function<void(const QString &text)> logAction;

        // ---- web answering (empty: not offered) ----
        std::function<bool(int pollNumber)> webStartPoll;
        // The end of the poll: the web votes recorded, or none when the service did not
        // acknowledge it.
        std::function<std::optional<int>(int pollNumber)> webEndPoll;
        std::function<void()> webEndSession;
    };

    // What the bar shows; called after each change (every entry may be empty).
    struct View
    {
        std::function<void()> refresh;                       // makeGraphicChanges and counters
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
    };

    PollControl(Voting &voting, Services services, View view = {});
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
    instructor::PollData *tempPoll = nullptr;
    bool blnCheckNetwork_inPolling = false;
    bool questionListPanelOpen = false;
    PollClock clock;
    QString strTransparentLimit;
    // What the function menu offers besides the fixed items (empty: none).
    QStringList demographicTitles;
    QStringList questionListTitles;
    bool questionListLoaded = false;
    bool questionWindowOpen = false; // an on-the-fly window or question viewer belongs to the bar
    // Commands of the function menu that open other windows, by tag.
    std::function<void(const QString &tag)> openForTag;

    // The heartbeat's flags that the roads share with it.
    bool &delayClose() { return m_heartbeat->delayClose; }
    bool &blnBringToFront() { return m_heartbeat->blnBringToFront; }
    bool &kill() { return m_heartbeat->kill; }

    // ---- the session's opening and end ----
    // The bar opened around a class session: flags reset, base logged in by the caller.
    void sessionOpened();
    // Ends the class session (the close buttons): stops a running poll, saves and drops the
    // session, closes the bar and shows the start window. Once only; never makes a session.
    // False when refused (the demographic sheet is attached).
    bool handleClose_Push();
    // The bar became the active window: the welcome text and the instructor's remote are sent
    // again when they differ (first 8 characters) from what the base was last given.
    void activated();
    bool sessionEnded() const { return m_sessionEnded; }

    // ---- roads ----
    void HandleStartPolling_Push();
    void HandleStopPolling_Push();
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
    // Adds (or removes) 15 s to a running countdown.
    void addTime(int seconds);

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
    PollingHeartbeat &heartbeat() { return *m_heartbeat; }
    BaseDisplayQueue &display() { return *m_display; }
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

    // The seconds of the countdown set in the course (-1 counting up).
    std::int32_t countDownTime() const;

private:
    QString setting(const QString &key, const QString &def = QString()) const;
    void setInMemory(const QString &key, const QString &value);
    void refresh();
    void message(const QString &text);
    void log(const QString &text);
    bool baseless() const;
    void resetVoteQueue();
    void drainQueue();
    void completeStoppedPoll(instructor::PollData *poll);
    void blankBaseDisplay();
    void mostPopularOnBase();
    bool confirmEnd();

    Voting &m_voting;
    std::unique_ptr<BaseDisplayQueue> m_display;
    std::unique_ptr<BaseDisplayComposer> m_composer;
    std::unique_ptr<PollingHeartbeat> m_heartbeat;
    bool m_sessionEnded = false;
    bool m_stopping = false;
    int m_busy = 0;
};

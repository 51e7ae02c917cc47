#pragma once
// The command bar: the small floating window from which the teacher starts and stops polls,
// watches the countdown and the vote counter and opens the function menu.
//
// There is one at a time, reached through frmCommand::instance(), which builds and shows a
// new bar when none is open; after a close the next use builds a fresh one with every
// initial value again. The bar is built from a fixed layout: three toolbar pages (large,
// medium, small; the CommandBarSize setting picks small or medium), a question-entry page
// that is never on screen (its fields hold the question about to start), hidden command
// buttons that code pushes, clocks, counters, frame lines, spacers, function-menu buttons,
// nine timers and four threads. Every control event reaches the window method named after
// the control and the event; the bodies of the poll, session and web commands are filled in
// by the poll control (handlers below are virtual so that it, and tests, can).
//
// One shared heartbeat (uiTimer(), a FadeTimer) drives every bar: while the bar is open it
// asks NeedsUpdate every 5 ms as long as some pass wants more.
#include "instructor/commandbar/CommandBarControls.h"
#include "instructor/ui/FadeWindow.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <vector>

class CountdownClock;
namespace fw::ui {
class BevelButton;
class Canvas;
class Label;
class Line;
class PagePanel;
class PushButton;
class TextField;
class UpDownArrows;
} // namespace fw::ui
namespace instructor {
class PollData;
}
class PollControl;
struct PollMenuItem;

class frmCommand : public FadeWindow {
    Q_OBJECT
public:
    // The open command bar; builds and shows one when none is open. Uses during the bar's own
    // construction and Open handler return the bar being built.
    static frmCommand &instance();
    // The open command bar, or nullptr; never builds one.
    static frmCommand *existing();

    // A bar is made only through instance() (or by tests that own it).
    frmCommand();
    ~frmCommand() override;

    // The shared heartbeat: made on first use, kept across bars.
    FadeTimer &uiTimer() override;
    static FadeTimer *mUITimer();
    static void setMUITimer(std::unique_ptr<FadeTimer> timer);

    // The poll control the bar binds its controls to (one per program; none in bare tests).
    // The bar opens around its class session and ends it when it closes.
    static void setPollControl(PollControl *control);
    static PollControl *pollControl();
    // Shows the start window when a class session ends (set by the program).
    static std::function<void()> &showStartWindowHook();
    // Run when the bar closes while roll call is open: roll call ends with it.
    static std::function<void()> &closingDuringRollCallHook();
    // The "Log" command (the hidden cmdLog): shows the student login status window (set by
    // the program; unset, nothing happens).
    static std::function<void()> &loginStatusHook();
    // Run as the bar closes: the self-paced progress window, when open, keeps its figures.
    static std::function<void()> &closingWithStatisticsHook();
    // The register timer: while on, it asks the base for votes and reads them (roll call).
    void setRegisterTimer(bool on);
    // Rebuilds the bar for its size and the poll control's state.
    void makeGraphicChanges();
    // The display the open bar stands on, for the question's screen picture: 1 when its
    // top-left corner is not inside the first of several screens, else 0.
    static std::uint32_t captureDisplay();
    // A pop-up menu at the pointer: the chosen item's tag, none when dismissed.
    static std::optional<QString> popupMenu(const std::vector<PollMenuItem> &items);
    // A notice that does not stop the road: a beep, and the text as the start button's tip.
    void showNotice(const QString &text);

    // Where the vote counters read the running poll's count of remotes that voted; no
    // value: no current poll (the counters then draw nothing).
    static void setVoteCountSource(std::function<std::optional<int>()> source);

    void requestUIUpdates() override;
    bool NeedsUpdate() override;

    // Controls by name (and index for an array member), the timers and threads included.
    CommandBarTimer *timer(const QString &name) const;
    CommandBarThread *thread(const QString &name) const;
    const std::vector<CommandBarTimer *> &timers() const { return timerOrder_; }
    const std::vector<CommandBarThread *> &threads() const { return threadOrder_; }

    // Properties, with their initial values.
    QStringList Answers;
    int AutoVoteSelfPacedQuestionIndex = 0;
    int BaseMultiple = 2;
    bool bClosing = false;
    bool bDontUpdateUI = false;
    bool blnAllDemographicsButNotAuto = false;
    bool blnBringToFront = true;
    bool blnCommandBarSizeChanged = false;
    bool blnFinalizingWeb = false;
    bool blnSingleButtonToolbar = true;
    bool blnSPPClosing = false;
    bool blnTerminateSPP = false;
    bool blnThis_Minimized = false;
    bool bQuestionViewerOpen = false;
    bool bRefreshDesktop = false;
    bool bShowCurrentAnswer = false;
    int ButtonClickTick = 0;
    bool cancelwelcome = false;
    bool captureScreen = false;
    bool delayClose = false;
    bool doneOpening = false;
    bool dontrunuiupdate = false;
    fw::ui::Window *flyWin = nullptr;
    QString focusedbutton;
    bool forceClose = false;
    bool HandleTimerTickJustRan = false;
    int intRequestCount = 0;
    int intRequest_Total = 2;
    int iRefreshDesktop = 0;
    int iter = 0;
    int iterurun = 0;
    bool kill = false;
    bool killalreadyran = false;
    int lastUpdate = 0;
    int lastx = -1;
    QStringList lcdActual = {QString(), QString(), QString()};
    QStringList lcdDesired = {QString(), QString(), QString()};
    QString lcdLine1;
    QString lcdLine2;
    QString LetterSelected;
    int mode = -1;
    int newHeight = 0;
    int NotScrewedUpTop = 0;
    fw::ui::Window *ptrfrmQuestionViewer = nullptr;
    QString QOTFtype;
    fw::ui::Window *QuestionViewer = nullptr;
    bool RanOnce = false;
    QString showae;
    bool ShowingStatistics = false;
    QString strPreviousTimerMode;
    int studentcount = 20;
    instructor::PollData *tempPoll = nullptr;
    std::vector<instructor::PollData *> tempPolls;
    int ToggleBetweenPercentandNumberofVotesTime = 0;
    QString ToolbarSize;
    int UIUpdateLastUpdate = 0;
    fw::ui::Window *winAlertShhhheet = nullptr;

    // Controls, in declaration order.
    fw::ui::Canvas *canvasBackground = nullptr;
    fw::ui::PagePanel *PagePanelLarge = nullptr;
    fw::ui::UpDownArrows *UpDownArrowsLarge = nullptr;
    fw::ui::Canvas *cmdCloseLarge1 = nullptr;
    fw::ui::Canvas *cmdMinLarge1 = nullptr;
    fw::ui::Canvas *cmdCloseLarge = nullptr;
    fw::ui::Canvas *cmdMinLarge = nullptr;
    fw::ui::Canvas *btnStopLarge = nullptr;
    fw::ui::Canvas *btnPlayLarge = nullptr;
    fw::ui::Canvas *btnPlayLargeAE = nullptr;
    fw::ui::Canvas *btnPlayLarge123 = nullptr;
    fw::ui::Canvas *btnDisplayHistogramLarge = nullptr;
    fw::ui::Canvas *btnMenuGoLarge = nullptr;
    fw::ui::Canvas *dividerLarge = nullptr;
    fw::ui::Canvas *btnPlayLargealpha = nullptr;
    fw::ui::Label *lblMsgLarge = nullptr;
    fw::ui::BevelButton *cmdGrab = nullptr;
    fw::ui::PagePanel *PagePanel2 = nullptr;
    fw::ui::Label *lblMsgMedium = nullptr;
    fw::ui::Canvas *btnCloseMedium1 = nullptr;
    fw::ui::Canvas *btnMinimizeMedium1 = nullptr;
    fw::ui::Canvas *btnMenuGo = nullptr;
    fw::ui::Canvas *btnDisplayHistogram = nullptr;
    fw::ui::Canvas *btnStop = nullptr;
    fw::ui::Canvas *btnPlay = nullptr;
    fw::ui::Canvas *btnCloseMedium = nullptr;
    fw::ui::Canvas *btnMinimizeMedium = nullptr;
    fw::ui::Canvas *divider32 = nullptr;
    ClickCanvas *Canvas1 = nullptr;
    fw::ui::UpDownArrows *UpDownArrowsMedium = nullptr;
    fw::ui::PagePanel *PagePanel1 = nullptr;
    ClickCanvas *clkInc = nullptr;
    ClickCanvas *clkDec = nullptr;
    ClickCanvas *clkOK = nullptr;
    ClickCanvas *clkCancel = nullptr;
    lblQuestionMember *lblQuestion[2] = {};
    cvsBorderMember *cvsBorder[2] = {};
    fw::ui::TextField *txtAnswer = nullptr;
    ClickCanvas *clkMenu = nullptr;
    fw::ui::TextField *txtQuestion = nullptr;
    fw::ui::Label *StaticTextStopping = nullptr;
    fw::ui::Label *StaticText1 = nullptr;
    CommandBarTimer *tmrDelayedClose = nullptr;
    fw::ui::PushButton *cmdOnTheFly = nullptr;
    fw::ui::PushButton *cmdPrefs = nullptr;
    fw::ui::PushButton *cmdLog = nullptr;
    fw::ui::PushButton *cmdStartPolling = nullptr;
    CommandBarThread *thNetvottle = nullptr;
    CommandBarTimer *tmrCheckPolling = nullptr;
    fw::ui::PushButton *cmdPostTotals = nullptr;
    CommandBarTimer *TimerRegister = nullptr;
    fw::ui::BevelButton *btnSlicing = nullptr;
    ClickCanvas *cmdClose = nullptr;
    ClickCanvas *cmdMinimize = nullptr;
    CommandBarTimer *tmrAutoDemo = nullptr;
    fw::ui::Canvas *Canvas3 = nullptr;
    CommandBarTimer *tmrQuestionInformation = nullptr;
    fw::ui::BevelButton *BevelButton2 = nullptr;
    fw::ui::PagePanel *PagePanelSmall = nullptr;
    fw::ui::UpDownArrows *UpDownArrowsSmall = nullptr;
    fw::ui::Canvas *cmdCloseSmall1 = nullptr;
    fw::ui::Canvas *cmdMinSmall1 = nullptr;
    fw::ui::Canvas *btnMenuGoSmall = nullptr;
    fw::ui::Canvas *btnDisplayHistogramSmall = nullptr;
    fw::ui::Canvas *btnPlaySmall = nullptr;
    fw::ui::Canvas *cmdCloseSmall = nullptr;
    fw::ui::Canvas *cmdMinSmall = nullptr;
    fw::ui::Canvas *btnStopSmall = nullptr;
    fw::ui::Canvas *dividerSmall = nullptr;
    fw::ui::Label *lblMsgSmall = nullptr;
    fw::ui::Canvas *leftSpacerLarge = nullptr;
    fw::ui::Canvas *leftSpacerSmall = nullptr;
    CountdownClock *cvsClockLarge = nullptr;
    clkFuncMenuMember *clkFuncMenu[7] = {};
    CountdownClock *cvsClockSmall = nullptr;
    CountdownClock *cvsClockMedium = nullptr;
    fw::ui::Line *linetop = nullptr;
    fw::ui::Line *linebottom = nullptr;
    fw::ui::Line *lineRight = nullptr;
    fw::ui::Canvas *cvsCountLarge = nullptr;
    fw::ui::Canvas *cvsCountSmall = nullptr;
    fw::ui::Canvas *cvsCountMedium = nullptr;
    fw::ui::Line *lineLeft = nullptr;
    CommandBarThread *ThreadAsyncWithBase = nullptr;
    fw::ui::Label *txtStoppedSmall = nullptr;
    fw::ui::Label *txtStoppedMedium = nullptr;
    fw::ui::Label *txtStoppedLarge = nullptr;
    CommandBarTimer *tmrTestAutovote = nullptr;
    CommandBarTimer *TimerRunPopup = nullptr;
    fw::ui::Canvas *leftSpacerMedium = nullptr;
    CommandBarTimer *timerTest = nullptr;
    CommandBarTimer *tmrCheckVotesNetvottle_NotPolling = nullptr;
    CommandBarThread *thNetvottle_NotPolling = nullptr;
    CommandBarThread *thStartPolling_Netvottle = nullptr;

    // The toolbar size in use: "SMALL" selects the small controls, anything else the medium
    // ones (the large ones are built but never selected).
    bool smallToolbar() const;
    fw::ui::PagePanel *getPanelObject() const;
    fw::ui::Canvas *getPlayObject() const;
    fw::ui::Label *getMessageObject() const;
    fw::ui::Canvas *getCloseObject() const;
    fw::ui::Canvas *getMinimizeObject() const;
    fw::ui::UpDownArrows *getUpDownArrowObject() const;
    CountdownClock *getClockObject() const;
    fw::ui::Canvas *getCountObject() const;
    fw::ui::Label *getPollingStopped_Object() const;
    fw::ui::Label *getStopMessageObject() const;
    // The polling-stopped label's offset from the clock's left edge (-4 small, -3 "Normal",
    // -15 for any other setting).
    int getStopMessageSpacing() const;
    // "CommandBarSize" as stored ("Small" when absent), read afresh at every use.
    static std::optional<QString> storedToolbarSize();
    // "Polling stopped!" stands in the clock's place until the delayed close fires.
    bool showingMessage() const;
    // Shows the "AP" marker of the current size while anonymous polling is on.
    void PaintMe();
    // The results buttons' resting skins (progress during a self-paced test).
    void HandleGraphButton();
    // The one-pixel frame around the bar.
    void makeCommandBar_BORDERS();
    void RefreshDesktop() {}
    // The minimise buttons: refused (false) while a demographics alert sheet is attached.
    bool handle_this_ToggleMinimize();
    void this_ToggleMinimize();
    // A height change, kept for the delayed close while "Polling stopped!" shows.
    void ResizeToHeight(int height);
    // The question page for a poll state (-1 idle, 0 preparing, 1 polling).
    void ResizeToPage(int page);
    // The transparency levels at the pointer; a choice sets the bar's opacity for this run.
    void popupTransparencyMenu();

    // Control event handlers. The bodies belong to the poll control, the vote intake loop
    // and the web polling flow; here they do nothing (a mouse-down takes the click).
    virtual void UpDownArrowsLarge_Up();
    virtual void UpDownArrowsLarge_Down();
    virtual bool cmdCloseLarge1_MouseDown(int x, int y);
    virtual bool cmdMinLarge1_MouseDown(int x, int y);
    virtual bool cmdCloseLarge_MouseDown(int x, int y);
    virtual bool cmdMinLarge_MouseDown(int x, int y);
    virtual bool btnStopLarge_MouseDown(int x, int y);
    virtual bool btnPlayLarge_MouseDown(int x, int y);
    virtual bool btnPlayLarge_KeyDown(const QString &key);
    virtual bool btnPlayLargeAE_KeyDown(const QString &key);
    virtual bool btnPlayLargeAE_MouseDown(int x, int y);
    virtual bool btnPlayLarge123_KeyDown(const QString &key);
    virtual bool btnPlayLarge123_MouseDown(int x, int y);
    virtual bool btnDisplayHistogramLarge_MouseDown(int x, int y);
    virtual bool btnMenuGoLarge_MouseDown(int x, int y);
    virtual void btnMenuGoLarge_MouseUp(int x, int y);
    virtual bool btnPlayLargealpha_KeyDown(const QString &key);
    virtual bool btnPlayLargealpha_MouseDown(int x, int y);
    virtual void cmdGrab_Action();
    virtual void cmdGrab_Open();
    virtual bool btnCloseMedium1_MouseDown(int x, int y);
    virtual bool btnMinimizeMedium1_MouseDown(int x, int y);
    virtual void btnMenuGo_MouseUp(int x, int y);
    virtual bool btnMenuGo_MouseDown(int x, int y);
    virtual void btnMenuGo_MouseMove(int x, int y);
    virtual void btnMenuGo_MouseExit();
    virtual bool btnDisplayHistogram_MouseDown(int x, int y);
    virtual void btnDisplayHistogram_MouseMove(int x, int y);
    virtual void btnDisplayHistogram_MouseExit();
    virtual bool btnStop_MouseDown(int x, int y);
    virtual void btnStop_MouseExit();
    virtual void btnStop_MouseMove(int x, int y);
    virtual bool btnPlay_MouseDown(int x, int y);
    virtual bool btnPlay_KeyDown(const QString &key);
    virtual void btnPlay_MouseUp(int x, int y);
    virtual void btnPlay_MouseMove(int x, int y);
    virtual void btnPlay_MouseExit();
    virtual bool btnCloseMedium_MouseDown(int x, int y);
    virtual void btnCloseMedium_MouseExit();
    virtual void btnCloseMedium_MouseMove(int x, int y);
    virtual bool btnMinimizeMedium_MouseDown(int x, int y);
    virtual void btnMinimizeMedium_MouseMove(int x, int y);
    virtual void btnMinimizeMedium_MouseExit();
    virtual void UpDownArrowsMedium_Up();
    virtual void UpDownArrowsMedium_Down();
    virtual void clkInc_Action();
    virtual void clkDec_Action();
    virtual void clkOK_Action();
    virtual void clkCancel_Action() {}
    virtual bool txtAnswer_KeyDown(const QString &key);
    virtual void clkMenu_Action() {}
    virtual void txtQuestion_Open();
    virtual void tmrDelayedClose_Action();
    virtual void cmdOnTheFly_Action() {}
    virtual void cmdPrefs_Action() {}
    // The hidden "Log" button: the student login status window (loginStatusHook).
    virtual void cmdLog_Action();
    virtual void cmdStartPolling_Action() {}
    virtual void thNetvottle_Run() {}
    virtual void tmrCheckPolling_Action();
    virtual void cmdPostTotals_Action() {}
    virtual void TimerRegister_Action();
    virtual void btnSlicing_Action() {}
    virtual void cmdClose_Action();
    virtual void cmdMinimize_Action();
    virtual void tmrAutoDemo_Action();
    virtual bool Canvas3_MouseDown(int x, int y);
    virtual void tmrQuestionInformation_Action();
    virtual void BevelButton2_Action() {}
    virtual void UpDownArrowsSmall_Up();
    virtual void UpDownArrowsSmall_Down();
    virtual bool cmdCloseSmall1_MouseDown(int x, int y);
    virtual bool cmdMinSmall1_MouseDown(int x, int y);
    virtual bool btnMenuGoSmall_MouseDown(int x, int y);
    virtual void btnMenuGoSmall_MouseUp(int x, int y);
    virtual void btnMenuGoSmall_MouseExit();
    virtual void btnMenuGoSmall_MouseMove(int x, int y);
    virtual bool btnDisplayHistogramSmall_MouseDown(int x, int y);
    virtual void btnDisplayHistogramSmall_MouseExit();
    virtual void btnDisplayHistogramSmall_MouseMove(int x, int y);
    virtual bool btnPlaySmall_MouseDown(int x, int y);
    virtual bool btnPlaySmall_KeyDown(const QString &key);
    virtual void btnPlaySmall_MouseMove(int x, int y);
    virtual void btnPlaySmall_MouseExit();
    virtual void btnPlaySmall_MouseUp(int x, int y);
    virtual bool cmdCloseSmall_MouseDown(int x, int y);
    virtual void cmdCloseSmall_MouseExit();
    virtual void cmdCloseSmall_MouseMove(int x, int y);
    virtual bool cmdMinSmall_MouseDown(int x, int y);
    virtual void cmdMinSmall_MouseExit();
    virtual void cmdMinSmall_MouseMove(int x, int y);
    virtual bool btnStopSmall_MouseDown(int x, int y);
    virtual void btnStopSmall_MouseMove(int x, int y);
    virtual void btnStopSmall_MouseExit();
    virtual bool cvsClockLarge_MouseDown(int x, int y);
    virtual void clkFuncMenu_Action(int index);
    virtual bool cvsClockSmall_MouseDown(int x, int y);
    virtual bool cvsClockMedium_MouseDown(int x, int y);
    virtual void cvsCountLarge_Paint(fw::ui::Graphics &g);
    virtual void cvsCountSmall_Paint(fw::ui::Graphics &g);
    virtual void cvsCountMedium_Paint(fw::ui::Graphics &g);
    // Started when the bar opens (a newer base) and killed when it closes: every 50 ms it asks
    // the base for votes and reads them (the students' into the session's queue, the
    // instructor remote's presses as commands), between polls too.
    virtual void ThreadAsyncWithBase_Run();
    virtual void tmrTestAutovote_Action() {}
    virtual void TimerRunPopup_Action();
    virtual void tmrCheckVotesNetvottle_NotPolling_Action() {}
    virtual void thNetvottle_NotPolling_Run() {}
    virtual void thStartPolling_Netvottle_Run() {}

    // One pass of the vote intake loop; true while it wants another pass soon.
    bool UIUpdate() override;

    // How many times each handler ran, by name (for tests and diagnostics).
    const std::map<QString, int> &handlerCalls() const { return calls_; }

    // Window events: a move is saved once the pointer has been over the bar, the first paint
    // applies the top recorded at opening, the help key opens the bar's help.
    void Moved() override;
    bool KeyDown(const QString &key) override;
    void onMouseMove(int x, int y) override;
    void onPaint(fw::ui::Graphics &g) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void Activate() override;
    // The window manager's close (its title-bar button, Alt+F4): the bar's own close box.
    void CloseRequested() override { (void)closePressed(); }
    void onOpen() override;
    void onClose() override;
    // The bar's opening and closing steps (the poll control adds its own).
    virtual void Event_Open();
    virtual void Event_Close();

    void noteCall(const QString &handler) { ++calls_[handler]; }

private:
    void bindPollControl();
    void ProcessScreenPosition();
    void unbindPollControl();
    void syncDelayedClose();
    bool stopPressed(fw::ui::Canvas *button);
    bool resultsPressed();
    bool closePressed();
    void openFunctionMenu();
    void moreTime(int step); // a press of the countdown arrows or buttons (commandbar::TimeStep)
    void showPollState();
    void rebuildOnce();
    bool rebuilding_ = false;
    bool rebuildAgain_ = false;
    void hover(fw::ui::Canvas *button, int kind, std::optional<int> x); // x none: the pointer left
    void startHover(fw::ui::Canvas *button, std::optional<int> x);
    void keepOnOwnDisplay();
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void _CreateControls2();
    void _CreateControls3();
    CommandBarTimer *addTimer(const QString &name, fw::Timer::Mode mode, int periodMs, void (frmCommand::*action)());
    CommandBarThread *addThread(const QString &name, void (frmCommand::*run)());
    void paintCounter(fw::ui::Canvas &counter, fw::ui::Graphics &g);

    std::vector<std::unique_ptr<CommandBarTimer>> ownedTimers_;
    std::vector<std::unique_ptr<CommandBarThread>> ownedThreads_;
    std::vector<CommandBarTimer *> timerOrder_;
    std::vector<CommandBarThread *> threadOrder_;
    std::map<QString, int> calls_;
    bool closedDown_ = false;
    // The opening runs (its waits for the base hand out the events); a close pressed meanwhile
    // is taken once the opening, and the start of the class that asked for the bar, are over.
    bool opening_ = false;
    bool closeAfterOpening_ = false;
};

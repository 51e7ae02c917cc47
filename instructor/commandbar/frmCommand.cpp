/*
 * Builds the floating command bar with its controls, timers and threads, and runs its opening and
 * closing. instance() registers a single bar before opening it; the opening switches timers off,
 * sizes the frame lines, starts the base thread and binds the poll control, and the closing undoes
 * the binding and stops timers and threads. The bar, its heartbeat timer and the vote count source
 * are kept in function statics shared by the whole program. Toolbars of different sizes exist side
 * by side, and the get...Object() functions pick the small or medium control from the stored size.
 * Much of the event handling is connected here while the handler bodies belong to the poll
 * control.
 */
#include "instructor/commandbar/frmCommand.h"
#include "instructor/commandbar/frmCommandHelper.h"
#include "instructor/commandbar/frmLoan.h"

#include "common/base/Preferences.h"
#include "framework/core/Text.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Picture.h"
#include "instructor/app/App.h"
#include "instructor/app/CountdownClock.h"
#include "common/ui/Resources.h"
#include "framework/ui/Screen.h"
#include "instructor/ui/CommandBarLink.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/session/InstructorContext.h"
#include "common/session/SelfPaced.h"

#include <optional>
#include <tuple>

#include <QPointer>

using fw::ui::BevelButton;
using fw::ui::Canvas;
using fw::ui::Label;
using fw::ui::Line;
using fw::ui::PagePanel;
using fw::ui::Picture;
using fw::ui::PushButton;
using fw::ui::TextField;
using fw::ui::UpDownArrows;

namespace {

// The registration of the one bar, created on first use. As a QPointer it turns null by itself
// when the bar is destroyed, so a stale address cannot be handed out.
QPointer<frmCommand> &openBar()
{
    static QPointer<frmCommand> bar;
    return bar;
}

// Owns the heartbeat shared by successive bars. It outlives a bar, which is why the destructor has
// to take the bar off the heartbeat's list.
std::unique_ptr<FadeTimer> &sharedTimer()
{
    static std::unique_ptr<FadeTimer> timer;
    return timer;
}

// Holds the callback that paintCounter() asks for the number to draw. It is empty until
// setVoteCountSource() is called, and it is kept outside the bar so that it survives closing and
// reopening.
std::function<std::optional<int>()> &voteCountSource()
{
    static std::function<std::optional<int>()> source;
    return source;
}

// The program's named pictures: "<name>.png" in its resources, read once.
Picture picture(const QString &fileName)
{
    return Picture::named(fileName);
}

// Returns the stored size trimmed and in upper case, for comparison with "SMALL"; " small "
// becomes "SMALL". "Small" is passed as the default for the preference.
QString toolbarSizeSetting()
{
    const QString size =
        Preferences::PrefsValue(QStringLiteral("CommandBarSize"), fw::Variant(QStringLiteral("Small"))).toText();
    return fw::trim(size).toUpper();
}

} // namespace

// ---------------------------------------------------------------------------------------
// The single instance.

frmCommand &frmCommand::instance()
{
    // A registered bar is returned as it is, even while it is still opening, so a nested call from
    // the opening code does not build a second one.
    if (frmCommand *bar = openBar())
        return *bar;
    // Registered before it opens, so that its own Open handler finds it.
    auto *bar = new frmCommand();
    openBar() = bar;
    CommandBarLink::setCommandBar(bar);
    // No owner keeps the pointer made by new: the window frees itself after closing. Callers
    // should fetch the bar again through existing() instead of storing the reference.
    bar->setDeleteWhenClosed(true);
    bar->open();
    return *bar;
}

// Unlike instance(), this creates nothing. It returns null when no bar is registered and also when
// the registered one has closed but has not been deleted yet.
frmCommand *frmCommand::existing()
{
    frmCommand *bar = openBar();
    return bar && !bar->isClosed() ? bar : nullptr;
}

// The controls, timers and threads are made here and not on opening, so Event_Open() can use their
// pointers without checking them.
frmCommand::frmCommand() : FadeWindow(fw::ui::FrameKind::GlobalFloating, 180, 48, true)
{
    Layout();
    CreateControls();
}

frmCommand::~frmCommand()
{
    // Nothing of the bar may fire once it is gone.
    for (auto &t : ownedThreads_)
        t->kill();
    for (auto &t : ownedTimers_)
        t->setMode(fw::Timer::Mode::Off);
    // The comparison protects a successor. onClose() clears the registration, so instance() may
    // already have registered a new bar by the time the old one is deleted, and that entry must
    // stay.
    if (openBar() == this)
        openBar() = nullptr;
    // A bar destroyed without closing (from an event, say) leaves the heartbeat's list too.
    if (FadeTimer *heartbeat = sharedTimer().get())
        heartbeat->removeFromUpdateList(this);
}

// May return null, because looking at the heartbeat does not create it; uiTimer() is the variant
// that does.
FadeTimer *frmCommand::mUITimer()
{
    return sharedTimer().get();
}

// Takes ownership and destroys the heartbeat held before. After an empty pointer is passed, the
// next uiTimer() call makes a new one.
void frmCommand::setMUITimer(std::unique_ptr<FadeTimer> timer)
{
    sharedTimer() = std::move(timer);
}

// Creates the heartbeat on first demand and returns the same object until setMUITimer() replaces
// it.
FadeTimer &frmCommand::uiTimer()
{
    if (!sharedTimer())
        sharedTimer() = std::make_unique<FadeTimer>();
    return *sharedTimer();
}

// Puts the bar on the heartbeat's update list; the destructor removes it again, because the list
// lives longer than the bar.
void frmCommand::requestUIUpdates()
{
    uiTimer().addToUpdateList(this);
}

// Once killalreadyran is set the answer is true and UIUpdate() is no longer called. Before that,
// UIUpdate() both does the work and gives the answer.
bool frmCommand::NeedsUpdate()
{
    if (killalreadyran)
        return true;
    return UIUpdate();
}

// Replaces the source for every bar, present or later. Passing an empty function makes the
// counters draw nothing.
void frmCommand::setVoteCountSource(std::function<std::optional<int>()> source)
{
    voteCountSource() = std::move(source);
}

// Searches in order of creation and returns the first timer whose name matches, or null. The timer
// belongs to ownedTimers_, so the pointer must not be deleted and is good only while the bar
// exists.
CommandBarTimer *frmCommand::timer(const QString &name) const
{
    for (CommandBarTimer *t : timerOrder_)
        if (fw::equals(t->name, name))
            return t;
    return nullptr;
}

// The same search as timer(), over the threads and with the same ownership.
CommandBarThread *frmCommand::thread(const QString &name) const
{
    for (CommandBarThread *t : threadOrder_)
        if (fw::equals(t->name, name))
            return t;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Construction.

void frmCommand::Layout()
{
    setTitle(QString());
    setMinimumSize(180, 64);
    setMaximumSize(32000, 32000);
    setBackColor(QColor(235, 235, 235));
    setHasBackColor(true);
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);
    // The bar draws its own close and minimise boxes and is dragged by its background: no
    // title bar, so no window manager adds buttons of its own.
    setTitleBar(false);
    setResizable(false);
    setComposite(false);
}

// All four parts have to run before the bar opens: Event_Open() reaches for controls and timers
// made in each of the later parts. The order also sets the order of timerOrder_ and threadOrder_,
// which the lookups by name follow.
void frmCommand::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
    _CreateControls2();
    _CreateControls3();
}

// Creates a timer that the bar owns and returns a plain pointer to it. A null action is allowed
// and gives a timer that does nothing when it fires, as with timerTest. The mode is applied at
// once, so a timer made in a repeating mode has to be switched off on opening if it is to wait.
CommandBarTimer *frmCommand::addTimer(const QString &name, fw::Timer::Mode mode, int periodMs,
                                      void (frmCommand::*action)())
{
    auto t = std::make_unique<CommandBarTimer>();
    CommandBarTimer *raw = t.get();
    raw->name = name;
    raw->_SetWindow(this);
    raw->setPeriod(periodMs);
    raw->setMode(mode);
    if (action) {
        // The window is looked up through the timer at each firing, and a missing or closed one
        // makes the firing do nothing. Capturing raw is sound because the timer itself stores this
        // function, so the function does not outlive what it points to.
        raw->setAction([raw, action] {
            // The action runs on the window the timer belongs to, while it is open, as a call of
            // the window (it is not deleted under the action's waits).
            if (auto *bar = qobject_cast<frmCommand *>(raw->Window()); bar && !bar->closedDown_) {
                const CallGuard inCall(bar);
                (bar->*action)();
            }
        });
    }
    // The move transfers the owner, not the timer object, so raw stays valid for timerOrder_ and
    // for the caller.
    ownedTimers_.push_back(std::move(t));
    timerOrder_.push_back(raw);
    return raw;
}

// Prepares a thread without starting it; the body runs after a later run() call. Ownership and the
// check for a closed window work as in addTimer().
CommandBarThread *frmCommand::addThread(const QString &name, void (frmCommand::*run)())
{
    auto t = std::make_unique<CommandBarThread>();
    CommandBarThread *raw = t.get();
    raw->name = name;
    raw->_SetWindow(this);
    raw->setPriority(5);
    raw->setStackSize(0);
    // A thread started after the bar closed finds closedDown_ set and ends without entering the
    // body.
    raw->setRunAction([raw, run] {
        // The body is a call of the window until it ends (closing the bar kills it).
        if (auto *bar = qobject_cast<frmCommand *>(raw->Window()); bar && !bar->closedDown_) {
            const CallGuard inCall(bar);
            (bar->*run)();
        }
    });
    ownedThreads_.push_back(std::move(t));
    threadOrder_.push_back(raw);
    return raw;
}

namespace {

// A toolbar canvas: its picture as backdrop, its page and panel, visibility and help tag.
Canvas *toolbarCanvas(Canvas *c, PagePanel *page, int panel, bool visible, const QString &helpTag,
                      const QString &pictureFile)
{
    // An empty file name leaves the canvas without a picture. btnMenuGo and btnDisplayHistogram
    // are created that way, so they show none until one is set later.
    if (!pictureFile.isEmpty())
        c->setBackdrop(picture(pictureFile));
    // Page 0 holds the full toolbar. Page 1 of each size holds just a second close and minimise
    // canvas, the ones whose names end in 1.
    c->setContainer(page, panel);
    c->setVisible(visible);
    c->setHelpTag(helpTag);
    c->setAcceptFocus(false);
    c->setDoubleBuffer(false);
    c->setEraseBackground(true);
    return c;
}

// Sets up the "AP" label alike for the three sizes, hidden and on page 0 to begin with. The caller
// varies the text size alone: 0 for the large page, 10 for the medium and 8 for the small.
void apLabel(Label *l, PagePanel *page, double size)
{
    l->setText(QStringLiteral("AP"));
    l->setTextFont(QStringLiteral("System"));
    l->setTextSize(size);
    l->setBold(true);
    l->setTextColor(QColor(198, 36, 34));
    l->setAlignment(fw::ui::TextAlign::Left);
    l->setContainer(page, 0);
    l->setVisible(false);
}

// Puts a countdown arrow pair on page 0. Of the three pairs, the medium one alone starts visible.
void arrows(UpDownArrows *a, PagePanel *page, bool visible)
{
    a->setLocks(true, false, false, true);
    a->setContainer(page, 0);
    a->setVisible(visible);
}

// Brings a ClickCanvas to its resting state, with no press, hover or value pending. An empty file
// name is meant for canvases that serve as a frame, such as cvsBorder. Of the buttons made here,
// just clkInc and clkDec ask for scaling.
void pictureButton(ClickCanvas *c, const QString &pictureFile, bool hasBorder, bool scale)
{
    if (!pictureFile.isEmpty())
        c->setBackdrop(picture(pictureFile));
    c->buttonClass.clear();
    c->mode = 0;
    c->value = false;
    c->backColor = Qt::black;
    c->closing = false;
    c->mMouseDown = false;
    c->mMouseOver = false;
    c->hasBorder = hasBorder;
    c->scale = scale;
    c->setDoubleBuffer(false);
    c->setAcceptFocus(false);
}

} // namespace

// Positions are window coordinates even for controls that belong to a page. cmdCloseLarge1 at 277,
// 545 on the page at 266, 531 therefore stands 11 pixels right of and 14 below the page's corner.
// Moving a page's starting place means moving its controls by the same amount.
void frmCommand::_CreateControls0()
{
    canvasBackground = add<Canvas>("canvasBackground", 433, 62, 402, 50);
    canvasBackground->setBackdrop(picture("toolbar_background.png"));

    // The large page: built and bound, never selected.
    PagePanelLarge = add<PagePanel>("PagePanelLarge", 266, 531, 443, 68);
    PagePanelLarge->setPanelCount(2);
    UpDownArrowsLarge = add<UpDownArrows>("UpDownArrowsLarge", 580, 545, 13, 22);
    arrows(UpDownArrowsLarge, PagePanelLarge, false);
    UpDownArrowsLarge->Up.connect(this, &frmCommand::UpDownArrowsLarge_Up);
    UpDownArrowsLarge->Down.connect(this, &frmCommand::UpDownArrowsLarge_Down);
    cmdCloseLarge1 = toolbarCanvas(add<Canvas>("cmdCloseLarge1", 277, 545, 23, 23), PagePanelLarge, 1, false,
                                   "Exit", "48x48_exitButton1.png");
    cmdCloseLarge1->MouseDown.connect(this, &frmCommand::cmdCloseLarge1_MouseDown);
    cmdMinLarge1 = toolbarCanvas(add<Canvas>("cmdMinLarge1", 277, 570, 23, 23), PagePanelLarge, 1, false,
                                 "Minimize", "48x48_minButton.png");
    cmdMinLarge1->MouseDown.connect(this, &frmCommand::cmdMinLarge1_MouseDown);
    cmdCloseLarge = toolbarCanvas(add<Canvas>("cmdCloseLarge", 283, 541, 23, 23), PagePanelLarge, 0, false,
                                  "Close", "48x48_exitButton1.png");
    cmdCloseLarge->MouseDown.connect(this, &frmCommand::cmdCloseLarge_MouseDown);
    cmdMinLarge = toolbarCanvas(add<Canvas>("cmdMinLarge", 283, 568, 23, 23), PagePanelLarge, 0, false,
                                "Minimize toolbar", "48x48_minButton.png");
    cmdMinLarge->MouseDown.connect(this, &frmCommand::cmdMinLarge_MouseDown);
    btnStopLarge = toolbarCanvas(add<Canvas>("btnStopLarge", 377, 537, 48, 50), PagePanelLarge, 0, false,
                                 "Stop polling", "redButton_48.png");
    btnStopLarge->MouseDown.connect(this, &frmCommand::btnStopLarge_MouseDown);
    btnPlayLarge = toolbarCanvas(add<Canvas>("btnPlayLarge", 439, 537, 44, 50), PagePanelLarge, 0, true,
                                 "Start polling", "48x48_media_play_green.png");
    btnPlayLarge->MouseDown.connect(this, &frmCommand::btnPlayLarge_MouseDown);
    btnPlayLarge->KeyDown.connect(this, &frmCommand::btnPlayLarge_KeyDown);
    btnPlayLargeAE = toolbarCanvas(add<Canvas>("btnPlayLargeAE", 433, 537, 48, 50), PagePanelLarge, 0, true,
                                   "Start polling A-E question", "48x48_AE_active.png");
    btnPlayLargeAE->KeyDown.connect(this, &frmCommand::btnPlayLargeAE_KeyDown);
    btnPlayLargeAE->MouseDown.connect(this, &frmCommand::btnPlayLargeAE_MouseDown);
    btnPlayLarge123 = toolbarCanvas(add<Canvas>("btnPlayLarge123", 350, 541, 48, 50), PagePanelLarge, 0, true,
                                    "Start polling Numeric question", "48x48_123_active.png");
    btnPlayLarge123->KeyDown.connect(this, &frmCommand::btnPlayLarge123_KeyDown);
    btnPlayLarge123->MouseDown.connect(this, &frmCommand::btnPlayLarge123_MouseDown);
    btnDisplayHistogramLarge = toolbarCanvas(add<Canvas>("btnDisplayHistogramLarge", 579, 543, 48, 50),
                                             PagePanelLarge, 0, true, "Display/Hide results", "48x48_graphButton.png");
    btnDisplayHistogramLarge->MouseDown.connect(this, &frmCommand::btnDisplayHistogramLarge_MouseDown);
    btnMenuGoLarge = toolbarCanvas(add<Canvas>("btnMenuGoLarge", 633, 543, 48, 50), PagePanelLarge, 0, true,
                                   "View toolbar options", "48x48_gearButton.png");
    btnMenuGoLarge->MouseDown.connect(this, &frmCommand::btnMenuGoLarge_MouseDown);
    btnMenuGoLarge->MouseUp.connect(this, &frmCommand::btnMenuGoLarge_MouseUp);
    dividerLarge = toolbarCanvas(add<Canvas>("dividerLarge", 694, 543, 2, 48), PagePanelLarge, 0, true, QString(),
                                 "divider_48.png");
    btnPlayLargealpha = toolbarCanvas(add<Canvas>("btnPlayLargealpha", 516, 537, 48, 50), PagePanelLarge, 0, true,
                                      "Start polling Alphanumeric question", "48x48_abc123_active.png");
    btnPlayLargealpha->KeyDown.connect(this, &frmCommand::btnPlayLargealpha_KeyDown);
    btnPlayLargealpha->MouseDown.connect(this, &frmCommand::btnPlayLargealpha_MouseDown);
    lblMsgLarge = add<Label>("lblMsgLarge", 320, 538, 17, 10);
    apLabel(lblMsgLarge, PagePanelLarge, 0);

    // The capture toggle.
    cmdGrab = add<BevelButton>("cmdGrab", 350, 199, 16, 16);
    cmdGrab->setTextSize(12);
    cmdGrab->setCaption(QStringLiteral("X"));
    cmdGrab->setTextFont(QStringLiteral("System"));
    cmdGrab->setBold(true);
    cmdGrab->setTextColor(Qt::black);
    // A provisional value: cmdGrab_Open() sets both caption and value again from captureScreen
    // when the button opens.
    cmdGrab->setValue(false);
    cmdGrab->Action.connect(this, &frmCommand::cmdGrab_Action);
    cmdGrab->Open.connect(this, &frmCommand::cmdGrab_Open);

    // The medium page.
    PagePanel2 = add<PagePanel>("PagePanel2", -2, -4, 383, 48);
    // Two pages: the full toolbar and the one with the second close and minimise canvases. The
    // height given above is provisional, since Event_Open() makes the panel as tall as the window.
    PagePanel2->setPanelCount(2);
    lblMsgMedium = add<Label>("lblMsgMedium", 33, 0, 17, 10);
    apLabel(lblMsgMedium, PagePanel2, 10);
    btnCloseMedium1 = toolbarCanvas(add<Canvas>("btnCloseMedium1", 9, 9, 16, 15), PagePanel2, 1, false,
                                    "Exit Vottle", "btn_Close.png");
    // The canvases on page 1 are connected for MouseDown alone. Hover pictures need MouseMove and
    // MouseExit, which are connected for the page 0 buttons of the medium and small sizes.
    btnCloseMedium1->MouseDown.connect(this, &frmCommand::btnCloseMedium1_MouseDown);
    btnMinimizeMedium1 = toolbarCanvas(add<Canvas>("btnMinimizeMedium1", 9, 27, 16, 14), PagePanel2, 1, false,
                                       "Minimize", "btn_Min.png");
    btnMinimizeMedium1->MouseDown.connect(this, &frmCommand::btnMinimizeMedium1_MouseDown);
    btnMenuGo = toolbarCanvas(add<Canvas>("btnMenuGo", 196, 5, 32, 32), PagePanel2, 0, true, "View toolbar options",
                              QString());
    // The gear button has handlers for both press and release. Its press handler returns true, as
    // those of the other two sizes do.
    btnMenuGo->MouseUp.connect(this, &frmCommand::btnMenuGo_MouseUp);
    btnMenuGo->MouseDown.connect(this, &frmCommand::btnMenuGo_MouseDown);
    btnMenuGo->MouseMove.connect(this, &frmCommand::btnMenuGo_MouseMove);
    btnMenuGo->MouseExit.connect(this, &frmCommand::btnMenuGo_MouseExit);
    btnDisplayHistogram = toolbarCanvas(add<Canvas>("btnDisplayHistogram", 157, 5, 32, 32), PagePanel2, 0, true,
                                        "Display/Hide results", QString());
    btnDisplayHistogram->MouseDown.connect(this, &frmCommand::btnDisplayHistogram_MouseDown);
    btnDisplayHistogram->MouseMove.connect(this, &frmCommand::btnDisplayHistogram_MouseMove);
    btnDisplayHistogram->MouseExit.connect(this, &frmCommand::btnDisplayHistogram_MouseExit);
    // The stop button starts visible and the start button hidden, the reverse of the small page.
    // Event_Open() then moves this button out of the toolbar row until a layout places it.
    btnStop = toolbarCanvas(add<Canvas>("btnStop", 92, 5, 32, 32), PagePanel2, 0, true, "Stop polling",
                            "redButton_32.png");
    btnStop->MouseDown.connect(this, &frmCommand::btnStop_MouseDown);
    btnStop->MouseExit.connect(this, &frmCommand::btnStop_MouseExit);
    btnStop->MouseMove.connect(this, &frmCommand::btnStop_MouseMove);
    btnPlay = toolbarCanvas(add<Canvas>("btnPlay", 56, 5, 32, 32), PagePanel2, 0, false, "Start polling",
                            "arrow1.png");
    btnPlay->MouseDown.connect(this, &frmCommand::btnPlay_MouseDown);
    btnPlay->KeyDown.connect(this, &frmCommand::btnPlay_KeyDown);
    btnPlay->MouseUp.connect(this, &frmCommand::btnPlay_MouseUp);
    btnPlay->MouseMove.connect(this, &frmCommand::btnPlay_MouseMove);
    btnPlay->MouseExit.connect(this, &frmCommand::btnPlay_MouseExit);
    btnCloseMedium = toolbarCanvas(add<Canvas>("btnCloseMedium", 20, 0, 14, 14), PagePanel2, 0, false, "Close",
                                   "btn_Close.png");
    btnCloseMedium->MouseDown.connect(this, &frmCommand::btnCloseMedium_MouseDown);
    btnCloseMedium->MouseExit.connect(this, &frmCommand::btnCloseMedium_MouseExit);
    btnCloseMedium->MouseMove.connect(this, &frmCommand::btnCloseMedium_MouseMove);
    btnMinimizeMedium = toolbarCanvas(add<Canvas>("btnMinimizeMedium", 20, 18, 14, 14), PagePanel2, 0, false,
                                      "Minimize toolbar", "btn_Min.png");
    btnMinimizeMedium->MouseDown.connect(this, &frmCommand::btnMinimizeMedium_MouseDown);
    btnMinimizeMedium->MouseMove.connect(this, &frmCommand::btnMinimizeMedium_MouseMove);
    btnMinimizeMedium->MouseExit.connect(this, &frmCommand::btnMinimizeMedium_MouseExit);
    divider32 = toolbarCanvas(add<Canvas>("divider32", 296, 5, 2, 32), PagePanel2, 0, true, QString(),
                              "divider_32.png");
    Canvas1 = add<ClickCanvas>("Canvas1", 83, 0, 5, 2);
    pictureButton(Canvas1, QString(), false, false);
    Canvas1->setContainer(PagePanel2, 0);
    UpDownArrowsMedium = add<UpDownArrows>("UpDownArrowsMedium", 242, 13, 13, 24);
    arrows(UpDownArrowsMedium, PagePanel2, true);
    UpDownArrowsMedium->Up.connect(this, &frmCommand::UpDownArrowsMedium_Up);
    UpDownArrowsMedium->Down.connect(this, &frmCommand::UpDownArrowsMedium_Down);
}

// Makes the question-entry page first, then the timers, threads and command buttons that have no
// place on a toolbar page. The command buttons are live controls with connected handlers even
// where they cannot be seen.
void frmCommand::_CreateControls1()
{
    // The question-entry page: never on screen; its fields hold the question about to start.
    PagePanel1 = add<PagePanel>("PagePanel1", -24, 103, 170, 100);
    // Page 0 holds the question and answer fields with OK and Cancel, page 1 the two time buttons,
    // page 2 the notice about collecting final votes and page 3 the "Polling stopped!" text.
    PagePanel1->setPanelCount(4);

    clkInc = add<ClickCanvas>("clkInc", 113, 164, 15, 15);
    pictureButton(clkInc, "plus.png", false, true);
    clkInc->setContainer(PagePanel1, 1);
    clkInc->setHelpTag("Increase time remaining");
    clkInc->Action.connect(this, &frmCommand::clkInc_Action);
    clkDec = add<ClickCanvas>("clkDec", 113, 178, 15, 15);
    pictureButton(clkDec, "minus.png", false, true);
    clkDec->setContainer(PagePanel1, 1);
    clkDec->setHelpTag("Decrease time remaining");
    clkDec->Action.connect(this, &frmCommand::clkDec_Action);
    clkOK = add<ClickCanvas>("clkOK", 74, 157, 50, 20);
    pictureButton(clkOK, "OK.png", true, false);
    clkOK->setLocks(false, true, true, false);
    clkOK->setContainer(PagePanel1, 0);
    clkOK->Action.connect(this, &frmCommand::clkOK_Action);
    clkCancel = add<ClickCanvas>("clkCancel", -16, 157, 50, 20);
    pictureButton(clkCancel, "Cancel.png", true, false);
    clkCancel->setContainer(PagePanel1, 0);
    clkCancel->Action.connect(this, &frmCommand::clkCancel_Action);
    const char *questionLabels[2] = {"Question:", "Answer:"};
    // The loop index is also passed on as the control's index. The rows stand at 109 and 132,
    // matching the question field at 112 and the answer field at 134.
    for (int i = 0; i < 2; ++i) {
        lblQuestion[i] = add<lblQuestionMember>("lblQuestion", -15, i == 0 ? 109 : 132, 61, 18, i);
        lblQuestion[i]->setText(QString::fromLatin1(questionLabels[i]));
        lblQuestion[i]->setTextFont(QStringLiteral("Trebuchet MS"));
        lblQuestion[i]->setTextSize(11);
        lblQuestion[i]->setBold(true);
        lblQuestion[i]->setTextColor(Qt::black);
        lblQuestion[i]->setAlignment(fw::ui::TextAlign::Left);
        lblQuestion[i]->setContainer(PagePanel1, 0);
    }
    // This frame surrounds the answer field: it runs from 39 to 72 across and 129 to 151 down, the
    // field from 47 to 71 and 134 to 150. Frame and field are separate controls, so one cannot be
    // moved or resized without the other.
    cvsBorder[1] = add<cvsBorderMember>("cvsBorder", 39, 129, 33, 22, 1);
    pictureButton(cvsBorder[1], QString(), true, false);
    cvsBorder[1]->setContainer(PagePanel1, 0);
    txtAnswer = add<TextField>("txtAnswer", 47, 134, 24, 16);
    // Surrounds two controls, the question field and the drop-down arrow. It spans 40 to 125
    // across; the field ends at 48 + 55 = 103 and the arrow fills 105 to 125.
    cvsBorder[0] = add<cvsBorderMember>("cvsBorder", 40, 107, 85, 22, 0);
    pictureButton(cvsBorder[0], QString(), true, false);
    cvsBorder[0]->setLocks(true, true, true, false);
    cvsBorder[0]->setContainer(PagePanel1, 0);
    clkMenu = add<ClickCanvas>("clkMenu", 105, 107, 20, 22);
    pictureButton(clkMenu, "DownArrow.png", false, false);
    clkMenu->setLocks(false, true, true, false);
    clkMenu->setContainer(PagePanel1, 0);
    clkMenu->Action.connect(this, &frmCommand::clkMenu_Action);
    txtQuestion = add<TextField>("txtQuestion", 48, 112, 55, 16);
    // Both fields get the same look and the same page here; password mode and alignment differ and
    // are set separately below. The black text of txtQuestion lasts until txtQuestion_Open()
    // applies the theme colour.
    for (TextField *field : {txtAnswer, txtQuestion}) {
        field->setTextFont(QStringLiteral("Arial Rounded MT Bold"));
        field->setTextSize(11);
        field->setTextColor(Qt::black);
        field->setBackColor(Qt::white);
        field->setLocks(true, true, true, false);
        field->setContainer(PagePanel1, 0);
    }
    // The fields show what the bar holds; a question name longer than the field can show is
    // kept whole (the poll control owns the texts).
    txtAnswer->setPassword(true);
    txtAnswer->setAlignment(fw::ui::TextAlign::Default);
    txtAnswer->KeyDown.connect(this, &frmCommand::txtAnswer_KeyDown);
    txtQuestion->setAlignment(fw::ui::TextAlign::Left);
    txtQuestion->Open.connect(this, &frmCommand::txtQuestion_Open);
    StaticTextStopping = add<Label>("StaticTextStopping", -10, 103, 172, 45);
    StaticTextStopping->setText(
        QStringLiteral("Collecting final votes from satellite receivers. This will take a few moments."));
    StaticTextStopping->setTextColor(QColor(0, 0, 255));
    StaticTextStopping->setMultiline(true);
    StaticTextStopping->setContainer(PagePanel1, 2);
    StaticText1 = add<Label>("StaticText1", -4, 108, 136, 20);
    StaticText1->setText(QStringLiteral("Polling stopped!"));
    StaticText1->setTextSize(16);
    StaticText1->setBold(true);
    StaticText1->setContainer(PagePanel1, 3);

    // Created switched off with a period of five seconds, and switched off again in Event_Open(),
    // so it has to be enabled explicitly before it can fire.
    tmrDelayedClose = addTimer("tmrDelayedClose", fw::Timer::Mode::Off, 5000, &frmCommand::tmrDelayedClose_Action);

    // Creates a push button and connects its action in one step. The visible flag does not mean
    // that the button is on screen: cmdOnTheFly starts at -56 and is 20 high, so it ends at -36,
    // above the window's top edge.
    auto command = [this](const char *name, int l, int t, int w, int h, bool visible, const char *caption,
                          void (frmCommand::*action)()) {
        auto *b = add<PushButton>(QString::fromLatin1(name), l, t, w, h);
        b->setCaption(QString::fromLatin1(caption));
        b->setVisible(visible);
        b->Action.connect(this, action);
        return b;
    };
    cmdOnTheFly = command("cmdOnTheFly", -15, -56, 103, 20, true, "On The Fly", &frmCommand::cmdOnTheFly_Action);
    cmdPrefs = command("cmdPrefs", 405, -42, 103, 20, true, "Prefs", &frmCommand::cmdPrefs_Action);
    cmdLog = command("cmdLog", 571, 364, 80, 20, false, "Log", &frmCommand::cmdLog_Action);
    cmdStartPolling = command("cmdStartPolling", 608, 499, 112, 20, false, "Start Polling",
                              &frmCommand::cmdStartPolling_Action);
    thNetvottle = addThread("thNetvottle", &frmCommand::thNetvottle_Run);
    // Repeating from the moment it is made; Event_Open() switches it off. The same holds for the
    // other repeating timers with an action, so a new one has to be added to a list there or it
    // will tick as soon as the bar opens.
    tmrCheckPolling = addTimer("tmrCheckPolling", fw::Timer::Mode::Multiple, 1000, &frmCommand::tmrCheckPolling_Action);
    cmdPostTotals = command("cmdPostTotals", 355, 467, 141, 20, true, "Post Totals", &frmCommand::cmdPostTotals_Action);
    TimerRegister = addTimer("TimerRegister", fw::Timer::Mode::Multiple, 200, &frmCommand::TimerRegister_Action);
    btnSlicing = add<BevelButton>("btnSlicing", 266, 129, 32, 32);
    btnSlicing->setIcon(picture("presentation1.png"));
    btnSlicing->Action.connect(this, &frmCommand::btnSlicing_Action);
    cmdClose = add<ClickCanvas>("cmdClose", 449, 187, 16, 16);
    pictureButton(cmdClose, "bullet_ball_glass_red_16.png", false, false);
    // Hidden at creation, as is cmdMinimize. The buttons the user sees for these two tasks are the
    // canvases on the toolbar pages.
    cmdClose->setVisible(false);
    cmdClose->Action.connect(this, &frmCommand::cmdClose_Action);
    cmdMinimize = add<ClickCanvas>("cmdMinimize", 449, 159, 16, 16);
    pictureButton(cmdMinimize, "bullet_ball_glass_yellow_16.png", false, false);
    cmdMinimize->setVisible(false);
    cmdMinimize->Action.connect(this, &frmCommand::cmdMinimize_Action);
    tmrAutoDemo = addTimer("tmrAutoDemo", fw::Timer::Mode::Multiple, 500, &frmCommand::tmrAutoDemo_Action);
    Canvas3 = add<Canvas>("Canvas3", 560, 80, 16, 14);
    Canvas3->setBackdrop(picture("bullet_ball_glass_grey.png"));
    Canvas3->setVisible(false);
    Canvas3->setHelpTag("Transparency");
    Canvas3->setAcceptFocus(false);
    Canvas3->MouseDown.connect(this, &frmCommand::Canvas3_MouseDown);
    tmrQuestionInformation = addTimer("tmrQuestionInformation", fw::Timer::Mode::Multiple, 1000,
                                      &frmCommand::tmrQuestionInformation_Action);
    BevelButton2 = add<BevelButton>("BevelButton2", 672, -10, 10, 10);
    BevelButton2->setCaption(QStringLiteral("x"));
    BevelButton2->setTextSize(7);
    BevelButton2->Action.connect(this, &frmCommand::BevelButton2_Action);
}

// Makes the small toolbar page, then the displays that belong to no page: spacers, clocks, vote
// counters, frame lines and the small stop notice. Small local functions carry the settings that
// repeated controls have in common.
void frmCommand::_CreateControls2()
{
    // The small page.
    PagePanelSmall = add<PagePanel>("PagePanelSmall", 744, 386, 283, 34);
    // The page starts at 744, 386, far outside a window 180 by 48 pixels in size, and must be
    // brought into the window before it can be seen. Its controls start around the same place.
    PagePanelSmall->setPanelCount(2);
    UpDownArrowsSmall = add<UpDownArrows>("UpDownArrowsSmall", 938, 395, 13, 24);
    arrows(UpDownArrowsSmall, PagePanelSmall, false);
    UpDownArrowsSmall->Up.connect(this, &frmCommand::UpDownArrowsSmall_Up);
    UpDownArrowsSmall->Down.connect(this, &frmCommand::UpDownArrowsSmall_Down);
    cmdCloseSmall1 = toolbarCanvas(add<Canvas>("cmdCloseSmall1", 753, 397, 12, 12), PagePanelSmall, 1, false, "Exit",
                                   "24x24_exitButton.png");
    cmdCloseSmall1->MouseDown.connect(this, &frmCommand::cmdCloseSmall1_MouseDown);
    cmdMinSmall1 = toolbarCanvas(add<Canvas>("cmdMinSmall1", 753, 410, 12, 12), PagePanelSmall, 1, false, "Minimize",
                                 "24x24_minButton.png");
    cmdMinSmall1->MouseDown.connect(this, &frmCommand::cmdMinSmall1_MouseDown);
    btnMenuGoSmall = toolbarCanvas(add<Canvas>("btnMenuGoSmall", 858, 395, 26, 28), PagePanelSmall, 0, true,
                                   "View toolbar options", "24x24_gearButton.png");
    btnMenuGoSmall->MouseDown.connect(this, &frmCommand::btnMenuGoSmall_MouseDown);
    btnMenuGoSmall->MouseUp.connect(this, &frmCommand::btnMenuGoSmall_MouseUp);
    // Leaving and moving are both connected because hovering takes the pair: a movement lights the
    // button, and leaving restores the resting picture.
    btnMenuGoSmall->MouseExit.connect(this, &frmCommand::btnMenuGoSmall_MouseExit);
    btnMenuGoSmall->MouseMove.connect(this, &frmCommand::btnMenuGoSmall_MouseMove);
    btnDisplayHistogramSmall = toolbarCanvas(add<Canvas>("btnDisplayHistogramSmall", 837, 393, 28, 28),
                                             PagePanelSmall, 0, true, "Display/Hide results", "24x24_graphButton.png");
    btnDisplayHistogramSmall->MouseDown.connect(this, &frmCommand::btnDisplayHistogramSmall_MouseDown);
    btnDisplayHistogramSmall->MouseExit.connect(this, &frmCommand::btnDisplayHistogramSmall_MouseExit);
    btnDisplayHistogramSmall->MouseMove.connect(this, &frmCommand::btnDisplayHistogramSmall_MouseMove);
    btnPlaySmall = toolbarCanvas(add<Canvas>("btnPlaySmall", 781, 395, 26, 23), PagePanelSmall, 0, true,
                                 "Start polling", "24x24_media_play_green.png");
    btnPlaySmall->MouseDown.connect(this, &frmCommand::btnPlaySmall_MouseDown);
    btnPlaySmall->KeyDown.connect(this, &frmCommand::btnPlaySmall_KeyDown);
    btnPlaySmall->MouseMove.connect(this, &frmCommand::btnPlaySmall_MouseMove);
    btnPlaySmall->MouseExit.connect(this, &frmCommand::btnPlaySmall_MouseExit);
    btnPlaySmall->MouseUp.connect(this, &frmCommand::btnPlaySmall_MouseUp);
    cmdCloseSmall = toolbarCanvas(add<Canvas>("cmdCloseSmall", 757, 393, 12, 12), PagePanelSmall, 0, false, "Close",
                                  "24x24_exitButton.png");
    cmdCloseSmall->MouseDown.connect(this, &frmCommand::cmdCloseSmall_MouseDown);
    cmdCloseSmall->MouseExit.connect(this, &frmCommand::cmdCloseSmall_MouseExit);
    cmdCloseSmall->MouseMove.connect(this, &frmCommand::cmdCloseSmall_MouseMove);
    cmdMinSmall = toolbarCanvas(add<Canvas>("cmdMinSmall", 757, 410, 12, 12), PagePanelSmall, 0, false,
                                "Minimize toolbar", "24x24_minButton.png");
    cmdMinSmall->MouseDown.connect(this, &frmCommand::cmdMinSmall_MouseDown);
    cmdMinSmall->MouseExit.connect(this, &frmCommand::cmdMinSmall_MouseExit);
    cmdMinSmall->MouseMove.connect(this, &frmCommand::cmdMinSmall_MouseMove);
    // The stop button starts hidden here, while the start button of this page is visible.
    btnStopSmall = toolbarCanvas(add<Canvas>("btnStopSmall", 763, 395, 26, 24), PagePanelSmall, 0, false,
                                 "Stop polling", "redButton_24.png");
    btnStopSmall->MouseDown.connect(this, &frmCommand::btnStopSmall_MouseDown);
    btnStopSmall->MouseMove.connect(this, &frmCommand::btnStopSmall_MouseMove);
    btnStopSmall->MouseExit.connect(this, &frmCommand::btnStopSmall_MouseExit);
    dividerSmall = toolbarCanvas(add<Canvas>("dividerSmall", 1014, 395, 2, 24), PagePanelSmall, 0, true, QString(),
                                 "divider_24.png");
    lblMsgSmall = add<Label>("lblMsgSmall", 775, 393, 14, 6);
    apLabel(lblMsgSmall, PagePanelSmall, 8);

    // Displays on no page.
    auto spacer = [this](const char *name, int l, int t, int w, int h, const char *pictureFile) {
        auto *c = add<Canvas>(QString::fromLatin1(name), l, t, w, h);
        c->setBackdrop(picture(QString::fromLatin1(pictureFile)));
        c->setAcceptFocus(false);
        return c;
    };
    // Makes a clock for one toolbar size. It starts as a countdown, and erasing the background is
    // turned off, unlike for the toolbar canvases.
    auto clock = [this](const char *name, int l, int t, int w, int h, bool (frmCommand::*down)(int, int)) {
        auto *c = add<CountdownClock>(QString::fromLatin1(name), l, t, w, h);
        c->setHelpTag("Time remaining");
        c->countUp = false;
        c->hiliteColor = QColor(136, 136, 136);
        c->setEraseBackground(false);
        c->MouseDown.connect(this, down);
        return c;
    };
    // Makes one of the seven clkFuncMenu buttons, hidden at first. Indices 5, 6, 1 and 2 are made
    // in this part and 3, 4 and 0 in the next, so the array from 0 to 6 is complete only after
    // both have run.
    auto funcMenu = [this](int index, int l, int t, fw::ui::Control *parent) {
        auto *b = add<clkFuncMenuMember>("clkFuncMenu", l, t, 22, 22, index);
        pictureButton(b, "DownArrow.png", true, false);
        b->setVisible(false);
        if (parent)
            b->setContainer(parent);
        // One handler serves all the buttons, so the index is captured to tell it which one was
        // pressed.
        b->Action = [this, index] { clkFuncMenu_Action(index); };
        clkFuncMenu[index] = b;
        return b;
    };
    // The frame passed to add() is empty because setPoints() defines the line. The points given
    // for the top, bottom and right lines are provisional; Event_Open() computes them from the
    // window's size.
    auto line = [this](const char *name, int x1, int y1, int x2, int y2) {
        auto *l = add<Line>(QString::fromLatin1(name), 0, 0, 0, 0);
        l->setBorderColor(QColor(192, 192, 192));
        l->setBorderWidth(1);
        l->setPoints(x1, y1, x2, y2);
        return l;
    };
    // Makes a vote counter whose Paint handler draws the number afresh each time. The canvas
    // stores no count, so it has to be repainted when the count changes.
    auto counter = [this](const char *name, int l, int t, int w, int h, void (frmCommand::*paint)(fw::ui::Graphics &)) {
        auto *c = add<Canvas>(QString::fromLatin1(name), l, t, w, h);
        c->setAcceptFocus(false);
        c->Paint.connect(this, paint);
        return c;
    };
    leftSpacerLarge = spacer("leftSpacerLarge", 232, 525, 23, 68, "bar_48_left.png");
    leftSpacerSmall = spacer("leftSpacerSmall", 720, 360, 12, 42, "bar_24_left.png");
    cvsClockLarge = clock("cvsClockLarge", 477, 300, 104, 50, &frmCommand::cvsClockLarge_MouseDown);
    funcMenu(5, 482, 300, cvsClockLarge);
    // Button 6 is contained in button 5 and not in the clock. Button 5 has to be made first, or
    // the null parent would leave button 6 without a container.
    funcMenu(6, 482, 300, clkFuncMenu[5]);
    cvsClockSmall = clock("cvsClockSmall", 877, 241, 77, 23, &frmCommand::cvsClockSmall_MouseDown);
    cvsClockMedium = clock("cvsClockMedium", 196, 66, 67, 26, &frmCommand::cvsClockMedium_MouseDown);
    funcMenu(1, 201, 66, cvsClockMedium);
    funcMenu(2, 201, 70, cvsClockMedium);
    linetop = line("linetop", 20, -4, 113, -3);
    linebottom = line("linebottom", 312, 80, 405, 81);
    lineRight = line("lineRight", 476, 6, 576, 56);
    cvsCountLarge = counter("cvsCountLarge", 612, 223, 108, 50, &frmCommand::cvsCountLarge_Paint);
    cvsCountSmall = counter("cvsCountSmall", 951, 276, 64, 23, &frmCommand::cvsCountSmall_Paint);
    cvsCountMedium = counter("cvsCountMedium", 360, 52, 65, 26, &frmCommand::cvsCountMedium_Paint);
    lineLeft = line("lineLeft", 383, 76, 483, 126);
    // Created here without being started. Event_Open() runs it unless the base is an old one, and
    // Event_Close() kills it.
    ThreadAsyncWithBase = addThread("ThreadAsyncWithBase", &frmCommand::ThreadAsyncWithBase_Run);
    txtStoppedSmall = add<Label>("txtStoppedSmall", 553, 109, 167, 24);
    txtStoppedSmall->setText(QStringLiteral(" Polling stopped!"));
    txtStoppedSmall->setTextSize(18);
    txtStoppedSmall->setBold(true);
    txtStoppedSmall->setVisible(false);
}

// Adds the medium and large stop notices, the last timers and threads, and the remaining
// clkFuncMenu buttons. These buttons get no container, unlike the four made in the part before.
void frmCommand::_CreateControls3()
{
    auto stopLabel = [this](const char *name, int l, int t, int w, int h, double size) {
        auto *label = add<Label>(QString::fromLatin1(name), l, t, w, h);
        label->setText(QStringLiteral("Polling stopped!"));
        label->setTextSize(size);
        label->setBold(true);
        label->setVisible(false);
        return label;
    };
    txtStoppedMedium = stopLabel("txtStoppedMedium", 560, 151, 191, 28, 19);
    txtStoppedLarge = stopLabel("txtStoppedLarge", 546, 241, 261, 47, 27);
    tmrTestAutovote = addTimer("tmrTestAutovote", fw::Timer::Mode::Multiple, 200, &frmCommand::tmrTestAutovote_Action);
    // A one-shot timer: once started it fires a single time after half a second.
    TimerRunPopup = addTimer("TimerRunPopup", fw::Timer::Mode::Single, 500, &frmCommand::TimerRunPopup_Action);
    leftSpacerMedium = add<Canvas>("leftSpacerMedium", -29, -4, 15, 55);
    leftSpacerMedium->setBackdrop(picture("bar_32_left.png"));
    leftSpacerMedium->setAcceptFocus(false);
    // No action is passed, so its ticks do nothing. That is why it can be left out of the lists of
    // timers that Event_Open() switches off.
    timerTest = addTimer("timerTest", fw::Timer::Mode::Multiple, 200, nullptr);
    for (auto [index, left, top] : {std::tuple{3, 312, 90}, std::tuple{4, 349, 90}, std::tuple{0, 233, 109}}) {
        auto *b = add<clkFuncMenuMember>("clkFuncMenu", left, top, 22, 22, index);
        pictureButton(b, "DownArrow.png", true, false);
        b->setVisible(false);
        // A plain copy for the capture below. Each button keeps its own number although the loop
        // variable moves on to the next tuple.
        const int i = index;
        b->Action = [this, i] { clkFuncMenu_Action(i); };
        clkFuncMenu[index] = b;
    }
    tmrCheckVotesNetvottle_NotPolling = addTimer("tmrCheckVotesNetvottle_NotPolling", fw::Timer::Mode::Multiple, 2000,
                                                 &frmCommand::tmrCheckVotesNetvottle_NotPolling_Action);
    thNetvottle_NotPolling = addThread("thNetvottle_NotPolling", &frmCommand::thNetvottle_NotPolling_Run);
    thStartPolling_Netvottle = addThread("thStartPolling_Netvottle", &frmCommand::thStartPolling_Netvottle_Run);
}

// ---------------------------------------------------------------------------------------
// Opening and closing.

void frmCommand::onOpen()
{
    // Stays true through the whole of Event_Open(), which can let events run, so code called
    // meanwhile can tell that the bar is not ready.
    opening_ = true;
    // Resets the flag on the way out of onOpen(), whether it returns normally or by an exception.
    // That happens after the check for a pending close below, and before a queued close can run.
    struct Opened {
        frmCommand *bar;
        ~Opened() { bar->opening_ = false; }
    } opened{this};
    Event_Open();
    // A close requested during the opening was only remembered, and is carried out now unless the
    // bar has closed already. The flag is cleared first so that the request is used once. With the
    // bar as the context object, Qt drops the queued call if the bar is destroyed before its turn.
    if (closeAfterOpening_ && !isClosed()) {
        closeAfterOpening_ = false;
        // Handed out with the next events: the caller that opened the bar (the start of the
        // class) finishes first, and the close ends the class as any later close does.
        QMetaObject::invokeMethod(
            this, [this] { (void)closePressed(); }, Qt::QueuedConnection);
    }
}

void frmCommand::onClose()
{
    // Comes first, while the window, timers and threads are still in working order, because it
    // runs the closing hooks and unbinds the poll control.
    Event_Close();
    // From here on, timer and thread functions that have not yet entered their body return at
    // once. The loops below then stop what is already scheduled or running.
    closedDown_ = true;
    for (auto &t : ownedTimers_)
        t->setMode(fw::Timer::Mode::Off);
    for (auto &t : ownedThreads_)
        t->kill();
    // Clearing the registration now, and not at deletion, lets instance() build a new bar while
    // this one still waits to be deleted.
    if (openBar() == this)
        openBar() = nullptr;
}

void frmCommand::Event_Open()
{
    App &app = App::instance();
    // Paired with Event_Close(), which sets it back to false near its end.
    app.state().blnShowingCommandBar = true;
    // A copy of the size as it was on opening. smallToolbar() does not use it but reads the
    // preference again at each call.
    ToolbarSize = toolbarSizeSetting();
    for (CommandBarTimer *t : {tmrCheckVotesNetvottle_NotPolling, TimerRunPopup, tmrAutoDemo, tmrTestAutovote,
                               tmrQuestionInformation, TimerRegister})
        t->setEnabled(false);
    // Widens the small clock by 12 pixels, from the 77 it is created with to 89. The step adds to
    // the current width, so running it twice on the same bar would widen the clock twice.
    cvsClockSmall->setWidth(cvsClockSmall->width() + 12);
    // Must come after the loop above, which switches this same timer off. It runs only when a
    // question list has been chosen for the class.
    if (app.fiChosenQuestionList.exists())
        tmrQuestionInformation->setEnabled(true);
    const int panelLeft = PagePanel2->left();
    // The lines start at the panel's left edge and are as long as the window is wide. With the
    // panel at -2 and a width of 180, the top line runs from -2 to 178.
    linetop->setPoints(panelLeft, 0, panelLeft + width(), 0);
    // Needed before the two lines below are placed, since both read the panel's height. With the
    // panel's top at -4 and a height of 48, the bottom line lies at -4 + 48 - 1 = 43.
    PagePanel2->setHeight(height());
    linebottom->setPoints(panelLeft, PagePanel2->top() + PagePanel2->height() - 1, panelLeft + width(),
                          PagePanel2->top() + PagePanel2->height() - 1);
    lineRight->setPoints(width() - 1, 0, width() - 1, PagePanel2->height());
    // The flag is set before the thread starts, so the thread cannot find it still unset from this
    // opening. With an old base neither step is taken.
    if (!app.IsOldBase()) {
        app.state().bGoUSBPlugin = true;
        ThreadAsyncWithBase->setPriority(5);
        ThreadAsyncWithBase->run();
    }
    for (CommandBarTimer *t : {tmrDelayedClose, tmrCheckPolling, tmrAutoDemo})
        t->setEnabled(false);
    thNetvottle->kill();
    // Puts the visible stop button far below the toolbar row, which was created 48 pixels high, so
    // that it is out of view.
    btnStop->setTop(240);
    // The question-entry page is never on screen.
    PagePanel1->setVisible(false);
    mode = -1;
    // The steps above have to come first: the binding can let events run, and timers that were
    // still on could then act on a bar that is only half set up. Event_Close() undoes it with
    // unbindPollControl().
    bindPollControl();
    // The opening waits for the base with the events running: a bar closed meanwhile (the
    // class ended under it) opens no further.
    if (isClosed())
        return;
    frmCommandHelper::instance().showOutOfSight();
    // A prepared self-paced test starts as the bar opens.
    if (PollControl *pc = pollControl()) {
        // A reference to the context's pointer, not a transfer: the test stays owned by the
        // context. Without a bound poll control, or without a prepared test, nothing starts.
        std::unique_ptr<session::SelfPaced> &test = pc->voting().context().SelfPacedObject;
        if (test && test->blnStartAsSoonAsPossible) {
            // Cleared before the run, so the request is used up even if the bar is opened again
            // while the test is running.
            test->blnStartAsSoonAsPossible = false;
            test->Run();
        }
    }
}

void frmCommand::Event_Close()
{
    // The question list chosen for this class goes with it.
    App::instance().fiChosenQuestionList = fw::FolderItem();
    // The hook is optional and is checked for being set before it is called. It runs only while a
    // roll call is being taken, and before the poll control is unbound.
    if (App::instance().state().Registering && closingDuringRollCallHook())
        closingDuringRollCallHook()();
    // A loan dialog waiting for a remote closes with the bar.
    if (App::instance().state().AssigningRemote)
        frmLoan::closeShared();
    // Also optional, but independent of the roll call. It runs before unbindPollControl(), so the
    // binding is still in place for it.
    if (closingWithStatisticsHook())
        closingWithStatisticsHook()();
    unbindPollControl();
    // existing() is used so that closing does not create a helper window merely to close it.
    if (frmCommandHelper *helper = frmCommandHelper::existing())
        helper->close();
    App::instance().state().blnShowingCommandBar = false;
    ThreadAsyncWithBase->kill();
}

// ---------------------------------------------------------------------------------------
// Size-dependent controls.

bool frmCommand::smallToolbar() const
{
    // Reads the preference at each call, so the functions below follow a changed size at once. A
    // pointer obtained before such a change may belong to the other toolbar, so it should not be
    // kept.
    return toolbarSizeSetting() == QLatin1String("SMALL");
}

// Each of these functions returns the small control when the stored size is "SMALL" and the medium
// one for any other value. A stored "LARGE" therefore gives the medium controls; the large ones
// are not returned by any of them.
fw::ui::PagePanel *frmCommand::getPanelObject() const { return smallToolbar() ? PagePanelSmall : PagePanel2; }
fw::ui::Canvas *frmCommand::getPlayObject() const { return smallToolbar() ? btnPlaySmall : btnPlay; }
fw::ui::Label *frmCommand::getMessageObject() const { return smallToolbar() ? lblMsgSmall : lblMsgMedium; }
fw::ui::Canvas *frmCommand::getCloseObject() const { return smallToolbar() ? cmdCloseSmall : btnCloseMedium; }
fw::ui::Canvas *frmCommand::getMinimizeObject() const { return smallToolbar() ? cmdMinSmall : btnMinimizeMedium; }
fw::ui::UpDownArrows *frmCommand::getUpDownArrowObject() const
{
    return smallToolbar() ? UpDownArrowsSmall : UpDownArrowsMedium;
}
CountdownClock *frmCommand::getClockObject() const { return smallToolbar() ? cvsClockSmall : cvsClockMedium; }
fw::ui::Canvas *frmCommand::getCountObject() const { return smallToolbar() ? cvsCountSmall : cvsCountMedium; }
fw::ui::Label *frmCommand::getPollingStopped_Object() const
{
    return smallToolbar() ? txtStoppedSmall : txtStoppedMedium;
}
// Returns the same label as getPollingStopped_Object(), so text or visibility set through one is
// seen through the other. A change to the choice has to be made in both.
fw::ui::Label *frmCommand::getStopMessageObject() const
{
    return smallToolbar() ? txtStoppedSmall : txtStoppedMedium;
}

// ---------------------------------------------------------------------------------------
// Handlers with a body of their own here; the rest are the poll control's.

#define TAKES_CLICK(method)                                                                                            \
    bool frmCommand::method(int, int)                                                                                  \
    {                                                                                                                  \
        noteCall(QStringLiteral(#method));                                                                             \
        return true;                                                                                                   \
    }
#define NOTES_MOUSE(method)                                                                                            \
    void frmCommand::method(int, int) { noteCall(QStringLiteral(#method)); }
// Defines a handler that records its own name and returns false. The # operator turns the argument
// into text, so the recorded name follows the method's name.
#define KEY_NOT_TAKEN(method)                                                                                          \
    bool frmCommand::method(const QString &)                                                                           \
    {                                                                                                                  \
        noteCall(QStringLiteral(#method));                                                                             \
        return false;                                                                                                  \
    }

// Here the press handlers of the three gear buttons return true, while the key handlers of the
// large start buttons return false and so do not claim the key.
TAKES_CLICK(btnMenuGoLarge_MouseDown)
TAKES_CLICK(btnMenuGo_MouseDown)
TAKES_CLICK(btnMenuGoSmall_MouseDown)
KEY_NOT_TAKEN(btnPlayLarge_KeyDown)
KEY_NOT_TAKEN(btnPlayLargeAE_KeyDown)
KEY_NOT_TAKEN(btnPlayLarge123_KeyDown)
KEY_NOT_TAKEN(btnPlayLargealpha_KeyDown)

// A mouse-down on a clock runs the test vote feed (the vote intake loop's) and does not take
// the click.
bool frmCommand::cvsClockLarge_MouseDown(int, int)
{
    noteCall(QStringLiteral("cvsClockLarge_MouseDown"));
    return false;
}
bool frmCommand::cvsClockSmall_MouseDown(int, int)
{
    noteCall(QStringLiteral("cvsClockSmall_MouseDown"));
    return false;
}
bool frmCommand::cvsClockMedium_MouseDown(int, int)
{
    noteCall(QStringLiteral("cvsClockMedium_MouseDown"));
    return false;
}

// The capture toggle: its caption "X" and captureScreen go together.
void frmCommand::cmdGrab_Action()
{
    // The caption is the state being toggled, not the button's pressed value: "X" becomes empty
    // and captureScreen false, and an empty caption becomes "X" and captureScreen true.
    cmdGrab->setCaption(cmdGrab->caption().isEmpty() ? QStringLiteral("X") : QString());
    captureScreen = cmdGrab->caption() == QLatin1String("X");
}

// Copies captureScreen into caption and value, overriding what _CreateControls0() set. This start
// matters because cmdGrab_Action() decides by the caption alone.
void frmCommand::cmdGrab_Open()
{
    cmdGrab->setCaption(captureScreen ? QStringLiteral("X") : QString());
    cmdGrab->setValue(captureScreen);
}

// Only control keys and the letters A to E reach the answer field.
bool frmCommand::txtAnswer_KeyDown(const QString &key)
{
    // Returning false lets a key through and true swallows it. An empty key has no first character
    // to examine, so it is let through before key.at(0) is read.
    if (key.isEmpty())
        return false;
    const char16_t code = key.at(0).unicode();
    // Codes outside 32 to 126 are let through, which covers Return (13), Backspace (8) and Delete
    // (127). Without this the field could not be edited or left by keyboard.
    if (code < 32 || code > 126)
        return false;
    for (const char *letter : {"A", "B", "C", "D", "E"})
        if (fw::equals(key, QString::fromLatin1(letter)))
            return false;
    // Reached by the remaining printable characters. "F", code 70, lies in the range and matches
    // none of the five letters, so it beeps and is swallowed.
    fw::ui::beep();
    return true;
}

void frmCommand::txtQuestion_Open()
{
    // Replaces the black set in _CreateControls1() with the theme's label colour, so a colour
    // changed there has no lasting effect on this field.
    txtQuestion->setTextColor(Resources::ThemeColour(QString(), QStringLiteral("LabelText")));
}

// Calls close() directly, whereas a close remembered during opening goes through closePressed().
void frmCommand::cmdClose_Action()
{
    close();
}

// The three counters share one drawing routine and differ only in the canvas whose width and
// height place the text.
void frmCommand::cvsCountLarge_Paint(fw::ui::Graphics &g) { paintCounter(*cvsCountLarge, g); }
void frmCommand::cvsCountSmall_Paint(fw::ui::Graphics &g) { paintCounter(*cvsCountSmall, g); }
void frmCommand::cvsCountMedium_Paint(fw::ui::Graphics &g) { paintCounter(*cvsCountMedium, g); }

// The unique vote count of the running poll, right-aligned 2 pixels before the right edge;
// nothing without a current poll. Painting never creates a session.
void frmCommand::paintCounter(fw::ui::Canvas &counter, fw::ui::Graphics &g)
{
    // An empty source must be caught here, since calling an empty std::function throws.
    if (!voteCountSource())
        return;
    const std::optional<int> count = voteCountSource()();
    // No value means that nothing is drawn. A count of zero is a value and is drawn as "0".
    if (!count)
        return;
    const QString text = QString::number(*count);
    g.setForeColor(QColor(73, 150, 50));
    // Has to come before the measuring below, because text width, height and ascent depend on the
    // size in force.
    g.setTextSize(CountdownClock::countTextSize);
    // Longer numbers grow to the left while the right end stays fixed. On the medium counter, 65
    // wide, a text 20 wide starts at 65 - 2 - 20 = 43.
    const double x = counter.width() - 2 - g.stringWidth(text);
    // Half the canvas height less half the text height gives the top of a centred line, and adding
    // the ascent gives the baseline. With height 26, text height 16 and ascent 12 that is 13 - 8 +
    // 12 = 17.
    const double y = counter.height() / 2.0 - g.textHeight() / 2 + g.textAscent();
    g.drawString(text, x, y);
}

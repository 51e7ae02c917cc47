// The command bar bound to poll control: its buttons, keys and timers call the model, and the
// model's state decides what the bar shows (the look of each toolbar size, the start type's
// picture, the clock, the counter and the "Polling stopped!" notice).
#include "instructor/commandbar/frmCommand.h"

#include "instructor/app/App.h"
#include "instructor/app/CountdownClock.h"
#include "instructor/polling/PollControl.h"

#include "common/base/Preferences.h"
#include "framework/core/Clock.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/ui/Controls.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Picture.h"

#include <algorithm>

namespace {

PollControl *&boundControl()
{
    static PollControl *control = nullptr;
    return control;
}

fw::ui::Picture pictureNamed(const QString &name)
{
    return fw::ui::Picture::named(name + QStringLiteral(".png"));
}

void place(fw::ui::Control *c, int left, int top, int width, int height, bool visible = true)
{
    c->setBounds(left, top, width, height);
    c->setVisible(visible);
}

} // namespace

void frmCommand::setPollControl(PollControl *control)
{
    boundControl() = control;
}

PollControl *frmCommand::pollControl()
{
    return boundControl();
}

// ---- opening and closing --------------------------------------------------------------------

void frmCommand::bindPollControl()
{
    PollControl *pc = pollControl();
    if (!pc)
        return;
    PollControl::View v;
    v.refresh = [this] { makeGraphicChanges(); };
    v.resizeToPage = [this](int) { makeGraphicChanges(); };
    v.clockStarted = [this](std::int32_t duration, std::int32_t elapsed) {
        for (CountdownClock *c : {cvsClockSmall, cvsClockMedium, cvsClockLarge})
            c->start(duration, elapsed);
        makeGraphicChanges();
    };
    v.showStoppedState = [this](bool) { makeGraphicChanges(); };
    v.hide = [this] { hide(); };
    v.close = [this] { close(); };
    v.visible = [this] { return visible(); };
    v.requestUIUpdates = [this] { requestUIUpdates(); };
    v.selfPacedCountsUp = [this] {
        for (CountdownClock *c : {cvsClockSmall, cvsClockMedium, cvsClockLarge})
            c->start(0, 0);
        TimerRunPopup->setEnabled(true);
    };
    v.show = [this] { show(); };
    v.armAutoDemo = [this](bool on) { tmrAutoDemo->setEnabled(on); };
    v.armQuestionInformation = [this](bool on) { tmrQuestionInformation->setEnabled(on); };
    v.armCheckPolling = [this](bool on) { tmrCheckPolling->setEnabled(on); };
    v.clockStopped = [this] {
        for (CountdownClock *c : {cvsClockSmall, cvsClockMedium, cvsClockLarge})
            c->stop();
        getClockObject()->refresh(false);
    };
    v.countdownChanged = [this](std::int32_t duration) {
        for (CountdownClock *c : {cvsClockSmall, cvsClockMedium, cvsClockLarge})
            c->duration = duration;
        getClockObject()->refresh(false);
    };
    v.showStartWindow = [] {
        if (showStartWindowHook())
            showStartWindowHook()();
    };
    pc->view = std::move(v);
    setVoteCountSource([pc] { return pc->voteCount(); });
    const QString transparency = Preferences::PrefsValue(QStringLiteral("Transparency"), fw::Variant(QStringLiteral("LOW")))
                                     .toText()
                                     .toUpper();
    setAlpha(transparency == QLatin1String("NONE")     ? 1.0
             : transparency == QLatin1String("HIGH")   ? 0.5
             : transparency == QLatin1String("MEDIUM") ? 0.7
                                                       : 0.9);
    pc->sessionOpened();
    ProcessScreenPosition();
    if (left() == 0)
        setBounds(2, top(), width(), height());
    NotScrewedUpTop = top();
    pc->activated();
}

void frmCommand::Activate()
{
    if (PollControl *pc = pollControl(); pc && !closedDown_)
        pc->activated();
}

// The bar's place from "CommandBarLeft" and "CommandBarTop", kept on the screens.
void frmCommand::ProcessScreenPosition()
{
    int barLeft = fw::toInt32(fw::val(Preferences::PrefsValue(QStringLiteral("CommandBarLeft"), fw::Variant(0)).toText()));
    int barTop = fw::toInt32(fw::val(Preferences::PrefsValue(QStringLiteral("CommandBarTop"), fw::Variant(20)).toText()));
    if (barTop < 0) {
        barTop = 20;
        Preferences::PrefsSaveSingleValue(QStringLiteral("CommandBarTop"), fw::Variant(QString::number(barTop)));
    }
    const fw::ui::ScreenInfo main = fw::ui::screen(0);
    if (fw::ui::screenCount() <= 1 && (barLeft > main.availableWidth - width() || barLeft < 0)) {
        barLeft = 0;
        Preferences::PrefsSaveSingleValue(QStringLiteral("CommandBarLeft"), fw::Variant(QString::number(barLeft)));
    }
    setBounds(barLeft, barTop, width(), height());
}

void frmCommand::unbindPollControl()
{
    PollControl *pc = pollControl();
    if (!pc)
        return;
    // Nothing of the model reaches this bar once it is closed.
    pc->view = {};
    setVoteCountSource({});
    if (!pc->sessionEnded())
        pc->handleClose_Push();
}

std::function<void()> &frmCommand::showStartWindowHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()> &frmCommand::closingWithStatisticsHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()> &frmCommand::closingDuringRollCallHook()
{
    static std::function<void()> hook;
    return hook;
}

void frmCommand::setRegisterTimer(bool on)
{
    if (on) {
        if (PollControl *pc = pollControl())
            pc->heartbeat().iter = 0;
    }
    TimerRegister->setEnabled(on);
}

void frmCommand::TimerRegister_Action()
{
    // Asks the base for votes and reads them, and hands what was read to the routing: the
    // bar's turns may be idle while roll call or the loan window takes presses.
    if (PollControl *pc = pollControl(); pc && !closedDown_) {
        pc->heartbeat().TimerRegister_Action();
        pc->routeQueuedVotes();
    }
}

void frmCommand::ThreadAsyncWithBase_Run()
{
    while (!closedDown_) {
        PollControl *pc = pollControl();
        // A read already under way (the heartbeat's, its waits running this thread) takes
        // what waits; a second one would hold both up.
        const bool reading = pc && pc->services.readingVotes && pc->services.readingVotes();
        if (pc && !pc->busy() && !reading && !App::instance().state().IsOldBase()
            && pc->services.requestVotes && pc->services.readVotes && pc->services.requestVotes())
            pc->services.readVotes();
        ThreadAsyncWithBase->sleep(50);
    }
}

bool frmCommand::UIUpdate()
{
    PollControl *pc = pollControl();
    if (!pc || closedDown_)
        return false;
    const bool more = pc->UIUpdate();
    // The clocks and counters follow the model every turn.
    if (pc->mode == 1) {
        getClockObject()->refresh(false);
        getCountObject()->refresh(false);
    }
    syncDelayedClose();
    return more;
}

void frmCommand::syncDelayedClose()
{
    PollControl *pc = pollControl();
    if (!pc)
        return;
    if (pc->restorePending && tmrDelayedClose->mode() == fw::Timer::Mode::Off) {
        tmrDelayedClose->setPeriod(5000);
        tmrDelayedClose->setMode(fw::Timer::Mode::Single);
        tmrDelayedClose->setEnabled(true);
    } else if (!pc->restorePending && tmrDelayedClose->mode() != fw::Timer::Mode::Off) {
        tmrDelayedClose->setEnabled(false);
        tmrDelayedClose->setMode(fw::Timer::Mode::Off);
    }
}

void frmCommand::tmrDelayedClose_Action()
{
    noteCall(QStringLiteral("tmrDelayedClose_Action"));
    PollControl *pc = pollControl();
    if (!pc)
        return;
    tmrDelayedClose->setMode(fw::Timer::Mode::Off);
    // A hidden bar waits: the timer is armed again and the turn returns.
    if (!pc->DelayedClose()) {
        tmrDelayedClose->setPeriod(100);
        tmrDelayedClose->setMode(fw::Timer::Mode::Single);
        tmrDelayedClose->setEnabled(true);
    }
}

// The automatic demographic survey's next question, once "Polling stopped!" has gone.
void frmCommand::tmrAutoDemo_Action()
{
    noteCall(QStringLiteral("tmrAutoDemo_Action"));
    if (PollControl *pc = pollControl())
        pc->tmrAutoDemo_Action();
    else
        tmrAutoDemo->setEnabled(false);
}

// A satellite station follows its host course.
void frmCommand::tmrCheckPolling_Action()
{
    noteCall(QStringLiteral("tmrCheckPolling_Action"));
    if (PollControl *pc = pollControl())
        pc->tmrCheckPolling_Action();
}

// The question-list panel, a second after a list was chosen.
void frmCommand::tmrQuestionInformation_Action()
{
    noteCall(QStringLiteral("tmrQuestionInformation_Action"));
    tmrQuestionInformation->setEnabled(false);
    PollControl *pc = pollControl();
    if (!pc)
        return;
    const fw::FolderItem &chosen = App::instance().fiChosenQuestionList;
    pc->chosenQuestionList = chosen.exists() ? chosen.absolutePath() : QString();
    pc->tmrQuestionInformation_Action();
}

// ---- the look ------------------------------------------------------------------------------

// The bar for its size and the model's state: one row of buttons, then the clock, its arrows
// and the vote counter (or the "Polling stopped!" notice in their place).
void frmCommand::makeGraphicChanges()
{
    PollControl *pc = pollControl();
    if (!pc || closedDown_)
        return;
    const ProgramState &app = App::instance().state();
    const bool small = smallToolbar();
    const bool polling = app.blnPollStart;
    const int h = small ? 34 : 44;
    const int btn = small ? 24 : 32;
    const int playWidth = small ? 64 : 80;
    const int top = (h - btn) / 2;

    PagePanelLarge->setVisible(false);
    PagePanel1->setVisible(false);
    PagePanel2->setVisible(!small);
    PagePanelSmall->setVisible(small);
    canvasBackground->setVisible(false);
    for (fw::ui::Canvas *c : {leftSpacerLarge, leftSpacerSmall, leftSpacerMedium, cvsCountLarge})
        c->setVisible(false);
    cvsClockLarge->setVisible(false);

    fw::ui::Canvas *play = small ? btnPlaySmall : btnPlay;
    fw::ui::Canvas *stop = small ? btnStopSmall : btnStop;
    fw::ui::Canvas *results = small ? btnDisplayHistogramSmall : btnDisplayHistogram;
    fw::ui::Canvas *menu = small ? btnMenuGoSmall : btnMenuGo;
    fw::ui::Canvas *closeBox = small ? cmdCloseSmall : btnCloseMedium;
    fw::ui::Canvas *minBox = small ? cmdMinSmall : btnMinimizeMedium;
    fw::ui::Canvas *divider = small ? dividerSmall : divider32;
    fw::ui::UpDownArrows *arrowsCtl = getUpDownArrowObject();
    CountdownClock *clockCtl = getClockObject();
    fw::ui::Canvas *count = getCountObject();
    fw::ui::Label *stopped = getStopMessageObject();
    fw::ui::Label *ap = getMessageObject();
    for (fw::ui::Control *other : std::initializer_list<fw::ui::Control *>{
             small ? static_cast<fw::ui::Control *>(cvsClockMedium) : cvsClockSmall,
             small ? static_cast<fw::ui::Control *>(cvsCountMedium) : cvsCountSmall,
             small ? static_cast<fw::ui::Control *>(txtStoppedMedium) : txtStoppedSmall})
        other->setVisible(false);
    txtStoppedLarge->setVisible(false);

    const QString prefix = small ? QStringLiteral("btn24_") : QStringLiteral("btn_");
    int x = 4;
    place(closeBox, x, 2, small ? 12 : 14, small ? 12 : 14, !polling);
    place(minBox, x, small ? 18 : 22, small ? 12 : 14, small ? 12 : 14, !polling);
    closeBox->setBackdrop(pictureNamed(prefix + QStringLiteral("Close")));
    minBox->setBackdrop(pictureNamed(prefix + QStringLiteral("Min")));
    x += small ? 18 : 22;
    place(ap, x, 0, 17, 10, pc->blnAnonymousPolling);
    place(play, x, top, playWidth, btn);
    const QString startName = pc->startPicture();
    play->setBackdrop(pictureNamed(small ? QString(startName).replace(QStringLiteral("btn_"), prefix) : startName));
    play->setEnabled(pc->playEnabled && !polling);
    x += playWidth + 4;
    place(stop, x, top, btn, btn);
    stop->setBackdrop(pictureNamed(prefix + (polling && !pc->stopMessageShown ? QStringLiteral("Stop")
                                                                               : QStringLiteral("Stop_off"))));
    stop->setEnabled(polling);
    x += btn + 4;
    place(results, x, top, btn, btn);
    results->setBackdrop(pictureNamed(prefix + QStringLiteral("Results")));
    x += btn + 4;
    place(menu, x, top, btn, btn);
    menu->setBackdrop(pictureNamed(prefix + QStringLiteral("Settings")));
    menu->setEnabled(!polling);
    x += btn + 6;
    place(divider, x, top, 2, btn);
    x += 8;

    const int clockWidth = small ? 70 : 77;
    const int countWidth = 60;
    const int textHeight = small ? 23 : 26;
    const int textTop = (h - textHeight) / 2;
    const bool stoppedShown = pc->stopMessageShown;
    place(arrowsCtl, x, (h - 24) / 2, 13, 24, pc->timerArrowsVisible && polling && !stoppedShown);
    // The notice takes the place of the arrows, the clock and the counter, wider when needed.
    const int stoppedWidth = small ? 170 : 195;
    place(stopped, x, textTop, stoppedWidth, textHeight, stoppedShown);
    stopped->setText(QStringLiteral("Polling stopped!"));
    const int stoppedEnd = x + stoppedWidth + 6;
    x += 15;
    place(clockCtl, x, textTop, clockWidth, textHeight, !stoppedShown);
    place(count, x + clockWidth + 4, textTop, countWidth, textHeight, !stoppedShown);
    x += clockWidth + countWidth + 10;
    if (stoppedShown)
        x = std::max(x, stoppedEnd);
    clockCtl->refresh();
    count->refresh();

    // The question-entry page's fields show the model's texts whole.
    txtQuestion->setText(pc->txtQuestion);
    txtAnswer->setText(pc->txtAnswer);

    if (width() != x || height() != h) {
        setMinimumSize(std::min(x, 180), h);
        setBounds(left(), this->top(), x, h);
    }
    linetop->setPoints(0, 0, x, 0);
    linebottom->setPoints(0, h - 1, x, h - 1);
    lineRight->setPoints(x - 1, 0, x - 1, h);
    lineLeft->setPoints(0, 0, 0, h);
    refresh();
}

// ---- the controls ------------------------------------------------------------------------------

namespace {
bool startsPoll(const QString &key)
{
    return key == QLatin1String("\r") || key == QLatin1String("\n") || key == QLatin1String(" ");
}
} // namespace

bool frmCommand::btnPlay_MouseDown(int x, int)
{
    noteCall(QStringLiteral("btnPlay_MouseDown"));
    PollControl *pc = pollControl();
    if (!pc)
        return true;
    if (App::instance().state().IsOldBase() || x < 66 || pc->blnMCOnly) {
        if (pc->playEnabled)
            pc->HandleStartPolling_Push();
    }
    return true;
}

void frmCommand::btnPlay_MouseUp(int x, int y)
{
    noteCall(QStringLiteral("btnPlay_MouseUp"));
    PollControl *pc = pollControl();
    if (!pc || App::instance().state().IsOldBase() || pc->blnMCOnly)
        return;
    if (x >= 66 && y <= btnPlay->height() && fw::ticks() >= std::int64_t(pc->ButtonClickTick) + 150)
        pc->popupSingleButtonToolbar();
}

bool frmCommand::btnPlay_KeyDown(const QString &key)
{
    noteCall(QStringLiteral("btnPlay_KeyDown"));
    PollControl *pc = pollControl();
    if (!pc || !startsPoll(key))
        return false;
    pc->HandleStartPolling_Push();
    return true;
}

bool frmCommand::btnPlaySmall_MouseDown(int x, int)
{
    noteCall(QStringLiteral("btnPlaySmall_MouseDown"));
    PollControl *pc = pollControl();
    if (pc && (x < 50 || pc->blnMCOnly) && pc->playEnabled)
        pc->HandleStartPolling_Push();
    return true;
}

void frmCommand::btnPlaySmall_MouseUp(int x, int y)
{
    noteCall(QStringLiteral("btnPlaySmall_MouseUp"));
    PollControl *pc = pollControl();
    if (!pc || App::instance().state().IsOldBase() || pc->blnMCOnly)
        return;
    if (x >= 50 && y <= btnPlaySmall->height() && fw::ticks() >= std::int64_t(pc->ButtonClickTick) + 150)
        pc->popupSingleButtonToolbar();
}

bool frmCommand::btnPlaySmall_KeyDown(const QString &key)
{
    noteCall(QStringLiteral("btnPlaySmall_KeyDown"));
    PollControl *pc = pollControl();
    if (!pc || !startsPoll(key))
        return false;
    pc->HandleStartPolling_Push();
    return true;
}

bool frmCommand::btnPlayLarge_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnPlayLarge_MouseDown"));
    if (PollControl *pc = pollControl())
        pc->HandleStartPolling_Push();
    return true;
}

bool frmCommand::btnPlayLargeAE_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnPlayLargeAE_MouseDown"));
    if (PollControl *pc = pollControl())
        pc->startTyped(QStringLiteral("Multiple"));
    return true;
}

bool frmCommand::btnPlayLarge123_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnPlayLarge123_MouseDown"));
    if (PollControl *pc = pollControl())
        pc->startTyped(QStringLiteral("Numeric"));
    return true;
}

bool frmCommand::btnPlayLargealpha_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnPlayLargealpha_MouseDown"));
    if (PollControl *pc = pollControl())
        pc->startTyped(QStringLiteral("Alpha"));
    return true;
}

bool frmCommand::stopPressed()
{
    PollControl *pc = pollControl();
    if (!pc || !App::instance().state().blnPollStart)
        return true;
    pc->stopButton();
    return true;
}

void frmCommand::TimerRunPopup_Action()
{
    noteCall(QStringLiteral("TimerRunPopup_Action"));
    TimerRunPopup->setEnabled(false);
    if (PollControl *pc = pollControl())
        pc->TimerRunPopup_Action();
}

bool frmCommand::btnStop_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnStop_MouseDown"));
    return stopPressed();
}

bool frmCommand::btnStopSmall_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnStopSmall_MouseDown"));
    return stopPressed();
}

bool frmCommand::btnStopLarge_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnStopLarge_MouseDown"));
    return stopPressed();
}

bool frmCommand::closePressed()
{
    PollControl *pc = pollControl();
    // The close boxes are off while a poll runs.
    if (!pc || App::instance().state().blnPollStart)
        return true;
    pc->handleClose_Push();
    return true;
}

bool frmCommand::btnCloseMedium_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnCloseMedium_MouseDown"));
    return closePressed();
}

bool frmCommand::btnCloseMedium1_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnCloseMedium1_MouseDown"));
    return closePressed();
}

bool frmCommand::cmdCloseSmall_MouseDown(int, int)
{
    noteCall(QStringLiteral("cmdCloseSmall_MouseDown"));
    return closePressed();
}

bool frmCommand::cmdCloseSmall1_MouseDown(int, int)
{
    noteCall(QStringLiteral("cmdCloseSmall1_MouseDown"));
    return closePressed();
}

bool frmCommand::cmdCloseLarge_MouseDown(int, int)
{
    noteCall(QStringLiteral("cmdCloseLarge_MouseDown"));
    return closePressed();
}

bool frmCommand::cmdCloseLarge1_MouseDown(int, int)
{
    noteCall(QStringLiteral("cmdCloseLarge1_MouseDown"));
    return closePressed();
}

void frmCommand::openFunctionMenu()
{
    PollControl *pc = pollControl();
    if (pc && !App::instance().state().blnPlayAsSat && !pc->winAlertSheetOpen)
        pc->popupFunctionMenu();
}

void frmCommand::btnMenuGo_MouseUp(int, int)
{
    noteCall(QStringLiteral("btnMenuGo_MouseUp"));
    openFunctionMenu();
}

void frmCommand::btnMenuGoSmall_MouseUp(int, int)
{
    noteCall(QStringLiteral("btnMenuGoSmall_MouseUp"));
    openFunctionMenu();
}

void frmCommand::btnMenuGoLarge_MouseUp(int, int)
{
    noteCall(QStringLiteral("btnMenuGoLarge_MouseUp"));
    openFunctionMenu();
}

void frmCommand::clkFuncMenu_Action(int index)
{
    noteCall(QStringLiteral("clkFuncMenu_Action:") + QString::number(index));
    openFunctionMenu();
}

void frmCommand::clkOK_Action()
{
    noteCall(QStringLiteral("clkOK_Action"));
    if (PollControl *pc = pollControl())
        pc->clkOKPush();
}

void frmCommand::moreTime(bool more)
{
    if (PollControl *pc = pollControl())
        pc->stepCountdown(more);
}

void frmCommand::clkInc_Action() { moreTime(true); }
void frmCommand::clkDec_Action() { moreTime(false); }
void frmCommand::UpDownArrowsMedium_Up() { moreTime(true); }
void frmCommand::UpDownArrowsMedium_Down() { moreTime(false); }
void frmCommand::UpDownArrowsSmall_Up() { moreTime(true); }
void frmCommand::UpDownArrowsSmall_Down() { moreTime(false); }

// ---- capture, menus and notices ---------------------------------------------------------------

std::uint32_t frmCommand::captureDisplay()
{
    const frmCommand *bar = existing();
    const int screens = fw::ui::screenCount();
    if (!bar || screens <= 1)
        return 0;
    const int x = bar->left();
    const int y = bar->top();
    for (int i = 0; i < screens; ++i) {
        const fw::ui::ScreenInfo s = fw::ui::screen(i);
        if (x > s.left && x < s.left + s.width && y > s.top && y < s.top + s.height)
            return i == 0 ? 0 : 1;
    }
    return 1;
}

namespace {
void addItems(fw::ui::MenuItem &parent, const std::vector<PollMenuItem> &items)
{
    int n = 0;
    for (const PollMenuItem &item : items) {
        if (item.caption == QLatin1String("-")) {
            parent.appendSeparator();
            continue;
        }
        fw::ui::MenuItem *added = parent.append(QStringLiteral("item%1").arg(n++), item.caption);
        added->autoEnable = false;
        added->setEnabled(item.enabled);
        added->setChecked(item.checked);
        added->tag = fw::Variant(item.tag);
        addItems(*added, item.children);
    }
}
} // namespace

std::optional<QString> frmCommand::popupMenu(const std::vector<PollMenuItem> &items)
{
    fw::ui::PopupMenu menu;
    addItems(menu, items);
    const QPoint at = fw::ui::pointerPosition();
    fw::ui::MenuItem *chosen = menu.popUp(nullptr, at.x(), at.y());
    if (!chosen)
        return std::nullopt;
    return chosen->tag.toText();
}

void frmCommand::showNotice(const QString &text)
{
    fw::ui::beep();
    getPlayObject()->setHelpTag(text);
}

bool frmCommand::resultsPressed()
{
    if (PollControl *pc = pollControl())
        pc->btnDisplayHistogramClick();
    return true;
}

bool frmCommand::btnDisplayHistogram_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnDisplayHistogram_MouseDown"));
    btnDisplayHistogram->setEnabled(false);
    resultsPressed();
    btnDisplayHistogram->setEnabled(true);
    return true;
}

bool frmCommand::btnDisplayHistogramSmall_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnDisplayHistogramSmall_MouseDown"));
    return resultsPressed();
}

bool frmCommand::btnDisplayHistogramLarge_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnDisplayHistogramLarge_MouseDown"));
    return resultsPressed();
}

// The command bar bound to poll control: its buttons, keys and timers call the model, and the
// model's state decides what the bar shows (the look of each toolbar size, the start type's
// picture, the clock, the counter and the "Polling stopped!" notice).
#include "instructor/commandbar/frmCommand.h"

#include "instructor/app/App.h"
#include "instructor/app/CountdownClock.h"
#include "instructor/polling/PollControl.h"
#include "instructor/commandbar/CommandBarLook.h"
#include "instructor/ui/UIDeclares.h"
#include "common/ui/modGraphics.h"
#include "common/ui/modHelp.h"
#include "instructor/commandbar/frmCommandHelper.h"
#include "instructor/app/winDebug.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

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

// A skin by its name; "x24_" and "x48_" pictures are stored as "24x24_" and "48x48_" files.
fw::ui::Picture pictureNamed(const QString &name)
{
    QString file = name;
    if (file.startsWith(QLatin1String("x24_")))
        file = QStringLiteral("24x24_") + file.mid(4);
    else if (file.startsWith(QLatin1String("x48_")))
        file = QStringLiteral("48x48_") + file.mid(4);
    return fw::ui::Picture::named(file + QStringLiteral(".png"));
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
    v.showStartType = [this] {
        const QString &type = App::instance().state().VoteType;
        btnPlay->setBackdrop(pictureNamed(commandbar::startTypePicture(commandbar::BarSize::Medium, type)));
        btnPlaySmall->setBackdrop(pictureNamed(commandbar::startTypePicture(commandbar::BarSize::Small, type)));
    };
    v.resizeToPage = [this](int page) {
        // The animated resize runs the events, and a close handled there unbinds this view
        // (these captures with it) and may delete the bar: the bar is reached through the
        // stack from here on, and only while it stands.
        const QPointer<frmCommand> bar(this);
        ResizeToPage(page);
        if (bar)
            bar->makeGraphicChanges();
    };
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
    v.clocksGoOn = [this] {
        if (PollControl *model = pollControl(); model && model->mode == 1) {
            getClockObject()->refresh(false);
            getCountObject()->refresh(false);
        }
        syncDelayedClose();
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
    // The base's log-in runs the events: the bar may have been closed meanwhile.
    if (isClosed())
        return;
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
    auto stored = [](const char *key) -> std::optional<QString> {
        const fw::Variant v = Preferences::PrefsValue(QString::fromLatin1(key), fw::Variant());
        if (v.isNil())
            return std::nullopt;
        return v.toText();
    };
    commandbar::PlacementInput in;
    for (int i = 0; i < fw::ui::screenCount(); ++i) {
        const fw::ui::ScreenInfo s = fw::ui::screen(i);
        in.screens.push_back({s.left, s.top, s.width, s.height, s.availableLeft, s.availableTop, s.availableWidth,
                              s.availableHeight});
    }
    in.savedLeft = stored("CommandBarLeft");
    in.savedTop = stored("CommandBarTop");
    in.barWidth = width();
    in.barHeight = height();
    in.debug = commandbar::debugOn(stored("showdebug"));
    in.displayedOnSecondScreen = App::instance().blnDisplayedOnSecondScreen;
    in.secondaryOnLeft = in.screens.size() > 1 && modGraphics::IsSecondaryOnLeft();
    const commandbar::Placement p = commandbar::placeBar(in);
    if (p.saveTop)
        Preferences::PrefsSaveSingleValue(QStringLiteral("CommandBarTop"), fw::Variant(QString::number(*p.saveTop)));
    if (p.saveLeft)
        Preferences::PrefsSaveSingleValue(QStringLiteral("CommandBarLeft"), fw::Variant(QString::number(*p.saveLeft)));
    for (const QString &line : p.debugLines)
        winDebug::instance().lstVotes->addRow(line);
    setBounds(p.left, p.top, width(), height());
}

void frmCommand::Moved()
{
    UIDeclares::MakeFloat(*this, false);
    UIDeclares::SetLevel(*this, 51);
    bRefreshDesktop = true;
    if (doneOpening) {
        Preferences::PrefsSaveSingleValue(QStringLiteral("CommandBarTop"), fw::Variant(QString::number(top())));
        Preferences::PrefsSaveSingleValue(QStringLiteral("CommandBarLeft"), fw::Variant(QString::number(left())));
    }
}

void frmCommand::onMouseMove(int, int)
{
    doneOpening = true;
}

void frmCommand::onPaint(fw::ui::Graphics &)
{
    if (NotScrewedUpTop > 0) {
        const int recorded = NotScrewedUpTop;
        NotScrewedUpTop = 0;
        setTop(recorded);
    }
}

bool frmCommand::KeyDown(const QString &key)
{
    if (key == App::keyF1())
        modHelp::showHelp(QStringLiteral("frmWelcome"));
    return false;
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
        // "Quit" in the lost-base alert (this thread's own or another's) ends the reader.
        if (pc && pc->services.quitting && pc->services.quitting())
            return;
        // A read already under way (the heartbeat's, its waits running this thread) takes
        // what waits; a second one would hold both up.
        const bool reading = pc && pc->services.readingVotes && pc->services.readingVotes();
        if (pc && !pc->talkingToBase() && !reading && !App::instance().state().IsOldBase()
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
    // The turn may wait on the base with the events running, and a click meanwhile may close
    // the bar (My Settings does), which is then destroyed before the turn returns: nothing of
    // it is touched after that, and a closed bar wants no further turns.
    const QPointer<frmCommand> alive(this);
    const bool more = pc->UIUpdate();
    if (!alive || closedDown_)
        return false;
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
    if (newHeight > 0 && pc->restorePending) {
        const int h = newHeight;
        newHeight = 0;
        delayClose = false;
        const QPointer<frmCommand> alive(this);
        ResizeToHeight(h);
        if (!alive)
            return;
    }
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

namespace {

// One control of the current size and the field of the look's geometry that stands for it.
struct Binding {
    fw::ui::Control *control;
    commandbar::Ctl commandbar::BarGeometry::*field;
};

commandbar::Ctl readCtl(const fw::ui::Control *c)
{
    return commandbar::Ctl{c->left(), c->top(), c->width(), c->height(), c->visible(), c->enabled(), {}};
}

void writeCtl(fw::ui::Control *c, const commandbar::Ctl &v)
{
    if (c->left() != v.left || c->top() != v.top || c->width() != v.width || c->height() != v.height)
        c->setBounds(v.left, v.top, v.width, v.height);
    c->setVisible(v.visible);
    c->setEnabled(v.enabled);
    if (!v.picture.isEmpty())
        if (auto *canvas = dynamic_cast<fw::ui::Canvas *>(c))
            canvas->setBackdrop(pictureNamed(v.picture));
}

} // namespace

std::optional<QString> frmCommand::storedToolbarSize()
{
    return Preferences::PrefsValue(QStringLiteral("CommandBarSize"), fw::Variant(QStringLiteral("Small"))).toText();
}

int frmCommand::getStopMessageSpacing() const
{
    return commandbar::stopMessageSpacing(storedToolbarSize());
}

bool frmCommand::showingMessage() const
{
    return tmrDelayedClose && tmrDelayedClose->mode() == fw::Timer::Mode::Single && tmrDelayedClose->isEnabled();
}

// Rebuilds the bar for its size and the poll state: the anonymous marker, the toolbar of the
// size, the self-paced trimming, the frame and the bar kept on its display. While "Polling
// stopped!" shows only the stop button's skin is reset: the bar keeps its width.
void frmCommand::makeGraphicChanges()
{
    if (closedDown_ || !tmrDelayedClose)
        return;
    // The animated resize lets the event loop run; a rebuild asked for meanwhile runs once
    // this one has finished, never inside it.
    if (rebuilding_) {
        rebuildAgain_ = true;
        return;
    }
    rebuilding_ = true;
    // A click handled inside the animation may close the bar, whose deferred delete can run
    // there too: a bar destroyed meanwhile is touched no more.
    const QPointer<frmCommand> alive(this);
    do {
        rebuildAgain_ = false;
        rebuildOnce();
        if (!alive)
            return;
    } while (rebuildAgain_ && !closedDown_);
    rebuilding_ = false;
}

void frmCommand::rebuildOnce()
{
    PollControl *pc = pollControl();
    if (pc)
        syncDelayedClose();
    ProgramState &app = App::instance().state();
    const commandbar::BarSize size = commandbar::barSize(storedToolbarSize());
    const bool small = size == commandbar::BarSize::Small;
    PaintMe();
    const bool message = showingMessage();
    PagePanel1->setVisible(false);
    if (message) {
        (small ? btnStopSmall : btnStop)->setBackdrop(pictureNamed(small ? QStringLiteral("btn24_Stop_off")
                                                                         : QStringLiteral("btn_Stop_off")));
        (small ? btnStopSmall : btnStop)->refresh();
    } else {
        using G = commandbar::BarGeometry;
        const std::vector<Binding> bindings = small
            ? std::vector<Binding>{{btnPlaySmall, &G::start}, {btnStopSmall, &G::stop},
                                   {btnDisplayHistogramSmall, &G::results}, {btnMenuGoSmall, &G::menu},
                                   {cmdCloseSmall, &G::close}, {cmdMinSmall, &G::minimise},
                                   {cvsClockSmall, &G::clock}, {UpDownArrowsSmall, &G::arrows},
                                   {cvsCountSmall, &G::counter}, {dividerSmall, &G::divider},
                                   {leftSpacerSmall, &G::endPiece}, {lblMsgSmall, &G::message},
                                   {PagePanelSmall, &G::panel}, {PagePanel2, &G::mediumPanel}}
            : std::vector<Binding>{{btnPlay, &G::start}, {btnStop, &G::stop},
                                   {btnDisplayHistogram, &G::results}, {btnMenuGo, &G::menu},
                                   {btnCloseMedium, &G::close}, {btnMinimizeMedium, &G::minimise},
                                   {cvsClockMedium, &G::clock}, {UpDownArrowsMedium, &G::arrows},
                                   {cvsCountMedium, &G::counter}, {divider32, &G::divider},
                                   {leftSpacerMedium, &G::endPiece}, {lblMsgMedium, &G::message},
                                   {PagePanel2, &G::panel}};
        commandbar::BarGeometry bar;
        for (const Binding &b : bindings)
            bar.*b.field = readCtl(b.control);
        fw::ui::PagePanel *panel = small ? PagePanelSmall : PagePanel2;
        bar.panelPage = panel->value();
        bar.windowLeft = left();
        bar.windowTop = top();
        bar.windowWidth = width();
        bar.windowHeight = height();
        commandbar::LayoutState state;
        state.polling = app.blnPollStart;
        state.selfPaced = app.blnSelfPacedRunning;
        state.mcOnly = pc ? pc->blnMCOnly : App::instance().blnMCOnly;
        state.oldBase = app.IsOldBase();
        state.singleButton = blnSingleButtonToolbar;
        state.voteType = app.VoteType;
        commandbar::layout(size, bar, state);
        app.VoteType = state.voteType;
        if (app.blnSelfPacedRunning) {
            for (fw::ui::Canvas *c : {btnDisplayHistogramSmall, btnDisplayHistogramLarge, btnDisplayHistogram})
                c->setHelpTag(QStringLiteral("Display/Hide progress"));
            commandbar::trimForSelfPaced(bar);
        }
        for (const Binding &b : bindings)
            writeCtl(b.control, bar.*b.field);
        panel->setValue(bar.panelPage);
        if (pc)
            (small ? btnPlaySmall : btnPlay)->setEnabled(pc->playEnabled);
        if (!small) {
            cmdClose->setEnabled(bar.cmdButtonsEnabled);
            cmdMinimize->setEnabled(bar.cmdButtonsEnabled);
        }
        // The other sizes' pieces stay out of sight.
        for (fw::ui::Control *c : std::initializer_list<fw::ui::Control *>{
                 canvasBackground, cvsCountLarge, PagePanelLarge, leftSpacerLarge, cvsClockLarge, txtStoppedLarge,
                 small ? static_cast<fw::ui::Control *>(leftSpacerMedium) : leftSpacerSmall,
                 small ? static_cast<fw::ui::Control *>(cvsCountMedium) : cvsCountSmall,
                 small ? static_cast<fw::ui::Control *>(cvsClockMedium) : cvsClockSmall,
                 small ? static_cast<fw::ui::Control *>(txtStoppedMedium) : txtStoppedSmall})
            c->setVisible(false);
        if (small)
            PagePanel2->setVisible(false);
        else
            PagePanelSmall->setVisible(false);
        if (bar.windowWidth != width() || bar.windowHeight != height()) {
            setMinimumSize(std::min(bar.windowWidth, 100), std::min(bar.windowHeight, 30));
            if (!UIDeclares::SmoothMovement(*this, top(), left(), bar.windowWidth, bar.windowHeight))
                return; // destroyed meanwhile
        }
        makeCommandBar_BORDERS();
        keepOnOwnDisplay();
        refresh();
    }
    showPollState();
    if (!app.blnPollStart)
        fw::ui::setApplicationCursor(fw::ui::MouseCursor::Arrow);
    HandleGraphButton();
    // The question-entry page's fields show the model's texts whole.
    if (pc) {
        txtQuestion->setText(pc->txtQuestion);
        txtAnswer->setText(pc->txtAnswer);
    }
    refresh();
}

// What the vote loop shows of a poll: the arrows beside a running countdown, and once the time
// is out "Polling stopped!" at the clock's place instead of the clock, arrows and counter.
void frmCommand::showPollState()
{
    PollControl *pc = pollControl();
    const bool polling = App::instance().state().blnPollStart;
    const bool stopped = pc && pc->stopMessageShown;
    CountdownClock *clockCtl = getClockObject();
    fw::ui::Label *label = getStopMessageObject();
    if (stopped) {
        label->setText(smallToolbar() ? QStringLiteral(" Polling stopped!") : QStringLiteral("Polling stopped!"));
        label->setBounds(clockCtl->left() + getStopMessageSpacing(), clockCtl->top(), label->width(), label->height());
        label->setVisible(true);
        clockCtl->setVisible(false);
        getUpDownArrowObject()->setVisible(false);
        getCountObject()->setVisible(false);
    } else {
        label->setVisible(false);
        clockCtl->setVisible(true);
        getUpDownArrowObject()->setVisible(polling && pc && pc->timerArrowsVisible);
        if (App::instance().state().blnSelfPacedRunning)
            getCountObject()->setVisible(false);
    }
    clockCtl->refresh();
    getCountObject()->refresh();
}

void frmCommand::PaintMe()
{
    PollControl *pc = pollControl();
    getMessageObject()->setVisible(pc && pc->blnAnonymousPolling);
}

void frmCommand::HandleGraphButton()
{
    const bool selfPaced = App::instance().state().blnSelfPacedRunning;
    if (btnDisplayHistogram->visible())
        btnDisplayHistogram->setBackdrop(pictureNamed(commandbar::resultsPicture(commandbar::BarSize::Medium, selfPaced)));
    if (btnDisplayHistogramLarge->visible())
        btnDisplayHistogramLarge->setBackdrop(
            pictureNamed(selfPaced ? QStringLiteral("x48_sppDataButton") : QStringLiteral("x48_graphButton")));
    if (btnDisplayHistogramSmall->visible())
        btnDisplayHistogramSmall->setBackdrop(pictureNamed(commandbar::resultsPicture(commandbar::BarSize::Small, selfPaced)));
}

// The one-pixel frame, with the medium page panel as the reference in both sizes.
void frmCommand::makeCommandBar_BORDERS()
{
    const int w = width();
    const int h = height();
    const int pl = PagePanel2->left();
    linetop->setPoints(pl, 0, pl + w, 0);
    PagePanel2->setHeight(h);
    linebottom->setPoints(pl, PagePanel2->height() - 1, pl + w, PagePanel2->height() - 1);
    lineRight->setPoints(w - 1, 0, w - 1, PagePanel2->height());
    lineLeft->setPoints(0, 0, 0, PagePanel2->height());
}

// A bar straddling its display's right edge is pulled back onto it. The display is the one
// the bar stands on (its left edge inside it), so a bar on a second display is kept there.
void frmCommand::keepOnOwnDisplay()
{
    const int screens = fw::ui::screenCount();
    int index = App::instance().blnDisplayedOnSecondScreen && screens > 1 ? 1 : 0;
    for (int i = 0; i < screens; ++i) {
        const fw::ui::ScreenInfo s = fw::ui::screen(i);
        if (left() >= s.left && left() < s.left + s.width && top() >= s.top && top() < s.top + s.height) {
            index = i;
            break;
        }
    }
    const fw::ui::ScreenInfo display = fw::ui::screen(index);
    const int edge = display.left + display.width;
    const int newLeft = commandbar::keepOnDisplay(left(), width(), edge);
    if (newLeft != left())
        setBounds(newLeft, top(), width(), height());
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

// Every stop button: poll control stops the poll (or, confirmed, the self-paced test); then
// the plain start button of a multiple-choice-only course lights, and the small bar gives up
// the focus. A stop that ended the class has closed the bar: nothing of it is touched then.
bool frmCommand::stopPressed(fw::ui::Canvas *button)
{
    PollControl *pc = pollControl();
    if (!pc)
        return true;
    const QPointer<frmCommand> alive(this);
    pc->stopButton();
    if (!alive || closedDown_ || button == btnStopLarge)
        return true;
    fw::ui::Canvas *play = button == btnStopSmall ? btnPlaySmall : btnPlay;
    if (play->visible() && pc->blnMCOnly)
        play->setBackdrop(pictureNamed(button == btnStopSmall ? QStringLiteral("btn24_Start_on")
                                                              : QStringLiteral("btn_Start_on")));
    if (button == btnStopSmall)
        if (QWidget *w = widget())
            w->setFocus();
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
    return stopPressed(btnStop);
}

bool frmCommand::btnStopSmall_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnStopSmall_MouseDown"));
    return stopPressed(btnStopSmall);
}

bool frmCommand::btnStopLarge_MouseDown(int, int)
{
    noteCall(QStringLiteral("btnStopLarge_MouseDown"));
    return stopPressed(btnStopLarge);
}

bool frmCommand::closePressed()
{
    if (opening_) {
        closeAfterOpening_ = true;
        return true;
    }
    PollControl *pc = pollControl();
    // The close boxes are off while a poll runs, and while a start or stop is under way: its
    // waits and the bar's animated resize run the events, and a close met there would end the
    // class (its session freed) beneath the start or stop.
    if (!pc || App::instance().state().blnPollStart || pc->busy())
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

// Every press changes the length of the clock of the current size, at once; the rest of the
// poll follows the poll control's clock, which takes the same length.
void frmCommand::moreTime(int step)
{
    using commandbar::TimeStep;
    const auto kind = static_cast<TimeStep>(step);
    const bool countUp = commandbar::countsUp(
        Preferences::PrefsValue(QStringLiteral("TimerMode"), fw::Variant(QStringLiteral("Up"))).toText());
    if (!commandbar::timeStepActs(kind, countUp, App::instance().state().blnSelfPacedRunning))
        return;
    CountdownClock *shown = getClockObject();
    const int length = commandbar::steppedLength(kind, shown->duration, App::instance().intCountDownIncValue);
    for (CountdownClock *c : {cvsClockSmall, cvsClockMedium, cvsClockLarge})
        c->duration = length;
    if (PollControl *pc = pollControl())
        pc->clock.setDuration(length);
    shown->refresh(true);
}

void frmCommand::clkInc_Action() { moreTime(int(commandbar::TimeStep::Increase)); }
void frmCommand::clkDec_Action() { moreTime(int(commandbar::TimeStep::Decrease)); }
void frmCommand::UpDownArrowsMedium_Up() { moreTime(int(commandbar::TimeStep::ArrowUp)); }
void frmCommand::UpDownArrowsMedium_Down() { moreTime(int(commandbar::TimeStep::ArrowDown)); }
void frmCommand::UpDownArrowsSmall_Up() { moreTime(int(commandbar::TimeStep::ArrowUp)); }
void frmCommand::UpDownArrowsSmall_Down() { moreTime(int(commandbar::TimeStep::ArrowDown)); }
void frmCommand::UpDownArrowsLarge_Up() { moreTime(int(commandbar::TimeStep::ArrowUp)); }
void frmCommand::UpDownArrowsLarge_Down() { moreTime(int(commandbar::TimeStep::ArrowDown)); }

// The ten opacity levels; the bar shows no control for them, so its contextual click opens
// them as the transparency ball would.
void frmCommand::popupTransparencyMenu()
{
    PollControl *pc = pollControl();
    const QString limit = pc ? pc->strTransparentLimit : QString();
    std::vector<PollMenuItem> items;
    for (const commandbar::TransparencyEntry &e : commandbar::transparencyEntries(limit))
        items.push_back(PollMenuItem{e.text, e.tag, true, e.checked, {}});
    const std::optional<QString> chosen = popupMenu(items);
    if (!chosen)
        return;
    if (pc)
        pc->strTransparentLimit = chosen->trimmed();
    setAlpha(commandbar::opacityForTag(*chosen));
}

bool frmCommand::Canvas3_MouseDown(int, int)
{
    noteCall(QStringLiteral("Canvas3_MouseDown"));
    popupTransparencyMenu();
    return true;
}

bool frmCommand::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::ContextMenu && !closedDown_) {
        popupTransparencyMenu();
        return true;
    }
    return FadeWindow::eventFilter(watched, event);
}

// ---- minimising and height ------------------------------------------------------------------

bool frmCommand::handle_this_ToggleMinimize()
{
    PollControl *pc = pollControl();
    if (winAlertShhhheet || (pc && pc->winAlertSheetOpen))
        return false;
    blnThis_Minimized = !blnThis_Minimized;
    this_ToggleMinimize();
    return true;
}

void frmCommand::this_ToggleMinimize()
{
    if (!blnThis_Minimized) {
        for (fw::ui::Canvas *c : {btnMinimizeMedium, cmdMinLarge, cmdMinSmall})
            c->setHelpTag(QStringLiteral("Minimize toolbar"));
        const QPointer<frmCommand> alive(this);
        makeGraphicChanges();
        if (!alive)
            return;
        btnMinimizeMedium->setBackdrop(pictureNamed(QStringLiteral("btn_Min_on")));
        cmdMinSmall->setBackdrop(pictureNamed(QStringLiteral("btn24_Min_on")));
        return;
    }
    fw::ui::Canvas *minimise = getMinimizeObject();
    const int collapsed = commandbar::collapsedWidth(minimise->left(), minimise->width());
    if (minWidth() > collapsed)
        setMinimumSize(collapsed, minHeight());
    if (!UIDeclares::SmoothMovement(*this, top(), left(),
                                    commandbar::collapsedWidth(minimise->left(), minimise->width()), height()))
        return;
    lineRight->setPoints(width() - 1, 0, width() - 1, PagePanel2->height());
    for (fw::ui::Canvas *c : {btnMinimizeMedium, cmdMinSmall})
        c->setHelpTag(QStringLiteral("Maximize toolbar"));
    btnMinimizeMedium->setBackdrop(pictureNamed(QStringLiteral("btn_Max_on")));
    cmdMinSmall->setBackdrop(pictureNamed(QStringLiteral("btn24_Max_on")));
}

#define MINIMISE_BUTTON(method)                                                                                        \
    bool frmCommand::method(int, int)                                                                                  \
    {                                                                                                                  \
        noteCall(QStringLiteral(#method));                                                                             \
        return handle_this_ToggleMinimize();                                                                           \
    }
MINIMISE_BUTTON(btnMinimizeMedium_MouseDown)
MINIMISE_BUTTON(btnMinimizeMedium1_MouseDown)
MINIMISE_BUTTON(cmdMinSmall_MouseDown)
MINIMISE_BUTTON(cmdMinSmall1_MouseDown)
MINIMISE_BUTTON(cmdMinLarge_MouseDown)
MINIMISE_BUTTON(cmdMinLarge1_MouseDown)
#undef MINIMISE_BUTTON

// The window manager's own minimise ("the Dock" of the original platform is the task bar).
void frmCommand::cmdMinimize_Action()
{
    noteCall(QStringLiteral("cmdMinimize_Action"));
    if (QWidget *w = widget())
        w->showMinimized();
}

void frmCommand::ResizeToHeight(int h)
{
    if (delayClose || showingMessage()) {
        newHeight = h; // the delayed close applies the last one asked for
        return;
    }
    // The display the bar stands on, not always the main one.
    fw::ui::ScreenInfo display = fw::ui::screen(0);
    for (int i = 0; i < fw::ui::screenCount(); ++i) {
        const fw::ui::ScreenInfo s = fw::ui::screen(i);
        if (left() >= s.left && left() < s.left + s.width && top() >= s.top && top() < s.top + s.height) {
            display = s;
            break;
        }
    }
    const int t = commandbar::resizedTop(top(), height(), h, display.top + display.height);
    UIDeclares::SmoothMovement(*this, t, left(), width(), h);
}

void frmCommand::ResizeToPage(int page)
{
    if (page == -1) {
        if (height() != PagePanel1->top())
            ResizeToHeight(height());
        return;
    }
    PagePanel1->setValue(page);
    if (page == 1)
        getUpDownArrowObject()->setVisible(true);
}

// ---- hover ------------------------------------------------------------------------------------

// The buttons light up under the pointer; one marker for the whole bar, so a picture changes
// once on entering and once on leaving, not at every movement.
void frmCommand::hover(fw::ui::Canvas *button, int kind, std::optional<int> x)
{
    const ProgramState &app = App::instance().state();
    const bool small = button == btnMenuGoSmall || button == btnDisplayHistogramSmall || button == btnStopSmall
                       || button == cmdCloseSmall || button == cmdMinSmall;
    commandbar::HoverState state;
    state.polling = app.blnPollStart;
    state.oldBase = app.IsOldBase();
    state.selfPaced = app.blnSelfPacedRunning;
    state.minimised = blnThis_Minimized;
    state.visible = button->visible();
    const auto size = small ? commandbar::BarSize::Small : commandbar::BarSize::Medium;
    const auto which = static_cast<commandbar::HoverButton>(kind);
    const commandbar::HoverResult r = x ? commandbar::hoverMove(which, size, state, lastx, *x)
                                        : commandbar::hoverExit(which, size, state, lastx);
    if (r.picture)
        button->setBackdrop(pictureNamed(*r.picture));
    lastx = r.lastx;
}

#define HOVER_BUTTON(control, kind)                                                                                    \
    void frmCommand::control##_MouseMove(int x, int)                                                                   \
    {                                                                                                                  \
        noteCall(QStringLiteral(#control "_MouseMove"));                                                               \
        hover(control, int(commandbar::HoverButton::kind), x);                                                         \
    }                                                                                                                  \
    void frmCommand::control##_MouseExit() { hover(control, int(commandbar::HoverButton::kind), std::nullopt); }

HOVER_BUTTON(btnMenuGo, Menu)
HOVER_BUTTON(btnDisplayHistogram, Results)
HOVER_BUTTON(btnStop, Stop)
HOVER_BUTTON(btnCloseMedium, Close)
HOVER_BUTTON(btnMinimizeMedium, Minimise)
HOVER_BUTTON(btnMenuGoSmall, Menu)
HOVER_BUTTON(btnDisplayHistogramSmall, Results)
HOVER_BUTTON(btnStopSmall, Stop)
HOVER_BUTTON(cmdCloseSmall, Close)
HOVER_BUTTON(cmdMinSmall, Minimise)

#undef HOVER_BUTTON

void frmCommand::startHover(fw::ui::Canvas *button, std::optional<int> x)
{
    const ProgramState &app = App::instance().state();
    PollControl *pc = pollControl();
    commandbar::StartHoverState state;
    state.oldBase = app.IsOldBase();
    state.mcOnly = pc ? pc->blnMCOnly : App::instance().blnMCOnly;
    state.voteType = app.VoteType;
    state.visible = button->visible();
    const auto size = button == btnPlaySmall ? commandbar::BarSize::Small : commandbar::BarSize::Medium;
    // The strip's picture is compared by identity, as the pictures are shared.
    QString current;
    if (x) {
        const QString strip = commandbar::startHoverMove(size, state, -1, 1000, QString()).picture.value_or(QString());
        if (!strip.isEmpty() && button->backdrop() == pictureNamed(strip))
            current = strip;
    }
    const commandbar::HoverResult r = x ? commandbar::startHoverMove(size, state, lastx, *x, current)
                                        : commandbar::startHoverExit(size, state, lastx);
    if (r.picture)
        button->setBackdrop(pictureNamed(*r.picture));
    lastx = r.lastx;
}

void frmCommand::btnPlay_MouseMove(int x, int)
{
    noteCall(QStringLiteral("btnPlay_MouseMove"));
    startHover(btnPlay, x);
}
void frmCommand::btnPlay_MouseExit() { startHover(btnPlay, std::nullopt); }
void frmCommand::btnPlaySmall_MouseMove(int x, int)
{
    noteCall(QStringLiteral("btnPlaySmall_MouseMove"));
    startHover(btnPlaySmall, x);
}
void frmCommand::btnPlaySmall_MouseExit() { startHover(btnPlaySmall, std::nullopt); }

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

std::function<void()> &frmCommand::loginStatusHook()
{
    static std::function<void()> hook;
    return hook;
}

void frmCommand::cmdLog_Action()
{
    if (loginStatusHook())
        loginStatusHook()();
}

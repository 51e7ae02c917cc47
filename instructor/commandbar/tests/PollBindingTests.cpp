// The command bar bound to poll control: clicks call the model, the model's state shows on the
// bar, and a closed bar ends its class session once. With VOTTLE_BAR_SHOTS set to a folder the
// bar is saved there at each size, idle and polling.
#include "common/session/SelfPaced.h"
#include "instructor/commandbar/frmCommand.h"
#include "instructor/commandbar/frmCommandHelper.h"
#include "framework/ui/ModalHook.h"

#include "common/base/Preferences.h"
#include "framework/core/Clock.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Screen.h"
#include "instructor/app/App.h"
#include "instructor/app/CountdownClock.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"
#include "instructor/ui/CommandBarLink.h"
#include "instructor/ui/InstructorUI.h"

#include "instructor/ui/UIDeclares.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace {

struct PollBindingTest : ::testing::Test {
    fw::testing::TempDir dir;
    instructor::InstructorContext context;
    std::unique_ptr<App> app;
    std::unique_ptr<Voting> voting;
    std::unique_ptr<PollControl> control;
    QStringList scripts;
    int startWindows = 0;

    void SetUp() override
    {
        app = std::make_unique<App>();
        app->setState(&context);
        context.rootFolder = fw::FolderItem(dir.path());
        context.RunBaseless = true;
        fw::ui::setScreensOverride(std::vector<fw::ui::ScreenInfo>{{0, 0, 1440, 900, 0, 22, 1440, 878}});
        InstructorUI::install(*app);
        UIDeclares::setAnimationDuration(0);
        // The program's own skins, so that the bar is drawn as it ships.
        fw::ui::Picture::setResourcesFolder(QStringLiteral(TEST_DATA_DIR "/../../../Resources"));
        CommandBarLink::setCommandBar(nullptr);
        size(QStringLiteral("Normal"));
        voting = std::make_unique<Voting>(context);
        PollControl::Services s;
        s.triggerEvent = [this](const QString &event) {
            if (event != QLatin1String("PollProgress"))
                scripts << event;
        };
        control = std::make_unique<PollControl>(*voting, s);
        frmCommand::setPollControl(control.get());
        frmCommand::showStartWindowHook() = [this] { ++startWindows; };
    }
    void TearDown() override
    {
        if (frmCommand *bar = frmCommand::existing())
            bar->close();
        QCoreApplication::processEvents();
        frmCommand::setPollControl(nullptr);
        frmCommand::showStartWindowHook() = nullptr;
        frmCommand::setMUITimer(nullptr);
        CommandBarLink::setCommandBar(nullptr);
        fw::ui::setScreensOverride(std::nullopt);
        UIDeclares::setAnimationDuration(120);
        fw::ui::Picture::setResourcesFolder(QString());
        control.reset();
        app->setState(nullptr);
        app.reset();
    }
    static void size(const QString &value)
    {
        Preferences::PrefsSetValue("CommandBarSize", fw::Variant(value));
    }
    static void shot(frmCommand &bar, const QString &name)
    {
        const QByteArray folder = qgetenv("VOTTLE_BAR_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        bar.widget()->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

TEST_F(PollBindingTest, ClicksDriveTheModelAndTheBarShowsItsState)
{
    fw::ScopedVirtualClock clock;
    clock.advance(5000);
    frmCommand &bar = frmCommand::instance();
    EXPECT_TRUE(context.blnShowingCommandBar);
    EXPECT_FALSE(bar.btnStop->visible());
    EXPECT_TRUE(bar.btnPlay->visible() && bar.btnPlay->enabled());
    EXPECT_TRUE(bar.btnCloseMedium->visible());
    shot(bar, QStringLiteral("medium-idle"));

    // The start button's left part starts a poll; the bar shows the polling state.
    bar.btnPlay->MouseDown(10, 10);
    EXPECT_EQ(control->mode, 1);
    EXPECT_TRUE(context.blnPollStart);
    EXPECT_TRUE(bar.btnStop->visible());
    EXPECT_FALSE(bar.btnPlay->visible());
    EXPECT_EQ(bar.btnStop->left(), 45); // in the start button's place
    EXPECT_EQ((std::pair{bar.width(), bar.height()}), (std::pair{412, 48}));
    EXPECT_FALSE(bar.btnCloseMedium->enabled()); // no closing while a poll runs
    EXPECT_EQ(scripts, QStringList({"PollStart"}));
    EXPECT_EQ(bar.txtQuestion->text(), QStringLiteral("Question 1"));
    EXPECT_TRUE(bar.cvsClockMedium->running());
    clock.advance(1000);
    shot(bar, QStringLiteral("medium-polling"));
    // The close box does nothing while polling.
    bar.btnCloseMedium->MouseDown(2, 2);
    EXPECT_FALSE(control->sessionEnded());

    // The stop button stops it.
    clock.advance(2000);
    bar.btnStop->MouseDown(5, 5);
    EXPECT_EQ(control->mode, -1);
    EXPECT_FALSE(bar.btnStop->visible());
    EXPECT_EQ(bar.width(), 217);
    EXPECT_EQ(scripts, QStringList({"PollStart", "PollEnd"}));

    // The small bar, the same state machine.
    size(QStringLiteral("Small"));
    bar.makeGraphicChanges();
    EXPECT_TRUE(bar.PagePanelSmall->visible());
    EXPECT_FALSE(bar.PagePanel2->visible());
    EXPECT_EQ(bar.height(), 34);
    shot(bar, QStringLiteral("small-idle"));
    clock.advance(3000);
    bar.btnPlaySmall->MouseDown(5, 5);
    EXPECT_EQ(control->mode, 1);
    EXPECT_TRUE(bar.btnStopSmall->visible());
    EXPECT_EQ(bar.width(), 340);
    shot(bar, QStringLiteral("small-polling"));
    clock.advance(3000);
    bar.btnStopSmall->MouseDown(5, 5);
    EXPECT_EQ(control->mode, -1);

    // The close box ends the class once: the bar closes, the start window comes back.
    bar.cmdCloseSmall->MouseDown(2, 2);
    EXPECT_TRUE(control->sessionEnded());
    EXPECT_EQ(frmCommand::existing(), nullptr);
    EXPECT_EQ(startWindows, 1);
    EXPECT_FALSE(context.blnShowingCommandBar);
    EXPECT_FALSE(voting->haveSession());
}

// The window manager's close (its title-bar button, Alt+F4) is the bar's close box: refused
// while a poll runs, the end of the class otherwise. The bar's companion is never mapped.
TEST_F(PollBindingTest, TheWindowManagersCloseIsTheBarsCloseBox)
{
    fw::ScopedVirtualClock clock;
    clock.advance(5000);
    frmCommand &bar = frmCommand::instance();
    ASSERT_NE(frmCommandHelper::existing(), nullptr);
    EXPECT_FALSE(frmCommandHelper::existing()->visible());
    EXPECT_FALSE(frmCommandHelper::existing()->widget()->isVisible());
    const auto windowManagerClose = [&bar] {
        QCloseEvent request;
        QCoreApplication::sendEvent(bar.widget(), &request);
    };
    bar.btnPlay->MouseDown(10, 10);
    ASSERT_EQ(control->mode, 1);
    windowManagerClose();
    EXPECT_FALSE(control->sessionEnded());
    EXPECT_NE(frmCommand::existing(), nullptr);
    clock.advance(3000);
    bar.btnStop->MouseDown(5, 5);
    windowManagerClose();
    EXPECT_TRUE(control->sessionEnded());
    EXPECT_EQ(frmCommand::existing(), nullptr);
    EXPECT_EQ(frmCommandHelper::existing(), nullptr);
    EXPECT_EQ(startWindows, 1);
}

// The question list chosen for a class goes with its bar: the bar opened on it shows its panel
// a second later; its close closes the panel and forgets the file, so that the next bar arms no
// panel and its timer, fired anyway, shows none.
TEST_F(PollBindingTest, TheClassesQuestionListGoesWithItsBar)
{
    fw::ScopedVirtualClock clock;
    int shownPanels = 0, closedPanels = 0;
    control->services.showQuestionListPanel = [&] {
        ++shownPanels;
        control->questionListPanelOpen = true;
    };
    control->services.closeQuestionListPanel = [&] {
        closedPanels += control->questionListPanelOpen ? 1 : 0;
        control->questionListPanelOpen = false;
    };
    const QString list = dir.write(QStringLiteral("QuestionList.csv"), "\"QLCSV\"\r\n");
    app->fiChosenQuestionList = fw::FolderItem(list);
    frmCommand &bar = frmCommand::instance();
    ASSERT_TRUE(bar.tmrQuestionInformation->isEnabled());
    bar.tmrQuestionInformation_Action();
    EXPECT_EQ(shownPanels, 1);
    EXPECT_FALSE(control->chosenQuestionList.isEmpty());

    bar.btnCloseMedium->MouseDown(2, 2);
    ASSERT_EQ(frmCommand::existing(), nullptr);
    EXPECT_EQ(closedPanels, 1);
    EXPECT_TRUE(app->fiChosenQuestionList.isNull());
    EXPECT_TRUE(control->chosenQuestionList.isEmpty());

    control->sessionOpened();
    frmCommand &next = frmCommand::instance();
    EXPECT_FALSE(next.tmrQuestionInformation->isEnabled());
    next.tmrQuestionInformation_Action();
    EXPECT_EQ(shownPanels, 1);
    // The counters end here; the bar that tear-down closes reaches no panel call.
    control->services.showQuestionListPanel = nullptr;
    control->services.closeQuestionListPanel = nullptr;
}

TEST_F(PollBindingTest, AnAutomaticStopKeepsTheNoticeUntilTheDelayedRestore)
{
    fw::ScopedVirtualClock clock;
    Preferences::PrefsSetValue("TimerMode", fw::Variant(QStringLiteral("Down")));
    Preferences::PrefsSetValue("Timer", fw::Variant(QStringLiteral("0:05")));
    context.settings = [](const QString &key) -> std::optional<QString> {
        const fw::Variant v = Preferences::PrefsValue(key, fw::Variant());
        return v.isNil() ? std::nullopt : std::optional<QString>(v.toText());
    };
    clock.advance(5000);
    frmCommand &bar = frmCommand::instance();
    bar.btnPlay->MouseDown(10, 10);
    ASSERT_EQ(control->mode, 1);
    EXPECT_TRUE(bar.UpDownArrowsMedium->visible());
    // The heartbeat's turns run the countdown out.
    for (int i = 0; i < 400 && control->mode == 1; ++i) {
        bar.UIUpdate();
        clock.advance(20);
    }
    EXPECT_EQ(control->mode, -1);
    EXPECT_TRUE(bar.txtStoppedMedium->visible());
    EXPECT_FALSE(bar.cvsClockMedium->visible());
    EXPECT_EQ(bar.tmrDelayedClose->mode(), fw::Timer::Mode::Single);
    shot(bar, QStringLiteral("medium-stopped"));
    clock.advance(5100);
    QCoreApplication::processEvents();
    EXPECT_FALSE(control->stopMessageShown);
    EXPECT_FALSE(bar.txtStoppedMedium->visible());
    EXPECT_TRUE(bar.cvsClockMedium->visible());
    EXPECT_EQ(bar.tmrDelayedClose->mode(), fw::Timer::Mode::Off);
    Preferences::PrefsSetValue("TimerMode", fw::Variant(QStringLiteral("Up")));
    Preferences::PrefsSetValue("Timer", fw::Variant(QString()));
}

// A turn of the heartbeat reads what waits at the base, and the base's wait runs the events:
// a click handled there may close the bar (My Settings does), whose deferred delete then runs
// inside the same wait. The bar is gone when the turn returns: the turn touches nothing of it
// and the heartbeat, with no window left, stops.
TEST_F(PollBindingTest, ABarDestroyedInsideItsOwnTurnEndsTheHeartbeat)
{
    fw::ScopedVirtualClock clock;
    clock.advance(5000);
    QPointer<frmCommand> bar = &frmCommand::instance();
    FadeTimer &heartbeat = bar->uiTimer();
    ASSERT_TRUE(heartbeat.contains(bar.data()));
    context.RunBaseless = false;
    context.BASEVERSION = 87;
    int waiting = 1;
    int reads = 0;
    control->services.baseConnected = [] { return true; };
    control->services.reportsWaiting = [&waiting] { return waiting; };
    control->services.readVotes = [&] {
        ++reads;
        waiting = 0;
        QEventLoop wait;
        QMetaObject::invokeMethod(
            &wait,
            [&wait] {
                if (frmCommand *open = frmCommand::existing())
                    open->close();
                // The wait goes on past what the close left to do.
                QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        wait.exec();
        return true;
    };
    clock.advance(10);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(bar.isNull());
    EXPECT_EQ(heartbeat.count(), 0);
    EXPECT_FALSE(heartbeat.isRunning());
    context.RunBaseless = true;
}

// The stop narrows the bar in animated steps, which run the events: a poll is started and
// stopped with `meet` run inside those steps.
struct StopResizeTest : PollBindingTest {
    int met = 0;
    QPointer<frmCommand> stopMeeting(const std::function<void(frmCommand &)> &meet)
    {
        fw::ScopedVirtualClock clock;
        clock.advance(5000);
        UIDeclares::setAnimationDuration(120);
        QPointer<frmCommand> bar = &frmCommand::instance();
        bar->btnPlay->MouseDown(10, 10);
        EXPECT_EQ(control->mode, 1);
        EXPECT_EQ(bar->width(), 412);
        clock.advance(3000);
        QMetaObject::invokeMethod(
            qApp,
            [this, meet] {
                if (frmCommand *open = frmCommand::existing()) {
                    ++met;
                    meet(*open);
                }
            },
            Qt::QueuedConnection);
        bar->btnStop->MouseDown(5, 5);
        EXPECT_EQ(met, 1);
        EXPECT_EQ(control->mode, -1);
        return bar;
    }
};

// A close of the bar met there (the way My Settings closes it) ends the class, and the bar's
// deferred delete runs inside the same animation: the rest of the stop touches neither the
// gone bar nor the freed session.
TEST_F(StopResizeTest, ABarClosedThereIsTouchedNoMore)
{
    const QPointer<frmCommand> bar = stopMeeting([](frmCommand &open) { open.close(); });
    EXPECT_TRUE(bar.isNull());
    EXPECT_TRUE(control->sessionEnded());
    EXPECT_EQ(voting->CurrentSession(false), nullptr);
}

// A press on the close box met there is not taken: the class goes on, and the box closes the
// bar once the stop has ended.
TEST_F(StopResizeTest, TheCloseBoxIsOffThere)
{
    const QPointer<frmCommand> bar = stopMeeting([](frmCommand &open) { open.btnCloseMedium->MouseDown(5, 5); });
    ASSERT_FALSE(bar.isNull());
    EXPECT_FALSE(control->sessionEnded());
    EXPECT_EQ(startWindows, 0);
    bar->btnCloseMedium->MouseDown(5, 5);
    EXPECT_TRUE(control->sessionEnded());
    EXPECT_EQ(startWindows, 1);
    EXPECT_EQ(frmCommand::existing(), nullptr);
}

// A stopped poll's clock stops where it was, on the bar and in the model: nothing a stop leaves
// armed keeps counting while the bar is idle (redrawn by the mouse or a change of type).
TEST_F(PollBindingTest, AStopFreezesThePollClock)
{
    fw::ScopedVirtualClock clock;
    clock.advance(5000);
    frmCommand &bar = frmCommand::instance();
    bar.btnPlay->MouseDown(10, 10);
    ASSERT_EQ(control->mode, 1);
    clock.advance(90000);
    bar.UIUpdate();
    (void)bar.cvsClockMedium->render();
    EXPECT_EQ(bar.cvsClockMedium->lastStringDrawn, QStringLiteral("1:30"));
    bar.btnStop->MouseDown(5, 5);
    ASSERT_EQ(control->mode, -1);
    clock.advance(37000);
    bar.UIUpdate();
    (void)bar.cvsClockMedium->render();
    EXPECT_EQ(bar.cvsClockMedium->lastStringDrawn, QStringLiteral("1:30"));
    EXPECT_FALSE(bar.cvsClockMedium->running());
    EXPECT_FALSE(control->clock.running());
    // A change of the start type redraws the bar with the same time.
    control->cmmSingleButtonToolbar(QStringLiteral("123"));
    (void)bar.cvsClockMedium->render();
    EXPECT_EQ(bar.cvsClockMedium->lastStringDrawn, QStringLiteral("1:30"));
    // The next poll's clock starts from 0 again.
    clock.advance(3000);
    bar.btnPlay->MouseDown(10, 10);
    ASSERT_EQ(control->mode, 1);
    clock.advance(2000);
    (void)bar.cvsClockMedium->render();
    EXPECT_EQ(bar.cvsClockMedium->lastStringDrawn, QStringLiteral("0:02"));
}

// A script shows a box through the poll's end: a poll of 0:15, the box open from 2 s to 32 s of
// it, raised by a vote (beneath the heartbeat's turn, also one that runs inside the wait of the
// bar's base reader) or by the poll's start (beneath the start, the turns going on). Beneath it
// the bar's clock goes on, the poll ends at 15 s, and a vote sent 7 s after the end is not
// recorded.
TEST_F(PollBindingTest, APollsClockAndEndGoOnBeneathAScriptsBox)
{
    const std::pair<const char *, bool> cases[] = {{"vote", false}, {"vote", true}, {"PollStart", false}};
    for (const auto &[boxed, insideRead] : cases) {
        SCOPED_TRACE(std::string(boxed) + (insideRead ? " inside a base read" : ""));
        control->services.readingVotes = [insideRead = insideRead] { return insideRead; };
        fw::ScopedVirtualClock clock;
        Preferences::PrefsSetValue("TimerMode", fw::Variant(QStringLiteral("Down")));
        Preferences::PrefsSetValue("Timer", fw::Variant(QStringLiteral("0:15")));
        context.settings = [](const QString &key) -> std::optional<QString> {
            const fw::Variant v = Preferences::PrefsValue(key, fw::Variant());
            return v.isNil() ? std::nullopt : std::optional<QString>(v.toText());
        };
        clock.advance(5000);
        frmCommand &bar = frmCommand::instance();
        double started = 0;
        const auto pollMs = [&started] { return static_cast<int>((fw::microseconds() - started) / 1000); };
        const auto queue = [this](std::int32_t remote, const char *vote) {
            voting->CurrentSession(false)->voteQueue.append(remote, QString::fromLatin1(vote));
        };
        QStringList shown;
        bool shownBox = false;
        // The box's own event loop, as the teacher leaves it open.
        const auto box = [&] {
            shownBox = true;
            bool early = false, late = false;
            for (int step = 1; pollMs() < 32000; ++step) {
                clock.advance(20);
                QCoreApplication::processEvents();
                // What the bar last drew (it draws when it is asked to), every 4 s.
                if (step % 200 == 0)
                    shown << bar.cvsClockMedium->lastStringDrawn;
                if (!early && pollMs() >= 2000) {
                    early = true;
                    if (qstrcmp(boxed, "PollStart") == 0)
                        queue(0x111111, "A");
                }
                if (!late && pollMs() >= 22000) {
                    late = true;
                    queue(0x222222, "B");
                }
            }
        };
        voting->hooks.triggerEvent = [&](const QString &event, const QStringList &) {
            if (event == QLatin1String(boxed) && !shownBox)
                box();
            return false;
        };
        control->services.triggerEvent = [&](const QString &event) {
            if (event == QLatin1String(boxed) && !shownBox)
                box();
        };
        started = fw::microseconds();
        bar.btnPlay->MouseDown(10, 10);
        if (qstrcmp(boxed, "vote") == 0) {
            ASSERT_EQ(control->mode, 1);
            clock.advance(2000);
            queue(0x111111, "A");
        }
        // The heartbeat takes the votes on its own timer, as in the program.
        for (int i = 0; i < 400 && !shownBox; ++i)
            clock.advance(5);
        ASSERT_TRUE(shownBox);
        for (int i = 0; i < 200; ++i)
            clock.advance(5);
        EXPECT_EQ(control->mode, -1);
        instructor::PollData *poll = voting->CurrentSession(false)->poll(-1);
        ASSERT_TRUE(poll && poll->StartDate && poll->StopDate);
        const double lasted = poll->StopDate->totalSeconds() - poll->StartDate->totalSeconds();
        EXPECT_GE(lasted, 15.0);
        EXPECT_LE(lasted, 15.4);
        EXPECT_EQ(poll->uniqueVoteCount(), 1);
        EXPECT_TRUE(shown.size() >= 3 && shown[0] != shown[1] && shown.last() == "0:00") << shown.join(' ').toStdString();
        if (frmCommand *open = frmCommand::existing())
            open->close();
        QCoreApplication::processEvents();
    }
    Preferences::PrefsSetValue("TimerMode", fw::Variant(QStringLiteral("Up")));
    Preferences::PrefsSetValue("Timer", fw::Variant(QString()));
}

// The bar's buttons carry their help tags as tool tips, shown although the bar never takes
// the focus.
TEST_F(PollBindingTest, TheBarsButtonsShowTheirHelpTags)
{
    frmCommand &bar = frmCommand::instance();
    EXPECT_TRUE(bar.widget()->testAttribute(Qt::WA_AlwaysShowToolTips));
    for (fw::ui::Control *c : std::initializer_list<fw::ui::Control *>{bar.btnPlay, bar.btnStop, bar.clkInc}) {
        EXPECT_FALSE(c->helpTag().isEmpty()) << c->name().toStdString();
        EXPECT_EQ(c->widget()->toolTip(), c->helpTag());
    }
}

} // namespace

namespace {

struct BarLookTest : PollBindingTest {
    void countDownFrom(const QString &timer)
    {
        Preferences::PrefsSetValue("TimerMode", fw::Variant(QStringLiteral("Down")));
        Preferences::PrefsSetValue("Timer", fw::Variant(timer));
        context.settings = [](const QString &key) -> std::optional<QString> {
            const fw::Variant v = Preferences::PrefsValue(key, fw::Variant());
            return v.isNil() ? std::nullopt : std::optional<QString>(v.toText());
        };
    }
    void TearDown() override
    {
        Preferences::PrefsSetValue("TimerMode", fw::Variant(QStringLiteral("Up")));
        Preferences::PrefsSetValue("Timer", fw::Variant(QString()));
        PollBindingTest::TearDown();
    }
};

// The arrows and the question page's buttons step the running countdown by their own rules; the
// poll's clock follows, so the time-out comes when the bar's clock says.
TEST_F(BarLookTest, ArrowsStepTheCountdownTheBarShows)
{
    fw::ScopedVirtualClock clock;
    countDownFrom(QStringLiteral("1:00"));
    clock.advance(5000);
    frmCommand &bar = frmCommand::instance();
    bar.btnPlay->MouseDown(10, 10);
    ASSERT_EQ(control->mode, 1);
    ASSERT_EQ(bar.cvsClockMedium->duration, 60);
    bar.UpDownArrowsMedium_Down();
    EXPECT_EQ(bar.cvsClockMedium->duration, 40);
    bar.clkDec_Action();
    EXPECT_EQ(bar.cvsClockMedium->duration, 35);
    bar.UpDownArrowsLarge_Up(); // any size's arrows act on the current size's clock
    EXPECT_EQ(bar.cvsClockMedium->duration, 55);
    EXPECT_EQ(control->clock.duration(), 55);
    bar.clkInc_Action();
    EXPECT_EQ(control->clock.duration(), 75);

    // Counting up, only a self-paced test lets the arrows act; the page's buttons never.
    Preferences::PrefsSetValue("TimerMode", fw::Variant(QStringLiteral(" up ")));
    bar.UpDownArrowsMedium_Up();
    bar.clkInc_Action();
    EXPECT_EQ(control->clock.duration(), 75);
    context.blnSelfPacedRunning = true;
    bar.UpDownArrowsSmall_Down();
    bar.clkDec_Action();
    EXPECT_EQ(control->clock.duration(), 55);
    context.blnSelfPacedRunning = false;
}

TEST_F(BarLookTest, MinimiseCollapsesToTheButtonAndAnAlertSheetRefuses)
{
    size(QStringLiteral("Small"));
    frmCommand &bar = frmCommand::instance();
    ASSERT_EQ(bar.width(), 160);
    EXPECT_TRUE(bar.cmdMinSmall->MouseDown(3, 3));
    EXPECT_TRUE(bar.blnThis_Minimized);
    EXPECT_EQ(bar.width(), bar.cmdMinSmall->left() + bar.cmdMinSmall->width() + 8);
    EXPECT_EQ(bar.cmdMinSmall->helpTag(), QStringLiteral("Maximize toolbar"));
    control->winAlertSheetOpen = true;
    EXPECT_FALSE(bar.cmdMinSmall->MouseDown(3, 3));
    EXPECT_TRUE(bar.blnThis_Minimized);
    control->winAlertSheetOpen = false;
    EXPECT_TRUE(bar.cmdMinSmall->MouseDown(3, 3));
    EXPECT_FALSE(bar.blnThis_Minimized);
    EXPECT_EQ(bar.width(), 160);
    EXPECT_EQ(bar.cmdMinSmall->helpTag(), QStringLiteral("Minimize toolbar"));
}

// The bar opens where it was left; moves are saved only once the pointer has been over it.
TEST_F(BarLookTest, TheBarOpensWhereItWasLeft)
{
    Preferences::PrefsSetValue("CommandBarLeft", fw::Variant(QStringLiteral("300")));
    Preferences::PrefsSetValue("CommandBarTop", fw::Variant(QStringLiteral("890")));
    frmCommand &bar = frmCommand::instance();
    EXPECT_EQ(bar.left(), 300);
    EXPECT_EQ(bar.top(), 20); // it would hang below the screen
    bar.mouseDown(100, 10); // a drag before the pointer has moved over the bar is not kept
    bar.mouseDrag(120, 30);
    EXPECT_EQ((std::pair{bar.left(), bar.top()}), (std::pair{320, 40}));
    EXPECT_EQ(Preferences::PrefsValue("CommandBarLeft", fw::Variant()).toText(), QStringLiteral("300"));
    bar.mouseMove(100, 10);
    bar.mouseDown(100, 10);
    bar.mouseDrag(110, 20);
    EXPECT_EQ(Preferences::PrefsValue("CommandBarLeft", fw::Variant()).toText(), QStringLiteral("330"));
    EXPECT_EQ(Preferences::PrefsValue("CommandBarTop", fw::Variant()).toText(), QStringLiteral("50"));
    EXPECT_TRUE(bar.bRefreshDesktop);
    bar.close();
    QCoreApplication::processEvents();

    frmCommand &again = frmCommand::instance();
    EXPECT_EQ((std::pair{again.left(), again.top()}), (std::pair{330, 50}));
    ASSERT_NE(frmCommandHelper::existing(), nullptr);
    EXPECT_EQ(frmCommandHelper::existing()->title(), QStringLiteral("Vottle 6"));
    EXPECT_GT(frmCommandHelper::existing()->top(), 878);
    again.close();
    EXPECT_EQ(frmCommandHelper::existing(), nullptr);
    Preferences::PrefsSetValue("CommandBarLeft", fw::Variant(QStringLiteral("0")));
    Preferences::PrefsSetValue("CommandBarTop", fw::Variant(QStringLiteral("20")));
}

// Every skin a layout or the pointer gives the buttons is one of the program's pictures.
TEST_F(BarLookTest, ButtonsShowTheProgramsSkinsAndLightUnderThePointer)
{
    auto skin = [](const char *name) { return fw::ui::Picture::named(QString::fromLatin1(name) + ".png"); };
    for (const char *setting : {"Normal", "Small"}) {
        size(QString::fromLatin1(setting));
        frmCommand &bar = frmCommand::instance();
        const bool small = QString::fromLatin1(setting) == QLatin1String("Small");
        fw::ui::Canvas *menu = small ? bar.btnMenuGoSmall : bar.btnMenuGo;
        for (fw::ui::Canvas *c : {bar.getPlayObject(), bar.getCloseObject(), bar.getMinimizeObject(), menu,
                                  small ? bar.btnDisplayHistogramSmall : bar.btnDisplayHistogram})
            EXPECT_FALSE(c->backdrop().isNull()) << setting << " " << c->name().toStdString();
        EXPECT_EQ(bar.getPlayObject()->backdrop(), skin(small ? "btn24_Start_MC" : "btn_Start_MC"));
        menu->MouseMove(4, 4);
        EXPECT_EQ(menu->backdrop(), skin(small ? "btn24_Settings_on" : "btn_Settings_on"));
        EXPECT_EQ(bar.lastx, 4);
        menu->MouseExit();
        EXPECT_EQ(bar.lastx, -1);
        bar.getPlayObject()->MouseMove(small ? 55 : 70, 4); // the type menu's strip
        EXPECT_EQ(bar.getPlayObject()->backdrop(), skin(small ? "btn24_Start_MC_menu" : "btn_Start_MC_menu"));
        bar.getPlayObject()->MouseMove(5, 4);
        EXPECT_EQ(bar.getPlayObject()->backdrop(), skin(small ? "btn24_Start_MC_on" : "btn_Start_MC_on"));
        EXPECT_FALSE(bar.getPlayObject()->backdrop().isNull());
        bar.getPlayObject()->MouseExit();
        bar.getPlayObject()->MouseDown(5, 5); // a poll: the stop button and the greyed skins
        fw::ui::Canvas *stop = small ? bar.btnStopSmall : bar.btnStop;
        EXPECT_EQ(stop->backdrop(), skin(small ? "btn24_Stop" : "btn_Stop"));
        EXPECT_EQ(bar.getCloseObject()->backdrop(), skin(small ? "btn24_Close_off" : "btn_Close_off"));
        EXPECT_FALSE(bar.getCloseObject()->backdrop().isNull());
        EXPECT_FALSE(menu->backdrop().isNull());
        menu->MouseMove(4, 4); // no lighting while polling
        EXPECT_EQ(bar.lastx, -1);
        stop->MouseDown(5, 5);
        bar.close();
        QCoreApplication::processEvents();
    }
}

// The remote's scroll steps the type: both sizes' start buttons take its skin, whichever shows.
TEST_F(BarLookTest, TheRemotesScrollReskinsBothStartButtons)
{
    auto skin = [](const QString &name) { return fw::ui::Picture::named(name + ".png"); };
    for (const char *setting : {"Normal", "Small"}) {
        size(QString::fromLatin1(setting));
        frmCommand &bar = frmCommand::instance();
        context.VoteType = QStringLiteral("Multiple");
        for (const char *type : {"Num", "Alpha", "MC"}) {
            control->ScrollButton(true);
            EXPECT_EQ(bar.btnPlay->backdrop(), skin(QStringLiteral("btn_Start_") + type)) << setting << " " << type;
            EXPECT_EQ(bar.btnPlaySmall->backdrop(), skin(QStringLiteral("btn24_Start_") + type)) << setting << " " << type;
        }
        bar.close();
        QCoreApplication::processEvents();
    }
}

// The contextual click offers the ten levels; a choice applies at once and is marked next time.
TEST_F(BarLookTest, ContextClickOffersTheTransparencyLevels)
{
    frmCommand &bar = frmCommand::instance();
    fw::ui::ScriptedAnswers answers;
    answers.then(QStringLiteral("30%")).then(fw::ui::ScriptedAnswers::Escape);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QCoreApplication::sendEvent(bar.widget(), &event);
    EXPECT_NEAR(bar.fw::ui::Window::alpha(), 0.7, 0.01);
    EXPECT_EQ(control->strTransparentLimit, QStringLiteral("0.7"));
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].buttons.size(), 10);
    bar.Canvas3->MouseDown(1, 1); // dismissed: nothing changes
    EXPECT_NEAR(bar.fw::ui::Window::alpha(), 0.7, 0.01);
    EXPECT_EQ(control->strTransparentLimit, QStringLiteral("0.7"));
}

TEST_F(PollBindingTest, TheBarsOpeningRunsAPreparedSelfPacedTestOnce)
{
    int runs = 0;
    session::SelfPaced::RunHandler = [&](session::SelfPaced &) { ++runs; };
    context.SelfPacedObject = std::make_unique<session::SelfPaced>();
    frmCommand::instance().close();
    EXPECT_EQ(runs, 0); // a test that is not marked to start waits

    context.SelfPacedObject->blnStartAsSoonAsPossible = true;
    frmCommand::instance();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(context.SelfPacedObject->blnStartAsSoonAsPossible);
    session::SelfPaced::RunHandler = nullptr;
}

} // namespace


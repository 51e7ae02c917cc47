// The command bar bound to poll control: clicks call the model, the model's state shows on the
// bar, and a closed bar ends its class session once. With VOTTLE_BAR_SHOTS set to a folder the
// bar is saved there at each size, idle and polling.
#include "common/session/SelfPaced.h"
#include "instructor/commandbar/frmCommand.h"

#include "common/base/Preferences.h"
#include "framework/core/Clock.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Screen.h"
#include "instructor/app/App.h"
#include "instructor/app/CountdownClock.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/ui/CommandBarLink.h"
#include "instructor/ui/InstructorUI.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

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
    EXPECT_FALSE(bar.btnStop->enabled());
    EXPECT_TRUE(bar.btnPlay->enabled());
    EXPECT_TRUE(bar.btnCloseMedium->visible());
    shot(bar, QStringLiteral("medium-idle"));

    // The start button's left part starts a poll; the bar shows the polling state.
    bar.btnPlay->MouseDown(10, 10);
    EXPECT_EQ(control->mode, 1);
    EXPECT_TRUE(context.blnPollStart);
    EXPECT_TRUE(bar.btnStop->enabled());
    EXPECT_FALSE(bar.btnPlay->enabled());
    EXPECT_FALSE(bar.btnCloseMedium->visible()); // no closing while a poll runs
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
    EXPECT_FALSE(bar.btnStop->enabled());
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
    EXPECT_TRUE(bar.btnStopSmall->enabled());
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

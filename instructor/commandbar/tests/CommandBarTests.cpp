/*
 * Drives the real command bar window without a user and checks what it exposes: its controls, its
 * timers and threads, the size setting, and how it opens and closes. A fixture sets up the app,
 * one fixed screen and the Small size. Tests then take the bar from instance(), or create a
 * subclass that they own and whose actions are replaced by counters. Pushes, timer periods and
 * painting are triggered by hand, with a virtual clock where time matters. The bar link,
 * heartbeat, hooks and preferences are static and outlast a test, so tear-down closes the bar
 * first, clears the link and the heartbeat next, and frees the app last.
 */
#include "instructor/commandbar/frmCommand.h"

#include "common/base/Preferences.h"
#include "framework/core/Clock.h"
#include "framework/rt/Events.h"
#include "framework/rt/Thread.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Panels.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Screen.h"
#include "instructor/app/App.h"
#include "instructor/app/CountdownClock.h"
#include "instructor/ui/CommandBarLink.h"
#include "instructor/ui/InstructorUI.h"

#include "instructor/ui/UIDeclares.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <set>

namespace {

// Every test starts with no bar open. Code that needs different app state, such as a newer base
// version, has to set it before the bar is created, because the bar reads it while opening.
struct CommandBarTest : ::testing::Test {
    std::unique_ptr<App> app;
    void SetUp() override
    {
        // The app comes first, since install() is handed a reference to it.
        app = std::make_unique<App>();
        // A fixed screen keeps placement independent of the display of the machine that runs the
        // tests.
        fw::ui::setScreensOverride(std::vector<fw::ui::ScreenInfo>{{0, 0, 1440, 900, 0, 22, 1440, 878}});
        InstructorUI::install(*app);
        // Tear-down puts 120 back, so a test that needs animated steps has to set its own
        // duration.
        UIDeclares::setAnimationDuration(0);
        CommandBarLink::setCommandBar(nullptr);
        // The size getters read this preference, so pinning it keeps a value left by an earlier
        // test from choosing other controls.
        Preferences::PrefsSetValue("CommandBarSize", fw::Variant(QStringLiteral("Small")));
    }
    void TearDown() override
    {
        // existing() returns null when no bar is open, whereas instance() would create one here
        // just to close it.
        if (frmCommand *bar = frmCommand::existing())
            bar->close();
        // What close() left queued runs now, while the app and the heartbeat are still there.
        QCoreApplication::processEvents();
        // The heartbeat is shared by all bars and survives their closing. Without this, the
        // heartbeat test, which expects none at its start, would depend on the order of the tests.
        frmCommand::setMUITimer(nullptr);
        CommandBarLink::setCommandBar(nullptr);
        fw::ui::setScreensOverride(std::nullopt);
        UIDeclares::setAnimationDuration(120);
        app.reset();
    }
};

// A bar whose poll commands only count their calls.
class CountingBar : public frmCommand {
public:
    // One counter for each overridden action. The overrides take the place of the real handlers,
    // so a count shows that a push, a timer or a thread reached its method without starting a poll
    // or talking to a base.
    int starts = 0, logs = 0, posts = 0, delayedCloses = 0, asyncRuns = 0;
    void cmdStartPolling_Action() override { ++starts; }
    void cmdLog_Action() override { ++logs; }
    void cmdPostTotals_Action() override { ++posts; }
    void tmrDelayedClose_Action() override { ++delayedCloses; }
    void ThreadAsyncWithBase_Run() override { ++asyncRuns; }
};

// The base reader lets events through while it reads; one of them may destroy the bar that
// owns the reader (the program quitting, say). The bar's end must not unwind the reader under
// that event (the program aborted); the reader ends once the events are done, and never goes
// back into the bar.
std::unique_ptr<frmCommand> g_drainingBar;
// Set when the reader's loop runs to its end, which means that control came back into a destroyed
// bar. Nothing sets it back to false.
bool g_readerWentOn = false;

// Its reader destroys the bar from inside its own event loop. The bar has to be held by
// g_drainingBar, as that is the pointer the queued lambda resets.
class DrainingBar : public frmCommand {
public:
    void ThreadAsyncWithBase_Run() override
    {
        // A zero timer does not fire here but on a later turn of the events, so the bar is
        // destroyed beneath doEvents() and not beneath this call.
        QTimer::singleShot(0, [] { g_drainingBar.reset(); });
        // One turn should be enough for the timer; the other turns give a reader that wrongly goes
        // on the chance to reach the flag below.
        for (int i = 0; i < 100; ++i)
            fw::doEvents(0);
        g_readerWentOn = true;
    }
};

TEST_F(CommandBarTest, TheBarDestroyedWhileItsReaderLetsEventsThroughEndsTheReader)
{
    g_drainingBar = fw::ui::Window::create<DrainingBar>();
    g_drainingBar->ThreadAsyncWithBase->run();
    // reset() stores null before it deletes the bar, so a null pointer alone does not prove that
    // the reader has ended; the live thread count is awaited too. The limit of 1000 turns makes a
    // stuck reader a failed check instead of a hang.
    for (int i = 0; i < 1000 && (g_drainingBar || fw::Thread::liveCount() > 0); ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(g_drainingBar, nullptr);
    EXPECT_EQ(fw::Thread::liveCount(), 0);
    EXPECT_FALSE(g_readerWentOn);
}

TEST_F(CommandBarTest, OneBarAtATimeAndAFreshOneAfterAClose)
{
    // Asking for the existing bar must not create one; the first instance() call below does that.
    EXPECT_EQ(frmCommand::existing(), nullptr);
    frmCommand &first = frmCommand::instance();
    EXPECT_EQ(&frmCommand::instance(), &first);
    EXPECT_EQ(CommandBarLink::existingCommandBar(), &first);
    EXPECT_TRUE(first.visible());
    EXPECT_TRUE(app->state().blnShowingCommandBar);

    // These three values differ from the defaults (-1, 2 and an empty string), so a second bar
    // that shared state with the first would show them.
    first.mode = 1;
    first.BaseMultiple = 10;
    first.lcdActual[0] = "Q1";
    first.close();
    EXPECT_FALSE(app->state().blnShowingCommandBar);
    // The closed bar is forgotten at once, before any events run, so instance() cannot hand it out
    // again.
    EXPECT_EQ(frmCommand::existing(), nullptr);
    QCoreApplication::processEvents();

    frmCommand &second = frmCommand::instance();
    EXPECT_EQ(second.mode, -1);
    EXPECT_EQ(second.BaseMultiple, 2);
    EXPECT_EQ(second.intRequest_Total, 2);
    EXPECT_TRUE(second.blnBringToFront);
    EXPECT_TRUE(second.blnSingleButtonToolbar);
    EXPECT_EQ(second.lastx, -1);
    EXPECT_EQ(second.studentcount, 20);
    // The two display lists start with three empty entries, so indexes 0 to 2 can be assigned
    // directly, as done above with lcdActual[0]. Answers and tempPolls start with no entries.
    EXPECT_EQ(second.lcdActual, QStringList({"", "", ""}));
    EXPECT_EQ(second.lcdDesired, QStringList({"", "", ""}));
    EXPECT_TRUE(second.Answers.isEmpty());
    EXPECT_TRUE(second.tempPolls.empty());
}

TEST_F(CommandBarTest, EveryControlIsBuiltByNameAndIndex)
{
    frmCommand &bar = frmCommand::instance();
    // 94 declared controls, three of them arrays: 102 in all, of which 13 timers and threads.
    EXPECT_EQ(bar.controls().size(), 89u);
    // The arrays have 7, 2 and 2 members, so 94 - 3 + 11 = 102 objects. Taking away these 9 timers
    // and the 4 threads leaves the 89 controls above.
    EXPECT_EQ(bar.timers().size(), 9u);
    EXPECT_EQ(bar.threads().size(), 4u);
    // The lookup by name and index must give the same object as the member array, or code using
    // one would miss changes made through the other.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(bar.control("clkFuncMenu", i), bar.clkFuncMenu[i]) << i;
    EXPECT_EQ(bar.control("lblQuestion", 1), bar.lblQuestion[1]);
    EXPECT_EQ(bar.control("cvsBorder", 0), bar.cvsBorder[0]);
    // Array members in the order the layout makes them.
    std::vector<int> funcOrder, borderOrder;
    for (fw::ui::Control *c : bar.controls()) {
        if (c->name() == "clkFuncMenu")
            funcOrder.push_back(c->index());
        if (c->name() == "cvsBorder")
            borderOrder.push_back(c->index());
    }
    // Creation order is not index order: member 5 comes first and member 0 last. Code walking
    // controls() must therefore read index() and not count positions.
    EXPECT_EQ(funcOrder, (std::vector<int>{5, 6, 1, 2, 3, 4, 0}));
    EXPECT_EQ(borderOrder, (std::vector<int>{1, 0}));

    struct Place { const char *name; int left, top, width, height; const char *helpTag; };
    const Place places[] = {
        {"canvasBackground", 433, 62, 402, 50, ""},
        {"btnPlayLargeAE", 433, 537, 48, 50, "Start polling A-E question"},
        {"btnCloseMedium1", 9, 9, 16, 15, "Exit Vottle"},
        {"cmdCloseLarge1", 277, 545, 23, 23, "Exit"},
        {"cmdMinSmall1", 753, 410, 12, 12, "Minimize"},
        {"cmdMinSmall", 757, 410, 12, 12, "Minimize toolbar"},
        {"btnDisplayHistogramSmall", 837, 393, 28, 28, "Display/Hide results"},
        {"clkInc", 113, 164, 15, 15, "Increase time remaining"},
        {"clkDec", 113, 178, 15, 15, "Decrease time remaining"},
        {"Canvas3", 560, 80, 16, 14, "Transparency"},
        {"cvsClockMedium", 196, 66, 67, 26, "Time remaining"},
        {"cvsCountSmall", 951, 276, 64, 23, ""},
        {"txtStoppedLarge", 546, 241, 261, 47, ""},
        {"cmdPostTotals", 355, 467, 141, 20, ""},
    };
    for (const Place &p : places) {
        fw::ui::Control *c = bar.control(p.name);
        // A misspelt or missing name ends the test here, before the null pointer is used below.
        ASSERT_NE(c, nullptr) << p.name;
        EXPECT_EQ(c->left(), p.left) << p.name;
        EXPECT_EQ(c->top(), p.top) << p.name;
        EXPECT_EQ(c->width(), p.width) << p.name;
        EXPECT_EQ(c->height(), p.height) << p.name;
        EXPECT_EQ(c->helpTag(), QString::fromLatin1(p.helpTag)) << p.name;
    }
    // The leading space belongs to the small bar's text; the medium one has none.
    EXPECT_EQ(bar.txtStoppedSmall->text(), " Polling stopped!");
    EXPECT_EQ(bar.txtStoppedMedium->text(), "Polling stopped!");
    EXPECT_EQ(bar.lblQuestion[0]->text(), "Question:");
    EXPECT_EQ(bar.lblQuestion[1]->text(), "Answer:");
    EXPECT_EQ(bar.lblQuestion[0]->textFont(), "Trebuchet MS");
    EXPECT_EQ(bar.StaticText1->text(), "Polling stopped!");
    EXPECT_EQ(bar.lineRight->borderColor(), QColor(192, 192, 192));
}

TEST_F(CommandBarTest, PagesShowTheirFirstPanelAndTheQuestionPageIsNeverOnScreen)
{
    frmCommand &bar = frmCommand::instance();
    for (fw::ui::PagePanel *page : {bar.PagePanelLarge, bar.PagePanel2, bar.PagePanelSmall})
        EXPECT_EQ(page->value(), 0);
    EXPECT_EQ(bar.PagePanel1->panelCount(), 4);
    for (fw::ui::Canvas *second : {bar.cmdCloseLarge1, bar.cmdMinLarge1, bar.btnCloseMedium1, bar.btnMinimizeMedium1,
                                   bar.cmdCloseSmall1, bar.cmdMinSmall1}) {
        // isShown() also takes the enclosing page into account. These controls lie on a second
        // page, so they are off screen while their panel's value is 0.
        EXPECT_FALSE(second->isShown()) << second->name().toStdString();
    }
    // The question-entry page is hidden once the bar opens; choosing a page keeps it hidden,
    // while its fields go on holding their texts.
    EXPECT_FALSE(bar.PagePanel1->visible());
    // Choosing a page changes the value without making the panel visible, so clkInc stays off
    // screen although its page is now the current one.
    bar.PagePanel1->setValue(1);
    EXPECT_FALSE(bar.clkInc->isShown());
    // The two trailing blanks must survive, since the text is kept as given and not trimmed.
    bar.txtQuestion->setText("Question 12  ");
    EXPECT_EQ(bar.txtQuestion->text(), "Question 12  ");
    // A page panel shows only its current page's controls.
    bar.PagePanel1->setVisible(true);
    // clkInc lies on page 1, chosen above while the panel was hidden, and clkOK on page 0. Setting
    // the value back to 0 swaps them.
    EXPECT_TRUE(bar.clkInc->isShown());
    EXPECT_FALSE(bar.clkOK->isShown());
    bar.PagePanel1->setValue(0);
    EXPECT_TRUE(bar.clkOK->isShown());
    EXPECT_FALSE(bar.clkInc->isShown());
}

TEST_F(CommandBarTest, TheSizeSettingPicksTheSmallOrMediumControls)
{
    frmCommand &bar = frmCommand::instance();
    struct Case { const char *value; bool small; };
    // Surrounding blanks and letter case do not matter: "  sMALL " counts as Small. Other values,
    // the empty one and "Large" included, give the medium controls.
    for (const Case &c : {Case{"Small", true}, Case{"  sMALL ", true}, Case{"SMALL", true}, Case{"Normal", false},
                          Case{"", false}, Case{"Large", false}}) {
        // The setting changes while the bar is open, so the getters must read it on each call and
        // not remember the size they opened with.
        Preferences::PrefsSetValue("CommandBarSize", fw::Variant(QString::fromLatin1(c.value)));
        EXPECT_EQ(bar.getPanelObject(), c.small ? bar.PagePanelSmall : bar.PagePanel2) << c.value;
        EXPECT_EQ(bar.getPlayObject(), c.small ? bar.btnPlaySmall : bar.btnPlay) << c.value;
        EXPECT_EQ(bar.getClockObject(), c.small ? bar.cvsClockSmall : bar.cvsClockMedium) << c.value;
        EXPECT_EQ(bar.getCountObject(), c.small ? bar.cvsCountSmall : bar.cvsCountMedium) << c.value;
        EXPECT_EQ(bar.getStopMessageObject(), c.small ? bar.txtStoppedSmall : bar.txtStoppedMedium) << c.value;
        EXPECT_EQ(bar.getUpDownArrowObject(), c.small ? bar.UpDownArrowsSmall : bar.UpDownArrowsMedium) << c.value;
    }
}

TEST_F(CommandBarTest, TimersStartInTheirModesAndOpeningSwitchesThemOff)
{
    // The clock is replaced before the bar exists, so its timers run on virtual time from the
    // start.
    fw::ScopedVirtualClock clock;
    frmCommand &bar = frmCommand::instance();
    struct Expect { const char *name; fw::Timer::Mode mode; int period; };
    const Expect expected[] = {
        {"tmrDelayedClose", fw::Timer::Mode::Off, 5000},
        {"tmrCheckPolling", fw::Timer::Mode::Multiple, 1000},
        {"TimerRegister", fw::Timer::Mode::Multiple, 200},
        {"tmrAutoDemo", fw::Timer::Mode::Multiple, 500},
        {"tmrQuestionInformation", fw::Timer::Mode::Multiple, 1000},
        {"tmrTestAutovote", fw::Timer::Mode::Multiple, 200},
        {"TimerRunPopup", fw::Timer::Mode::Single, 500},
        {"timerTest", fw::Timer::Mode::Multiple, 200},
        {"tmrCheckVotesNetvottle_NotPolling", fw::Timer::Mode::Multiple, 2000},
    };
    // Equal sizes keep the indexing below in range. The order matters as well, since each timer is
    // compared with the row at its own position.
    ASSERT_EQ(bar.timers().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        CommandBarTimer *t = bar.timers()[i];
        EXPECT_EQ(t->name, expected[i].name);
        EXPECT_EQ(t->mode(), expected[i].mode) << t->name.toStdString();
        EXPECT_EQ(t->period(), expected[i].period) << t->name.toStdString();
        EXPECT_EQ(t->Window(), &bar);
        EXPECT_EQ(t->className(), "frmCommand." + t->name);
        // After the open event only timerTest runs (no question list was chosen).
        EXPECT_EQ(t->isRunning(), t->name == "timerTest") << t->name.toStdString();
    }
    std::vector<QString> threadNames;
    for (CommandBarThread *t : bar.threads()) {
        threadNames.push_back(t->name);
        EXPECT_EQ(t->priority(), 5);
        EXPECT_EQ(t->stackSize(), 0);
    }
    EXPECT_EQ(threadNames, (std::vector<QString>{"thNetvottle", "ThreadAsyncWithBase", "thNetvottle_NotPolling",
                                                 "thStartPolling_Netvottle"}));
    // timerTest fires to no effect.
    clock.advance(1000);
    // 1000 ms at a period of 200 ms makes 5 fires. The empty handlerCalls() below shows that none
    // of them reached a handler.
    EXPECT_EQ(bar.timerTest->fireCount(), 5);
    EXPECT_TRUE(bar.handlerCalls().empty());
}

TEST_F(CommandBarTest, TheHiddenLogButtonShowsTheLoginStatusWindow)
{
    frmCommand &bar = frmCommand::instance();
    bar.cmdLog->push(); // nothing set: nothing happens
    int shown = 0;
    frmCommand::loginStatusHook() = [&shown] { ++shown; };
    bar.cmdLog->push();
    // The hook is static and its lambda refers to the local counter, so it has to be cleared
    // before that counter goes out of scope.
    frmCommand::loginStatusHook() = nullptr;
    EXPECT_EQ(shown, 1);
}

TEST_F(CommandBarTest, PaneChildLinksAreWeakAndIndexesAreKept)
{
    // A timer that no bar built: it has no window and its index is 0 until one is set.
    CommandBarTimer loose;
    EXPECT_EQ(loose.Window(), nullptr);
    EXPECT_EQ(loose._Index(), 0);
    loose._SetIndex(7);
    EXPECT_EQ(loose._Index(), 7);
    {
        frmCommand &bar = frmCommand::instance();
        loose._SetWindow(&bar);
        // Linking the same window a second time must change nothing.
        loose._SetWindow(&bar);
        EXPECT_EQ(loose.Window(), &bar);
        bar.close();
        QCoreApplication::processEvents();
        // processEvents() called outside a running event loop leaves deferred deletes queued, so
        // they are sent explicitly. After this the reference to the bar is dead, which is why it
        // lives in an inner block.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The bar is gone; the link does not keep it alive and reads as none.
    EXPECT_EQ(loose.Window(), nullptr);
    loose._SetWindow(nullptr);
    EXPECT_EQ(loose.Window(), nullptr);
}

TEST_F(CommandBarTest, HiddenCommandButtonsRunTheirMethodsWhenPushed)
{
    auto bar = fw::ui::Window::create<CountingBar>();
    EXPECT_FALSE(bar->cmdStartPolling->visible());
    EXPECT_FALSE(bar->cmdLog->visible());
    // push() runs the action although the button is hidden, so other code can use these buttons as
    // commands.
    bar->cmdStartPolling->push();
    bar->cmdLog->push();
    bar->cmdPostTotals->push();
    EXPECT_EQ(bar->starts, 1);
    EXPECT_EQ(bar->logs, 1);
    EXPECT_EQ(bar->posts, 1);
    // A function-menu member reaches the one method with its own index.
    bar->clkFuncMenu[3]->push();
    // The key joins the method's name and the member's index with a colon, so a push that arrived
    // with another index would not be found.
    EXPECT_EQ(bar->handlerCalls().count("clkFuncMenu_Action:3"), 1u);
    bar->close();
}

TEST_F(CommandBarTest, CaptureToggleAndAnswerKeys)
{
    frmCommand &bar = frmCommand::instance();
    EXPECT_EQ(bar.cmdGrab->caption(), "");
    EXPECT_FALSE(bar.cmdGrab->value());
    EXPECT_FALSE(bar.captureScreen);
    // Each push flips the button's value; the caption and captureScreen must follow it together.
    bar.cmdGrab->push();
    EXPECT_EQ(bar.cmdGrab->caption(), "X");
    EXPECT_TRUE(bar.captureScreen);
    bar.cmdGrab->push();
    EXPECT_EQ(bar.cmdGrab->caption(), "");
    EXPECT_FALSE(bar.captureScreen);

    struct Key { QString key; bool swallowed; };
    // The beep count runs on through the whole program, so the difference is compared and not the
    // total.
    const int beeps = fw::ui::beepCount();
    // A result of true means the key is swallowed. A to E pass in either case, as do backspace
    // (8), return (13) and the accented letter 0xE9.
    for (const Key &k : {Key{"A", false}, Key{"e", false}, Key{"C", false}, Key{"F", true}, Key{"1", true},
                         Key{QString(QChar(8)), false}, Key{QString(QChar(13)), false}, Key{QString(QChar(0xE9)), false},
                         Key{" ", true}})
        EXPECT_EQ(bar.txtAnswer_KeyDown(k.key), k.swallowed) << k.key.toStdString();
    // One beep for each swallowed key: F, 1 and the blank.
    EXPECT_EQ(fw::ui::beepCount() - beeps, 3);
}

TEST_F(CommandBarTest, TheSharedHeartbeatOutlivesEveryBar)
{
    // mUITimer() reports the shared timer without making one; uiTimer() makes it when it is
    // missing. The last lines of this test rely on the same difference.
    EXPECT_EQ(frmCommand::mUITimer(), nullptr);
    frmCommand &bar = frmCommand::instance();
    FadeTimer *timer = &bar.uiTimer();
    EXPECT_EQ(frmCommand::mUITimer(), timer);
    EXPECT_TRUE(timer->contains(&bar));
    EXPECT_EQ(timer->mode(), fw::Timer::Mode::Single);
    // Even with this flag set, the bar must still ask the heartbeat for updates.
    bar.killalreadyran = true;
    EXPECT_TRUE(bar.NeedsUpdate());
    bar.close();
    // Closing the only registered bar switches the heartbeat off; it survives for the next.
    EXPECT_EQ(timer->mode(), fw::Timer::Mode::Off);
    QCoreApplication::processEvents();
    frmCommand &next = frmCommand::instance();
    EXPECT_EQ(&next.uiTimer(), timer);
    frmCommand::setMUITimer(nullptr);
    EXPECT_NE(&next.uiTimer(), nullptr);
    EXPECT_NE(frmCommand::mUITimer(), nullptr);
}

TEST_F(CommandBarTest, NothingFiresAfterTheBarCloses)
{
    fw::ScopedVirtualClock clock;
    // This must precede the creation, since the opening bar decides by it whether to start the
    // base thread.
    app->state().BASEVERSION = 40; // a newer base
    auto bar = fw::ui::Window::create<CountingBar>();
    // The base-station thread starts with the bar (a newer base) and ends at once.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(bar->asyncRuns, 1);
    EXPECT_FALSE(bar->ThreadAsyncWithBase->isRunning());
    bar->tmrDelayedClose->setMode(fw::Timer::Mode::Single);
    // Armed with its period of 5000 ms, the timer would fire within the 10000 ms that pass below
    // if closing did not stop it.
    bar->tmrDelayedClose->setEnabled(true);
    // No events run between this start and the close, so the close has to cancel a thread that has
    // not had its first turn.
    bar->thNetvottle->run();
    bar->close();
    clock.advance(10000);
    QCoreApplication::processEvents();
    // The test owns the bar, so its counter can still be read after the close.
    EXPECT_EQ(bar->delayedCloses, 0);
    EXPECT_FALSE(bar->thNetvottle->isRunning());
    EXPECT_FALSE(app->state().blnShowingCommandBar);
}

TEST_F(CommandBarTest, TheVoteCounterDrawsOnlyARunningPollsCount)
{
    frmCommand &bar = frmCommand::instance();
    fw::ui::Picture canvas(64, 23);
    int asked = 0;
    // An empty optional stands for no running poll: the paint asks once and draws nothing. The
    // source is static and this lambda refers to a local, so it is cleared at the end.
    frmCommand::setVoteCountSource([&]() -> std::optional<int> {
        ++asked;
        return std::nullopt;
    });
    {
        // The inner block ends the drawing before the image is read.
        fw::ui::Graphics g = canvas.graphics();
        bar.cvsCountSmall_Paint(g);
    }
    EXPECT_EQ(asked, 1);
    // QImage copies on write, so this picture keeps its pixels when the canvas is painted again
    // below.
    const QImage blank = canvas.image();
    frmCommand::setVoteCountSource([] { return std::optional<int>(27); });
    {
        fw::ui::Graphics g = canvas.graphics();
        bar.cvsCountSmall_Paint(g);
    }
    EXPECT_NE(canvas.image(), blank);
    frmCommand::setVoteCountSource({});
}

} // namespace

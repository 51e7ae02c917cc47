/*
 * Checks the command bar's clock and the timer that drives window updates, both on a virtual
 * clock, so no test waits for real time. Tests move the time with advance and then look at the
 * text or count the calls a window received. The clock also depends on the course's "TimerMode"
 * and on the self-paced flags in ProgramState, and the timer on blnShowingCommandBar, so these are
 * set before the time moves.
 */
#include "ShellTestSupport.h"

#include "common/base/Preferences.h"
#include "framework/core/Clock.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Window.h"
#include "instructor/app/CountdownClock.h"
#include "instructor/app/FadeTimer.h"

#include <QImage>
#include <gtest/gtest.h>

using fw::ui::Window;

namespace {
// A floating window that does nothing but hold the clock, since a control needs a window to be
// rendered.
struct winBar : Window {
    winBar() : Window(fw::ui::FrameKind::Floating, 200, 60)
    {
        clock = add<CountdownClock>("clock", 0, 0, 120, 40);
    }
    CountdownClock *clock;
};

// Rendering comes first because lastStringDrawn holds the text of the latest paint.
QString painted(CountdownClock *c)
{
    c->render();
    return c->lastStringDrawn;
}
} // namespace

// 59.5 seconds rounds up to 60 and shows "1:00", while 59.4 stays at "0:59". An hour is "60:00",
// as there is no hours field.
TEST(CountdownClock, TextRoundsHalvesUpAndDoesNotCapMinutes)
{
    struct Case { double t; const char *text; };
    for (const Case c : {Case{0, "0:00"}, Case{59.4, "0:59"}, Case{59.5, "1:00"}, Case{125.2, "2:05"},
                         Case{3600, "60:00"}, Case{90, "1:30"}})
        EXPECT_EQ(CountdownClock::textFor(c.t), c.text) << c.t;
}

// Before the first start the clock shows "0:00" and is not running.
TEST(CountdownClock, CountsDownAndStopsAtZero)
{
    ShellEnv env;
    env.app->RootFolder = env.course("C", "\"TimerMode\",\"Down\"\r\n");
    fw::ScopedVirtualClock clock;
    auto w = Window::create<winBar>();
    CountdownClock *c = w->clock;
    EXPECT_EQ(painted(c), "0:00");
    EXPECT_FALSE(c->running());

    c->start(90, 0);
    EXPECT_FALSE(c->countUp);
    clock.advance(30200);
    // 90 - 30.2 leaves 59.8 seconds, which rounds to 60.
    EXPECT_EQ(c->GetNextString(), "1:00");
    EXPECT_EQ(painted(c), "1:00");

    // Brings the total to 95 seconds, past the end: the time left stops at 0 and does not become
    // -5.
    clock.advance(95000 - 30200);
    EXPECT_EQ(c->remaining(), 0);
    EXPECT_FALSE(c->running());
    EXPECT_EQ(painted(c), "0:00");
}

// A duration of -1, the value countDownTime gives for no countdown, makes the clock count up.
TEST(CountdownClock, CountsUpWithoutADuration)
{
    ShellEnv env;
    env.app->RootFolder = env.course("C", "\"TimerMode\",\" up \"\r\n");
    fw::ScopedVirtualClock clock;
    auto w = Window::create<winBar>();
    CountdownClock *c = w->clock;
    c->start(-1, 0);
    EXPECT_TRUE(c->countUp);
    clock.advance(61000);
    // While counting up, the time left is 0 though the clock runs on, so 0 alone does not mean it
    // has stopped.
    EXPECT_EQ(c->remaining(), 0);
    EXPECT_TRUE(c->running());
    EXPECT_EQ(painted(c), "1:01");
    EXPECT_EQ(c->GetNextString(), "1:01"); // "up" trimmed, any case

    // Zero duration: the first look at the time left stops it.
    c->start(0, 0);
    clock.advance(20);
    // This call is what stops the clock, so it has to come before the check of running().
    EXPECT_EQ(c->remaining(), 0);
    EXPECT_FALSE(c->running());
    EXPECT_EQ(c->elapsed(), 0);
}

TEST(CountdownClock, AlreadyElapsedTimeAndSelfPacedTests)
{
    ShellEnv env;
    env.app->RootFolder = env.course("C", "\"TimerMode\",\"Down\"\r\n");
    fw::ScopedVirtualClock clock;
    auto w = Window::create<winBar>();
    CountdownClock *c = w->clock;
    // 30 of the 120 seconds have already gone, so 90 are left without any time passing on the
    // virtual clock.
    c->start(120, 30);
    EXPECT_EQ(c->elapsed(), 30);
    EXPECT_EQ(painted(c), "1:30");
    EXPECT_EQ(c->GetNextString(), "1:30");

    // A self-paced test without its own countdown counts up whatever "TimerMode" says.
    env.app->state().blnSelfPacedRunning = true;
    // Counting up shows the elapsed 30 seconds; with the countdown flag set, the same clock shows
    // the 90 that are left.
    EXPECT_EQ(c->GetNextString(), "0:30");
    env.app->state().blnSelfPacedCountDown = true;
    EXPECT_EQ(c->GetNextString(), "1:30");
}

// The red and blue set here must not show: painting uses its own grey and leaves normalColor at
// 102, 102, 102.
TEST(CountdownClock, PaintsGreyText)
{
    ShellEnv env;
    fw::ScopedVirtualClock clock;
    auto w = Window::create<winBar>();
    w->clock->normalColor = Qt::red;
    w->clock->hiliteColor = Qt::blue;
    const QImage img = w->clock->render().image();
    bool grey = false, other = false;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor px = img.pixelColor(x, y);
            // Transparent, partly transparent and pure white pixels are background or edges and
            // say nothing about the text colour.
            if (px.alpha() < 255 || px == QColor(Qt::white))
                continue;
            // Smoothed letter edges blend the grey with white, so any equal mix from 102 to 254 is
            // accepted.
            if (px.red() == px.green() && px.green() == px.blue() && px.red() >= 102 && px.red() < 255)
                grey = true;
            else if (px.red() != px.green() || px.green() != px.blue())
                other = true;
        }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(other);
    EXPECT_EQ(w->clock->normalColor, QColor(102, 102, 102));
}

// ---- the heartbeat ----

namespace {
// Stands in for a window: want is its answer to whether it needs more updates, calls counts the
// visits, and during runs code in the middle of a tick.
struct Bar : UIUpdateTarget {
    bool want = false;
    int calls = 0;
    std::function<void()> during;
    bool NeedsUpdate() override
    {
        ++calls;
        if (during)
            during();
        return want;
    }
};
} // namespace

// The timer fires once per arming. It is armed again after a pass if some window returned true,
// and by each registration.
TEST(FadeTimer, RunsOnlyWhileAWindowWantsUpdates)
{
    ShellEnv env;
    env.app->state().blnShowingCommandBar = true;
    fw::ScopedVirtualClock clock;
    FadeTimer t;
    Bar a, b;
    clock.advance(50);
    EXPECT_EQ(t.fireCount(), 0); // nothing registered: no ticks

    a.want = true;
    t.addToUpdateList(&a);
    t.addToUpdateList(&b);
    t.addToUpdateList(&a); // one entry
    EXPECT_EQ(t.count(), 2);
    clock.advance(5);
    EXPECT_EQ(a.calls, 1);
    // b is visited although a had already asked for more, so the pass does not stop at the first
    // true.
    EXPECT_EQ(b.calls, 1); // every window is visited
    clock.advance(5);
    EXPECT_EQ(a.calls, 2); // re-armed because a wanted more

    a.want = false;
    clock.advance(5);
    EXPECT_EQ(a.calls, 3);
    // The earlier pass got false from both windows, so even 100 ms bring no further call.
    clock.advance(100);
    EXPECT_EQ(a.calls, 3); // nobody wanted more: off, though both stay registered
    EXPECT_EQ(t.mode(), fw::Timer::Mode::Off);

    t.addToUpdateList(&b); // a registration re-arms it
    clock.advance(5);
    EXPECT_EQ(a.calls, 4);
}

// 3 + 2 ms make up the 5 ms allowed for a tick, counted from the first registration. If
// registering again restarted the wait, repeated calls could hold the tick off for good.
TEST(FadeTimer, RegisteringAgainDoesNotPostponeThePendingTick)
{
    ShellEnv env;
    env.app->state().blnShowingCommandBar = true;
    fw::ScopedVirtualClock clock;
    FadeTimer t;
    Bar a;
    t.addToUpdateList(&a);
    clock.advance(3);
    t.addToUpdateList(&a);
    clock.advance(2);
    EXPECT_EQ(a.calls, 1);
}

// Removing a window that is not in the list changes nothing, whether the list is empty or holds
// others.
TEST(FadeTimer, RemovingTheLastWindowCancelsTheTick)
{
    ShellEnv env;
    env.app->state().blnShowingCommandBar = true;
    fw::ScopedVirtualClock clock;
    FadeTimer t;
    Bar a, never;
    t.removeFromUpdateList(&never); // never registered: nothing
    t.addToUpdateList(&a);
    t.removeFromUpdateList(&never);
    EXPECT_EQ(t.count(), 1);
    t.removeFromUpdateList(&a);
    clock.advance(50);
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(t.mode(), fw::Timer::Mode::Off);
}

// The hidden bar stops the updates even though a wants them. Showing it again does not restart the
// timer by itself; the next registration does.
TEST(FadeTimer, HiddenCommandBarStopsTheHeartbeat)
{
    ShellEnv env;
    env.app->state().blnShowingCommandBar = false;
    fw::ScopedVirtualClock clock;
    FadeTimer t;
    Bar a;
    a.want = true;
    t.addToUpdateList(&a);
    clock.advance(50);
    EXPECT_EQ(a.calls, 0);
    EXPECT_EQ(t.mode(), fw::Timer::Mode::Off);
    env.app->state().blnShowingCommandBar = true;
    t.addToUpdateList(&a);
    clock.advance(5);
    EXPECT_EQ(a.calls, 1);
}

// The list changes while it is being walked. The pass ends without visiting b, and since a wants
// more, the next tick still comes.
TEST(FadeTimer, AWindowLeavingDuringATickEndsThePassSafely)
{
    ShellEnv env;
    env.app->state().blnShowingCommandBar = true;
    fw::ScopedVirtualClock clock;
    FadeTimer t;
    Bar a, b;
    a.want = true;
    a.during = [&] { t.removeFromUpdateList(&b); };
    t.addToUpdateList(&a);
    t.addToUpdateList(&b);
    clock.advance(5);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 0);
    EXPECT_EQ(t.count(), 1);
    clock.advance(5);
    EXPECT_EQ(a.calls, 2);
}

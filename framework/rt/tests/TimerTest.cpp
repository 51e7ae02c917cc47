/*
 * Checks when timers fire, mostly on a virtual clock, so that moments can be compared exactly and
 * no real time is spent. A test installs the clock, starts timers whose actions record the elapsed
 * time or a count, then moves time with advance() or fw::doEvents() and compares the record. The
 * clock normally comes before the timers, so their counts begin at 0. One test installs it under a
 * running timer, and another uses the real event loop with a time limit.
 */
#include "framework/core/Clock.h"
#include "framework/rt/Events.h"
#include "framework/rt/Timer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <vector>

namespace {

using Mode = fw::Timer::Mode;

// Milliseconds since the virtual clock was installed.
double elapsedMs(fw::ScopedVirtualClock &clock)
{
    // Dividing by 1000.0 keeps fractions of a millisecond, so a firing at 100.5 would not pass for
    // 100.
    return (clock->microseconds() - fw::VirtualClock::defaultStartMicroseconds) / 1000.0;
}

TEST(Timer, ModesOnVirtualTime)
{
    struct Case { Mode mode; int period; double advance; std::vector<double> firedAt; Mode modeAfter; };
    const Case cases[] = {
        {Mode::Off, 100, 1000, {}, Mode::Off},
        {Mode::Single, 100, 99, {}, Mode::Single},
        {Mode::Single, 100, 1000, {100}, Mode::Off},      // once, then turns itself off
        {Mode::Multiple, 100, 99, {}, Mode::Multiple},
        {Mode::Multiple, 100, 350, {100, 200, 300}, Mode::Multiple},
        {Mode::Multiple, 0, 3, {1, 2, 3}, Mode::Multiple}, // the period is at least 1 ms
    };
    for (const Case &c : cases) {
        fw::ScopedVirtualClock clock;
        std::vector<double> fired;
        // Clock and timer are built anew for each case, so every count starts at 0.
        fw::Timer timer(c.mode, c.period, [&] { fired.push_back(elapsedMs(clock)); });
        clock.advance(c.advance);
        EXPECT_EQ(fired, c.firedAt) << int(c.mode) << " " << c.period;
        EXPECT_EQ(timer.mode(), c.modeAfter);
        EXPECT_EQ(timer.fireCount(), qsizetype(c.firedAt.size()));
    }
}

TEST(Timer, SmallStepsAddUp)
{
    fw::ScopedVirtualClock clock;
    int fired = 0;
    fw::Timer timer(Mode::Multiple, 5, [&] { ++fired; });
    for (int i = 0; i < 1000; ++i)
        clock.advance(1);
    // 1000 steps of 1 ms over a period of 5 give 200 firings, which needs the time left over from
    // each step to carry into the next.
    EXPECT_EQ(fired, 200);
}

TEST(Timer, TimersFireInTheOrderTheyFallDue)
{
    fw::ScopedVirtualClock clock;
    std::vector<std::pair<char, double>> log;
    fw::Timer a(Mode::Multiple, 300, [&] { log.emplace_back('a', elapsedMs(clock)); });
    fw::Timer b(Mode::Multiple, 200, [&] { log.emplace_back('b', elapsedMs(clock)); });
    fw::Timer c(Mode::Single, 600, [&] { log.emplace_back('c', elapsedMs(clock)); });
    // One advance crosses several due moments. Each action must see the clock at its own moment,
    // not at 650.
    clock.advance(650);
    // At 600 all three are due: c was armed at 0, a last at 300, b last at 400.
    const std::vector<std::pair<char, double>> expected = {
        {'b', 200}, {'a', 300}, {'b', 400}, {'c', 600}, {'a', 600}, {'b', 600}};
    EXPECT_EQ(log, expected);
}

TEST(Timer, ChangesWhileRunningStartTheCountAgain)
{
    fw::ScopedVirtualClock clock;
    std::vector<double> fired;
    fw::Timer timer(Mode::Multiple, 100, [&] { fired.push_back(elapsedMs(clock)); });
    clock.advance(150);                     // fired at 100
    // Without the new start the next firing would be at 200; now it is 150 + 300 = 450.
    timer.setPeriod(300);                   // counts from 150
    clock.advance(400);                     // 450
    timer.setPeriod(300);                   // same value: no change
    clock.advance(200);                     // 750
    timer.setEnabled(false);
    clock.advance(1000);                    // nothing while disabled
    timer.setEnabled(true);                 // counts from 1750
    clock.advance(100);
    // Drops the 100 ms already counted since 1750, so the next firing is at 2150 and not 2050.
    timer.reset();                          // counts from 1850
    clock.advance(300);
    timer.setMode(Mode::Off);
    clock.advance(1000);
    timer.setMode(Mode::Single);            // 3150: once at 3450
    clock.advance(1000);
    EXPECT_EQ(fired, (std::vector<double>{100, 450, 750, 2150, 3450}));
}

TEST(Timer, ActionMayChangeOrDestroyItsTimer)
{
    fw::ScopedVirtualClock clock;
    // A single timer re-armed by its own action fires again.
    int singles = 0;
    fw::Timer rearm;
    rearm.setPeriod(100);
    rearm.setAction([&] {
        // Fires at 100, 200 and 300. Setting the mode here must outlast the timer's own turn to
        // Off, or the count would stop at 1.
        if (++singles < 3)
            rearm.setMode(Mode::Single);
    });
    rearm.setMode(Mode::Single);
    // A repeating timer that stops itself after two rounds.
    int repeats = 0;
    fw::Timer self(Mode::Multiple, 50, {});
    self.setAction([&] {
        if (++repeats == 2)
            self.setMode(Mode::Off);
    });
    // A timer that deletes itself.
    auto owned = std::make_unique<fw::Timer>();
    int deleted = 0;
    owned->setPeriod(10);
    // The count goes up first, because reset() destroys the timer while its action is still
    // running.
    owned->setAction([&] { ++deleted; owned.reset(); });
    owned->setMode(Mode::Multiple);

    clock.advance(1000);
    EXPECT_EQ(singles, 3);
    EXPECT_EQ(repeats, 2);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(owned, nullptr);
}

TEST(Timer, ActionIsNotReenteredByANestedWait)
{
    fw::ScopedVirtualClock clock;
    int depth = 0, maxDepth = 0;
    std::vector<double> slow, other;
    fw::Timer timer(Mode::Multiple, 10, {});
    timer.setAction([&] {
        slow.push_back(elapsedMs(clock));
        maxDepth = std::max(maxDepth, ++depth);
        // Only the first call waits, taking the clock from 10 to 105. A nested call of this action
        // would raise maxDepth to 2.
        if (slow.size() == 1)
            fw::doEvents(95); // time passes inside the action (a modal window, say)
        --depth;
    });
    fw::Timer bystander(Mode::Multiple, 30, [&] { other.push_back(elapsedMs(clock)); });
    clock.advance(10);
    EXPECT_EQ(maxDepth, 1);
    // Other timers keep their moments during the wait; the busy one skips the missed ones.
    EXPECT_EQ(other, (std::vector<double>{30, 60, 90}));
    EXPECT_EQ(slow, (std::vector<double>{10}));
    // Runs from 105 to 125. The timer keeps to its multiples of 10, so it fires at 110 and 120,
    // not at 115.
    clock.advance(20);
    EXPECT_EQ(slow, (std::vector<double>{10, 110, 120}));
}

TEST(Timer, InstallingAClockRestartsRunningTimers)
{
    int fired = 0;
    fw::Timer timer(Mode::Multiple, 100, [&] { ++fired; });
    {
        fw::ScopedVirtualClock clock; // the timer now counts on virtual time
        // Counted from the clock's installation, 250 ms hold the firings at 100 and 200.
        clock.advance(250);
        EXPECT_EQ(fired, 2);
    }
    timer.setEnabled(false);
}

TEST(Timer, RunsOnTheRealEventLoop)
{
    int single = 0, multiple = 0;
    fw::Timer a(Mode::Single, 5, [&] { ++single; });
    fw::Timer b(Mode::Multiple, 5, [&] { ++multiple; });
    QElapsedTimer elapsed;
    elapsed.start();
    // The limit of 5 seconds turns a timer that never fires into a failed check instead of an
    // endless loop.
    while ((single < 1 || multiple < 3) && elapsed.elapsed() < 5000)
        fw::doEvents(10);
    EXPECT_EQ(single, 1);
    // At least 3, since the repeating timer may fire more often before the loop ends.
    EXPECT_GE(multiple, 3);
    EXPECT_EQ(a.mode(), Mode::Off);
}

TEST(DoEvents, AdvancesAVirtualClockAndRunsPostedWork)
{
    fw::ScopedVirtualClock clock;
    bool posted = false;
    // A queued call runs only once events are processed, so posted stays false until doEvents().
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { posted = true; }, Qt::QueuedConnection);
    int fired = 0;
    fw::Timer timer(Mode::Single, 2000, [&] { ++fired; });
    fw::doEvents();
    EXPECT_TRUE(posted);
    EXPECT_EQ(fired, 0);
    fw::doEvents(2000);
    EXPECT_EQ(fired, 1);
    // The whole 2000 ms come from the second call; doEvents() without an argument leaves the
    // virtual time where it was.
    EXPECT_EQ(elapsedMs(clock), 2000);
}

} // namespace

/*
 * Exercises the framework's clock through the free functions microseconds(), ticks() and
 * nowSeconds() and through virtual clocks that move only when advanced. A ScopedVirtualClock
 * changes what the free functions read until its scope ends; other tests build a VirtualClock of
 * their own and read it directly, without installing it. Listeners are registered by address, so
 * the tests remove them again before they go out of scope.
 */
#include "framework/core/Clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Clock, TicksAreSixtiethsAndWrapBelowInt32Max)
{
    // Ticks are micro * 60 / 1e6, cut to a whole number: 16666 gives 0.99996, so 0, and 16667
    // gives 1.00002, so 1. The extra microsecond in the large cases keeps rounding of the double
    // from landing just under the intended tick. A negative time wraps upward: -1e6 is -60 ticks,
    // and 2147483647 - 60 is expected.
    struct Case { double micro; std::int32_t ticks; };
    const Case cases[] = {
        {0, 0},
        {16'666, 0},                // just short of 1/60 s
        {16'667, 1},
        {1e6, 60},
        {2147483646.0 / 60 * 1e6 + 1, 2147483646},
        {2147483647.0 / 60 * 1e6 + 1, 0}, // wraps modulo 2147483647
        {2147483648.0 / 60 * 1e6 + 1, 1},
        {-1e6, 2147483647 - 60},      // never negative
    };
    for (const Case &c : cases)
        EXPECT_EQ(fw::Clock::ticksFromMicroseconds(c.micro), c.ticks) << c.micro;
}

TEST(Clock, SystemClockIsCurrentByDefaultAndMovesForward)
{
    EXPECT_FALSE(fw::Clock::instance().isVirtual());
    const double a = fw::microseconds();
    const double b = fw::microseconds();
    // Two readings may fall on the same moment, so equality has to be allowed.
    EXPECT_LE(a, b);
    EXPECT_GE(fw::ticks(), 0);
    // Some time after 2020 and before 2100.
    EXPECT_GT(fw::nowSeconds(), 3660595200.0);
    EXPECT_LT(fw::nowSeconds(), 6186931200.0);
}

TEST(Clock, ScopedVirtualClockInstallsAndRestores)
{
    {
        fw::ScopedVirtualClock clock;
        EXPECT_TRUE(fw::Clock::instance().isVirtual());
        EXPECT_EQ(fw::microseconds(), fw::VirtualClock::defaultStartMicroseconds);
        // 216000 ticks at 60 a second put the default start at one hour of running time, 3.6e9
        // microseconds.
        EXPECT_EQ(fw::ticks(), 3600 * 60);
        EXPECT_EQ(fw::nowSeconds(), fw::VirtualClock::defaultStartSeconds);
        // advance() takes milliseconds. 1500 of them must show up in the three readings together:
        // 1.5e6 microseconds, 90 ticks and 1.5 seconds.
        clock.advance(1500);
        EXPECT_EQ(fw::microseconds(), fw::VirtualClock::defaultStartMicroseconds + 1.5e6);
        EXPECT_EQ(fw::ticks(), 3600 * 60 + 90);
        EXPECT_EQ(fw::nowSeconds(), fw::VirtualClock::defaultStartSeconds + 1.5);
        {
            fw::ScopedVirtualClock inner(0, 0);
            EXPECT_EQ(fw::microseconds(), 0);
        }
        // Comparing addresses proves that the outer clock itself is current again, not a new one
        // with the same start.
        EXPECT_EQ(&fw::Clock::instance(), &clock.clock());
        clock.advance(-5); // ignored
        EXPECT_EQ(fw::ticks(), 3600 * 60 + 90);
    }
    EXPECT_FALSE(fw::Clock::instance().isVirtual());
}

// A listener that wants to be told every `period` microseconds, like a repeating timer.
struct PeriodicListener : fw::ClockListener
{
    // The absolute time of the next due moment, in microseconds; clockAdvanced() moves it on.
    double next;
    double period;
    std::vector<double> seen;
    PeriodicListener(double start, double period) : next(start + period), period(period) {}
    double nextDueMicroseconds() const override { return next; }
    void clockAdvanced(fw::Clock &clock) override
    {
        seen.push_back(clock.microseconds());
        // A loop, because one step of the clock may cover several periods. With <= a moment that
        // is hit exactly counts as served: at 15000 with next at 15000, next becomes 20000.
        while (next <= clock.microseconds())
            next += period;
    }
};

TEST(Clock, AdvanceStopsAtEachDueMomentOfItsListeners)
{
    fw::VirtualClock clock(0, 0);
    PeriodicListener every5ms(0, 5000);
    clock.addListener(&every5ms);
    clock.advance(12);
    // The step of 12 ms is split at the due moments 5000 and 10000, and the listener is told once
    // more at the end, 12000, though nothing is due there.
    EXPECT_EQ(every5ms.seen, (std::vector<double>{5000, 10000, 12000}));
    clock.advance(3); // lands exactly on a due moment: told once, there
    EXPECT_EQ(every5ms.seen, (std::vector<double>{5000, 10000, 12000, 15000}));

    clock.removeListener(&every5ms);
    clock.advance(100);
    EXPECT_EQ(every5ms.seen.size(), 4u);
    // 12 + 3 + 100 ms make 0.115 s. The last 100 ms count although nobody was listening.
    EXPECT_EQ(clock.nowSeconds(), 0.115);
}

TEST(Clock, ListenerStuckInThePastDoesNotHoldTheClock)
{
    // Its due moment, 1, lies before the clock's start at 10 and never moves. If the clock stopped
    // for due moments already past, advance() would not end; instead the listener is told once, at
    // the target 10 + 1000.
    struct Stuck : fw::ClockListener
    {
        int told = 0;
        double nextDueMicroseconds() const override { return 1; }
        void clockAdvanced(fw::Clock &) override { ++told; }
    } stuck;
    fw::VirtualClock clock(10, 0);
    clock.addListener(&stuck);
    clock.advance(1);
    EXPECT_EQ(stuck.told, 1);
    EXPECT_EQ(clock.microseconds(), 1010);
    clock.removeListener(&stuck);
}

TEST(Clock, InstallListenersHearOfEveryChange)
{
    std::vector<bool> seen;
    // The callback gets the clock that has just become current, so one scope logs true on entry
    // and false on exit. It holds a reference to seen and must be removed while seen still exists.
    const int id = fw::Clock::addInstallListener([&](fw::Clock &c) { seen.push_back(c.isVirtual()); });
    {
        fw::ScopedVirtualClock clock;
    }
    fw::Clock::removeInstallListener(id);
    {
        fw::ScopedVirtualClock clock;
    }
    // Still two entries: the second scope ran after the removal.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

} // namespace

namespace {

TEST(Clock, NestedAdvanceFromAListenerNeverTurnsTimeBack)
{
    // A listener that waits (advances the clock itself) when first told, as a timer action
    // that pumps events would.
    struct Waiter : fw::ClockListener
    {
        fw::VirtualClock *clock = nullptr;
        bool waited = false;
        std::vector<double> seen;
        void clockAdvanced(fw::Clock &c) override
        {
            seen.push_back(c.microseconds());
            if (!waited) {
                // Set before the nested advance, because that call comes back into clockAdvanced()
                // and would otherwise advance again without end.
                waited = true;
                clock->advance(50);
            }
        }
    } waiter;
    fw::VirtualClock clock(0, 0);
    waiter.clock = &clock;
    clock.addListener(&waiter);
    clock.advance(10);
    // The outer call reaches 10000 and the nested one goes on from there by 50 ms to 60000. On
    // return the outer call must not put its own target, 10000, back.
    EXPECT_EQ(clock.microseconds(), 60000);
    EXPECT_EQ(waiter.seen, (std::vector<double>{10000, 60000}));
    clock.removeListener(&waiter);
}

TEST(Clock, ManySmallStepsKeepWholeSecondsWhole)
{
    fw::ScopedVirtualClock clock;
    for (int i = 0; i < 12000; ++i) // one minute in 5 ms steps
        clock.advance(5);
    // Compared exactly: 12000 steps of 5 ms must give 60 s with no rounding error left from adding
    // 0.005 again and again.
    EXPECT_EQ(fw::nowSeconds(), fw::VirtualClock::defaultStartSeconds + 60);
    EXPECT_EQ(fw::ticks(), (3600 + 60) * 60);
    // Sets the wall-clock reading; later steps count on from it, so 2500 ms lead to 102.5.
    clock->setNowSeconds(100);
    clock.advance(2500);
    EXPECT_EQ(fw::nowSeconds(), 102.5);
}

} // namespace

#include "framework/core/Clock.h"
#include "framework/rt/Events.h"
#include "framework/rt/Thread.h"
#include "framework/testing/WatchedChild.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using State = fw::Thread::State;

// Runs the event loop until done() or a bound of turns.
void spin(const std::function<bool()> &done, int turns = 10000)
{
    for (int i = 0; i < turns && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Counts the destructions of locals on a thread's stack.
struct Guard
{
    int *count;
    ~Guard() { ++*count; }
};

TEST(Thread, ThreadsTakeTurnsWithTheEventLoop)
{
    std::string order;
    fw::Thread a([&] {
        for (int i = 0; i < 3; ++i) {
            order += 'a';
            fw::yield();
        }
    });
    fw::Thread b([&] {
        for (int i = 0; i < 3; ++i) {
            order += 'b';
            fw::yield();
        }
    });
    EXPECT_EQ(a.state(), State::NotRunning);
    EXPECT_TRUE(a.run());
    EXPECT_TRUE(b.run());
    EXPECT_FALSE(a.run()); // already running: left alone
    EXPECT_EQ(a.state(), State::Running);
    EXPECT_EQ(order, ""); // nothing runs before the event loop's next turn
    EXPECT_EQ(fw::Thread::current(), nullptr);
    spin([&] { return !a.isRunning() && !b.isRunning(); });
    EXPECT_EQ(order, "ababab");
    EXPECT_EQ(a.state(), State::NotRunning);
    EXPECT_EQ(fw::Thread::liveCount(), 0);

    // A finished thread runs again from the start.
    order.clear();
    EXPECT_TRUE(a.run());
    spin([&] { return !a.isRunning(); });
    EXPECT_EQ(order, "aaa");
}

TEST(Thread, SleepFollowsTheVirtualClock)
{
    fw::ScopedVirtualClock clock;
    std::vector<double> woke;
    fw::Thread sleeper;
    sleeper.setRunAction([&] {
        EXPECT_EQ(fw::Thread::current(), &sleeper);
        sleeper.sleep(100);
        woke.push_back(clock->microseconds());
        fw::sleepCurrent(50);
        woke.push_back(clock->microseconds());
    });
    sleeper.run();
    spin([&] { return sleeper.state() == State::Sleeping; });
    EXPECT_EQ(sleeper.state(), State::Sleeping);
    clock.advance(99);
    spin([] { return false; }, 20);
    EXPECT_TRUE(woke.empty());
    clock.advance(1);
    spin([&] { return woke.size() == 1; });
    ASSERT_EQ(woke.size(), 1u);
    EXPECT_DOUBLE_EQ(woke[0] - fw::VirtualClock::defaultStartMicroseconds, 100000);
    clock.advance(50);
    spin([&] { return !sleeper.isRunning(); });
    ASSERT_EQ(woke.size(), 2u);
    EXPECT_DOUBLE_EQ(woke[1] - woke[0], 50000);
}

TEST(Thread, OtherThreadsRunWhileOneHoldsAModalLoop)
{
    int ticks = 0;
    bool modalReturned = false;
    QEventLoop *modal = nullptr;
    fw::Thread shower([&] {
        // Stands for a modal window: a nested loop on this thread's stack, ended by the other
        // thread after it has run a while.
        QEventLoop loop;
        modal = &loop;
        loop.exec();
        modal = nullptr;
        modalReturned = true;
    });
    fw::Thread worker([&] {
        while (ticks < 50) {
            ++ticks;
            fw::yield();
        }
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(shower.state(), State::Running);
        modal->quit();
    });
    shower.run();
    worker.run();
    spin([&] { return modalReturned && !worker.isRunning(); });
    EXPECT_EQ(ticks, 50);
    EXPECT_TRUE(modalReturned);
    spin([&] { return !shower.isRunning(); });
    EXPECT_EQ(fw::Thread::liveCount(), 0);
}

TEST(Thread, KillUnwindsTheStackInEveryState)
{
    fw::ScopedVirtualClock clock;
    enum class Where { NotStarted, Ready, Sleeping, Suspended, Waiting, Itself, UnderAModalLoop };
    for (Where where : {Where::NotStarted, Where::Ready, Where::Sleeping, Where::Suspended,
                        Where::Waiting, Where::Itself, Where::UnderAModalLoop}) {
        SCOPED_TRACE(int(where));
        int destroyed = 0;
        bool reachedEnd = false;
        QEventLoop *modal = nullptr;
        std::function<void()> insideModal;
        fw::Thread thread;
        thread.setRunAction([&] {
            Guard guard{&destroyed};
            switch (where) {
            case Where::NotStarted:
            case Where::Ready:
                for (;;)
                    fw::yield();
            case Where::Sleeping:
                thread.sleep(1000000);
                break;
            case Where::Suspended:
                thread.suspend();
                break;
            case Where::Waiting:
                thread.park();
                break;
            case Where::Itself:
                thread.kill();
                break;
            case Where::UnderAModalLoop: {
                QEventLoop loop;
                modal = &loop;
                QTimer::singleShot(0, insideModal);
                loop.exec();
                modal = nullptr;
                fw::yield(); // the kill takes effect here
                break;
            }
            }
            reachedEnd = true;
        });
        if (where == Where::NotStarted) {
            thread.kill();
            EXPECT_EQ(thread.state(), State::NotRunning);
            continue;
        }
        if (where == Where::UnderAModalLoop) {
            // Killed by code running inside the thread's nested loop.
            insideModal = [&] {
                thread.kill();
                EXPECT_EQ(destroyed, 0); // still on the call chain
                modal->quit();
            };
        }
        thread.run();
        spin([] { return false; }, 5);
        switch (where) {
        case Where::Sleeping: EXPECT_EQ(thread.state(), State::Sleeping); break;
        case Where::Suspended: EXPECT_EQ(thread.state(), State::Suspended); break;
        case Where::Waiting: EXPECT_EQ(thread.state(), State::Waiting); break;
        default: break;
        }
        if (where == Where::UnderAModalLoop) {
            spin([&] { return !thread.isRunning(); });
        } else if (where != Where::Itself) {
            thread.kill();
        }
        EXPECT_EQ(thread.state(), State::NotRunning);
        EXPECT_EQ(destroyed, 1);
        EXPECT_FALSE(reachedEnd);
        // Nothing of the killed run comes back on a later turn.
        clock.advance(2000000);
        spin([] { return false; }, 5);
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_EQ(fw::Thread::liveCount(), 0);
}

TEST(Thread, SuspendResumeAndParkUnpark)
{
    int steps = 0;
    fw::Thread thread;
    thread.setRunAction([&] {
        for (;;) {
            ++steps;
            fw::yield();
            if (steps == 3)
                thread.park();
            if (steps == 5)
                break;
        }
    });
    thread.run();
    spin([&] { return steps >= 1; });
    thread.suspend();
    int atSuspend = steps;
    spin([] { return false; }, 50);
    EXPECT_EQ(steps, atSuspend);
    EXPECT_EQ(thread.state(), State::Suspended);
    thread.resume();
    spin([&] { return thread.state() == State::Waiting; });
    EXPECT_EQ(steps, 3);
    thread.unpark();
    spin([&] { return !thread.isRunning(); });
    EXPECT_EQ(steps, 5);

    // An unpark that comes before the park lets the park return at once.
    bool through = false;
    fw::Thread early([&] {
        early.unpark();
        early.park();
        through = true;
    });
    early.run();
    spin([&] { return through; });
    EXPECT_TRUE(through);
}

TEST(Thread, WaitUntilParksAThreadAndNestsALoopOnTheMainStack)
{
    // In a thread: parked until woken; the event loop goes on meanwhile.
    bool done = false;
    bool returned = false;
    std::function<void()> wake;
    fw::Thread waiter([&] {
        fw::waitUntil([&] { return done; }, [&](std::function<void()> w) { wake = std::move(w); });
        returned = true;
    });
    waiter.run();
    spin([&] { return waiter.state() == State::Waiting; });
    EXPECT_EQ(waiter.state(), State::Waiting);
    done = true;
    wake();
    spin([&] { return returned; });
    EXPECT_TRUE(returned);

    // On the main stack: a nested loop until the work is done.
    bool finished = false;
    fw::waitUntil([&] { return finished; }, [&](std::function<void()> w) {
        QTimer::singleShot(1, [&finished, w] {
            finished = true;
            w();
        });
    });
    EXPECT_TRUE(finished);
}

// Once the program quits, a wait on the main stack whose wake comes by an event (a timer, a
// reply) ends: no loop hands events out any more, and a wait that went on would hold the
// program's end for ever. Both a wait that was running when the quit came and one begun after.
TEST(Thread, AWaitOnTheMainStackEndsWhenTheProgramQuits)
{
    for (const bool quitDuringTheWait : {false, true}) {
        SCOPED_TRACE(quitDuringTheWait);
        const fw::testing::ChildResult r = fw::testing::inWatchedChild(
            [quitDuringTheWait] {
                std::string out;
                QTimer::singleShot(0, [&] {
                    if (!quitDuringTheWait)
                        QCoreApplication::exit(0);
                    bool woke = false;
                    fw::waitUntil([&] { return woke; }, [&](std::function<void()> wake) {
                        if (quitDuringTheWait)
                            QTimer::singleShot(1, [] { QCoreApplication::exit(0); });
                        QTimer::singleShot(20, [&woke, wake] {
                            woke = true;
                            wake();
                        });
                    });
                    out = "returned";
                });
                const int code = QCoreApplication::exec();
                return out + " " + std::to_string(code);
            },
            20);
        ASSERT_TRUE(r.finished) << "the wait held the program after its quit";
        EXPECT_EQ(r.output, "returned 0");
    }
}

TEST(Thread, AnExceptionIsReportedAndTheProgramGoesOn)
{
    std::vector<std::string> reports;
    fw::Thread::setExceptionHandler([&](fw::Thread &, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            reports.push_back(e.what());
        }
    });
    int destroyed = 0;
    fw::Thread thrower([&] {
        Guard guard{&destroyed};
        fw::yield();
        throw std::runtime_error("lost the server");
    });
    thrower.run();
    spin([&] { return !thrower.isRunning(); });
    fw::Thread::setExceptionHandler({});
    EXPECT_EQ(reports, std::vector<std::string>{"lost the server"});
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(thrower.state(), State::NotRunning);
    EXPECT_TRUE(thrower.run()); // and it can run again
    spin([&] { return !thrower.isRunning(); });
}

TEST(Thread, AThousandThreads)
{
    constexpr int count = 1000;
    std::vector<std::unique_ptr<fw::Thread>> threads;
    std::vector<int> progress(count, 0);
    for (int i = 0; i < count; ++i) {
        threads.push_back(std::make_unique<fw::Thread>([&progress, i] {
            for (int k = 0; k < 10; ++k) {
                ++progress[i];
                fw::yield();
            }
        }));
        threads.back()->run();
    }
    EXPECT_EQ(fw::Thread::liveCount(), count);
    spin([&] { return fw::Thread::liveCount() == 0; }, 100000);
    EXPECT_EQ(fw::Thread::liveCount(), 0);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(progress[i], 10) << i;
}

TEST(Thread, DestroyingAThreadKillsItAndNothingFiresAfter)
{
    fw::ScopedVirtualClock clock;
    int destroyed = 0;
    int afterSleep = 0;
    {
        fw::Thread thread([&] {
            Guard guard{&destroyed};
            fw::sleepCurrent(100);
            ++afterSleep;
        });
        thread.run();
        spin([&] { return thread.state() == State::Sleeping; });
    }
    EXPECT_EQ(destroyed, 1);
    clock.advance(500);
    spin([] { return false; }, 10);
    EXPECT_EQ(afterSleep, 0);
}

// A thread that lets events through (fw::doEvents) may see its owner destroyed by one of
// them: the owner's kill cannot unwind the thread under that handler (a throw out of a
// destructor ends the program); the thread unwinds when doEvents returns, before its code
// touches the owner again.
TEST(Thread, AKillFromAnEventTheThreadLetThroughUnwindsItAfterwards)
{
    for (const int wait : {0, 20}) {
        int destroyed = 0;
        bool ownerGone = false;
        bool wentOn = false;
        auto owner = std::make_unique<fw::Thread>();
        owner->setRunAction([&] {
            Guard guard{&destroyed};
            QTimer::singleShot(0, [&] {
                owner.reset(); // ~Thread kills the thread that is running this handler
                ownerGone = true;
            });
            for (int i = 0; i < 100 && !ownerGone; ++i)
                fw::doEvents(wait);
            wentOn = true;
        });
        ASSERT_TRUE(owner->run());
        spin([&] { return destroyed > 0; });
        EXPECT_TRUE(ownerGone) << wait;
        EXPECT_EQ(destroyed, 1) << wait;
        EXPECT_FALSE(wentOn) << wait;
        EXPECT_EQ(fw::Thread::liveCount(), 0) << wait;
    }
}

} // namespace

// An event that a thread lets through (it processes events itself) may be handled by code
// that waits: that wait must not switch away from the thread while the event's dispatch is
// half done, or the event loop is left broken under whoever resumed the thread.
TEST(Thread, AWaitInsideAnEventTheThreadLetThroughStaysOnItsStack)
{
    bool woke = false;
    bool handled = false;
    bool yielded = false;
    bool waiting = false;
    int mainTurnsWhileWaiting = 0;
    fw::Thread thread([&] {
        QTimer::singleShot(0, [&] {
            waiting = true;
            fw::waitUntil([&] { return woke; },
                          [&](std::function<void()> wake) {
                              QTimer::singleShot(5, [&woke, wake] {
                                  woke = true;
                                  wake();
                              });
                          });
            fw::yield(); // the same: no switch from inside the dispatch
            waiting = false;
            yielded = true;
            handled = true;
        });
        for (int i = 0; i < 2000 && !handled; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    });
    ASSERT_TRUE(thread.run());
    QElapsedTimer elapsed;
    elapsed.start();
    while ((thread.isRunning() || !handled) && elapsed.elapsed() < 5000) {
        if (waiting)
            ++mainTurnsWhileWaiting;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(mainTurnsWhileWaiting, 0);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(yielded);
    EXPECT_FALSE(thread.isRunning());
}

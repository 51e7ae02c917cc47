// A cooperative thread that waits in a modal window of its own: suspended meanwhile, it goes
// no further once the window closes; killed meanwhile, the window closes and its stack unwinds.
#include "framework/rt/Events.h"
#include "framework/rt/Thread.h"
#include "framework/ui/Window.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fw::ui;

namespace {

struct Trace {
    bool windowShown = false;
    bool afterModal = false;
    bool unwound = false;
};

struct Unwinding {
    Trace *trace;
    ~Unwinding() { trace->unwound = true; }
};

bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 3000)
        fw::doEvents(5);
    return done();
}

class ThreadModalTest : public ::testing::Test
{
protected:
    // Starts the thread, which shows the window modally; `whileWaiting` runs from the event
    // loop inside that modal run (the thread's stack holds the loop, so the test's own stack
    // only comes back once the run is over).
    void start(std::function<void()> whileWaiting)
    {
        thread.setRunAction([this] {
            Unwinding guard{&trace};
            trace.windowShown = true;
            window->showModal();
            trace.afterModal = true;
        });
        window = Window::create<Window>(FrameKind::MovableModal, 200, 100);
        std::function<void()> poll;
        poll = [this, whileWaiting, &poll] {
            if (window->isModalRunning())
                whileWaiting();
            else
                QTimer::singleShot(5, poll);
        };
        QTimer::singleShot(5, poll);
        ASSERT_TRUE(thread.run());
        ASSERT_TRUE(waitFor([this] { return trace.windowShown && !window->isModalRunning(); }));
    }

    Trace trace;
    fw::Thread thread;
    std::unique_ptr<Window> window;
};

TEST_F(ThreadModalTest, ASuspendedThreadStaysInItsModalCallUntilKilled)
{
    start([this] {
        thread.suspend();
        window->close();
    });
    fw::doEvents(20);
    EXPECT_FALSE(trace.afterModal);
    EXPECT_EQ(thread.state(), fw::Thread::State::Suspended);
    thread.kill();
    EXPECT_TRUE(waitFor([this] { return !thread.isRunning(); }));
    EXPECT_TRUE(trace.unwound);
    EXPECT_FALSE(trace.afterModal);
}

TEST_F(ThreadModalTest, KillingAWaitingThreadClosesItsWindowAndUnwinds)
{
    start([this] { thread.kill(); });
    EXPECT_TRUE(waitFor([this] { return !thread.isRunning(); }));
    EXPECT_TRUE(window->isClosed());
    EXPECT_TRUE(trace.unwound);
    EXPECT_FALSE(trace.afterModal);
}

TEST_F(ThreadModalTest, AnAnsweredWindowLetsTheThreadGoOn)
{
    start([this] { window->close(); });
    EXPECT_TRUE(waitFor([this] { return !thread.isRunning(); }));
    EXPECT_TRUE(trace.afterModal);
}

} // namespace

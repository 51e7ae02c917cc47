// Cooperative threads: fibers on the GUI thread's event loop.
//
// A Thread runs its body (the "Run" event) on a stack of its own, on the GUI thread, until
// the body yields: fw::yield(), a sleep, a wait for something to finish (park), or a modal
// window (a nested event loop that keeps running on the thread's stack). The event loop and
// the other threads run meanwhile. Since nothing else runs while a thread runs, a thread may
// touch widgets and program state without locks.
//
// Scheduling: each thread's next turn is a call posted to the event loop. A thread whose
// stack holds a running nested loop (it shows a modal window) is simply busy: its turn comes
// again when that loop returns and the thread yields. A finished body leaves the thread
// NotRunning; it can then be run again.
//
// Kill: a thread that is parked (ready, sleeping, suspended or waiting) has its stack unwound
// at once, so the destructors of its locals run; so does a thread that kills itself from its
// own code. A thread killed while it holds a nested loop (a modal window) under the caller
// ends at its next yield point after that loop returns, by the same unwinding. Code in a thread must not swallow the unwinding:
// a catch (...) must rethrow.
//
// An exception that escapes a body is handed to the exception handler (by default, written
// to the Qt log); the program goes on and the thread is NotRunning.
//
// Priority and stack size are kept as settings; the priority has no effect (turns are taken
// in posting order), a stack size of 0 means the default.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace fw {

class Thread
{
public:
    enum class State { Running = 0, Waiting = 1, Suspended = 2, Sleeping = 3, NotRunning = 4 };

    static constexpr int defaultStackSize = 512 * 1024;

    Thread();
    explicit Thread(std::function<void()> body);
    virtual ~Thread();
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;

    // The body; a subclass may override run_Event() instead.
    void setRunAction(std::function<void()> body) { m_body = std::move(body); }

    // Starts the body on the next turn of the event loop. A thread that is already running
    // (in any state but NotRunning) is left alone; the result says whether it was started.
    bool run();
    // Ends the body (see above). Nothing happens to a thread that is not running.
    void kill();
    // A suspended thread takes no turns until resumed. A thread may suspend itself (it then
    // yields at once; from a handler inside a nested loop it holds, once that loop returns)
    // or another thread.
    void suspend();
    void resume();
    // Sleeps the calling thread, which must be this one, for the given time (fw::Clock).
    void sleep(int milliseconds);

    State state() const;
    bool isRunning() const { return state() != State::NotRunning; }

    int priority() const { return m_priority; }
    void setPriority(int priority) { m_priority = priority; }
    int stackSize() const { return m_stackSize; }
    void setStackSize(int bytes) { m_stackSize = bytes < 0 ? 0 : bytes; }

    // The thread whose body is running now, or null on the main stack.
    static Thread *current();
    // The running code is a thread's own (not the main stack, nor a handler of an event that a
    // wait of the thread handed out): a wait there parks the thread and lets the code beneath
    // it go on, where a wait anywhere else holds everything beneath until it returns.
    static bool mayPark();

    // Waiting for something outside (I/O): park() suspends the calling thread (this one) in
    // the Waiting state until unpark() is called, from anywhere. An unpark() that comes first
    // makes the next park() return at once.
    void park();
    void unpark();

    using ExceptionHandler = std::function<void(Thread &, std::exception_ptr)>;
    static void setExceptionHandler(ExceptionHandler handler);

    // How many threads have a body in progress (for diagnostics and tests).
    static int liveCount();

    struct Impl; // the scheduler's record of the thread

protected:
    virtual void run_Event();

private:
    friend struct ThreadScheduler;
    std::shared_ptr<Impl> m_impl;
    std::function<void()> m_body;
    int m_priority = 5;
    int m_stackSize = 0;
};

// A wait of the running thread in a nested loop of its own (a modal window): while the
// object lives, kill() of that thread ends the wait through `cancel` (the window closes), so
// that the loop returns and the thread's stack unwinds at once instead of at the user's
// next answer. On the main stack it does nothing.
class NestedWait
{
public:
    explicit NestedWait(std::function<void()> cancel);
    ~NestedWait();
    NestedWait(const NestedWait &) = delete;
    NestedWait &operator=(const NestedWait &) = delete;

private:
    std::shared_ptr<Thread::Impl> m_impl;
};

// In a thread, after a nested loop has returned: a kill that came meanwhile unwinds the
// stack now, and a suspension takes hold now (the thread goes no further until resumed).
// On the main stack, with neither, or in a handler of an event that a wait of the thread
// handed out (the thread's own check after that wait takes it), nothing happens.
void checkpoint();

// From inside a thread: lets the event loop and the other threads run, and comes back on a
// later turn. On the main stack: processes the waiting events (fw::doEvents()).
void yield();

// Held by fw::doEvents while it hands out events from inside a thread: a kill of that thread
// from a handler run meanwhile (a window's destructor, say) is recorded, not carried out under
// the handler; the thread unwinds once the events are done (done()).
class HandingOutEvents
{
public:
    HandingOutEvents();
    ~HandingOutEvents();
    HandingOutEvents(const HandingOutEvents &) = delete;
    HandingOutEvents &operator=(const HandingOutEvents &) = delete;
    // The events are done: a kill recorded meanwhile unwinds the thread now, when this is
    // its own code (not a handler of an outer dispatch on its stack).
    void done();

private:
    Thread::Impl *m_impl;
    bool m_done = false;
};

// Sleeps the current thread; on the main stack, a nested wait (fw::doEvents(milliseconds)).
void sleepCurrent(int milliseconds);

// Waits until done() is true: a thread parks and is woken by wake, which the caller hands to
// whatever finishes the work; the main stack runs a nested event loop. done() is checked
// after every wake. Once the program quits, the main stack's wait ends unfinished.
void waitUntil(const std::function<bool()> &done,
               const std::function<void(std::function<void()> wake)> &arm);

} // namespace fw

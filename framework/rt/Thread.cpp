#include "framework/rt/Thread.h"

#include <dlfcn.h>

#include "framework/rt/Events.h"
#include "framework/rt/Timer.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define FW_ASAN_FIBERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FW_ASAN_FIBERS 1
#endif
#endif
#if defined(FW_ASAN_FIBERS)
#include <sanitizer/common_interface_defs.h>
#endif

namespace ctx = boost::context;

namespace fw {

namespace {

// Thrown at a yield point of a thread that was killed while its code was on the call chain.
// Not a std::exception, so that handlers for ordinary errors let it pass.
struct KillUnwind
{
};

Thread::ExceptionHandler &exceptionHandler()
{
    static Thread::ExceptionHandler handler;
    return handler;
}

int &liveThreads()
{
    static int count = 0;
    return count;
}

} // namespace

struct Thread::Impl
{
    Thread *owner = nullptr;
    std::function<void()> body;
    ctx::fiber fiber;  // the parked thread, while it is not running
    ctx::fiber caller; // inside the thread: where a yield goes back to
    State state = State::NotRunning;
    bool started = false;
    bool onChain = false;
    bool turnPosted = false;
    bool killRequested = false;
    bool unparkPending = false;
    int handingOutEvents = 0; // fw::doEvents calls of the thread under way (HandingOutEvents)
    int loopLevel = 0; // the event loop's nesting when the thread was last resumed
    // How the nested waits the thread is in now are ended, innermost last (NestedWait).
    std::vector<std::function<void()>> cancelWaits;
    int dispatchDepth = 0; // the event dispatch's nesting then (see dispatchDepth())
    bool entered = false; // the body's frame has been entered on the thread's own stack
    std::unique_ptr<Timer> wakeTimer;
#if defined(FW_ASAN_FIBERS)
    // AddressSanitizer must be told of every switch of stacks: where the thread's stack lies,
    // where the stack that resumed it lies, and each side's saved fake stack.
    const void *stackBottom = nullptr;
    std::size_t stackSize = 0;
    const void *callerBottom = nullptr;
    std::size_t callerSize = 0;
    void *fakeStack = nullptr;
#endif
};

namespace {
Thread::Impl *s_current = nullptr;

// The announcements of stack switches to AddressSanitizer; nothing in other builds. Each
// switch is announced just before it (start) and completed on the stack switched to (finish).
// Boost's own brief switch into a new stack when the fiber is made cannot be announced; with
// the default options that is harmless, but detect_stack_use_after_return=1 still fails here.
#if defined(FW_ASAN_FIBERS)
struct SwitchIn
{
    void *fake = nullptr;
    explicit SwitchIn(const Thread::Impl &impl) { __sanitizer_start_switch_fiber(&fake, impl.stackBottom, impl.stackSize); }
    ~SwitchIn() { __sanitizer_finish_switch_fiber(fake, nullptr, nullptr); }
};
void arrivedInThread(Thread::Impl &impl)
{
    __sanitizer_finish_switch_fiber(impl.fakeStack, &impl.callerBottom, &impl.callerSize);
}
void leavingThread(Thread::Impl &impl, bool forGood)
{
    __sanitizer_start_switch_fiber(forGood ? nullptr : &impl.fakeStack, impl.callerBottom, impl.callerSize);
}
#else
struct SwitchIn
{
    explicit SwitchIn(const Thread::Impl &) {}
};
void arrivedInThread(Thread::Impl &) {}
void leavingThread(Thread::Impl &, bool) {}
#endif

// The thread's stack: the guarded stack, with its place noted for the sanitizer.
class ThreadStack
{
public:
    ThreadStack(Thread::Impl &impl, std::size_t size)
        : m_impl(&impl)
        , m_stack(size)
    {
    }
    ctx::stack_context allocate()
    {
        ctx::stack_context stack = m_stack.allocate();
#if defined(FW_ASAN_FIBERS)
        m_impl->stackBottom = static_cast<char *>(stack.sp) - stack.size;
        m_impl->stackSize = stack.size;
#endif
        return stack;
    }
    void deallocate(ctx::stack_context &stack) noexcept { m_stack.deallocate(stack); }

private:
    [[maybe_unused]] Thread::Impl *m_impl;
    ctx::protected_fixedsize_stack m_stack;
};
} // namespace

struct ThreadScheduler
{
    using Impl = Thread::Impl;

    static int loopLevel()
    {
        QThread *thread = QThread::currentThread();
        return thread ? thread->loopLevel() : 0;
    }

    // True when the running thread's own code is calling, with no event loop opened since
    // it was resumed: unwinding from here crosses no event dispatch.
    static bool calledFromTheBody(const Impl &impl)
    {
        return s_current == &impl && loopLevel() == impl.loopLevel;
    }

    // How deep event dispatching is nested on this thread of the process: the GLib main
    // loop's own count when Qt runs on it (events handed out by processEvents() count too,
    // which the loop level does not see), else 0. Looked up at run time: nothing of GLib is
    // needed to build.
    static int dispatchDepth()
    {
        using Depth = int (*)();
        static const Depth depth = reinterpret_cast<Depth>(::dlsym(RTLD_DEFAULT, "g_main_depth"));
        return depth ? depth() : 0;
    }

    // True when the thread may switch away here: its own code, and no event handed out since
    // it was resumed is being handled (a switch would leave that dispatch half done under the
    // dispatch of whoever resumed it).
    static bool mayPark(const Impl &impl)
    {
        return calledFromTheBody(impl) && dispatchDepth() == impl.dispatchDepth;
    }

    static int &pendingTurns()
    {
        static int count = 0;
        return count;
    }

    static void postTurn(const std::shared_ptr<Impl> &impl)
    {
        if (impl->turnPosted || !QCoreApplication::instance())
            return;
        impl->turnPosted = true;
        ++pendingTurns();
        std::weak_ptr<Impl> weak = impl;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak] {
                --pendingTurns();
                if (auto impl = weak.lock()) {
                    impl->turnPosted = false;
                    takeTurn(impl);
                }
            },
            Qt::QueuedConnection);
    }

    static void takeTurn(const std::shared_ptr<Impl> &impl)
    {
        // A thread whose code is on the call chain (it holds a nested loop) is busy; it takes
        // its next turn when it yields.
        if (!impl->started || impl->onChain || impl->state != Thread::State::Running)
            return;
        resume(impl);
    }

    // Runs the thread until it yields or ends.
    static void resume(std::shared_ptr<Impl> impl)
    {
        // The event loop does not look at calls posted before the one being dispatched now
        // until something new is posted; a thread that opens a nested loop (a modal window)
        // would then hold back the turns of the others. Waking the dispatcher marks them as
        // new for any loop that runs inside this turn.
        if (pendingTurns() > 0) {
            if (auto *dispatcher = QAbstractEventDispatcher::instance())
                dispatcher->wakeUp();
        }
        impl->onChain = true;
        Impl *previous = s_current;
        s_current = impl.get();
        ctx::fiber parked = std::move(impl->fiber);
        {
            SwitchIn announced(*impl);
            parked = std::move(parked).resume();
        }
        s_current = previous;
        impl->onChain = false;
        if (parked) {
            impl->fiber = std::move(parked);
        } else {
            finished(*impl);
        }
    }

    static void finished(Impl &impl)
    {
        if (impl.started)
            --liveThreads();
        impl.started = false;
        impl.state = Thread::State::NotRunning;
        impl.killRequested = false;
        impl.unparkPending = false;
        impl.wakeTimer.reset();
    }

    // Inside the thread: back to whoever resumed it; returns when it is resumed again.
    static void switchOut(Impl *impl)
    {
        leavingThread(*impl, false);
        try {
            impl->caller = std::move(impl->caller).resume();
        } catch (const ctx::detail::forced_unwind &) {
            arrivedInThread(*impl); // resumed to be unwound
            throw;
        }
        arrivedInThread(*impl);
        impl->loopLevel = loopLevel();
        impl->dispatchDepth = dispatchDepth();
        if (impl->killRequested)
            throw KillUnwind{};
    }

    static void start(const std::shared_ptr<Impl> &impl, int stackSize)
    {
        Impl *raw = impl.get();
        std::size_t size = stackSize > 0 ? std::size_t(stackSize) : std::size_t(Thread::defaultStackSize);
        size = std::max(size, ctx::stack_traits::minimum_size());
        impl->entered = false;
        impl->fiber = ctx::fiber(std::allocator_arg, ThreadStack(*impl, size),
                                 [raw](ctx::fiber &&caller) {
                                     arrivedInThread(*raw);
                                     raw->entered = true;
                                     raw->caller = std::move(caller);
                                     raw->loopLevel = loopLevel();
                                     raw->dispatchDepth = dispatchDepth();
                                     if (raw->killRequested) {
                                         leavingThread(*raw, true);
                                         return std::move(raw->caller);
                                     }
                                     try {
                                         auto body = raw->body;
                                         if (body)
                                             body();
                                     } catch (const ctx::detail::forced_unwind &) {
                                         leavingThread(*raw, true);
                                         throw;
                                     } catch (const KillUnwind &) {
                                     } catch (...) {
                                         report(raw, std::current_exception());
                                     }
                                     leavingThread(*raw, true);
                                     return std::move(raw->caller);
                                 });
        impl->started = true;
        ++liveThreads();
        impl->state = Thread::State::Running;
        postTurn(impl);
    }

    static void report(Impl *impl, std::exception_ptr error)
    {
        if (exceptionHandler() && impl->owner) {
            exceptionHandler()(*impl->owner, error);
            return;
        }
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            qWarning("Unhandled exception in a thread: %s", e.what());
        } catch (...) {
            qWarning("Unhandled exception in a thread");
        }
    }

    static std::shared_ptr<Impl> implOf(Thread &thread) { return thread.m_impl; }

    // Unwinds a parked thread's stack now.
    static void unwind(const std::shared_ptr<Impl> &impl)
    {
        impl->wakeTimer.reset();
        ctx::fiber parked = std::move(impl->fiber);
        impl->onChain = true;
        Impl *previous = s_current;
        s_current = impl.get();
        if (impl->entered) {
            SwitchIn announced(*impl);
            parked = {}; // resumes the thread with a forced unwind; destructors run
        } else {
            // Never entered: it starts, sees the kill and ends without running the body.
            impl->killRequested = true;
            SwitchIn announced(*impl);
            parked = std::move(parked).resume();
        }
        s_current = previous;
        impl->onChain = false;
        finished(*impl);
    }
};

Thread::Thread()
    : m_impl(std::make_shared<Impl>())
{
    m_impl->owner = this;
}

Thread::Thread(std::function<void()> body)
    : Thread()
{
    m_body = std::move(body);
}

Thread::~Thread()
{
    kill();
    m_impl->owner = nullptr;
}

void Thread::run_Event()
{
    if (m_body)
        m_body();
}

bool Thread::run()
{
    if (m_impl->started)
        return false;
    if (m_body)
        m_impl->body = m_body;
    else
        m_impl->body = [this] { run_Event(); };
    m_impl->killRequested = false;
    m_impl->unparkPending = false;
    ThreadScheduler::start(m_impl, m_stackSize);
    return true;
}

void Thread::kill()
{
    auto impl = m_impl;
    if (!impl->started)
        return;
    if (impl->onChain) {
        // Ends at once when the thread kills itself; otherwise (it holds a nested loop
        // under the caller) at its next yield point.
        impl->killRequested = true;
        if (ThreadScheduler::calledFromTheBody(*impl) && impl->handingOutEvents == 0)
            throw KillUnwind{};
        if (impl->handingOutEvents > 0)
            return; // unwinds when its doEvents is done
        // A thread waiting in a modal window of its own: the window closes, its loop returns
        // and the thread unwinds at the checkpoint after it.
        if (!impl->cancelWaits.empty()) {
            const std::function<void()> cancel = impl->cancelWaits.back();
            cancel();
        }
        return;
    }
    ThreadScheduler::unwind(impl);
}

void Thread::suspend()
{
    auto impl = m_impl;
    if (!impl->started)
        return;
    impl->state = State::Suspended;
    impl->wakeTimer.reset();
    // From the thread's own code it stops at once; from a handler inside a nested loop that
    // the thread holds (a button of its modal window) it stops once that loop has returned.
    if (ThreadScheduler::calledFromTheBody(*impl))
        ThreadScheduler::switchOut(impl.get());
}

void Thread::resume()
{
    if (!m_impl->started || m_impl->state != State::Suspended)
        return;
    m_impl->state = State::Running;
    ThreadScheduler::postTurn(m_impl);
}

void Thread::sleep(int milliseconds)
{
    auto impl = m_impl;
    if (s_current != impl.get()) {
        if (!s_current)
            doEvents(milliseconds);
        return;
    }
    impl->state = State::Sleeping;
    std::weak_ptr<Impl> weak = impl;
    impl->wakeTimer = std::make_unique<Timer>(Timer::Mode::Single, std::max(1, milliseconds), [weak] {
        if (auto impl = weak.lock()) {
            if (impl->state == State::Sleeping) {
                impl->state = State::Running;
                ThreadScheduler::postTurn(impl);
            }
        }
    });
    ThreadScheduler::switchOut(impl.get());
    impl->wakeTimer.reset();
}

Thread::State Thread::state() const
{
    return m_impl->started ? m_impl->state : State::NotRunning;
}

Thread *Thread::current()
{
    return s_current ? s_current->owner : nullptr;
}

bool Thread::mayPark()
{
    return s_current && s_current->owner && ThreadScheduler::mayPark(*s_current);
}

void Thread::park()
{
    auto impl = m_impl;
    if (s_current != impl.get())
        return;
    if (impl->unparkPending) {
        impl->unparkPending = false;
        return;
    }
    impl->state = State::Waiting;
    ThreadScheduler::switchOut(impl.get());
}

void Thread::unpark()
{
    if (!m_impl->started)
        return;
    if (m_impl->state == State::Waiting) {
        m_impl->state = State::Running;
        ThreadScheduler::postTurn(m_impl);
    } else {
        m_impl->unparkPending = true;
    }
}

void Thread::setExceptionHandler(ExceptionHandler handler)
{
    exceptionHandler() = std::move(handler);
}

int Thread::liveCount()
{
    return liveThreads();
}

void yield()
{
    Thread::Impl *impl = s_current;
    // Code running in an event loop that this thread opened (a click handled inside its
    // modal window or its wait) must not switch away: the loop's dispatch would be left half
    // done under the caller's. It lets events run where it stands instead.
    if (!impl || !ThreadScheduler::mayPark(*impl)) {
        doEvents();
        return;
    }
    auto owned = impl->owner ? ThreadScheduler::implOf(*impl->owner) : nullptr;
    if (owned)
        ThreadScheduler::postTurn(owned);
    ThreadScheduler::switchOut(impl);
}

NestedWait::NestedWait(std::function<void()> cancel)
{
    if (!s_current || !s_current->owner)
        return;
    m_impl = ThreadScheduler::implOf(*s_current->owner);
    if (m_impl)
        m_impl->cancelWaits.push_back(std::move(cancel));
}

NestedWait::~NestedWait()
{
    if (m_impl && !m_impl->cancelWaits.empty())
        m_impl->cancelWaits.pop_back();
}

HandingOutEvents::HandingOutEvents() : m_impl(s_current)
{
    if (m_impl)
        ++m_impl->handingOutEvents;
}

HandingOutEvents::~HandingOutEvents()
{
    if (m_impl && !m_done)
        --m_impl->handingOutEvents;
}

void HandingOutEvents::done()
{
    if (!m_impl || m_done)
        return;
    m_done = true;
    --m_impl->handingOutEvents;
    if (m_impl->killRequested && m_impl->handingOutEvents == 0 && s_current == m_impl && ThreadScheduler::mayPark(*m_impl))
        throw KillUnwind{};
}

void checkpoint()
{
    Thread::Impl *impl = s_current;
    if (!impl)
        return;
    // Only the thread's own code stops here. A handler of an event that a wait of the thread
    // handed out (a timer's, a click's) runs on the thread's stack with that dispatch under
    // it: the kill must not be thrown into it (it would leave the handler through the event
    // loop as an error of the program); the thread's own check after the wait takes it.
    if (impl->handingOutEvents > 0)
        return;
    if (impl->killRequested)
        throw KillUnwind{};
    if (impl->state == Thread::State::Suspended)
        ThreadScheduler::switchOut(impl);
}

void sleepCurrent(int milliseconds)
{
    if (Thread *thread = Thread::current())
        thread->sleep(milliseconds);
    else
        doEvents(milliseconds);
}

void waitUntil(const std::function<bool()> &done,
               const std::function<void(std::function<void()> wake)> &arm)
{
    if (done())
        return;
    // Parks the thread only from its own code; inside an event loop the thread opened (see
    // yield()) it waits in a nested loop like the main stack.
    Thread *thread = Thread::current();
    if (thread && !ThreadScheduler::mayPark(*ThreadScheduler::implOf(*thread)))
        thread = nullptr;
    if (thread) {
        std::weak_ptr<Thread::Impl> weak = ThreadScheduler::implOf(*thread);
        arm([weak] {
            if (auto impl = weak.lock(); impl && impl->owner)
                impl->owner->unpark();
        });
        while (!done())
            thread->park();
        return;
    }
    struct Waker
    {
        QEventLoop *loop = nullptr;
        bool woke = false;
    };
    auto waker = std::make_shared<Waker>();
    arm([waker] {
        waker->woke = true;
        if (waker->loop)
            waker->loop->quit();
    });
    QEventLoop loop;
    waker->loop = &loop;
    // A thread waiting here (inside an event it let through) that is killed stops waiting.
    bool cancelled = false;
    NestedWait killable([waker, &cancelled] {
        cancelled = true;
        waker->woke = true;
        if (waker->loop)
            waker->loop->quit();
    });
    while (!done() && !cancelled) {
        // Once the program quits (QCoreApplication::exit) no event loop runs any more: exec
        // returns -1 at once and hands nothing out, so the wake this waits for would never
        // come. The wait ends there, and its caller returns towards the program's end.
        if (!waker->woke && loop.exec() == -1)
            break;
        waker->woke = false;
    }
    waker->loop = nullptr;
}

} // namespace fw

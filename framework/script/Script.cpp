#include "framework/script/Script.h"

#include "framework/core/HeapPages.h"
#include "framework/core/Number.h"
#include "framework/script/BoundedLibrary.h"

#include <lua.hpp>

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include <locale.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// Lua is built as C here: its errors unwind with longjmp. Every function below that Lua calls
// and that may raise a Lua error keeps no C++ object with a destructor alive at that point;
// the C++ work is done in a helper that returns before the error is raised. While such C++
// work runs (inMethod), the limits raise nothing (checkpoint waits, allocations have a small
// reserve); its own Lua calls that may fail run in protectedLua, where they are caught.
//
// Where the engine runs. The state of a script is run on a worker thread of its own (one per
// Script, made at its first compile and kept while the state lives), and only there: the
// thread that called run() or precompile() (the run side) waits for it, handing the event loop
// its turns and watching the limit. Every way from the engine into C++ of the program (a
// context method, a raw method, a proxy's metamethod through runGuarded, the context's
// globals, prepareRun, print) is a crossing: the worker parks and hands the C++ body to the run
// side, which runs it on its own stack as the body always ran, with the state at its disposal
// (the worker is parked, so nothing touches the state meanwhile, and program state needs no
// lock: it is only ever touched by the run side). A Lua error of the body is raised by the
// worker once it resumes; no error ever unwinds from one thread into the other. Lua work that a
// body starts (protectedLua) is handed back to the worker parked in that crossing, which runs it
// under its own hook and allocator while the run side serves it in turn (so one long step of
// the engine inside that work holds the worker, never the run side). The work is a block of
// its own, shared by both sides, in which it also leaves its result: at the run's end the run
// side may walk away from it (below), throwing the run's end out of protectedLua so that the
// body's C++ frames unwind as for any error, and from then on the run side touches neither the
// state nor what the worker reads (every such write of the run side looks at `abandoned`
// first); the worker waits in the crossing until the body has returned (the body may still
// write to the worker's frame), and closes the state only once the run side has let go of the
// engine. The run side alone decides the end: at the time limit (or a stop) it marks the run as ending, which the
// worker's hook raises at its next check and no pcall catches; a worker that has not finished
// a grace later (one step of the engine may take minutes: a resize of colliding keys, a
// collector cycle, a call of a value whose __call is itself) is abandoned: the run is reported
// as ended and run() returns, while the worker, with every crossing refused, every growth of
// its memory failing and its hook raising, ends on its own at its next instruction or
// allocation, at the lowest priority, closes its state on its own thread and is gone. The
// Script takes a fresh state for its next run; nothing of the program is reached from the
// abandoned state. The decision to abandon is taken and published under the hand-over's lock,
// so that the worker, whatever it is doing at that moment, sees it at its next look.
// No collector step is taken on the run side during a run (one step can take seconds, and Lua
// takes one wherever the state grows, the run side's pushes included): the collector is stopped
// for the run and the worker takes its steps (payCollector); an allocation of the run side past
// the limit is granted rather than refused, since Lua answers a refusal with a full collection
// on the thread that allocates (limitedAlloc). A push of values granted so is kept, and the worker
// collects in full once the crossing has returned, failing the call only if the values still do
// not fit (settleAfterCrossing): what the script dropped earlier may be all that filled the state.
// The end is raised as a light userdata (no allocation), the same at every level of pcall it
// passes; an abandoned state is granted a small allowance of memory, so that the steps it takes
// before its next check do not make Lua run an emergency collection over its whole heap.

#if defined(__SANITIZE_THREAD__)
#include <setjmp.h>
// ThreadSanitizer follows a longjmp only through the functions it intercepts, and the system's
// Lua raises its errors with the checked __longjmp_chk, which is not one of them: every error
// raised past instrumented frames (a pcall inside a coroutine, whose error unwinds to the
// resume) would stay on the sanitizer's shadow stack until that overflows. In that build the
// program's own definition takes Lua's calls and goes through the intercepted longjmp.
extern "C" [[noreturn]] void __longjmp_chk(jmp_buf env, int value)
{
    longjmp(env, value);
}
#endif

namespace fw::script {

namespace {

constexpr const char *chunkName = "=script";
constexpr const char *scriptPrefix = "script:";
constexpr const char *sandboxKey = "fw.script.sandbox";
constexpr int hookInstructions = 1000;
// Allocations a context method may make beyond the limit, so that pushing its results never
// fails half-way through C++ code.
constexpr std::size_t methodReserve = 1024 * 1024;

double steadyMicroseconds()
{
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The program's locale with "." as the decimal mark: Lua writes and reads numbers through the C
// library ("x" .. 2.5, string.format, tonumber), which follows the locale, and "." is always
// the system's mark. Set on this thread for the length of a run.
locale_t scriptLocale()
{
    static const locale_t locale = [] {
        locale_t base = duplocale(LC_GLOBAL_LOCALE);
        locale_t made = base ? newlocale(LC_NUMERIC_MASK, "C", base) : nullptr;
        if (!made && base)
            freelocale(base);
        return made;
    }();
    return locale;
}

constexpr const char *timedOut = "script timed out";
// How long a side of the hand-over watches for the other's answer before it sleeps.
constexpr double watchMicros = 50;

// Runs abandoned at their end whose worker is still ending.
std::atomic<std::size_t> g_abandoned{0};
// States of ended runs that their workers are closing.
std::atomic<std::size_t> g_closing{0};
// What abandoned workers have cost after their abandonment.
std::atomic<long long> g_abandonedCpuMicros{0};
std::atomic<std::size_t> g_refusedAfterEnd{0};

// The error object of the run's end: raised without allocating anything.
char endToken;

// How much the state grows during a run before the worker lets the collector take a step.
constexpr std::size_t collectorStepBytes = 16 * 1024;

// What an abandoned state may still allocate beyond what it held when it was abandoned.
constexpr std::size_t starvedAllowance = 256 * 1024;

// The worker's stack, whatever the process's stack limit gives threads by default: Lua allows
// 200 nested C calls (LUAI_MAXCCALLS: pcall, coroutines, metamethods, the library's recursive
// matcher, crossings and the Lua work handed back in them). The deepest of them, string.gsub
// calling itself through its replacement function, needs more than 256 KB in an optimised
// build and more than 1 MB (at most 4) under ThreadSanitizer. Reserved, not committed: only the
// pages used are taken.
constexpr std::size_t workerStackBytes = 16u * 1024u * 1024u;

double threadCpuMicros(clockid_t clock)
{
    timespec t{};
    if (clock_gettime(clock, &t) != 0)
        return 0;
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

} // namespace

// Lua work of the run side's C++ code (protectedLua), in a block that outlives whichever side
// lets go of it first; protectedPush keeps it on the caller's stack.
struct ProtectedWork {
    int (*call)(void *luaState, void *work) = nullptr;
    void *work = nullptr;
    bool threw = false;
    QString error;
    std::shared_ptr<detail::OwnedWork> owned;
    // Handed to the worker: the protected call set up on state with arguments values, and its
    // status once done (under the hand-over's lock).
    lua_State *state = nullptr;
    int arguments = 0;
    bool done = false;
    int status = LUA_OK;
};

// The state and what the thread running it reads: shared by the Script and its worker, so that
// an abandoned worker keeps it (and nothing else) to the end.
struct Engine {
    lua_State *L = nullptr;
    int chunkRef = LUA_NOREF;
    int baseRef = LUA_NOREF;

    std::atomic<std::size_t> used{0};
    std::size_t limit = Script::defaultMemoryLimit;
    // What the script keeps outside the engine: the program's count, read only by the run
    // side's own work (inCrossing), and the copy the worker reads, taken by the run side.
    const std::size_t *heldOutside = nullptr;
    std::atomic<std::size_t> held{0};
    // C++ frames of the engine or of a context are on the stack: no Lua error may be raised.
    int inMethod = 0;
    // The run side's C++ work is using the state (the worker is parked in a crossing). Written by
    // the run side only while the worker is parked in the hand-over (or has no job), read by the
    // worker while it runs: the hand-over's lock orders the two, so a plain int does.
    int inCrossing = 0;
    // Allocations of the run side's C++ work past the limit, granted (see limitedAlloc) and not
    // yet answered with "not enough memory". On the run side only.
    std::size_t grantedPastLimit = 0;
    // During a run the collector is stopped and the worker takes its steps (payCollector): what
    // the state has grown by since the worker last did.
    std::size_t grownSinceStep = 0;
    // A push of the run side's crossing went past the limit and was kept (protectedCall): the
    // worker collects once the crossing has returned, and the call fails only if its results
    // still do not fit (settleAfterCrossing). Set by the run side while the worker is parked.
    bool collectAfterCrossing = false;
    // The error of the context method that has just failed, raised once its frames are gone.
    QByteArray pendingError;
    int errorLine = 0;

    // The run's end has been decided (time, stop): the message is set before the flag.
    std::atomic<bool> ending{false};
    QByteArray endMessage;
    // The run side has walked away (set under the mutex, with the decision); from then on the run
    // side writes nothing that the worker reads, and touches the state no more.
    std::atomic<bool> abandoned{false};
    // The state of an abandoned run: no allocation grows its memory past starvedLimit.
    std::atomic<bool> starved{false};
    std::atomic<std::size_t> starvedLimit{0};
    // Under the mutex: the run side has let go of the engine after abandoning it, and what the
    // worker's processor clock read then.
    bool runSideGone = false;
    double cpuAtAbandon = 0;
    // The run side's Script, for the bodies of crossings (never read by the worker).
    Script::Impl *impl = nullptr;

    // The worker and its hand-over.
    std::mutex mutex;
    std::condition_variable changed;
    pthread_t worker{};
    bool hasWorker = false;
    clockid_t workerClock{};
    bool hasWorkerClock = false;
    pid_t workerThread = 0;
    void (*job)(Engine &) = nullptr;
    bool jobDone = false;
    bool quit = false;
    // The run side has let go of the state of a run that did not complete: the worker closes
    // it on its own thread and is gone.
    bool retired = false;
    int jobStatus = LUA_OK;
    QByteArray compileText;
    // A crossing posted by the worker (taken by the run side: crossing null again), and the flag
    // in the worker's frame that the run side sets once the body has returned.
    void (*crossing)(void *) = nullptr;
    void *crossingWork = nullptr;
    bool *crossingDone = nullptr;
    // Lua work of the run side's C++ code (protectedLua inside a crossing), handed back to the
    // worker parked in that crossing, until the worker takes it.
    std::shared_ptr<ProtectedWork> handedWork;
    // Whether the context has prepareRun (read by the run side before the run starts).
    bool prepares = false;
    // Counts the hand-over's changes: a side about to sleep first watches it for a moment,
    // since the other side's answer usually comes within microseconds and waking a sleeping
    // thread takes far longer.
    // (On a cache line of its own: the watching side reads it in a loop.)
    alignas(64) std::atomic<unsigned> epoch{0};
    char afterEpoch[64 - sizeof(std::atomic<unsigned>)] = {};

    // Under the mutex: wakes the other side.
    void signal()
    {
        epoch.fetch_add(1, std::memory_order_release);
        changed.notify_all();
    }
    // Under the mutex (lock): watches for a change for at most micros before the caller sleeps.
    void watch(std::unique_lock<std::mutex> &lock, double micros)
    {
        const unsigned seen = epoch.load(std::memory_order_acquire);
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(static_cast<long long>(micros * 1e3));
        for (int i = 0; epoch.load(std::memory_order_acquire) == seen; ++i) {
            if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until)
                break;
            relax();
        }
        // The other side lets the mutex go within moments: taking it by spinning saves the
        // sleep and wake-up of a contended lock.
        for (int i = 0; i < 4096; ++i) {
            if (lock.try_lock())
                return;
            relax();
        }
        lock.lock();
    }
    static void relax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    static Engine *of(lua_State *L) { return *static_cast<Engine **>(lua_getextraspace(L)); }
};

struct Script::Impl {
    Script *owner = nullptr;
    QString source;
    Context *context = nullptr;
    std::shared_ptr<Engine> engine;
    bool compiled = false;
    bool compileOk = false;
    bool running = false;

    // The run's own time: scriptMicros up to segmentStart, and since then unless paused.
    double scriptMicros = 0;
    double segmentStart = 0;
    int clockPauses = 0;
    // Time spent waiting for the teacher (waitForUser).
    double waitMicros = 0;
    double lastPump = 0;
    // The coarse clock's reading at the last check made for a function's return.
    timespec lastReturnCheck{};
    // The message of the last run's end when it was abandoned, and its state while it ends.
    QString abandonedWith;
    std::weak_ptr<Engine> stillEnding;
    // The run that was current on this thread when this one started.
    Impl *outerRun = nullptr;

    Engine *e() const { return engine.get(); }

    void pauseClock()
    {
        if (clockPauses++ == 0)
            scriptMicros += steadyMicroseconds() - segmentStart;
    }
    void resumeClock()
    {
        if (--clockPauses == 0)
            segmentStart = steadyMicroseconds();
    }
    double usedMicros(double now) const { return scriptMicros + (clockPauses ? 0 : now - segmentStart); }
    // Decides the end of the run (the first reason stays); the worker raises it.
    void endRun(const QString &message)
    {
        Engine *engine = e();
        if (!engine || engine->ending.load(std::memory_order_relaxed))
            return;
        engine->endMessage = message.isEmpty() ? QByteArray(timedOut) : message.toUtf8();
        engine->ending.store(true, std::memory_order_release);
    }
    void refreshHeld()
    {
        if (Engine *engine = e())
            engine->held.store(engine->heldOutside ? *engine->heldOutside : 0, std::memory_order_relaxed);
    }

    bool createState();
    void closeState();
    // Lets go of the state of a run that did not complete: its worker closes it, the caller
    // waits for none of it (a state of a run at its memory limit takes a while to free).
    void retireState();
    // Hands job to the worker and serves it until it is done (true) or abandoned (false).
    bool runJob(void (*job)(Engine &));
    // Hands Lua work of this side's C++ code to the worker parked in the crossing that runs it
    // and serves the worker until the work has returned (true, its status in work) or the run
    // has been abandoned meanwhile (false: the work ends on its own).
    bool runHandedWork(const std::shared_ptr<ProtectedWork> &work);
    // Serves the worker (its crossings, the event loop's turns, the limit) until the job is done,
    // or, handed, until that work has returned (true), or until the run is abandoned (false).
    bool serve(std::unique_lock<std::mutex> &lock, ProtectedWork *handed);
    // Under the mutex: abandons the run.
    void walkAway();
};

namespace {

// Whether the run side still has the state (it has not walked away from an abandoned run).
// On the run side, which alone sets abandoned.
bool runSideOwns(const Engine *e) { return !e->abandoned.load(std::memory_order_relaxed); }

void enterCpp(Engine *e)
{
    if (runSideOwns(e))
        ++e->inMethod;
}
// Never below none: a pcall of the script may have reset the count (see reraiseIfAborted).
void leaveCpp(Engine *e)
{
    if (runSideOwns(e) && e->inMethod > 0)
        --e->inMethod;
}

bool isEndToken(lua_State *L, int idx)
{
    return lua_type(L, idx) == LUA_TLIGHTUSERDATA && lua_touserdata(L, idx) == &endToken;
}

// Raises the run's end in the script (nothing of C++ is alive in the caller's frame). The end is
// a light userdata: raising it allocates nothing, however often pcalls raise it again on the
// way out; its text is the run's end message, given where the run ends.
int raiseEnd(lua_State *L, Engine *e)
{
    if (!e->ending.load(std::memory_order_acquire))
        return luaL_error(L, "%s", timedOut);
    lua_pushlightuserdata(L, &endToken);
    return lua_error(L);
}

// On the worker parked in a crossing (lock held): runs the Lua work that the crossing's body has
// handed back (protectedLua), in a protected call under the worker's hook and allocator, as the
// script's own code runs; the run side serves its crossings and waits for it meanwhile, unless
// it walks away at the run's end. The work's block is kept here to the end either way.
void runHanded(Engine *e, std::unique_lock<std::mutex> &lock)
{
    const std::shared_ptr<ProtectedWork> work = std::move(e->handedWork);
    e->handedWork.reset();
    // Walked away from before it started: nobody waits for it.
    if (e->abandoned.load(std::memory_order_relaxed))
        return;
    lock.unlock();
    const int status = lua_pcall(work->state, work->arguments + 1, LUA_MULTRET, 0);
    lock.lock();
    work->status = status;
    work->done = true;
    e->signal();
}

// Runs body (C++ of the program, with the state at its disposal) on the run side: at once
// where the state is the run side's already (Lua work of a body), otherwise handed over while
// this worker waits. False when the run was abandoned: body was not run, or ran and was walked
// away from (its results are not to be read). The body refers to this frame: the worker leaves
// only once the run side has returned from it, or when the run side never took it.
template <class Body>
bool onRunSide(Engine *e, Body &&body)
{
    if (e->inCrossing) {
        body();
        return true;
    }
    using B = std::remove_reference_t<Body>;
    std::unique_lock<std::mutex> lock(e->mutex);
    if (e->abandoned.load(std::memory_order_relaxed))
        return false;
    bool done = false;
    e->crossing = [](void *work) { (*static_cast<B *>(work))(); };
    e->crossingWork = const_cast<void *>(static_cast<const void *>(&body));
    e->crossingDone = &done;
    e->signal();
    // (A crossing still posted once the run is abandoned was never taken: only one is posted at
    // a time, and one posted inside handed work has been answered before that work returns.)
    const auto answered = [e, &done] {
        return done || e->handedWork || (e->crossing && e->abandoned.load(std::memory_order_relaxed));
    };
    for (;;) {
        if (!answered())
            e->watch(lock, watchMicros);
        e->changed.wait(lock, answered);
        if (done)
            break;
        if (e->handedWork) {
            runHanded(e, lock);
            continue;
        }
        e->crossing = nullptr;
        e->crossingDone = nullptr;
        return false;
    }
    return !e->abandoned.load(std::memory_order_relaxed);
}

} // namespace

// ---------------------------------------------------------------------------------- Context

void Context::addMethod(const QString &name, int argumentCount, Method method)
{
    m_entries.push_back(Entry{name, argumentCount, std::move(method), {}});
}

void Context::addRawMethod(const QString &name, RawMethod method)
{
    m_entries.push_back(Entry{name, -1, {}, std::move(method)});
}

const Context::Entry *Context::find(const QString &name, int argumentCount) const
{
    const Entry *any = nullptr;
    for (const Entry &entry : m_entries) {
        if (!sameName(entry.name, name))
            continue;
        if (entry.argumentCount == argumentCount)
            return &entry;
        if (entry.argumentCount < 0 && !any)
            any = &entry;
    }
    return any;
}

bool Context::has(const QString &name) const
{
    for (const Entry &entry : m_entries)
        if (sameName(entry.name, name))
            return true;
    return false;
}

QString valueText(const fw::Variant &value)
{
    if (value.type() == fw::Variant::Type::Double)
        return fw::str(value.toDouble());
    return value.toText();
}

// ------------------------------------------------------------------------- Lua side helpers

namespace {

void *limitedAlloc(void *ud, void *ptr, size_t osize, size_t nsize)
{
    auto *e = static_cast<Engine *>(ud);
    std::size_t old = ptr ? osize : 0;
    std::size_t used = e->used.load(std::memory_order_relaxed);
    if (nsize == 0) {
        std::free(ptr);
        e->used.store(used - old, std::memory_order_relaxed);
        return nullptr;
    }
    // An abandoned run gets little more: it ends at its next check, or at its first allocation
    // past the allowance. (Lua answers a refusal with a full collection before it gives up: the
    // allowance spares the steps between the end of a long one and the next check that cost.)
    if (e->starved.load(std::memory_order_acquire)) {
        if (nsize > old && used - old + nsize > e->starvedLimit.load(std::memory_order_relaxed)) {
            g_refusedAfterEnd.fetch_add(1, std::memory_order_relaxed);
            return nullptr;
        }
        void *p = std::realloc(ptr, nsize);
        if (p)
            e->used.store(used - old + nsize, std::memory_order_relaxed);
        return p;
    }
    std::size_t limit = e->limit;
    const std::size_t held = e->inCrossing && e->heldOutside ? *e->heldOutside : e->held.load(std::memory_order_relaxed);
    limit -= std::min(limit, held);
    limit += e->inMethod ? methodReserve : 0;
    if (nsize > old && used - old + nsize > limit) {
        // Lua answers a refusal with a full collection on the thread that allocates (a stopped
        // collector included): on the run side (the worker parked in a crossing) the allocation
        // is granted instead, up to the limit over again, and the C++ work it was made for fails
        // with "not enough memory" once it returns (protectedCall, checkTime; a crossing's body:
        // the run ends). What was granted is garbage then, which the worker's collector frees.
        if (!(e->inCrossing && e->hasWorker) || used - old + nsize > limit + e->limit)
            return nullptr;
        ++e->grantedPastLimit;
    }
    void *p = std::realloc(ptr, nsize);
    if (!p)
        return nullptr;
    if (nsize > old)
        e->grownSinceStep += nsize - old;
    e->used.store(used - old + nsize, std::memory_order_relaxed);
    return p;
}

// Pushes the text of the value at idx the way the system writes values.
void pushValueText(lua_State *L, int idx)
{
    if (lua_type(L, idx) == LUA_TNUMBER && !lua_isinteger(L, idx)) {
        double v = lua_tonumber(L, idx);
        if (std::isfinite(v)) {
            QByteArray text = fw::str(v).toUtf8();
            lua_pushlstring(L, text.constData(), static_cast<size_t>(text.size()));
            return;
        }
    }
    luaL_tolstring(L, idx, nullptr);
}

int luaToString(lua_State *L)
{
    luaL_checkany(L, 1);
    pushValueText(L, 1);
    return 1;
}

int printImpl(lua_State *L)
{
    int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            luaL_addchar(&b, '\t');
        pushValueText(L, i);
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    return 1;
}

void deliverPrint(Engine *e, const char *text, size_t len)
{
    Script::Impl *d = e->impl;
    enterCpp(e);
    try {
        if (d && d->owner->onPrint)
            d->owner->onPrint(QString::fromUtf8(text, static_cast<qsizetype>(len)));
    } catch (...) {
    }
    leaveCpp(e);
}

int luaPrint(lua_State *L)
{
    Engine *e = Engine::of(L);
    printImpl(L);
    size_t len = 0;
    const char *text = lua_tolstring(L, -1, &len);
    if (!onRunSide(e, [&] { deliverPrint(e, text, len); }))
        return raiseEnd(L, e);
    return 0;
}

// After a protected call inside the script: a run that has been ended stays ended. Script code
// runs with no C++ work below it, so an error caught there has left none behind.
int reraiseIfAborted(lua_State *L)
{
    Engine *e = Engine::of(L);
    e->inMethod = 0;
    if (e->ending.load(std::memory_order_acquire))
        return raiseEnd(L, e);
    return 0;
}

int finishPcall(lua_State *L, int status, lua_KContext extra)
{
    reraiseIfAborted(L);
    if (status != LUA_OK && status != LUA_YIELD) {
        lua_pushboolean(L, 0);
        lua_pushvalue(L, -2);
        return 2;
    }
    return lua_gettop(L) - static_cast<int>(extra);
}

int luaPcall(lua_State *L)
{
    luaL_checkany(L, 1);
    lua_pushboolean(L, 1);
    lua_insert(L, 1);
    int status = lua_pcallk(L, lua_gettop(L) - 2, LUA_MULTRET, 0, 0, finishPcall);
    return finishPcall(L, status, 0);
}

// An ended run may have raised its end from the count hook, and Lua then runs message handlers
// with hooks off: a script's handler is called only while the run goes on.
int guardedHandler(lua_State *L)
{
    if (Engine::of(L)->ending.load(std::memory_order_acquire))
        return 1;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

int luaXpcall(lua_State *L)
{
    int n = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushvalue(L, 2);
    lua_pushcclosure(L, guardedHandler, 1);
    lua_replace(L, 2);
    lua_pushboolean(L, 1);
    lua_pushvalue(L, 1);
    lua_rotate(L, 3, 2);
    int status = lua_pcallk(L, n - 2, LUA_MULTRET, 2, 2, finishPcall);
    return finishPcall(L, status, 2);
}

// coroutine.resume and coroutine.close catch errors as pcall does. A coroutine that the end of
// the run stopped inside the count hook would run its to-be-closed variables with hooks off:
// once the run has ended, nothing is closed.
int luaResume(lua_State *L)
{
    reraiseIfAborted(L);
    int n = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, n, LUA_MULTRET);
    reraiseIfAborted(L);
    return lua_gettop(L);
}

// During a run the collector is stopped (Script::run): Lua would otherwise take a step wherever
// the state grows, the run side's pushes of a method's results included, and one step can take
// seconds (the atomic step over a long chain of weak keys). The worker takes the steps instead,
// from its hook and the library's loops, once the state has grown by collectorStepBytes: a step
// as Lua's own pacing sizes it (the debt of what was allocated is kept while the collector is
// stopped; the step adds a kilobyte to it), run with the collector let go for that step only.
void payCollector(lua_State *L, Engine *e)
{
    if (e->grownSinceStep < collectorStepBytes)
        return;
    e->grownSinceStep = 0;
    lua_gc(L, LUA_GCSTEP, 1);
}

// Hands the event loop a turn and ends the run once the script has used its time. Called by
// the hooks for the script's own code and for every return of a function (a library call, a
// context method), and by the library's long loops in C, where no hook fires, so none of them
// can hold the program past the limit.
// On the worker it only raises the end that the run side decided; Lua work that the run side's
// own C++ code runs in place (protectedPush, a state without a worker) is checked and pumped
// here, as the run side waits for nothing then.
void checkpoint(lua_State *L)
{
    Engine *e = Engine::of(L);
    // (The worker's, or a state's that runs without one; never the run side's.)
    if (!e->inCrossing || !e->hasWorker)
        payCollector(L, e);
    if (e->inMethod)
        return;
    if (e->ending.load(std::memory_order_acquire)) {
        raiseEnd(L, e);
        return;
    }
    if (!e->inCrossing)
        return;
    Script::Impl *d = e->impl;
    if (!d || !d->running)
        return;
    const double now = steadyMicroseconds();
    if (d->usedMicros(now) >= d->owner->timeLimitMicroseconds) {
        d->endRun(QString());
        raiseEnd(L, e);
        return;
    }
    if (d->owner->pump && now - d->lastPump >= d->owner->pumpIntervalMicroseconds) {
        enterCpp(e);
        d->pauseClock();
        try {
            d->owner->pump();
        } catch (...) {
        }
        d->resumeClock();
        leaveCpp(e);
        d->lastPump = steadyMicroseconds();
    }
}

// Whether an error message begins with a position in the script ("script:12: ").
bool hasScriptPosition(const char *message)
{
    const std::size_t length = std::strlen(scriptPrefix);
    if (std::strncmp(message, scriptPrefix, length) != 0)
        return false;
    const char *p = message + length;
    if (*p < '0' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return *p == ':';
}

// coroutine.wrap: Lua's own closes a coroutine that failed, which must not happen once the run
// has ended (see luaResume). Upvalues: the coroutine, the library's resume.
int luaWrapped(lua_State *L)
{
    reraiseIfAborted(L);
    lua_State *co = lua_tothread(L, lua_upvalueindex(1));
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_rotate(L, 1, 2);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    reraiseIfAborted(L);
    if (lua_toboolean(L, 1))
        return lua_gettop(L) - 1;
    const int status = lua_status(co);
    if (status != LUA_OK && status != LUA_YIELD) {
        lua_resetthread(co);
        reraiseIfAborted(L);
    }
    lua_settop(L, 2);
    // The position of the caller goes ahead of a message that has none yet: an error passed up
    // through nested wrapped coroutines keeps the one it was raised with.
    if (lua_type(L, 2) == LUA_TSTRING && !hasScriptPosition(lua_tostring(L, 2))) {
        luaL_where(L, 1);
        lua_insert(L, -2);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

int luaWrap(lua_State *L)
{
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_State *co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushcclosure(L, luaWrapped, 2);
    return 1;
}

// Every thousand instructions, and at every return of a function: a call of C (a library
// function, a context method) may have taken long, and no instruction is counted meanwhile.
// Returns come often; they are checked at most once per tick of the coarse clock (a few
// milliseconds), which is all it takes to see that a call was long.
void countHook(lua_State *L, lua_Debug *ar)
{
    if (ar->event == LUA_HOOKRET) {
        Engine *e = Engine::of(L);
        if (!e->inCrossing || !e->impl) {
            // The worker: the run side watches the clock.
            if (!e->inCrossing)
                payCollector(L, e);
            if (e->ending.load(std::memory_order_acquire) && !e->inMethod)
                raiseEnd(L, e);
            return;
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        if (now.tv_nsec == e->impl->lastReturnCheck.tv_nsec && now.tv_sec == e->impl->lastReturnCheck.tv_sec)
            return;
        e->impl->lastReturnCheck = now;
    }
    checkpoint(L);
}

// setmetatable without finalizers: Lua runs __gc with hooks off, so a finalizer could never be
// stopped. A metatable that holds "__gc" when it is set is refused (one given "__gc" later is
// never called: the object was not marked for finalization). A __call that is not a function
// is refused too: calling it calls its own __call in turn, inside one step of the engine.
int luaSetMetatable(lua_State *L)
{
    if (lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        if (lua_rawget(L, 2) != LUA_TNIL)
            return luaL_error(L, "__gc metamethods are not allowed in scripts");
        lua_pop(L, 1);
        lua_pushliteral(L, "__call");
        const int call = lua_rawget(L, 2);
        if (call != LUA_TNIL && call != LUA_TFUNCTION)
            return luaL_error(L, "__call metamethods must be functions in scripts");
        lua_pop(L, 1);
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// The message handler of a run: records the script line where the error happened.
int messageHandler(lua_State *L)
{
    Engine *e = Engine::of(L);
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        if (lua_getinfo(L, "Sl", &ar) && ar.currentline > 0 && std::strcmp(ar.source, chunkName) == 0) {
            e->errorLine = ar.currentline;
            break;
        }
    }
    if (isEndToken(L, 1))
        return 1;
    if (lua_type(L, 1) != LUA_TSTRING) {
        if (!e->ending.load(std::memory_order_acquire) && luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
            return 1;
        lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    return 1;
}

// Whether the script may reach the context method of this name at all.
// On the run side.
bool reachable(Engine *e, const QString &name)
{
    Script::Impl *d = e->impl;
    if (!d)
        return false;
    if (!d->owner->mayCall)
        return true;
    bool allowed = false;
    enterCpp(e);
    try {
        allowed = d->owner->mayCall(name);
    } catch (...) {
    }
    leaveCpp(e);
    return allowed;
}

thread_local Script::Impl *t_currentRun = nullptr;

// The C function protectedLua runs in a protected call: argument 1 the work, then the work's
// own arguments. A C++ exception is caught here, before it could reach Lua's frames, and turned
// into a Lua error once the catch is over.
int protectedEntry(lua_State *L)
{
    auto *job = static_cast<ProtectedWork *>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    int results = 0;
    try {
        results = job->call(L, job->work);
    } catch (const ScriptException &e) {
        job->threw = true;
        try {
            job->error = e.message();
        } catch (...) {
        }
    } catch (const std::bad_alloc &) {
        job->threw = true;
    } catch (const std::exception &e) {
        job->threw = true;
        try {
            job->error = QString::fromUtf8(e.what());
        } catch (...) {
        }
    } catch (...) {
        job->threw = true;
    }
    if (job->threw) {
        lua_pushboolean(L, 0);
        return lua_error(L);
    }
    return results;
}

// Pushes a plain method's results (inside protectedLua).
void pushValues(lua_State *L, const Values &out, QByteArray &text)
{
    lua_settop(L, 0);
    luaL_checkstack(L, static_cast<int>(out.size()) + 1, nullptr);
    for (const fw::Variant &v : out) {
        switch (v.type()) {
        case fw::Variant::Type::Nil: lua_pushnil(L); break;
        case fw::Variant::Type::Bool: lua_pushboolean(L, v.toBool()); break;
        case fw::Variant::Type::Double: lua_pushnumber(L, v.toDouble()); break;
        default:
            if (v.isNumber()) {
                lua_pushinteger(L, static_cast<lua_Integer>(v.toInt64()));
            } else {
                text = v.toText().toUtf8();
                requireResultRoom(L, static_cast<std::size_t>(text.size()));
                lua_pushlstring(L, text.constData(), static_cast<size_t>(text.size()));
            }
        }
    }
}

// Keeps the error of C++ work for raisePendingError (unless the run was abandoned meanwhile:
// then nobody raises it); never throws.
template <class Message>
void keepError(Engine *e, Message &&message)
{
    if (!runSideOwns(e))
        return;
    try {
        e->pendingError = QString(message()).toUtf8();
    } catch (...) {
        e->pendingError = QByteArrayLiteral("not enough memory");
    }
    if (e->pendingError.isEmpty())
        e->pendingError = QByteArrayLiteral("error in a context method");
}

// Raises the error of the C++ work that has just returned, with the script's position. No C++
// object is alive here: the text is the engine's.
int raisePendingError(lua_State *L, Engine *e)
{
    if (e->ending.load(std::memory_order_acquire))
        return raiseEnd(L, e);
    lua_pushlstring(L, e->pendingError.constData(), static_cast<size_t>(e->pendingError.size()));
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    return lua_error(L);
}

// On the worker, once a crossing has returned with its results (a count, or -1 for an error) on
// top of the stack. A push of the crossing that went past the memory limit was kept
// (protectedCall): what the run no longer holds is collected first, here, within the run's time
// (the run side serves the event loop meanwhile and ends the run at its limit as ever), and only
// results that still do not fit fail the call with "not enough memory", as they would have in
// the script's own allocation. The collector stays stopped: a full collection leaves it so.
int settleAfterCrossing(lua_State *L, Engine *e, int results)
{
    if (e->inCrossing)
        return results;
    // A call that failed for want of memory (a result that could never fit, refused before it was
    // made, or anything else the program could not keep) is met with a full collection, here, as
    // Lua meets a refused allocation before it reports it: what the run dropped is freed before
    // the script goes on (a pcall that catches the error), as it would be in plain Lua.
    const bool refused = results < 0 && e->pendingError == QByteArrayLiteral("not enough memory");
    if (!e->collectAfterCrossing && !refused)
        return results;
    e->collectAfterCrossing = false;
    if (results < 0 && !refused)
        return results;
    e->grownSinceStep = 0;
    lua_gc(L, LUA_GCCOLLECT);
    if (e->ending.load(std::memory_order_acquire))
        return raiseEnd(L, e);
    if (results < 0)
        return results;
    const std::size_t room = e->limit - std::min(e->limit, e->held.load(std::memory_order_relaxed));
    if (e->used.load(std::memory_order_relaxed) <= room)
        return results;
    // (The results dropped first: the message's allocation may need their room.)
    lua_pop(L, results);
    luaL_where(L, 1);
    lua_pushliteral(L, "not enough memory");
    lua_concat(L, 2);
    return lua_error(L);
}

// Calls a context method (on the run side). Returns the number of results, or -1 with the
// error kept in pendingError, to be raised by the caller once this frame is gone.
int callMethod(lua_State *L, Engine *e, Context *context, const char *nameChars, size_t nameLen)
{
    const int n = lua_gettop(L);
    int results = 0;
    bool failed = false;
    QString error;
    enterCpp(e);
    try {
        const QString name = QString::fromUtf8(nameChars, static_cast<qsizetype>(nameLen));
        const bool allowed = reachable(e, name);
        const Context::Entry *entry = context && allowed ? context->find(name, n) : nullptr;
        if (!allowed) {
            error = QStringLiteral("'%1' is not available to this script").arg(name);
        } else if (!entry) {
            error = QStringLiteral("wrong number of arguments to '%1'").arg(name);
        } else if (entry->raw) {
            results = entry->raw(L);
        } else {
            Values arguments;
            arguments.reserve(static_cast<std::size_t>(n));
            for (int i = 1; i <= n && error.isEmpty(); ++i) {
                switch (lua_type(L, i)) {
                case LUA_TNIL: arguments.emplace_back(); break;
                case LUA_TBOOLEAN: arguments.emplace_back(lua_toboolean(L, i) != 0); break;
                case LUA_TNUMBER:
                    if (lua_isinteger(L, i))
                        arguments.emplace_back(static_cast<std::int64_t>(lua_tointeger(L, i)));
                    else
                        arguments.emplace_back(static_cast<double>(lua_tonumber(L, i)));
                    break;
                case LUA_TSTRING: {
                    size_t len = 0;
                    const char *s = lua_tolstring(L, i, &len);
                    arguments.emplace_back(QString::fromUtf8(s, static_cast<qsizetype>(len)));
                    break;
                }
                default:
                    error = QStringLiteral("bad argument #%1 to '%2' (%3 not allowed)")
                                .arg(i).arg(name, QString::fromUtf8(luaL_typename(L, i)));
                }
            }
            if (error.isEmpty()) {
                const Values out = entry->method(arguments);
                arguments.clear();
                QByteArray text;
                results = protectedPush(L, 0, [&](void *state) {
                    pushValues(static_cast<lua_State *>(state), out, text);
                    return static_cast<int>(out.size());
                });
            }
        }
        if (!error.isEmpty()) {
            failed = true;
            keepError(e, [&] { return error; });
        }
    } catch (const ScriptException &x) {
        failed = true;
        keepError(e, [&] { return x.message(); });
    } catch (const std::exception &x) {
        failed = true;
        keepError(e, [&] { return QString::fromUtf8(x.what()); });
    } catch (...) {
        failed = true;
        keepError(e, [&] {
            return QStringLiteral("error in '%1'").arg(QString::fromUtf8(nameChars, static_cast<qsizetype>(nameLen)));
        });
    }
    leaveCpp(e);
    return failed ? -1 : results;
}

// A context method called from the script (upvalue 1 the name), on the run side; context null:
// the script's own.
int callOnRunSide(lua_State *L, Context *context)
{
    Engine *e = Engine::of(L);
    if (e->ending.load(std::memory_order_acquire))
        return raiseEnd(L, e);
    size_t nameLen = 0;
    const char *nameChars = lua_tolstring(L, lua_upvalueindex(1), &nameLen);
    int results = -1;
    if (!onRunSide(e, [&] {
            Context *target = context ? context : (e->impl ? e->impl->context : nullptr);
            results = callMethod(L, e, target, nameChars, nameLen);
        }))
        return raiseEnd(L, e);
    results = settleAfterCrossing(L, e, results);
    if (results < 0)
        return raisePendingError(L, e);
    return results;
}

int luaMethod(lua_State *L)
{
    return callOnRunSide(L, nullptr);
}

// A method of another context, bound to it (upvalue 1 the name, 2 the context; the first
// argument, the proxy itself, is dropped): `instance("vote"):scriptPropsString()`.
int luaForeignMethod(lua_State *L)
{
    if (lua_gettop(L) >= 1 && lua_type(L, 1) == LUA_TTABLE)
        lua_remove(L, 1);
    return callOnRunSide(L, static_cast<Context *>(lua_touserdata(L, lua_upvalueindex(2))));
}

// Whether another context has a method the script may reach (false once abandoned).
bool foreignHas(lua_State *L, Context *target, const char *name, size_t len)
{
    Engine *e = Engine::of(L);
    bool has = false;
    onRunSide(e, [&] {
        try {
            const QString methodName = QString::fromUtf8(name, static_cast<qsizetype>(len));
            has = target->has(methodName) && reachable(e, methodName);
        } catch (...) {
        }
    });
    return has;
}

int foreignIndex(lua_State *L)
{
    Context *target = static_cast<Context *>(lua_touserdata(L, lua_upvalueindex(1)));
    size_t len = 0;
    const char *name = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &len) : nullptr;
    if (!name || !foreignHas(L, target, name, len)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_pushlightuserdata(L, target);
    lua_pushcclosure(L, luaForeignMethod, 2);
    return 1;
}

// A library table called as a function: the context's method of the same name, without the
// table itself as its first argument (table("scores") is the context's "table" method).
int luaLibraryCall(lua_State *L)
{
    lua_remove(L, 1);
    return luaMethod(L);
}

} // namespace

namespace {

// The error of protected work that failed (its status not LUA_OK), the stack back at base.
[[noreturn]] void throwWorkError(lua_State *L, Engine *d, ProtectedWork &job, int base)
{
    if (!job.threw) {
        if (lua_type(L, -1) == LUA_TSTRING) {
            size_t len = 0;
            const char *text = lua_tolstring(L, -1, &len);
            job.error = QString::fromUtf8(text, static_cast<qsizetype>(len));
        } else {
            job.error = QStringLiteral("(error object is a %1 value)").arg(QString::fromUtf8(luaL_typename(L, -1)));
        }
    } else if (job.error.isEmpty()) {
        job.error = QStringLiteral("not enough memory");
    }
    lua_settop(L, base);
    if (d->ending.load(std::memory_order_acquire))
        job.error = QString::fromUtf8(d->endMessage);
    throw ScriptException(job.error);
}

int protectedCall(lua_State *L, int arguments, ProtectedWork &job, const std::shared_ptr<ProtectedWork> &owned)
{
    Engine *d = Engine::of(L);
    // Walked away from (this side, after an abandonment): the state is the worker's now.
    if (d->abandoned.load(std::memory_order_relaxed))
        throw ScriptException(QString::fromUtf8(timedOut));
    if (arguments < 0 || arguments > lua_gettop(L) || !lua_checkstack(L, 2))
        throw ScriptException(QStringLiteral("stack overflow"));
    const int base = lua_gettop(L) - arguments;
    lua_pushcfunction(L, protectedEntry);
    lua_pushlightuserdata(L, &job);
    lua_rotate(L, base + 1, 2);
    // The work is plain Lua work again: the limits may end it, and its failures are caught.
    const int outer = d->inMethod;
    d->inMethod = 0;
    int status = LUA_OK;
    if (owned && d->inCrossing && d->impl && d->hasWorker) {
        // Inside a crossing of a run: the worker parked in it runs the work, under its own hook
        // and allocator, while this side serves it (the event loop keeps its turns even inside
        // one long step of the engine, and the work may cross back into the program).
        const int crossings = d->inCrossing;
        d->inCrossing = 0;
        owned->state = L;
        owned->arguments = arguments;
        Script::Impl *impl = d->impl;
        if (!impl->runHandedWork(owned)) {
            // Abandoned meanwhile: the work ends on its own; nothing here is the worker's to read.
            throw ScriptException(impl->abandonedWith);
        }
        d->inCrossing = crossings;
        status = owned->status;
    } else {
        // Work in place on the run side: an allocation past the limit was granted (limitedAlloc)
        // and fails the work as its refusal would have.
        const std::size_t granted = d->grantedPastLimit;
        status = lua_pcall(L, arguments + 1, LUA_MULTRET, 0);
        if (d->grantedPastLimit != granted && status == LUA_OK && !owned && d->inCrossing && d->hasWorker
            && runSideOwns(d) && !d->ending.load(std::memory_order_acquire)) {
            // Pushed whole past the limit: what the run no longer holds may make room for it. The
            // worker collects once the crossing has returned (never this side: one collection
            // can take seconds) and fails the call only if the results still do not fit.
            d->grantedPastLimit = granted;
            d->collectAfterCrossing = true;
        } else if (d->grantedPastLimit != granted) {
            d->grantedPastLimit = granted;
            d->inMethod = outer;
            lua_settop(L, base);
            throw ScriptException(d->ending.load(std::memory_order_acquire) ? QString::fromUtf8(d->endMessage)
                                                                            : QStringLiteral("not enough memory"));
        }
    }
    d->inMethod = outer;
    if (status == LUA_OK)
        return lua_gettop(L) - base;
    throwWorkError(L, d, job, base);
}

} // namespace

int detail::protectedLua(void *luaState, int arguments, std::shared_ptr<OwnedWork> work)
{
    auto job = std::make_shared<ProtectedWork>();
    job->call = [](void *state, void *w) { return static_cast<OwnedWork *>(w)->call(state); };
    job->work = work.get();
    job->owned = std::move(work);
    return protectedCall(static_cast<lua_State *>(luaState), arguments, *job, job);
}

int detail::protectedPush(void *luaState, int arguments, int (*call)(void *luaState, void *work), void *work)
{
    ProtectedWork job;
    job.call = call;
    job.work = work;
    return protectedCall(static_cast<lua_State *>(luaState), arguments, job, nullptr);
}

std::size_t resultRoom(void *luaState)
{
    const Engine *e = Engine::of(static_cast<lua_State *>(luaState));
    // The run side reads the program's own count; the worker its copy.
    const std::size_t held = e->inCrossing && e->heldOutside ? *e->heldOutside : e->held.load(std::memory_order_relaxed);
    return e->limit - std::min(e->limit, held);
}

void requireResultRoom(void *luaState, std::size_t bytes)
{
    if (bytes > resultRoom(luaState))
        throw ScriptException(QStringLiteral("not enough memory"));
}

void checkTime(void *luaState)
{
    Engine *e = Engine::of(static_cast<lua_State *>(luaState));
    Script::Impl *d = e->inCrossing ? e->impl : nullptr;
    if (e->ending.load(std::memory_order_acquire))
        throw ScriptException(QString::fromUtf8(e->endMessage));
    if (!d || !d->running)
        return;
    // C++ work of the run side whose Lua calls went past the memory limit (granted there, see
    // limitedAlloc) fails as the refusal would have made it fail.
    if (e->grantedPastLimit) {
        e->grantedPastLimit = 0;
        throw ScriptException(QStringLiteral("not enough memory"));
    }
    if (d->usedMicros(steadyMicroseconds()) >= d->owner->timeLimitMicroseconds) {
        d->endRun(QString());
        throw ScriptException(QString::fromUtf8(e->endMessage));
    }
}

int runGuarded(void *luaState, int (*body)(void *luaState))
{
    auto *L = static_cast<lua_State *>(luaState);
    Engine *e = Engine::of(L);
    if (e->ending.load(std::memory_order_acquire))
        return raiseEnd(L, e);
    int results = -1;
    if (!onRunSide(e, [&] {
            enterCpp(e);
            try {
                results = body(luaState);
            } catch (const ScriptException &x) {
                keepError(e, [&] { return x.message(); });
            } catch (const std::exception &x) {
                keepError(e, [&] { return QString::fromUtf8(x.what()); });
            } catch (...) {
                keepError(e, [] { return QStringLiteral("error in a metamethod"); });
            }
            leaveCpp(e);
        }))
        return raiseEnd(L, e);
    results = settleAfterCrossing(L, e, results);
    if (results < 0)
        return raisePendingError(L, e);
    return results;
}

void waitForUser(const std::function<void()> &wait)
{
    Script::Impl *d = t_currentRun;
    if (!d || !d->running) {
        wait();
        return;
    }
    const double start = steadyMicroseconds();
    if (d->usedMicros(start) + d->waitMicros >= d->owner->timeLimitMicroseconds) {
        d->endRun(QString());
        throw ScriptException(QStringLiteral("script timed out"));
    }
    struct Waiting {
        Script::Impl *d;
        double start;
        ~Waiting()
        {
            d->waitMicros += steadyMicroseconds() - start;
            d->resumeClock();
        }
    };
    d->pauseClock();
    const Waiting waiting{d, start};
    wait();
}

std::optional<double> runTimeLeftMicroseconds()
{
    Script::Impl *d = t_currentRun;
    if (!d || !d->running)
        return std::nullopt;
    const Engine *e = d->e();
    if (!e || e->ending.load(std::memory_order_acquire))
        return 0.0;
    return std::max(0.0, d->owner->timeLimitMicroseconds - d->usedMicros(steadyMicroseconds()));
}

void pushContextObject(void *luaState, Context *target)
{
    protectedPush(luaState, 0, [target](void *state) {
        auto *L = static_cast<lua_State *>(state);
        lua_newtable(L);
        lua_createtable(L, 0, 2);
        lua_pushlightuserdata(L, target);
        lua_pushcclosure(L, foreignIndex, 1);
        lua_setfield(L, -2, "__index");
        lua_pushboolean(L, 0);
        lua_setfield(L, -2, "__metatable");
        lua_setmetatable(L, -2);
        return 1;
    });
}

namespace {

enum class GlobalHook { notTaken, taken, failed };

// On the run side. An assignment the context refused with an error (failed) keeps the error for
// raisePendingError; a lookup's error is a name the context does not have.
GlobalHook contextGlobal(Engine *e, lua_State *L, const char *name, size_t len, bool assign)
{
    Script::Impl *d = e->impl;
    if (!d || !d->context)
        return GlobalHook::notTaken;
    const auto &hook = assign ? d->context->assignGlobal : d->context->indexGlobal;
    if (!hook)
        return GlobalHook::notTaken;
    GlobalHook outcome = GlobalHook::notTaken;
    enterCpp(e);
    try {
        outcome = hook(L, QString::fromUtf8(name, static_cast<qsizetype>(len))) ? GlobalHook::taken : GlobalHook::notTaken;
    } catch (const ScriptException &x) {
        if (assign) {
            outcome = GlobalHook::failed;
            keepError(e, [&] { return x.message(); });
        }
    } catch (const std::exception &x) {
        if (assign) {
            outcome = GlobalHook::failed;
            keepError(e, [&] { return QString::fromUtf8(x.what()); });
        }
    } catch (...) {
        if (assign) {
            outcome = GlobalHook::failed;
            keepError(e, [] { return QStringLiteral("error in an assignment"); });
        }
    }
    leaveCpp(e);
    return outcome;
}

// __newindex of a run's global table: the context may take the value. Once the run has ended
// (a to-be-closed variable's handler on the way out), nothing reaches the context any more.
int envNewIndex(lua_State *L)
{
    Engine *e = Engine::of(L);
    if (lua_type(L, 2) == LUA_TSTRING) {
        if (e->ending.load(std::memory_order_acquire))
            return raiseEnd(L, e);
        size_t len = 0;
        const char *name = lua_tolstring(L, 2, &len);
        lua_settop(L, 3);
        GlobalHook outcome = GlobalHook::notTaken;
        if (!onRunSide(e, [&] { outcome = contextGlobal(e, L, name, len, true); }))
            return raiseEnd(L, e);
        if (outcome == GlobalHook::failed)
            return raisePendingError(L, e);
        if (outcome == GlobalHook::taken)
            return 0;
        lua_settop(L, 3);
    }
    lua_rawset(L, 1);
    return 0;
}

// On the run side.
bool contextHas(Engine *e, const char *name, size_t len)
{
    Script::Impl *d = e->impl;
    if (!d || !d->context)
        return false;
    bool has = false;
    try {
        const QString methodName = QString::fromUtf8(name, static_cast<qsizetype>(len));
        has = d->context->has(methodName) && reachable(e, methodName);
    } catch (...) {
    }
    return has;
}

// __index of a run's global table: the sandbox's globals, then the context's methods.
int envIndex(lua_State *L)
{
    Engine *d = Engine::of(L);
    if (lua_type(L, 2) != LUA_TSTRING) {
        lua_pushnil(L);
        return 1;
    }
    size_t len = 0;
    const char *name = lua_tolstring(L, 2, &len);
    if (len == 2 && std::memcmp(name, "_G", 2) == 0) {
        lua_pushvalue(L, 1);
        return 1;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, d->baseRef);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, -2) != LUA_TNIL)
        return 1;
    lua_settop(L, 2);
    if (d->ending.load(std::memory_order_acquire))
        return raiseEnd(L, d);
    // One crossing: a value of the context (pushed), a method of it, or nothing.
    enum { nothing, value, method } found = nothing;
    if (!onRunSide(d, [&] {
            const int top = lua_gettop(L);
            if (contextGlobal(d, L, name, len, false) == GlobalHook::taken && lua_gettop(L) > top) {
                found = value;
                return;
            }
            lua_settop(L, top);
            if (contextHas(d, name, len))
                found = method;
        }))
        return raiseEnd(L, d);
    if (found == value)
        return settleAfterCrossing(L, d, 1);
    settleAfterCrossing(L, d, 0);
    lua_settop(L, 2);
    if (found == method) {
        lua_pushvalue(L, 2);
        lua_pushcclosure(L, luaMethod, 1);
        return 1;
    }
    lua_pushnil(L);
    return 1;
}

// On the run side.
void prepareContext(Engine *e, lua_State *L)
{
    Script::Impl *d = e->impl;
    if (!d || !d->context || !d->context->prepareRun)
        return;
    enterCpp(e);
    try {
        d->context->prepareRun(L);
    } catch (...) {
    }
    leaveCpp(e);
}

// Runs the chunk (argument 1) with a fresh global table.
int runEntry(lua_State *L)
{
    Engine *e = Engine::of(L);
    lua_newtable(L);                 // env
    lua_newtable(L);                 // its metatable
    lua_pushcfunction(L, envIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, envNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    if (e->prepares) {
        int top = lua_gettop(L);
        if (!onRunSide(e, [&] { prepareContext(e, L); }))
            return raiseEnd(L, e);
        lua_settop(L, top);
    }
    if (!lua_setupvalue(L, 1, 1))
        lua_pop(L, 1);
    lua_settop(L, 1);
    lua_call(L, 0, 0);
    return 0;
}

void copyGlobal(lua_State *L, int base, const char *name)
{
    lua_getglobal(L, name);
    lua_setfield(L, base, name);
}

int openSandbox(lua_State *L)
{
    luaL_openlibs(L);
    lua_newtable(L);
    int base = lua_gettop(L);
    for (const char *name : {"assert", "error", "getmetatable", "ipairs", "next", "pairs", "rawequal",
                             "rawget", "rawlen", "rawset", "select", "setmetatable", "tonumber",
                             "type", "_VERSION", "table", "math", "utf8"})
        copyGlobal(L, base, name);
    // `table` stays Lua's library; called, it is the context's "table" (when it has one). Its
    // metatable is closed to scripts.
    lua_getfield(L, base, "table");
    lua_createtable(L, 0, 2);
    lua_pushliteral(L, "table");
    lua_pushcclosure(L, luaLibraryCall, 1);
    lua_setfield(L, -2, "__call");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
    lua_pushcfunction(L, luaToString);
    lua_setfield(L, base, "tostring");
    lua_pushcfunction(L, luaPcall);
    lua_setfield(L, base, "pcall");
    lua_pushcfunction(L, luaXpcall);
    lua_setfield(L, base, "xpcall");
    lua_pushcfunction(L, luaPrint);
    lua_setfield(L, base, "print");

    lua_getfield(L, base, "setmetatable");
    lua_pushcclosure(L, luaSetMetatable, 1);
    lua_setfield(L, base, "setmetatable");

    lua_getglobal(L, "string");
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_getglobal(L, "table");
    bounded::install(L, checkpoint);
    lua_pop(L, 1);
    lua_setfield(L, base, "string");

    lua_newtable(L);
    lua_getglobal(L, "coroutine");
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_settable(L, -5);
    }
    lua_getfield(L, -1, "resume");
    lua_pushcclosure(L, luaWrap, 1);
    lua_setfield(L, -3, "wrap");
    for (const char *name : {"resume", "close"}) {
        lua_getfield(L, -1, name);
        lua_pushcclosure(L, luaResume, 1);
        lua_setfield(L, -3, name);
    }
    lua_pop(L, 1);
    lua_setfield(L, base, "coroutine");

    lua_newtable(L);
    lua_getglobal(L, "os");
    bounded::installOs(L);
    for (const char *name : {"time", "clock", "date", "difftime"}) {
        lua_getfield(L, -1, name);
        lua_setfield(L, -3, name);
    }
    lua_pop(L, 1);
    lua_setfield(L, base, "os");

    lua_pushvalue(L, base);
    lua_setfield(L, LUA_REGISTRYINDEX, sandboxKey);
    return 0;
}

QString stripPosition(QString message, int *line)
{
    // "script:12: text" -> line 12, "text"
    if (message.startsWith(QLatin1String(scriptPrefix))) {
        int colon = message.indexOf(QLatin1Char(':'), static_cast<int>(std::strlen(scriptPrefix)));
        bool ok = false;
        int n = message.mid(static_cast<int>(std::strlen(scriptPrefix)),
                            colon - static_cast<int>(std::strlen(scriptPrefix))).toInt(&ok);
        if (colon > 0 && ok) {
            if (line && *line == 0)
                *line = n;
            message = message.mid(colon + 1).trimmed();
        }
    }
    return message;
}

QString topText(lua_State *L)
{
    size_t len = 0;
    const char *s = lua_tolstring(L, -1, &len);
    if (!s)
        return QStringLiteral("(error object is a %1 value)").arg(QString::fromUtf8(luaL_typename(L, -1)));
    return QString::fromUtf8(s, static_cast<qsizetype>(len));
}

} // namespace

// ------------------------------------------------------------------------------ the state

namespace {

// The worker: runs the jobs handed to it until it is told to quit or its run is abandoned;
// then, abandoned, it closes the state itself, once the run side has let go of it.
void workerLoop(const std::shared_ptr<Engine> &engine)
{
    Engine *e = engine.get();
    if (scriptLocale())
        uselocale(scriptLocale());
    std::unique_lock<std::mutex> lock(e->mutex);
    e->workerThread = static_cast<pid_t>(syscall(SYS_gettid));
    e->signal();
    for (;;) {
        const auto handed = [e] {
            return e->job || e->quit || e->retired || e->abandoned.load(std::memory_order_relaxed);
        };
        if (!handed())
            e->watch(lock, watchMicros);
        e->changed.wait(lock, handed);
        if (e->quit || e->retired || e->abandoned.load(std::memory_order_relaxed))
            break;
        void (*job)(Engine &) = e->job;
        lock.unlock();
        job(*e);
        lock.lock();
        e->job = nullptr;
        e->jobDone = true;
        e->signal();
    }
    if (e->retired) {
        lock.unlock();
        lua_close(e->L);
        e->L = nullptr;
        releaseFreeHeap();
        g_closing.fetch_sub(1);
        return;
    }
    if (!e->abandoned.load(std::memory_order_relaxed))
        return;
    e->changed.wait(lock, [e] { return e->runSideGone; });
    const double cpuAtAbandon = e->cpuAtAbandon;
    lock.unlock();
    lua_close(e->L);
    e->L = nullptr;
    releaseFreeHeap();
    const double spent = threadCpuMicros(CLOCK_THREAD_CPUTIME_ID) - cpuAtAbandon;
    g_abandonedCpuMicros.fetch_add(static_cast<long long>(std::max(0.0, spent)));
    g_abandoned.fetch_sub(1);
}

void *workerEntry(void *engine)
{
    const std::unique_ptr<std::shared_ptr<Engine>> keep(static_cast<std::shared_ptr<Engine> *>(engine));
    workerLoop(*keep);
    return nullptr;
}

// Starts the worker of an engine, with a stack of its own size.
bool startWorker(const std::shared_ptr<Engine> &engine)
{
    Engine *e = engine.get();
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_attr_setstacksize(&attributes, workerStackBytes);
    auto *keep = new (std::nothrow) std::shared_ptr<Engine>(engine);
    const int started = keep ? pthread_create(&e->worker, &attributes, workerEntry, keep) : -1;
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        delete keep;
        return false;
    }
    e->hasWorker = true;
    e->hasWorkerClock = pthread_getcpuclockid(e->worker, &e->workerClock) == 0;
    return true;
}

void compileJob(Engine &e)
{
    e.jobStatus = luaL_loadbufferx(e.L, e.compileText.constData(), static_cast<size_t>(e.compileText.size()), chunkName, "t");
}

void runJob(Engine &e)
{
    e.jobStatus = lua_pcall(e.L, 1, 0, 1);
}

} // namespace

bool Script::Impl::createState()
{
    if (engine)
        return true;
    auto made = std::make_shared<Engine>();
    made->limit = owner->memoryLimit;
    made->heldOutside = owner->heldOutside;
    lua_State *L = lua_newstate(limitedAlloc, made.get());
    if (!L)
        return false;
    made->L = L;
    *static_cast<Engine **>(lua_getextraspace(L)) = made.get();
    lua_pushcfunction(L, openSandbox);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        lua_close(L);
        return false;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, sandboxKey);
    made->baseRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_sethook(L, countHook, LUA_MASKCOUNT | LUA_MASKRET, hookInstructions);
    engine = std::move(made);
    return true;
}

void Script::Impl::closeState()
{
    if (!engine)
        return;
    Engine *e = engine.get();
    if (e->hasWorker) {
        {
            std::lock_guard<std::mutex> lock(e->mutex);
            e->quit = true;
            e->signal();
        }
        pthread_join(e->worker, nullptr);
        e->hasWorker = false;
    }
    lua_close(e->L);
    e->L = nullptr;
    engine.reset();
}

void Script::Impl::retireState()
{
    Engine *e = this->e();
    if (!e)
        return;
    if (!e->hasWorker) {
        closeState();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(e->mutex);
        e->retired = true;
        g_closing.fetch_add(1);
        e->signal();
    }
    pthread_detach(e->worker);
    e->hasWorker = false;
    engine.reset();
}

bool Script::Impl::runJob(void (*job)(Engine &))
{
    const std::shared_ptr<Engine> keep = engine;
    Engine *e = keep.get();
    if (!e->hasWorker && !startWorker(keep)) {
        // No thread to be had: the job runs here, as a state without a worker would.
        e->inCrossing = 1;
        job(*e);
        e->inCrossing = 0;
        return true;
    }
    e->impl = this;
    refreshHeld();
    std::unique_lock<std::mutex> lock(e->mutex);
    e->jobDone = false;
    e->crossing = nullptr;
    e->job = job;
    e->signal();
    if (serve(lock, nullptr))
        return true;
    // Abandoned (in serve, under this lock): every frame of this side that the worker could
    // reach has returned, so the worker may close the state when it has ended.
    e->impl = nullptr;
    e->runSideGone = true;
    e->signal();
    lock.unlock();
    pthread_detach(e->worker);
    e->hasWorker = false;
    stillEnding = engine;
    engine.reset();
    return false;
}

bool Script::Impl::runHandedWork(const std::shared_ptr<ProtectedWork> &work)
{
    Engine *e = this->e();
    refreshHeld();
    std::unique_lock<std::mutex> lock(e->mutex);
    if (e->abandoned.load(std::memory_order_relaxed))
        return false;
    e->handedWork = work;
    e->signal();
    return serve(lock, work.get());
}

bool Script::Impl::serve(std::unique_lock<std::mutex> &lock, ProtectedWork *handed)
{
    Engine *e = this->e();
    double abandonAt = 0;
    for (;;) {
        // Walked away from in a crossing served further in.
        if (e->abandoned.load(std::memory_order_relaxed))
            return false;
        bool &done = handed ? handed->done : e->jobDone;
        if (done) {
            done = false;
            return true;
        }
        const double now = steadyMicroseconds();
        if (!e->ending.load(std::memory_order_relaxed) && usedMicros(now) >= owner->timeLimitMicroseconds)
            endRun(QString());
        if (e->ending.load(std::memory_order_relaxed) && abandonAt == 0)
            abandonAt = now + std::min(owner->graceMicroseconds, 1e6);
        if (abandonAt != 0 && now >= abandonAt) {
            walkAway();
            return false;
        }
        if (e->crossing) {
            void (*crossing)(void *) = e->crossing;
            void *work = e->crossingWork;
            bool *crossingDone = e->crossingDone;
            e->crossing = nullptr;
            e->crossingDone = nullptr;
            lock.unlock();
            ++e->inCrossing;
            try {
                crossing(work);
            } catch (...) {
            }
            if (runSideOwns(e)) {
                --e->inCrossing;
                // The body's own Lua calls went past the limit (its reserve included): the run
                // ends there, as it could not have gone on in its memory.
                if (!e->inCrossing && e->grantedPastLimit) {
                    e->grantedPastLimit = 0;
                    endRun(QStringLiteral("not enough memory"));
                }
            }
            refreshHeld();
            lock.lock();
            *crossingDone = true;
            e->signal();
            continue;
        }
        double wake = now + 1e6;
        if (owner->pump) {
            if (now - lastPump >= owner->pumpIntervalMicroseconds) {
                lock.unlock();
                try {
                    owner->pump();
                } catch (...) {
                }
                lastPump = steadyMicroseconds();
                refreshHeld();
                lock.lock();
                continue;
            }
            wake = std::min(wake, lastPump + owner->pumpIntervalMicroseconds);
        }
        if (!clockPauses && !e->ending.load(std::memory_order_relaxed))
            wake = std::min(wake, now + (owner->timeLimitMicroseconds - usedMicros(now)));
        if (abandonAt != 0)
            wake = std::min(wake, abandonAt);
        const auto until = std::chrono::steady_clock::now()
                           + std::chrono::microseconds(static_cast<long long>(std::max(0.0, wake - now)) + 1);
        const auto asked = [e, &done] { return done || e->crossing; };
        if (!asked())
            e->watch(lock, std::min(watchMicros, std::max(0.0, wake - now)));
        e->changed.wait_until(lock, until, asked);
    }
}

void Script::Impl::walkAway()
{
    Engine *e = this->e();
    abandonedWith = QString::fromUtf8(e->endMessage);
    g_abandoned.fetch_add(1);
    e->starvedLimit.store(e->used.load(std::memory_order_relaxed) + starvedAllowance, std::memory_order_relaxed);
    e->starved.store(true, std::memory_order_release);
    e->abandoned.store(true, std::memory_order_release);
    e->cpuAtAbandon = e->hasWorkerClock ? threadCpuMicros(e->workerClock) : 0;
    e->signal();
    // What is left of its work is nobody's: it yields to everything else.
    if (e->workerThread > 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(e->workerThread), 19);
}

// ------------------------------------------------------------------------------ Script

Script::Script() : d(std::make_unique<Impl>())
{
    d->owner = this;
}

Script::~Script()
{
    d->closeState();
}

void Script::setSource(const QString &source)
{
    d->source = source;
    if (!d->running) {
        d->compiled = false;
        d->closeState();
    }
}

QString Script::source() const { return d->source; }
void Script::setContext(Context *context) { d->context = context; }
Context *Script::context() const { return d->context; }
bool Script::isRunning() const { return d->running; }
std::size_t Script::memoryInUse() const { return d->engine ? d->engine->used.load(std::memory_order_relaxed) : 0; }

void Script::reset()
{
    if (d->running)
        return;
    d->compiled = false;
    d->closeState();
}

void Script::stop(const QString &message)
{
    if (d->running)
        d->endRun(message);
}

std::size_t abandonedRuns() { return g_abandoned.load(); }

std::size_t statesClosing() { return g_closing.load(); }

bool Script::abandonedRunEnding() const { return !d->stillEnding.expired(); }

AbandonedWork abandonedWork()
{
    AbandonedWork work;
    work.cpuMicroseconds = static_cast<double>(g_abandonedCpuMicros.load());
    work.refusedAllocations = g_refusedAfterEnd.load(std::memory_order_relaxed);
    return work;
}

bool Script::precompile()
{
    if (d->compiled)
        return d->compileOk;
    if (d->running)
        return false;
    d->compiled = true;
    d->compileOk = false;
    if (!d->createState()) {
        Event_CompilerError(0, LUA_ERRMEM, QStringLiteral("not enough memory"));
        return false;
    }
    // The compile is bounded as a run is: on the worker, under the same limits.
    Engine *e = d->e();
    e->compileText = d->source.toUtf8();
    e->ending.store(false);
    e->endMessage.clear();
    d->running = true;
    d->scriptMicros = 0;
    d->waitMicros = 0;
    d->clockPauses = 0;
    d->segmentStart = d->lastPump = steadyMicroseconds();
    const bool finished = d->runJob(compileJob);
    d->running = false;
    if (!finished) {
        // Reported once: the source is not compiled again until it changes (setSource).
        Event_CompilerError(0, LUA_ERRRUN, d->abandonedWith);
        return false;
    }
    e->compileText.clear();
    e->impl = nullptr;
    lua_State *L = e->L;
    if (e->jobStatus != LUA_OK) {
        int line = 0;
        QString message = stripPosition(topText(L), &line);
        lua_settop(L, 0);
        Event_CompilerError(line, e->jobStatus, message);
        return false;
    }
    e->chunkRef = luaL_ref(L, LUA_REGISTRYINDEX);
    d->compileOk = true;
    return true;
}

bool Script::run()
{
    // One abandoned run at a time: while the last one is still ending on its thread, the
    // script does not run (a course's script abandoned at every event would otherwise keep
    // thread after thread busy).
    if (d->running || !d->stillEnding.expired())
        return false;
    if (!precompile())
        return false;
    const std::shared_ptr<Engine> engine = d->engine;
    Engine *e = engine.get();
    lua_State *L = e->L;
    lua_settop(L, 0);
    lua_pushcfunction(L, messageHandler);
    lua_pushcfunction(L, runEntry);
    lua_rawgeti(L, LUA_REGISTRYINDEX, e->chunkRef);
    d->running = true;
    e->ending.store(false);
    e->starved.store(false);
    e->endMessage.clear();
    e->errorLine = 0;
    e->inMethod = 0;
    e->prepares = d->context && d->context->prepareRun;
    d->scriptMicros = 0;
    d->waitMicros = 0;
    d->clockPauses = 0;
    d->lastReturnCheck = timespec{};
    // A run inside another's (from the event loop's turn in a context method): the time is this
    // run's, not the other's.
    d->outerRun = t_currentRun;
    if (d->outerRun)
        d->outerRun->pauseClock();
    t_currentRun = d.get();
    d->segmentStart = d->lastPump = steadyMicroseconds();
    const locale_t previous = scriptLocale() ? uselocale(scriptLocale()) : nullptr;
    // The collector's steps are the worker's during the run (payCollector).
    lua_gc(L, LUA_GCSTOP);
    e->grownSinceStep = 0;
    e->grantedPastLimit = 0;
    e->collectAfterCrossing = false;
    const bool finished = d->runJob(runJob);
    if (previous)
        uselocale(previous);
    d->running = false;
    t_currentRun = d->outerRun;
    if (d->outerRun)
        d->outerRun->resumeClock();
    d->outerRun = nullptr;
    if (!finished) {
        // Abandoned: its state ends on its own; the next run compiles into a new one.
        d->compiled = false;
        Event_RuntimeError(0, d->abandonedWith);
        return false;
    }
    e->impl = nullptr;
    e->inMethod = 0;
    e->pendingError.clear();
    const int status = e->jobStatus;
    if (status == LUA_OK) {
        lua_settop(L, 0);
        // (Taking no step: the next allocation in the state takes it, in the next run's worker.)
        lua_gc(L, LUA_GCRESTART);
        return true;
    }
    int line = e->errorLine;
    QString message = stripPosition(topText(L), &line);
    const bool ended = e->ending.load();
    if (ended)
        message = QString::fromUtf8(e->endMessage);
    // What the run left is neither collected nor kept: a collection is one step of the engine
    // that may take seconds (a chain of weak keys is marked link by link), here on the
    // program's thread or in a later run's (in the Lua work of its methods). Coroutines stopped
    // inside the hook keep hooks off, and none may be reached by a later run either. The state
    // goes to its worker, which closes it (in time in proportion to what it holds); the next
    // run compiles the source into a new one.
    lua_settop(L, 0);
    e->ending.store(false);
    d->compiled = false;
    d->retireState();
    Event_RuntimeError(line, message);
    return false;
}

void Script::Event_CompilerError(int line, int errorNumber, const QString &message)
{
    if (onCompilerError)
        onCompilerError(line, errorNumber, message);
}

void Script::Event_RuntimeError(int line, const QString &message)
{
    if (onRuntimeError)
        onRuntimeError(line, message);
}

} // namespace fw::script

#pragma once
// The script engine: a source text run by a sandboxed Lua 5.4 state, with a context object
// whose methods the script calls as globals.
//
// One Script holds one source and one Lua state. precompile() compiles the source once (text
// chunks only; bytecode is refused) and reports a compile error through onCompilerError with
// the line, the error number (Lua's status code: 3 for a syntax error, 4 for memory) and the
// message. run() runs the compiled chunk with a fresh global table (_ENV) each time: the safe
// part of the standard library and then the context's methods, looked up without regard to
// case. A run stopped by an error reports the line of the script where it stopped and the
// message through onRuntimeError.
//
// The sandbox: no io, package, require, load, loadfile, dofile, debug, collectgarbage or
// string.dump; of os only time, clock, date and difftime; print goes to onPrint; setmetatable
// refuses "__gc" (finalizers run where nothing could stop them) and a "__call" that is not a
// function (one that calls itself loops inside one step). A state may hold at most
// memoryLimit bytes.
//
// The state runs on a worker thread of the Script's own, while the caller of run() (or of
// precompile(): the compile is bounded the same way) waits: it hands the event loop a turn
// (pump, every pumpIntervalMicroseconds) for as long as the run goes on, and runs every call
// the script makes into the program (context methods, proxies' metamethods, print, the
// context's globals) on its own stack while the worker waits, so the program is only ever
// touched from the caller's thread. Once the run has used timeLimitMicroseconds, or stop() has
// been called, the run ends with the runtime error "script timed out" (or the stop's message)
// at the worker's next check (every thousand instructions, every return, and the library's
// loops in C that no hook reaches: patterns, string.rep, os.date, table functions); pcall,
// xpcall, coroutine.resume and coroutine.close cannot catch that end (it is raised once at each
// level they pass, without allocating). A run still inside one step of the engine
// graceMicroseconds later (a resize, a collector cycle), in the script's own code or in Lua work
// that a context method handed back (protectedLua), is abandoned: run() reports its end and
// returns (a method's C++ frames unwind by the run's end, thrown out of protectedLua), and the
// worker, cut from the program, with a small allowance of memory and no more, ends on its own
// and frees its state (abandonedRuns() counts those still ending); the Script's next run
// compiles into a new state. A run that ended in time (its limit, a stop, its own error) gives its
// state to its worker, which closes it on its own thread (statesClosing() counts those), and the
// next run compiles into a new one: nothing of what a run that did not complete left is
// collected or freed on the caller's thread, nor reached by a later run. Nor does the caller's
// thread take a collector step during a run, where its calls into the state (a method's results
// pushed) allocate: the worker takes them; an allocation of the caller's past memoryLimit fails
// the C++ work it was made for with "not enough memory" once that returns, except a push of
// values (protectedPush), which is kept: once the call has returned, the worker collects what the
// script no longer holds and fails the call only if the values still do not fit. A compile abandoned so is reported once, as any
// compile error: the source is not compiled again until it changes. The time is the script's own, library calls
// and context methods included; another script's run inside an event loop turn and waits for
// the teacher (waitForUser) are left out.
//
// C++ code on the stack of a run (context methods, metamethods of proxies) never has a Lua error
// unwind over it: Lua raises errors with longjmp, which would skip its destructors. Its Lua
// calls that may fail go through protectedLua, whose failure comes back as a ScriptException;
// the engine raises the error in the script only once that C++ code has returned.
#include "framework/core/Variant.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace fw::script {

using Values = std::vector<fw::Variant>;

// Thrown by a context method to stop the script with a runtime error of this message.
class ScriptException : public std::runtime_error
{
public:
    explicit ScriptException(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// What a script can call. Methods are matched by name without regard to case; a name may be
// added several times with different argument counts (-1: any count), the exact count
// winning over "any". Arguments arrive as variants (nil, booleans, whole numbers as 64-bit
// integers, other numbers as doubles, texts); a table or function argument stops the
// script. A method that receives an argument count it has no overload for stops the script.
class Context
{
public:
    using Method = std::function<Values(const Values &arguments)>;
    // A method that is handed the raw Lua state (for values that are not plain variants, such
    // as tables and proxies). It works on the stack like a lua_CFunction: the arguments are
    // at 1..n; it returns how many results it pushed. It must not raise Lua errors itself:
    // it throws ScriptException, and makes Lua calls that may fail through protectedLua.
    using RawMethod = std::function<int(void *luaState)>;

    virtual ~Context() = default;
    void addMethod(const QString &name, int argumentCount, Method method);
    void addRawMethod(const QString &name, RawMethod method);
    // Called at the start of every run with the run's fresh global table on top of the stack
    // (for globals that are values, not functions). Must not raise Lua errors.
    std::function<void(void *luaState)> prepareRun;
    // Globals that are values of the context (looked up after the sandbox's own names):
    // indexGlobal pushes the value of a name and answers true, or pushes nothing and answers
    // false. assignGlobal is offered every assignment to a global that the run has not set
    // itself (the value at the top of the stack); true when it took it; a ScriptException it
    // throws is the script's error at the assignment. Neither may raise Lua errors. Once the run
    // has ended, neither is called.
    std::function<bool(void *luaState, const QString &name)> indexGlobal;
    std::function<bool(void *luaState, const QString &name)> assignGlobal;

    struct Entry {
        QString name;
        int argumentCount = -1;
        Method method;
        RawMethod raw;
    };
    // The entry for a name and an argument count, or null.
    const Entry *find(const QString &name, int argumentCount) const;
    bool has(const QString &name) const;

private:
    std::vector<Entry> m_entries;
};

// Lua work of C++ code inside a run (a raw method, a metamethod set up by C++): runs
// work(luaState) on the same state, with the top `arguments` values of the stack moved to its
// own stack as 1..arguments. It answers how many values work returned, which are left on top of
// the caller's stack. A Lua error inside work (a failed allocation, the end of the run, an error
// of script code that work reaches through a metamethod) and a C++ exception it throws end
// work and are thrown on as a ScriptException with the error's text; the caller's C++ objects
// are then released by unwinding as usual. work keeps no C++ object with a destructor alive
// across a Lua call of its own (temporaries of one statement are fine). Inside a run, work runs
// on the run's own thread while the caller's thread waits for it, hands the event loop its turns
// and runs the calls into the program that work makes (a metamethod of the script calling a
// context method); the run's time and memory limits apply as in the script. Once the run has
// ended and its grace has passed, the caller does not wait for work any longer: it throws the
// run's end and unwinds while work finishes on its own. So work is moved (or copied) into a
// block of its own, and owns everything it reads and writes: it captures by value, never the
// caller's frames or the program's data (the event loop's turns may change the program
// meanwhile anyway). After protectedLua has thrown the run's end, the caller touches the state
// no more: it lets the exception go on.
template <class Work>
int protectedLua(void *luaState, int arguments, Work &&work);
// protectedLua for work that only pushes values (no metamethod, no script code, in time in
// proportion to what it pushes), which may read the program's own data: it runs where it is
// called, and spares the hand-over.
template <class Work>
int protectedPush(void *luaState, int arguments, Work &&work);
// The most bytes one value that C++ code hands the script (a method's result) may take: the
// state's memory limit less what the script keeps outside the engine. A longer value can never
// fit, whatever the script drops; it is refused before it is made, since a refused allocation
// makes Lua collect the whole state on the thread that allocates. A value within the room that
// does not fit beside what the script still holds fails once the worker has collected (see
// Script: a push is kept, then settled).
std::size_t resultRoom(void *luaState);
// Throws ScriptException "not enough memory" when a value of that many bytes cannot fit (above).
void requireResultRoom(void *luaState, std::size_t bytes);
// For long loops of C++ work inside a run (in protectedLua's work or not): once the run has used
// its time, ends it by throwing ScriptException "script timed out", which the script cannot
// catch. Outside a run it does nothing.
void checkTime(void *luaState);
// The body of a Lua C function written in C++ that scripts reach directly (a metamethod of a
// proxy), run as a context method runs: a ScriptException or other exception it throws becomes
// the script's error, raised after body has returned. Returns body's result count.
int runGuarded(void *luaState, int (*body)(void *luaState));
// A wait for the teacher inside a context method of the running script (a modal box): its time
// is the teacher's, not the script's. But once the run's time counted with its earlier waits
// has reached the time limit, the run ends instead: wait is not called and ScriptException
// "script timed out" is thrown, which the script cannot catch. Without a run wait is called.
void waitForUser(const std::function<void()> &wait);
// For the waits of a context method of the running script (a command, a request and its
// pauses): the time the run current on this thread has left, 0 once it has used its time or
// has been stopped; none outside a run. A wait that sees 0 gives up, so that the method
// returns and the run ends.
std::optional<double> runTimeLeftMicroseconds();

namespace detail {
// Work of protectedLua in a block of its own (see there).
struct OwnedWork {
    virtual ~OwnedWork() = default;
    virtual int call(void *luaState) = 0;
};
template <class W>
struct OwnedWorkOf final : OwnedWork {
    template <class A>
    explicit OwnedWorkOf(A &&work) : work(std::forward<A>(work)) {}
    int call(void *luaState) override { return work(luaState); }
    W work;
};
int protectedLua(void *luaState, int arguments, std::shared_ptr<OwnedWork> work);
int protectedPush(void *luaState, int arguments, int (*call)(void *luaState, void *work), void *work);
using ProtectedEntry = int (*)(void *luaState, int arguments, int (*call)(void *luaState, void *work), void *work);

// Calls `entry` with `work` behind the plain function pointer it takes.
template <class Work>
int withWork(ProtectedEntry entry, void *luaState, int arguments, Work &&work)
{
    using W = std::remove_reference_t<Work>;
    return entry(
        luaState, arguments, [](void *state, void *w) { return (*static_cast<W *>(w))(state); },
        const_cast<void *>(static_cast<const void *>(&work)));
}
} // namespace detail

template <class Work>
int protectedLua(void *luaState, int arguments, Work &&work)
{
    return detail::protectedLua(luaState, arguments,
                                std::make_shared<detail::OwnedWorkOf<std::decay_t<Work>>>(std::forward<Work>(work)));
}

template <class Work>
int protectedPush(void *luaState, int arguments, Work &&work)
{
    return detail::withWork(&detail::protectedPush, luaState, arguments, std::forward<Work>(work));
}

// Pushes (from a raw method) a value standing for another context: its methods are called
// with ":" (`other:method(...)`) and run on that context. The context must outlive the runs.
void pushContextObject(void *luaState, Context *target);

class Script
{
public:
    static constexpr std::size_t defaultMemoryLimit = 64u * 1024u * 1024u;
    static constexpr double defaultTimeLimitMicroseconds = 30e6;
    static constexpr double defaultPumpIntervalMicroseconds = 5000;
    static constexpr double defaultGraceMicroseconds = 500e3;

    Script();
    virtual ~Script();
    Script(const Script &) = delete;
    Script &operator=(const Script &) = delete;

    void setSource(const QString &source);
    QString source() const;
    // Not owned; must outlive the runs.
    void setContext(Context *context);
    Context *context() const;

    // Compiles the source (once; later calls answer the first result, a compile that ran out
    // of time included). False on a compile error, which has been reported once.
    bool precompile();
    // Compiles when needed and runs. False when the run did not complete (compile or
    // runtime error, reported). A run asked for while this script is running, or while its
    // last abandoned run is still ending, is refused.
    bool run();
    // Drops the compiled chunk and the state.
    void reset();
    bool isRunning() const;
    // Ends the running run (from the event loop's turn or a context method) as its time limit
    // would: the script cannot catch it, and its error is message. Without a run, nothing.
    void stop(const QString &message);

    std::function<void(int line, int errorNumber, const QString &message)> onCompilerError;
    std::function<void(int line, const QString &message)> onRuntimeError;
    std::function<void(const QString &text)> onPrint;
    // Lets the event loop run; called from the instruction hook.
    std::function<void()> pump;
    // Whether the script may reach the context's method of this name (unset: every one). A
    // refused name is neither a global nor a method of another context, and a call of it fails.
    std::function<bool(const QString &name)> mayCall;

    std::size_t memoryLimit = defaultMemoryLimit;
    // Bytes that this script keeps outside the engine (in its host's tables and the like),
    // counted against memoryLimit as well; unset: nothing is kept outside.
    const std::size_t *heldOutside = nullptr;
    double timeLimitMicroseconds = defaultTimeLimitMicroseconds;
    double pumpIntervalMicroseconds = defaultPumpIntervalMicroseconds;
    // How long after its end (time, stop) a run that is still inside one step of the engine is
    // abandoned (at most a second).
    double graceMicroseconds = defaultGraceMicroseconds;

    // Bytes the state holds now (0 without a state).
    std::size_t memoryInUse() const;

    // Whether the last run of this script that was abandoned is still ending on its thread
    // (while it is, run() refuses).
    bool abandonedRunEnding() const;

    struct Impl;

protected:
    virtual void Event_CompilerError(int line, int errorNumber, const QString &message);
    virtual void Event_RuntimeError(int line, const QString &message);

private:
    std::unique_ptr<Impl> d;
};

// Runs abandoned at their end whose engine is still ending on its own thread.
std::size_t abandonedRuns();
// States of runs that did not complete that their threads are still closing (the Script runs on
// in a new state meanwhile).
std::size_t statesClosing();
// What the abandoned runs that have ended cost after their abandonment, in all: the processor
// time of their threads, and the allocations refused to them (Lua answers each with a full
// collection before it gives up).
struct AbandonedWork {
    double cpuMicroseconds = 0;
    std::size_t refusedAllocations = 0;
};
AbandonedWork abandonedWork();

// Texts of values as the system writes them: whole numbers without ".0".
QString valueText(const fw::Variant &value);

} // namespace fw::script

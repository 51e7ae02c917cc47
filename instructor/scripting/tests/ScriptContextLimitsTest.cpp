// Context methods under a script's limits: their time is the script's, a failure inside one
// (memory above all) leaves nothing behind and the limits armed, their own waits end with the
// run, and the teacher's time at a message box is the teacher's. Each case runs in a watched child, since a broken limit hangs.
#include "instructor/scripting/ScriptContext.h"

#include "framework/script/Script.h"
#include "framework/testing/TempDir.h"
#include "framework/testing/WatchedChild.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include <cstdlib>

using fw::testing::inWatchedChild;

namespace {

constexpr double generousTimeLimit = 30e6;

// A course whose Sandbox holds "big" (6 MB) and the table "T" with a 6 MB value under "k",
// and a script with a 300 ms time limit and a 4 MB memory limit on the "Idle" context.
struct Course {
    fw::testing::TempDir dir;
    instructor::ScriptContexts contexts;
    fw::script::Script script;
    QStringList printed;
    QString error;
    int boxes = 0;
    int boxMilliseconds = 0;

    Course()
    {
        const QByteArray big(6 * 1024 * 1024, 'b');
        dir.write("Course/Sandbox/big", big);
        dir.write("Course/Sandbox/T.csv", "\"k\",\"" + big + "\"\r\n");
        contexts.services.courseFolder = [this] { return fw::FolderItem(dir.file("Course")); };
        contexts.services.showMessage = [this](const QString &) {
            ++boxes;
            std::this_thread::sleep_for(std::chrono::milliseconds(boxMilliseconds));
        };
        script.setContext(&contexts.instance("Idle"));
        script.onPrint = [this](const QString &t) { printed << t; };
        script.onRuntimeError = [this](int, const QString &m) { error = m; };
        script.memoryLimit = 4u * 1024 * 1024;
        script.timeLimitMicroseconds = 300e3;
        script.pump = [] {};
    }

    // "ok: <printed>", "error: <message>" or "timeout" of the last of the source's parts
    // (separated by "--next run"), run one after the other by the one script.
    // The parts before the last run with a limit that no machine reaches: what they are for is
    // a failure inside a method, whatever the machine's speed.
    std::string run(const char *source)
    {
        const QStringList parts = QString::fromUtf8(source).split("--next run");
        const double lastLimit = script.timeLimitMicroseconds;
        bool ok = false;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            printed.clear();
            error.clear();
            script.timeLimitMicroseconds = i + 1 < parts.size() ? generousTimeLimit : lastLimit;
            script.setSource(parts[i]);
            ok = script.run();
        }
        script.timeLimitMicroseconds = lastLimit;
        if (ok)
            return "ok: " + printed.join('|').toStdString();
        return error == "script timed out" ? "timeout" : "error: " + error.toStdString();
    }
};

struct Case {
    const char *source;
    const char *expected;
};

// A case that expects a time-out ends its last run at a short limit; any other outcome comes
// from what the script does, so its runs have a limit no machine reaches (a loaded one reading
// 6 MB under AddressSanitizer included), and its verdict never depends on the machine's speed.
void expectOutcomes(const std::vector<Case> &cases, bool outsideAsLimited = false)
{
    for (const Case &c : cases) {
        const fw::testing::ChildResult r = inWatchedChild(
            [&] {
                Course course;
                if (outsideAsLimited)
                    course.contexts.memory.limit = course.script.memoryLimit;
                course.script.timeLimitMicroseconds = std::string(c.expected) == "timeout" ? 300e3 : generousTimeLimit;
                return course.run(c.source);
            },
            60);
        EXPECT_TRUE(r.finished) << "hung: " << c.source;
        if (r.finished) {
            EXPECT_EQ(r.output, c.expected) << c.source;
        }
    }
}

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

} // namespace

TEST(ScriptContextLimits, TimeInContextMethodsIsTheScripts)
{
    expectOutcomes({
        {"local s = string.rep('a,', 1 << 16) while true do splitStr(s, ',') end", "timeout"},
        {"local s = string.rep('a\\r\\n', 1 << 16) while true do splitLines(s) end", "timeout"},
        {"local s = string.rep('y', 1 << 20) while true do FileWrite('x', s) FileDelete('x') end", "timeout"},
        // Script code that a method reaches (a metamethod of the table it fills) runs under the limit.
        {"substituteVariables(setmetatable({[1] = 'x'}, {__newindex = function() while true do end end}))", "timeout"},
        // What the methods give is still what they gave.
        {"local l = splitLines('a\\r\\nb\\rc\\n\\nd') local s = splitStr('1;2;;3', ';') local e = splitStr('x', '')\n"
         "print(#l, l[1], l[3], l[4], l[5], #s, s[3], s[4], #e, e[1], #splitLines(''), #splitStr(';', ';'))",
         "ok: 5\ta\tc\t\td\t4\t\t3\t1\tx\t1\t2"},
    });
}

TEST(ScriptContextLimits, AFailureInsideAMethodLeavesTheLimitsArmed)
{
    // Each first run fails inside a method (its result does not fit the memory limit); the run
    // after it must still end at the time limit.
    expectOutcomes({
        {"FileRead('big')", "error: not enough memory"},
        {"FileRead('big') --next run while true do end", "timeout"},
        {"print(pcall(splitStr, string.rep('a,', 1 << 19), ',')) while true do end", "timeout"},
        {"tableValue('T', 'k') --next run while true do end", "timeout"},
        {"local v = table('T').k --next run while true do end", "timeout"},
        {"for k, v in pairs(table('T')) do end --next run while true do end", "timeout"},
        {"print(pcall(table, string.rep('x', 3 << 19))) while true do end", "timeout"},
        {"local a, e = pcall(FileRead, 'big') print(a, e, #FileRead('big', 6 * 1024 * 1024 - 3))",
         "ok: false\tnot enough memory\t3"},
        {"tableValue('T', 'k')", "error: not enough memory"},
    });
    // The error of a proxy's metamethod (what the script keeps outside the engine is over the
    // limit) unwinds through the script's own handlers and to-be-closed variables, which still
    // run under the limit.
    expectOutcomes({
        {"xpcall(function() scriptProps.x = string.rep('x', 3 << 19) end, function() while true do end end)", "timeout"},
        {"xpcall(function() table('U').y = string.rep('x', 3 << 19) end, function() while true do end end)", "timeout"},
        {"do local c <close> = setmetatable({}, {__close = function() while true do end end})\n"
         "  scriptProps.x = string.rep('x', 3 << 19) end",
         "timeout"},
        {"print(pcall(function() scriptProps.x = string.rep('x', 3 << 19) end))", "ok: false\tscript:1: not enough memory"},
    }, true);
}

TEST(ScriptContextLimits, AFailureInsideAMethodReleasesWhatTheMethodHeld)
{
    const fw::testing::ChildResult r = inWatchedChild(
        [] {
            Course course;
            course.script.timeLimitMicroseconds = 20e6;
            // The tables are loaded once and kept: that is not what is measured.
            course.run("pcall(tableValue, 'T', 'k') pcall(table, string.rep('x', 3 << 19))");
            const std::size_t before = heapInUse();
            const std::string outcome = course.run("local name = string.rep('x', 3 << 19)\n"
                                                   "for i = 1, 6 do pcall(FileRead, 'big') pcall(tableValue, 'T', 'k')\n"
                                                   "  pcall(splitStr, string.rep('a,', 1 << 19), ',') pcall(table, name) end print('done')");
            const std::size_t after = heapInUse();
            return outcome + " grew " + std::to_string(after > before ? (after - before) >> 20 : 0) + " MB";
        },
        60);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.output.substr(0, 10), "ok: done g") << r.output;
    const std::size_t grew = std::stoul(r.output.substr(r.output.find("grew ") + 5));
    EXPECT_LT(grew, 16u) << r.output;
}

TEST(ScriptContextLimits, TheTeachersTimeAtABoxIsNotTheScriptsButBoxesEndAtTheLimit)
{
    struct BoxCase {
        const char *source;
        int boxMilliseconds;
        const char *expected;
        int mostBoxes;
    } cases[] = {
        // One box answered after longer than the limit: the script goes on with its own time.
        {"ShowMsg('a') local n = 0 for i = 1, 1e5 do n = n + i end print(n)", 400, "ok: 5000050000", 1},
        // Its run has used its time counted with the box: no further box.
        {"ShowMsg('a') ShowMsg('b')", 400, "timeout", 1},
        {"while true do ShowMsg('again') end", 5, "timeout", 70},
        {"while true do pcall(ShowMsg, 'again') end", 5, "timeout", 70},
    };
    for (const BoxCase &c : cases) {
        const fw::testing::ChildResult r = inWatchedChild(
            [&] {
                Course course;
                course.boxMilliseconds = c.boxMilliseconds;
                const std::string outcome = course.run(c.source);
                return outcome + "|" + std::to_string(course.boxes);
            },
            20);
        EXPECT_TRUE(r.finished) << "hung: " << c.source;
        if (!r.finished)
            continue;
        const std::size_t bar = r.output.rfind('|');
        EXPECT_EQ(r.output.substr(0, bar), c.expected) << c.source;
        const int boxes = std::stoi(r.output.substr(bar + 1));
        EXPECT_GE(boxes, 1) << c.source;
        EXPECT_LE(boxes, c.mostBoxes) << c.source;
    }
}

namespace {

// A loopback port that takes connections and never answers, and one that refuses them.
struct QuietPorts {
    int listening = -1;
    int silent = 0;
    int refusing = 0;

    static int boundSocket(int &port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return -1;
        port = ntohs(address.sin_port);
        return fd;
    }
    QuietPorts()
    {
        listening = boundSocket(silent);
        ::listen(listening, 16);
        const int closed = boundSocket(refusing);
        ::close(closed);
    }
    ~QuietPorts() { ::close(listening); }
};

// A page of `bytes` bytes for every request, served by a process of its own: what a test
// watches is the run's turns, not a server's.
struct PageServer {
    int listening = -1;
    int port = 0;
    pid_t server = -1;

    explicit PageServer(std::size_t bytes)
    {
        listening = QuietPorts::boundSocket(port);
        ::listen(listening, 16);
        server = ::fork();
        if (server != 0)
            return;
        const std::string page(bytes, 'p');
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes) + "\r\nConnection: close\r\n\r\n";
        for (;;) {
            const int client = ::accept(listening, nullptr, nullptr);
            if (client < 0)
                ::_exit(0);
            std::string request;
            char buffer[4096];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            for (const std::string *part : {&head, &page}) {
                for (std::size_t sent = 0; sent < part->size();) {
                    const ssize_t n = ::send(client, part->data() + sent, part->size() - sent, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += static_cast<std::size_t>(n);
                }
            }
            ::close(client);
        }
    }
    ~PageServer()
    {
        if (server > 0) {
            ::kill(server, SIGKILL);
            ::waitpid(server, nullptr, 0);
        }
        ::close(listening);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/page"; }
};

// Whether the process is gone (a zombie left to its new parent counts as gone).
bool processGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

namespace {

struct WaitCase {
    QString source;
    bool stopped;
};

// Each method waits far beyond the watchdog. The run ends at its limit, or at a stop from the
// event loop, and a command is gone with what it started ($PIDFILE names the process it left).
void expectEachRunEndsDespiteItsMethodsWait(const std::vector<WaitCase> &cases)
{
    for (const auto &c : cases) {
        const fw::testing::ChildResult r = inWatchedChild(
            [&] {
                Course course;
                const QString pidFile = course.dir.file("pid");
                qputenv("PIDFILE", pidFile.toUtf8());
                course.script.timeLimitMicroseconds = c.stopped ? generousTimeLimit : 500e3;
                if (c.stopped)
                    QTimer::singleShot(500, [&] { course.script.stop(QStringLiteral("stopped")); });
                course.script.setSource(c.source);
                course.script.run();
                std::string outcome = course.error.toStdString();
                QFile file(pidFile);
                if (file.open(QIODevice::ReadOnly)) {
                    const pid_t pid = file.readAll().trimmed().toInt();
                    bool gone = false;
                    for (int i = 0; i < 200 && !(gone = processGone(pid)); ++i)
                        QThread::msleep(10);
                    outcome += gone ? " (command gone)" : " (command left running)";
                }
                return outcome;
            },
            8);
        EXPECT_TRUE(r.finished) << "held the run: " << c.source.toStdString();
        if (!r.finished)
            continue;
        std::string expected = c.stopped ? "stopped" : "script timed out";
        if (c.source.contains("ExecuteCommand"))
            expected += " (command gone)";
        EXPECT_EQ(r.output, expected) << c.source.toStdString();
    }
}

} // namespace

TEST(ScriptContextLimits, ARequestsOwnWaitsEndWithTheRun)
{
    // A request retried a million times, to a server that never answers and to a port that
    // refuses.
    const QuietPorts ports;
    const QString silent = QStringLiteral("http://127.0.0.1:%1/").arg(ports.silent);
    const QString refusing = QStringLiteral("http://127.0.0.1:%1/").arg(ports.refusing);
    expectEachRunEndsDespiteItsMethodsWait({
        {"print(HTTPRequest('" + silent + "', 1000000))", false},
        {"print(HTTPRequest('" + refusing + "', 1000000))", false},
        {"print(HTTPRequest('" + silent + "', 1000000))", true},
        {"print(HTTPRequest('" + refusing + "', 1000000))", true},
    });
}

TEST(ScriptContextLimits, ACommandsOwnWaitEndsWithTheRunAndTakesWhatItStarted)
{
    // A command that sleeps in the background of its shell.
    const QString sleeper = QStringLiteral("sleep 20 & echo $! > \"$PIDFILE\"; wait");
    expectEachRunEndsDespiteItsMethodsWait({
        {"ExecuteCommand('" + sleeper + "')", false},
        {"ExecuteCommand('" + sleeper + "')", true},
        // A script that catches what it can goes no further once stopped.
        {"while true do pcall(ExecuteCommand, '" + sleeper + "') end", true},
    });
}

TEST(ScriptContextLimits, ARunEndsWhileTheTableOfSubstituteVariablesIsInOneLongStep)
{
    // The table's __newindex, run by the method's Lua work, takes one step of many seconds (a
    // resize to 2^17 nodes on which all its 2^16 + 1 keys fall on one): the run ends at its 0.5 s
    // limit, or at a stop made at 0.3 s, with the step still going on the run's own thread.
    for (const bool stop : {false, true}) {
        const fw::testing::ChildResult r = inWatchedChild(
            [&] {
                Course course;
                course.script.memoryLimit = fw::script::Script::defaultMemoryLimit;
                course.script.timeLimitMicroseconds = stop ? 600e6 : 500e3;
                course.script.graceMicroseconds = 100e3;
                const auto start = std::chrono::steady_clock::now();
                course.script.pump = [&] {
                    if (stop && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(300))
                        course.script.stop(QStringLiteral("stopped"));
                };
                const std::string outcome = course.run(
                    "substituteVariables(setmetatable({[1] = 'x'}, {__newindex = function()\n"
                    "  local t, m = {}, (1 << 17) - 1 for i = 1, 1 << 16 do t[i * m] = true end\n"
                    "  t[((1 << 16) + 1) * m] = true end}))");
                return outcome + (fw::script::abandonedRuns() == 1 ? ", walked away" : ", waited");
            },
            20);
        EXPECT_TRUE(r.finished) << (stop ? "hung after the stop" : "hung at the limit");
        if (r.finished) {
            EXPECT_EQ(r.output, stop ? "error: stopped, walked away" : "timeout, walked away");
        }
    }
}

TEST(ScriptContextLimits, TheDeepestNestingOfMethodsAndTheirLuaWorkFitsTheStacks)
{
    // Lua allows 200 nested calls of C; here each is a method whose Lua work reaches the script
    // again (substituteVariables filling a table whose __newindex calls it anew), inside
    // coroutines and pcalls: it ends with Lua's own error, on both threads' stacks.
    expectOutcomes({
        {"local depth = 0 local mt mt = {__newindex = function() depth = depth + 1\n"
         "  substituteVariables(setmetatable({[1] = 'x'}, mt)) end}\n"
         "local ok, e = pcall(substituteVariables, setmetatable({[1] = 'x'}, mt))\n"
         "print(ok, e:match('C stack overflow$'), depth > 40)",
         "ok: false\tC stack overflow\ttrue"},
        {"local depth = 0 local function f() depth = depth + 1\n"
         "  return pcall(coroutine.wrap(function() return pcall(f) end)) end\n"
         "local ok, e = f() print(ok, e, depth > 40)",
         "ok: true\ttrue\ttrue"},
    });
}

namespace {

// The most the heap held above its level at the start, sampled while it lives.
class PeakHeap
{
public:
    PeakHeap() : m_base(heapInUse()), m_sampler([this] {
        while (!m_done.load()) {
            const std::size_t now = heapInUse();
            if (now > m_base)
                m_peak = std::max(m_peak.load(), now - m_base);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }) {}
    ~PeakHeap() { stop(); }
    std::size_t stop()
    {
        if (!m_done.exchange(true))
            m_sampler.join();
        return m_peak.load();
    }

private:
    std::size_t m_base;
    std::atomic<bool> m_done{false};
    std::atomic<std::size_t> m_peak{0};
    std::thread m_sampler;
};

// How long the loop may go without a turn in these tests: the grace, and room for a machine so
// loaded that a thread waits its turn for a while (half a second has been seen under
// ThreadSanitizer at a load of twice the cores).
double turnBoundMs(const fw::script::Script &script) { return script.graceMicroseconds / 1000 + 1000; }

// The same loop in plain Lua under the same cap: bigText(n) pushes a text of n bytes from C, as a
// method pushes its result. Gives what the loop printed, or its error.
std::string inPlainLua(const std::string &source, std::size_t cap)
{
    struct Capped {
        std::size_t used = 0;
        std::size_t cap = 0;
    } capped{0, cap};
    const lua_Alloc alloc = [](void *ud, void *ptr, size_t osize, size_t nsize) -> void * {
        auto *c = static_cast<Capped *>(ud);
        const std::size_t old = ptr ? osize : 0;
        if (nsize == 0) {
            std::free(ptr);
            c->used -= old;
            return nullptr;
        }
        if (nsize > old && c->used - old + nsize > c->cap)
            return nullptr;
        void *p = std::realloc(ptr, nsize);
        if (p)
            c->used = c->used - old + nsize;
        return p;
    };
    lua_State *L = lua_newstate(alloc, &capped);
    luaL_openlibs(L);
    // (Nothing of C++ alive where Lua may raise: the text is made once, outside.)
    static const std::string text(64u << 20, 'x');
    lua_register(L, "bigText", [](lua_State *S) -> int {
        lua_pushlstring(S, text.data(), std::min(text.size(), static_cast<std::size_t>(luaL_checkinteger(S, 1))));
        return 1;
    });
    std::string printed;
    lua_pushlightuserdata(L, &printed);
    lua_pushcclosure(L, [](lua_State *S) -> int {
        const char *t = luaL_tolstring(S, 1, nullptr);
        *static_cast<std::string *>(lua_touserdata(S, lua_upvalueindex(1))) += t;
        return 0;
    }, 1);
    lua_setglobal(L, "print");
    const bool ok = luaL_dostring(L, source.c_str()) == LUA_OK;
    const std::string outcome = ok ? "ok: " + printed : std::string("error: ") + lua_tostring(L, -1);
    lua_close(L);
    return outcome;
}

} // namespace

TEST(ScriptContextLimits, WhatAMethodFillsOrCopiesIsTheRunsTimeAndMemory)
{
    // As the program has it: the engine and what scripts keep outside it share one allowance (in
    // MB, each case's own: small enough that what a run may do within it takes a fraction of the
    // grace in every build). Each case's outcome, and what it cost the program beyond that: its
    // loop's longest time without a turn past the grace, its heap's growth past the allowance
    // (and 16 MB for copies of a value on its way between the two).
    const struct {
        const char *source;
        const char *expected;
        std::size_t allowance;
    } cases[] = {
        // 20,000 values for a 4 MB text: one pass, not one per value.
        {"setEnv('big', string.rep('x', 4 << 20)) local v = {} for i = 1, 20000 do v[i] = 'v' end\n"
         "print(#env('big', table.unpack(v)))",
         "ok: 4194304", 32},
        // 2^17 places for a value of 1,000 bytes: 131 MB, refused before it is made.
        {"setEnv('many', string.rep('@1', 1 << 17)) print(#env('many', string.rep('y', 1000)))",
         "error: not enough memory", 32},
        {"setEnv('many', string.rep('@1', 1 << 17)) print(pcall(env, 'many', string.rep('y', 1000)))\n"
         "print(#env('many', 'z'))",
         "ok: false\tnot enough memory|131072", 32},
        // A table of 2^17 entries of a 1,000-byte text (260 MB as properties) given as the
        // properties: counted as it is copied, as setProps is.
        {"local s, t = string.rep('v', 1000), {} for i = 1, 1 << 17 do t[i] = s end scriptProps = t",
         "error: not enough memory, 1 property", 8},
        {"local s, t = string.rep('v', 1000), {} for i = 1, 1 << 17 do t[i] = s end setProps(t)",
         "error: not enough memory", 8},
        {"scriptProps = {a = 1, b = 'two', [3] = true, f = print}\n"
         "print(scriptProps.A, scriptProps.B, scriptProps[3], scriptProps.f, scriptProps.kept)",
         "ok: 1\ttwo\ttrue\tnil\tnil, 3 properties", 8},
    };
    for (const auto &c : cases) {
        const fw::testing::ChildResult r = inWatchedChild(
            [&] {
                const std::size_t allowance = c.allowance << 20;
                Course course;
                course.script.memoryLimit = allowance;
                course.contexts.memory.limit = allowance;
                course.script.heldOutside = course.contexts.memory.heldCount();
                course.script.timeLimitMicroseconds = generousTimeLimit;
                instructor::ScriptContext &context = course.contexts.instance("Idle");
                context.setProp("kept", QStringLiteral("yes"));
                using Clock = std::chrono::steady_clock;
                Clock::time_point last = Clock::now();
                Clock::duration longest{};
                course.script.pump = [&] {
                    const Clock::time_point now = Clock::now();
                    longest = std::max(longest, now - last);
                    last = now;
                };
                PeakHeap peak;
                last = Clock::now();
                std::string outcome = course.run(c.source);
                longest = std::max(longest, Clock::now() - last);
                const std::size_t grew = peak.stop();
                if (std::string(c.source).find("scriptProps =") != std::string::npos)
                    outcome += ", " + std::to_string(context.scriptProps.count())
                               + (context.scriptProps.count() == 1 ? " property" : " properties");
                const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(longest).count();
                if (held > turnBoundMs(course.script))
                    outcome += ", held " + std::to_string(held) + " ms";
                if (grew > allowance + (16u << 20))
                    outcome += ", grew " + std::to_string(grew >> 20) + " MB";
                return outcome;
            },
            60);
        EXPECT_TRUE(r.finished) << "hung: " << c.source;
        if (r.finished) {
            EXPECT_EQ(r.output, c.expected) << c.source;
        }
    }
}

TEST(ScriptContextLimits, BigResultsTheScriptHasDroppedMakeRoomForTheNextOnes)
{
    // Ten calls of a method with a big result, in a pcall that keeps one result at a time (the
    // earlier ones are garbage), under the default allowance shared with what scripts keep
    // outside the engine, as the program has it. Each loop gives what the same loop gives in
    // plain Lua under the same cap, with a result of the same size pushed from C: every call
    // that fits there fits the run. The controls keep every result and run out in both. The
    // loop keeps its turns meanwhile.
    constexpr int mb = 1 << 20;
    const PageServer server(30u * mb);
    ASSERT_GT(server.server, 0);
    const std::string url = server.url();
    // 26 MB kept live, made without a buffer twice its size (string.rep's in plain Lua).
    const std::string live26 = "local half = string.rep('l', 13 << 20) local live = half .. half half = nil";
    const struct {
        const char *name;
        std::string before; // made once, before the loop
        std::string call;   // the method's call
        int resultMB;       // its result, for the plain Lua's bigText
        bool keepAll;
        const char *expected;
    } cases[] = {
        {"a file of 30 MB", "", "FileRead('big30')", 30, false, "ok: 10 of 30 MB"},
        {"a page of 30 MB", "", "HTTPRequest('" + url + "')", 30, false, "ok: 10 of 30 MB"},
        {"a plain method's 24 MB from 8 MB", "local s = string.rep(' ', 8 << 20)", "EncodeURLPart(s)", 24, false, "ok: 10 of 24 MB"},
        {"a table value of 12 MB beside 26 MB", live26, "tableValue('W', 'k')", 12, false, "ok: 10 of 12 MB"},
        {"an env entry of 12 MB beside 26 MB", live26, "env('big')", 12, false, "ok: 10 of 12 MB"},
        // The script's own text, made on the worker beside 30 MB kept live.
        {"the script's own 30 MB beside 30 MB", "local half = string.rep('h', 15 << 20) local s = half .. half half = nil",
         "s .. i", 30, false, "ok: 10 of 30 MB"},
        {"every file kept", "", "FileRead('big30')", 30, true, "ok: 2 of 30 MB"},
        {"every table value kept beside 26 MB", live26, "tableValue('W', 'k')", 12, true, "ok: 1 of 12 MB"},
    };
    // Under a sanitizer the program's own work of a call on its thread (a 30 MB file read and
    // converted, a 12 MB value copied, a 30 MB page received) takes a second or more on a loaded
    // machine, with or without collections: there the bound has more room. Under
    // ThreadSanitizer the page's fetch takes seconds by itself, and its loop is not timed.
#if defined(__SANITIZE_THREAD__)
    constexpr bool underThreadSanitizer = true;
#else
    constexpr bool underThreadSanitizer = false;
#endif
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    constexpr bool underSanitizer = true;
#else
    constexpr bool underSanitizer = false;
#endif
    const auto loop = [](const std::string &before, const std::string &call, bool keepAll) {
        return before + "\nlocal kept, calls, size = {}, 0, 0\nfor i = 1, 10 do\n"
               + "  local ok, n = pcall(function() local r = " + call + (keepAll ? " kept[i] = r" : "") + " return #r end)\n"
               + "  if ok then calls, size = calls + 1, n end\nend\nprint(calls .. ' of ' .. (size >> 20) .. ' MB')";
    };
    for (const auto &c : cases) {
        const fw::testing::ChildResult r = inWatchedChild(
            [&] {
                Course course;
                course.dir.write("Course/Sandbox/big30", QByteArray(30 * mb, 'f'));
                course.dir.write("Course/Sandbox/W.csv", "\"k\",\"" + QByteArray(12 * mb, 'w') + "\"\r\n");
                course.dir.write("Course/Sandbox/Environment.csv", "\"big\",\"" + QByteArray(12 * mb, 'e') + "\"\r\n");
                course.contexts.services.outsideCallsAllowed = [] { return true; };
                course.script.memoryLimit = fw::script::Script::defaultMemoryLimit;
                course.contexts.memory.limit = fw::script::Script::defaultMemoryLimit;
                course.script.heldOutside = course.contexts.memory.heldCount();
                course.script.timeLimitMicroseconds = generousTimeLimit;
                course.script.pump = [] { QCoreApplication::processEvents(); };
                // A table is read once and kept (the reading is not what is watched).
                if (c.call.rfind("tableValue", 0) == 0 || c.call.rfind("env", 0) == 0)
                    course.run(("local r = " + c.call).c_str());
                // The program's turns: a timer of the event loop, which a method's own waits
                // (the page's) turn as well.
                using Clock = std::chrono::steady_clock;
                Clock::time_point last = Clock::now();
                Clock::duration longest{};
                QTimer turns;
                turns.setInterval(1);
                QObject::connect(&turns, &QTimer::timeout, [&] {
                    const Clock::time_point now = Clock::now();
                    longest = std::max(longest, now - last);
                    last = now;
                });
                turns.start();
                last = Clock::now();
                std::string outcome = course.run(loop(c.before, c.call, c.keepAll).c_str());
                longest = std::max(longest, Clock::now() - last);
                turns.stop();
                const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(longest).count();
                const double bound = turnBoundMs(course.script) + (underSanitizer ? 4000 : 0);
                if (held > bound && !(underThreadSanitizer && c.call.rfind("HTTPRequest", 0) == 0))
                    outcome += ", held " + std::to_string(held) + " ms";
                // Plain Lua's cap: the engine's share of the allowance, what the run keeps
                // outside it (the table, the environment) left out.
                const std::size_t outside = *course.contexts.memory.heldCount();
                const std::string bigText = "bigText(" + std::to_string(c.resultMB) + " << 20)";
                return outcome + " | plain Lua " + inPlainLua(loop(c.before, bigText, c.keepAll),
                                                               fw::script::Script::defaultMemoryLimit - outside);
            },
            120);
        EXPECT_TRUE(r.finished) << "hung: " << c.name;
        if (r.finished) {
            EXPECT_EQ(r.output, std::string(c.expected) + " | plain Lua " + c.expected) << c.name;
        }
    }
}

TEST(ScriptContextLimits, AHandlerOnTheWayOutOfAnEndedRunChangesNoProperty)
{
    // A to-be-closed variable's handler runs as the run unwinds from its end: it reaches nothing
    // of the program, the properties by any road included.
    const char *handlers[] = {
        "scriptProps = {replaced = 'yes'}",
        "pcall(function() scriptProps = {replaced = 'yes'} end)",
        "scriptProps.replaced = 'yes'",
        "setProps({replaced = 'yes'})",
    };
    for (const char *handler : handlers) {
        const fw::testing::ChildResult r = inWatchedChild(
            [&] {
                Course course;
                instructor::ScriptContext &context = course.contexts.instance("Idle");
                context.setProp("kept", QStringLiteral("yes"));
                const std::string outcome = course.run(
                    ("local guard <close> = setmetatable({}, {__close = function() " + std::string(handler)
                     + " end}) while true do end")
                        .c_str());
                return outcome + (context.scriptProps.value("replaced").isNil() && context.scriptProps.count() == 1
                                      ? ", properties kept"
                                      : ", properties changed");
            },
            20);
        EXPECT_TRUE(r.finished) << "hung: " << handler;
        if (r.finished) {
            EXPECT_EQ(r.output, "timeout, properties kept") << handler;
        }
    }
}

namespace {

// The program's turns while a run goes on: a timer of the event loop, which the run's pump and a
// method's own waits turn. The longest time without one, in milliseconds.
class TurnWatch
{
public:
    TurnWatch()
    {
        m_turns.setInterval(1);
        QObject::connect(&m_turns, &QTimer::timeout, [this] { turn(); });
    }
    template <class Run>
    long long during(Run &&run)
    {
        m_last = Clock::now();
        m_longest = {};
        m_turns.start();
        run();
        turn();
        m_turns.stop();
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_longest).count();
    }

private:
    using Clock = std::chrono::steady_clock;
    void turn()
    {
        const Clock::time_point now = Clock::now();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_turns;
    Clock::time_point m_last;
    Clock::duration m_longest{};
};

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool underASanitizer = true;
#else
constexpr bool underASanitizer = false;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr bool underTheThreadSanitizer = true;
#else
constexpr bool underTheThreadSanitizer = false;
#endif

// A course as the program has it (the default allowance shared with what scripts keep outside
// the engine), whose Sandbox holds a file of 40 MB and a sparse one of 300 MB.
void bigFilesCourse(Course &course)
{
    course.dir.write("Course/Sandbox/big40", QByteArray(40 << 20, 'f'));
    QFile sparse(course.dir.file("Course/Sandbox/big300"));
    if (!sparse.open(QIODevice::WriteOnly) || !sparse.resize(qint64(300) << 20))
        std::abort();
    sparse.close();
    course.contexts.services.outsideCallsAllowed = [] { return true; };
    course.script.memoryLimit = fw::script::Script::defaultMemoryLimit;
    course.contexts.memory.limit = fw::script::Script::defaultMemoryLimit;
    course.script.heldOutside = course.contexts.memory.heldCount();
    course.script.pump = [] { QCoreApplication::processEvents(); };
}

} // namespace

TEST(ScriptContextLimits, AResultComesWholeWhenItFitsAndFailsAsInPlainLuaWhenItCannot)
{
    // A method's result is never cut: what fits the run comes whole, what never could fails the
    // call with "not enough memory" before it is made, and the program keeps its turns. Each
    // call gives what plain Lua gives under the same cap for a result of the same size pushed from
    // C (plain Lua's bigText is at most 64 MB: past the cap all the same).
    const std::string text32 = "local half = string.rep('%', 16 << 20) local s = half .. half half = nil";
    const struct {
        std::string before;
        const char *call; // a method and its arguments, as pcall takes them
        const char *plain;
        const char *expected;
        int tableMB = 0; // "Big.csv" of this size: one key many times over (with a long value), then "last"
        std::string plainBefore = {}; // plain Lua's, where it differs
    } cases[] = {
        {"", "FileRead, 'big40'", "bigText, 40 << 20", "true 41943040"},
        {"", "FileRead, 'big40', 1 << 20", "bigText, 39 << 20", "true 40894464"},
        {"", "FileRead, 'big300'", "bigText, 300 << 20", "false not enough memory"},
        {"", "FileRead, 'big300', 280 << 20", "bigText, 20 << 20", "true 20971520"},
        {"", "ExecuteCommand, 'yes x | head -c 41943040'", "bigText, 40 << 20", "true 41943040"},
        {"", "ExecuteCommand, 'yes x | head -c 104857600'", "bigText, 100 << 20", "false not enough memory"},
        // 96 MB from a 32 MB text: past twice the allowance.
        {text32, "EncodeURLPart, s", "bigText, 96 << 20", "false not enough memory"},
        {"local s = string.rep('a b', 4 << 20)", "EncodeURLPart, s", "bigText, 20 << 20", "true 20971520"},
        // A table's file is read whole too, or refused unread.
        {"", "tableValue, 'Big', 'last'", "bigText, 1", "true 1", 40},
        {"", "tableValue, 'Big', 'last'", "bigText, 70 << 20", "false not enough memory", 70},
        // A refusal frees what the run dropped, as a refused allocation does in plain Lua: 48 MB of
        // string.rep's buffer and result fit once the dropped 40 MB file is gone.
        {"local r = pcall(FileRead, 'big40') r = pcall(FileRead, 'big300')", "string.rep, '%', 24 << 20",
         "string.rep, '%', 24 << 20", "true 25165824", 0, "local r = pcall(bigText, 40 << 20) r = pcall(bigText, 300 << 20)"},
    };
    for (const auto &c : cases) {
        // ThreadSanitizer misreads what follows a command's start (a clone sharing the parent's
        // memory). A table read whole is the program's own work on its thread, not a refusal: a
        // 40 MB one takes a loaded machine seconds, so only its outcome is checked, and not under
        // ThreadSanitizer, where it takes a loaded machine more than the run's limit (no worker's
        // hand-over is in it that other cases do not have). A refused one is never read.
        const std::string call = c.call;
        const bool readsTable = c.tableMB > 0 && std::string(c.expected).rfind("true", 0) == 0;
        if (underTheThreadSanitizer && (call.rfind("ExecuteCommand", 0) == 0 || readsTable))
            continue;
        const bool timed = !readsTable;
        // ExecuteCommand's output is its second result.
        const auto source = [&](const std::string &before, const char *call) {
            return before + "\nlocal ok, a, b = pcall(" + call + ") local r = b or a\n"
                   + "print(tostring(ok) .. ' ' .. (ok and #r or tostring(r)))";
        };
        const fw::testing::ChildResult r = inWatchedChild(
            [&] {
                Course course;
                bigFilesCourse(course);
                if (c.tableMB > 0) {
                    const QByteArray line = "\"x\",\"" + QByteArray(1000, 'y') + "\"\r\n";
                    course.dir.write("Course/Sandbox/Big.csv",
                                     line.repeated((qsizetype(c.tableMB) << 20) / line.size()) + "\"last\",\"z\"\r\n");
                }
                course.script.timeLimitMicroseconds = generousTimeLimit;
                TurnWatch watch;
                std::string outcome;
                const long long held = watch.during([&] { outcome = course.run(source(c.before, c.call).c_str()); });
                if (timed && held > turnBoundMs(course.script) + (underASanitizer ? 4000 : 0))
                    outcome += ", held " + std::to_string(held) + " ms";
                const std::size_t outside = *course.contexts.memory.heldCount();
                return outcome + " | plain Lua " + inPlainLua(source(c.plainBefore.empty() ? c.before : c.plainBefore, c.plain),
                                                               fw::script::Script::defaultMemoryLimit - outside);
            },
            120);
        EXPECT_TRUE(r.finished) << "hung: " << c.call;
        if (r.finished) {
            EXPECT_EQ(r.output, std::string("ok: ") + c.expected + " | plain Lua ok: " + c.expected) << c.call;
        }
    }
}

namespace {

// A text "s" of 32 MB, whose URL encoding could never fit.
const std::string bigText = "local half = string.rep('%', 16 << 20) local s = half .. half half = nil\n";
// A live chain of weak-keyed links, which a full collection marks link by link (quadratic in its
// length).
const std::string weakChain =
    "local n, keys = 14000, {} for i = 1, n do keys[i] = {} end\n"
    "for i = n, 2, -1 do local j = math.random(i) keys[i], keys[j] = keys[j], keys[i] end\n"
    "chain = setmetatable({}, {__mode = 'k'}) for i = 1, n - 1 do chain[keys[i]] = keys[i + 1] end\n"
    "first = keys[1] keys = nil\n";

// What the chain costs this machine as it is now, in plain Lua: its making and one full
// collection of it, in milliseconds.
struct ChainCost {
    double makeMs = 0;
    double collectMs = 0;
};

ChainCost chainCostInPlainLua()
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    const Clock::time_point start = Clock::now();
    if (luaL_dostring(L, (bigText + weakChain).c_str()) != LUA_OK)
        std::abort();
    const Clock::time_point made = Clock::now();
    lua_gc(L, LUA_GCCOLLECT);
    const ChainCost cost{ms(made - start), ms(Clock::now() - made)};
    lua_close(L);
    return cost;
}

} // namespace

TEST(ScriptContextLimits, AResultThatCannotFitIsRefusedWithoutACollectionOnTheProgramsThread)
{
    // Beside the weak chain, calls whose results could never fit. Each is refused before anything
    // is made and met with a full collection on the worker, so the program is held by the call's
    // own work (the same calls without the chain show it), not by a collection: it keeps its
    // turns, and a run in the middle of such a collection still ends at its limit. The budgets
    // follow a collection of the same chain timed first in the same child, so that a loaded
    // machine slows both alike: beside the chain the program may go without a turn for its own
    // work and less than half of one collection more, and the run ends past its limit within the
    // grace (an engine's step abandoned), a call's own work (the limit seen once it returns) and
    // one collection.
    const auto counted = [](const char *call) {
        return std::string("local n = 0 for i = 1, 3 do local ok, e = pcall(") + call
               + ") if not ok and e == 'not enough memory' then n = n + 1 end end print(n)";
    };
    const auto endless = [](const char *call) { return std::string("while true do pcall(") + call + ") end"; };
    for (const char *call : {"EncodeURLPart, s", "FileRead, 'big300'"}) {
        const fw::testing::ChildResult r = inWatchedChild(
            [&] {
                const ChainCost cost = chainCostInPlainLua();
                Course course;
                bigFilesCourse(course);
                // No collection of the chain reaches this limit.
                course.script.timeLimitMicroseconds = std::max(generousTimeLimit, 20e3 * (cost.makeMs + cost.collectMs));
                TurnWatch watch;
                std::string outcome;
                // The calls' own work: the longest of two runs, since one gap of the scheduler's
                // on a loaded machine is as long as the bound's margin.
                long long ownWork = watch.during([&] { outcome = course.run((bigText + counted(call)).c_str()); });
                ownWork = std::max(ownWork, watch.during([&] { (void)course.run((bigText + counted(call)).c_str()); }));
                const double heldBound = ownWork + cost.collectMs / 2;
                // A collection on the program's thread holds it in every run, a gap of the
                // scheduler's in one: each run beside the chain that goes past a bound is made
                // once more, and the second one's figures stand.
                std::string beside;
                long long held = 0;
                for (int attempt = 0; attempt < 2; ++attempt) {
                    held = watch.during([&] { beside = course.run((bigText + weakChain + counted(call)).c_str()); });
                    if (held <= heldBound)
                        break;
                }
                outcome += " | " + beside;
                if (held > heldBound)
                    outcome += ", held " + std::to_string(held) + " ms of " + std::to_string(std::lround(heldBound));
                // Refusals until the limit, which falls after the chain's making, in or between
                // the refusals' collections.
                const double limitMs = 2 * (cost.makeMs + cost.collectMs);
                course.script.timeLimitMicroseconds = limitMs * 1000;
                const double tookBound = limitMs + course.script.graceMicroseconds / 1000 + ownWork + cost.collectMs;
                std::string ended;
                long long took = 0;
                for (int attempt = 0; attempt < 2; ++attempt) {
                    const auto start = std::chrono::steady_clock::now();
                    held = watch.during([&] { ended = course.run((bigText + weakChain + endless(call)).c_str()); });
                    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
                    if (held <= heldBound && took <= tookBound)
                        break;
                }
                outcome += " | " + ended;
                if (held > heldBound)
                    outcome += ", held " + std::to_string(held) + " ms of " + std::to_string(std::lround(heldBound));
                if (took > tookBound)
                    outcome += ", ended after " + std::to_string(took) + " ms of " + std::to_string(std::lround(limitMs));
                return outcome;
            },
            300);
        EXPECT_TRUE(r.finished) << "hung: " << call;
        if (r.finished) {
            EXPECT_EQ(r.output, "ok: 3 | ok: 3 | timeout") << call;
        }
    }
}

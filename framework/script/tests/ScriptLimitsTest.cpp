// Ways a script could hold the program or leave its sandbox. Each case runs in a child process
// watched from here, so a case that hangs fails alone instead of stopping the suite.
#include "framework/script/Script.h"
#include "framework/testing/WatchedChild.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <QStringList>

#include <chrono>
#include <clocale>
#include <iostream>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>

using fw::script::Script;
using fw::testing::ChildResult;
using fw::testing::inWatchedChild;

namespace {

// A limit that no run reaches whose outcome is not a time-out (a plain search of megabytes under
// ThreadSanitizer on a loaded machine included), well inside the watchdog's time.
constexpr double generousTimeLimit = 10e6;

// "ok: <printed>", "error: <message>" or "timeout" for a run with a short time limit; a source
// in parts separated by "--next run" is run part after part by one script, and the last part
// gives the outcome (run with lastTimeLimit, when given).
std::string outcome(const char *source, double lastTimeLimit = 0)
{
    Script script;
    QStringList printed;
    QString error;
    script.onPrint = [&](const QString &t) { printed << t; };
    script.onRuntimeError = [&](int, const QString &m) { error = m; };
    script.onCompilerError = [&](int, int, const QString &m) { error = "compile " + m; };
    script.memoryLimit = 32u * 1024 * 1024;
    script.timeLimitMicroseconds = 300e3;
    script.pump = [] {};
    const QStringList parts = QString::fromUtf8(source).split("--next run");
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        script.setSource(parts[i]);
        script.run();
    }
    printed.clear();
    error.clear();
    if (lastTimeLimit > 0)
        script.timeLimitMicroseconds = lastTimeLimit;
    script.setSource(parts.last());
    if (script.run())
        return "ok: " + printed.join('|').toStdString();
    if (error == "script timed out")
        return "timeout";
    return "error: " + error.toStdString();
}

struct Case {
    const char *source;
    const char *expected; // "timeout", "ok: <printed>" or "error" plus a part of the message
};

// Each case in a watched child. A case that expects a time-out ends its last run at the short
// limit; any other outcome comes from what the script does, whatever the machine's speed.
void expectOutcomes(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        const double limit = std::string(c.expected) == "timeout" ? 0 : generousTimeLimit;
        const ChildResult r = inWatchedChild([&] { return outcome(c.source, limit); }, 20);
        EXPECT_TRUE(r.finished) << "hung: " << c.source;
        if (!r.finished)
            continue;
        const std::string expected = c.expected;
        if (expected.rfind("error", 0) == 0) {
            EXPECT_EQ(r.output.rfind("error: ", 0), 0u) << c.source << "\n -> " << r.output;
            EXPECT_NE(r.output.find(expected.substr(expected.size() > 5 ? 7 : 5)), std::string::npos)
                << c.source << "\n -> " << r.output;
        } else {
            EXPECT_EQ(r.output, expected) << c.source;
        }
    }
}

} // namespace

TEST(ScriptLimits, NoScriptHoldsTheProgramOrLeavesTheSandbox)
{
    expectOutcomes({
        // Backtracking patterns: the count hook never fires inside the matcher.
        {"string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')", "timeout"},
        {"print(('a'):rep(40):match(string.rep('a-', 40) .. 'b'))", "timeout"},
        {"for x in string.gmatch(string.rep('a', 40), string.rep('a?', 30) .. string.rep('a*', 30) .. 'b') do end", "timeout"},
        {"string.gsub(string.rep('a', 40), string.rep('(a*)', 20) .. 'b', '%1')", "timeout"},
        {"string.find(string.rep('(', 1 << 20), '%b()')", "timeout"},
        {"string.find(string.rep('a', 1 << 20), '(a*)%1%1%1b')", "timeout"},
        {"print(string.find(string.rep('a', 300), string.rep('a?', 300)))", "error: pattern too complex"},
        // Plain searches stay linear.
        {"print(string.find(string.rep('a', 1 << 22), string.rep('a', 1 << 21) .. 'b', 1, true),"
         " string.find(string.rep('a', 1 << 22), string.rep('a', 1 << 21) .. 'b'))",
         "ok: nil\tnil"},
        // Finalizers run with hooks off: none may be set.
        {"setmetatable({}, {__gc = function() while true do end end}) for i = 1, 1e5 do local t = {} end",
         "error: __gc metamethods are not allowed"},
        {"local mt = {__gc = true} setmetatable({}, mt) mt.__gc = function() while true do end end", "error: __gc"},
        {"error(setmetatable({}, {__gc = function() while true do end end}))", "error: __gc"},
        {"local mt = {} local t = setmetatable({}, mt) mt.__gc = function() while true do end end\n"
         "t = nil for i = 1, 1e5 do local x = {} end print('not finalized')",
         "ok: not finalized"},
        // Error objects whose text is a loop.
        {"error(setmetatable({}, {__tostring = function() while true do end end}))", "timeout"},
        {"print(string.format('%s', setmetatable({}, {__tostring = function() while true do end end})))", "timeout"},
        {"xpcall(error, function() while true do end end)", "timeout"},
        // Table functions over a length or a range the hook never sees.
        {"table.insert(setmetatable({}, {__len = function() return 1 << 40 end}), 1, 'x')", "timeout"},
        {"table.remove(setmetatable({}, {__len = function() return 1 << 40 end}), 1)", "timeout"},
        {"table.move({}, 1, 1 << 40, 2)", "timeout"},
        {"table.move({}, 1, 1 << 40, 1, {})", "timeout"},
        {"table.sort(setmetatable({}, {__len = function() return (1 << 31) - 2 end}), rawequal)", "timeout"},
        {"table.sort(setmetatable({}, {__len = function() return 1 << 24 end, __index = rawlen}))", "timeout"},
        {"table.concat(setmetatable({}, {__index = table.concat}), '', 1, 1 << 40)", "timeout"},
        {"print(table.concat({1, 'a', 2.5}, ', '), table.concat({}, 'x'), table.concat({'a', 'b', 'c'}, '', 2, 3),"
         " pcall(table.concat, {1, {}, 3}))",
         "ok: 1, a, 2.5\t\tbc\tfalse\tinvalid value (table) at index 2 in table for 'concat'"},
        {"local calls = 0\n"
         "local t = setmetatable({}, {__index = function(_, i) return -i end, __len = function() calls = calls + 1\n"
         "  return calls == 1 and 3 or (1 << 30) end})\n"
         "table.sort(t) print(rawget(t, 1), rawget(t, 3), calls)",
         "ok: -3\t-1\t1"},
        {"local t = {3, 1, 2} table.sort(t, function(a, b) return a > b end) print(table.concat(t, ','))", "ok: 3,2,1"},
        {"local t = {1, 2, 3} table.insert(t, 2, 'x') table.remove(t, 1) print(table.concat(table.move(t, 1, 3, 2), ','))",
         "ok: x,x,2,3"},
        // Memory.
        {"local s = string.rep('x', 1 << 40)", "error"},
        {"local s = string.rep('abc', 1e8, ',')", "error: not enough memory"},
        {"while true do pcall(string.rep, 'x', 1 << 30) end", "timeout"},
        // Coroutines cannot catch the end of a run.
        {"local co = coroutine.wrap(function() while true do end end) co()", "timeout"},
        {"while true do pcall(coroutine.wrap(function() while true do end end)) end", "timeout"},
        {"local co = coroutine.create(function()\n"
         "  local x <close> = setmetatable({}, {__close = function() while true do end end})\n"
         "  coroutine.yield() end)\n"
         "coroutine.resume(co) while true do coroutine.close(co) end",
         "timeout"},
        {"coroutine.wrap(function()\n"
         "  local x <close> = setmetatable({}, {__close = function() while true do end end})\n"
         "  while true do end end)()",
         "timeout"},
        {"string.co = coroutine.create(function()\n"
         "  local x <close> = setmetatable({}, {__close = function() while true do end end})\n"
         "  while true do end end)\n"
         "coroutine.resume(string.co)\n"
         "--next run\n"
         "print(string.co, coroutine.close and 'closed')",
         "ok: nil\tclosed"},
        {"print(coroutine.wrap(function(a) local b = coroutine.yield(a + 1) error('in ' .. b) end)(1),"
         " pcall(coroutine.wrap(function() error('x') end)))",
         "ok: 2\tfalse\tscript:1: x"},
        {"local co = coroutine.create(function() string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b') end)\n"
         "while true do coroutine.resume(co) end",
         "timeout"},
        // Metatables and loops of the language.
        {"getmetatable('').__index = function() while true do end end local x = ('a').anything", "timeout"},
        {"local t = setmetatable({}, {}) getmetatable(t).__index = t print(t.x)", "error: '__index' chain too long"},
        {"local t t = setmetatable({}, {__index = function(s, k) return t[k] end}) print(t.x)", "error: stack overflow"},
        {"::top:: goto top", "timeout"},
        {"local function f() string.gsub('a', 'a', f) end f()", "error: stack overflow"},
        {"string.gsub(string.rep('a', 100), 'a', function() while true do end end)", "timeout"},
        // What is not there stays out of reach.
        {"print(load, loadstring, dofile, loadfile, require, package, debug, collectgarbage, string.dump, io)",
         "ok: nil\tnil\tnil\tnil\tnil\tnil\tnil\tnil\tnil\tnil"},
    });
}

TEST(ScriptLimits, WorkInsideOneLibraryCallIsCountedAsItIsDone)
{
    expectOutcomes({
        // string.rep of nothing is nothing at once, whatever the count.
        {"print(#string.rep('', math.maxinteger), #string.rep('', math.maxinteger, ''), string.rep('ab', 3, ','),"
         " string.rep('x', 0), string.rep('x', -1, ','), #string.rep('abc', 1000, '--'))",
         "ok: 0\t0\tab,ab,ab\t\t\t4998"},
        {"while true do string.rep('', 1e9) end", "timeout"},
        // A character set is read whole at every step of the match.
        {"string.find(string.rep('a', 1 << 20), '[' .. string.rep('b', 1 << 22) .. ']c')", "timeout"},
        {"string.find(string.rep('a', 1 << 20), '[^' .. string.rep('a', 1 << 22) .. ']')", "timeout"},
        {"string.find(string.rep('a', 1 << 20), '%f[' .. string.rep('b', 1 << 22) .. ']')", "timeout"},
        {"for x in string.gmatch(string.rep('a', 1 << 20), '[' .. string.rep('b', 1 << 22) .. ']') do end", "timeout"},
        {"string.gsub(string.rep('a', 1 << 20), '[' .. string.rep('b', 1 << 22) .. ']', '')", "timeout"},
        // A replacement is read whole for every match, even where it adds nothing.
        {"string.gsub(string.rep('b', 1 << 20), '(a*)', string.rep('%1', 1 << 20))", "timeout"},
        // One call of os.date runs the C library once for each conversion of its format.
        {"local f = string.rep('%%', 1 << 21) while true do os.date(f) end", "timeout"},
        // Lua's own order compares texts of any length with no call the hooks see.
        {"local s = string.rep('a', 1 << 22) local t = {} for i = 1, 1 << 15 do t[i] = s end table.sort(t)", "timeout"},
    });
}

TEST(ScriptLimits, NumbersUseThePointInAnyLocale)
{
    // In a child: the locale is the process's.
    const ChildResult r = inWatchedChild(
        [] {
            if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "tr_TR.UTF-8"))
                return std::string("ok: 2.5|2.50|3.5|true");
            return outcome("print('' .. 2.5) print(string.format('%.2f', 2.5)) print(tonumber('3.5')) print(tonumber('3,5') == nil)");
        },
        20);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.output, "ok: 2.5|2.50|3.5|true");
}

TEST(ScriptLimits, BoundedLibraryFunctionsAnswerAsLuasOwn)
{
    // Each expression is printed by the sandbox and by a plain Lua state; the texts must agree.
    const char *expressions[] = {
        "string.find('hello world', 'o w')",
        "string.find('hello world', 'l+')",
        "string.find('hello', 'l', 1, true)",
        "string.find('hello', '', 10)",
        "string.find('hello', '', 6)",
        "string.find('hello', 'h', -100)",
        "string.find('a.b', '.', 1, true)",
        "string.find('  trim me  ', '^%s*(.-)%s*$')",
        "string.match('key = value', '(%w+)%s*=%s*(%w+)')",
        "string.match('2024-01-15', '(%d+)-(%d+)-(%d+)')",
        "string.match('hello', '()ll()')",
        "string.match('THE (quick) fox', '%((%a+)%)')",
        "string.match('f(a(b)c)d', '%b()')",
        "string.match('THE quick', '%f[%a]%a+', 4)",
        "string.match('[x]', '[]]')",
        "string.match('a-b', '[a%-]+')",
        "string.match('abc', '[^b]+')",
        "string.match('x=1,y=2', '(%a)=(%d)', 4)",
        "string.match('aaa', 'a-b')",
        "string.match('aa', '(a)%1')",
        "string.match('hello', 'l*$')",
        "string.match('a$b', 'a$b')",
        "string.match('a^b', 'a^b')",
        "string.match('hello\\0world', '%z?world')",
        "string.match('hello\\0world', 'o\\0w')",
        "string.gsub('hello world', 'o', '0')",
        "string.gsub('hello world', '(%w+)', '<%1>')",
        "string.gsub('hello world', '%w+', '%0 %0', 1)",
        "string.gsub('abc', '', '-')",
        "string.gsub('hello', '()', '%1')",
        "pcall(string.gsub, 'abc', '%w', {a = 1, b = true})",
        "string.gsub('abc', '%w', {a = 1, b = false})",
        "string.gsub('abc', '%w', function(c) if c == 'b' then return false end return c:upper() end)",
        "string.gsub('abc', '^a', 'x')",
        "string.gsub('a,b,,c', ',', ';', 2)",
        "string.gsub('x', 'x', '%%')",
        "string.gsub(123, 2, 9)",
        "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end return table.concat(t, ' ') end)()",
        "(function() local t = {} for w in string.gmatch('one two  three', '%a*') do t[#t + 1] = '[' .. w .. ']' end return table.concat(t) end)()",
        "(function() local t = {} for w in string.gmatch('abcabc', 'b', 3) do t[#t + 1] = w end return #t end)()",
        "pcall(string.find, 'a', '%')",
        "pcall(string.find, 'a', '[a')",
        "pcall(string.find, 'a', '(a')",
        "pcall(string.find, 'a', 'a)')",
        "pcall(string.find, 'a', '%1')",
        "pcall(string.find, 'a', '%f')",
        "pcall(string.gsub, 'a', 'a', '%2')",
        "pcall(string.gsub, 'a', 'a', '%x')",
        "pcall(string.gsub, 'a', 'a', {a = {}})",
        "pcall(string.gsub, 'a', 'a')",
        "(function() local t = {5, 2, 8, 1} table.sort(t) return table.concat(t, ',') end)()",
        "(function() local t = {'b', 'c', 'a'} table.sort(t, function(x, y) return x > y end) return table.concat(t) end)()",
        "pcall(table.sort, {1, 'a', 2})",
        "pcall(table.sort, {1, 2}, 3)",
        "table.concat({1, 2, 3}, '-', 2)",
        "table.concat({1, 2, 3}, '-', 3, 2)",
        "pcall(table.concat, {1, 2}, '', 1, 3)",
        "(function() local t = {1, 2, 3} return table.remove(t), table.remove(t, 1), #t, table.remove({}) end)()",
        "table.unpack(table.move({1, 2, 3}, 1, 3, 3))",
        "pcall(table.insert, {1, 2}, 0, 'x')",
        "pcall(table.insert, {}, 5, 1)",
        "pcall(table.insert, {}, 1, 2, 3)",
        "pcall(table.move, {}, -1, math.maxinteger, 1)",
        "(function() local t = {string.rep('b', 300), string.rep('a', 300) .. 'c', 'a', string.rep('a', 300)} table.sort(t)"
        " return #t[1], #t[2], #t[3], #t[4] end)()",
        "pcall(table.sort, {string.rep('b', 300), 1})",
        "string.rep('ab', 5, ','), string.rep('', 3, 'x'), string.rep('x', 2, ''), pcall(string.rep, 'x', 1 << 40)",
        "os.date('!' .. string.rep('%Y-%m-%d %H|%Ey%%|', 400), 86400)",
        "os.date('!%Y', 0), os.date('!', 0), os.date('!*t', 0).year, os.date('', 0)",
        "pcall(os.date, string.rep('x', 5000) .. '%Q and more')",
        "pcall(os.date, '%Ez')",
        "pcall(os.date, '%')",
        "pcall(os.date, '%Y', 'soon')",
    };
    QStringList sandboxed;
    for (const char *expression : expressions) {
        Script script;
        script.onPrint = [&](const QString &t) { sandboxed << t; };
        script.onRuntimeError = [&](int, const QString &m) { sandboxed << "runtime " + m; };
        script.setSource(QStringLiteral("print(%1)").arg(QString::fromUtf8(expression)));
        script.run();
    }
    QStringList reference;
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    for (const char *expression : expressions) {
        const std::string chunk = std::string("local r = table.pack(") + expression
                                  + ") for i = 1, r.n do r[i] = tostring(r[i]) end return table.concat(r, '\\t', 1, r.n)";
        const bool ok = luaL_loadstring(L, chunk.c_str()) == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK;
        size_t len = 0;
        const char *text = lua_tolstring(L, -1, &len);
        reference << (ok ? QString() : QString("runtime ")) + QString::fromUtf8(text, static_cast<qsizetype>(len));
        lua_settop(L, 0);
    }
    lua_close(L);
    ASSERT_EQ(sandboxed.size(), reference.size());
    for (qsizetype i = 0; i < reference.size(); ++i)
        EXPECT_EQ(sandboxed[i], reference[i]) << expressions[i];
}

namespace {

// A run of one source with a short time limit whose event loop turns are counted; gives
// "<outcome> after <n> turns" (or the outcome alone with no turn counted).
std::string outcomeWithTurns(const char *source, double timeLimitMicroseconds)
{
    Script script;
    QString error;
    int turns = 0;
    script.onRuntimeError = [&](int, const QString &m) { error = m; };
    script.onCompilerError = [&](int, int, const QString &m) { error = "compile " + m; };
    script.memoryLimit = Script::defaultMemoryLimit;
    script.timeLimitMicroseconds = timeLimitMicroseconds;
    script.pump = [&] { ++turns; };
    script.setSource(QString::fromUtf8(source));
    const std::string outcome = script.run() ? "ok" : error == "script timed out" ? "timeout" : "error: " + error.toStdString();
    return outcome + (turns > 1 ? " with turns" : " without turns");
}

} // namespace

TEST(ScriptLimits, OneStepThatNoHookSeesEndsAtTheLimitWithTheLoopAnswering)
{
    // Each of these is a single step of the engine (one instruction, one resize, one collector
    // step) that takes minutes or never ends; the run ends at its limit all the same, and the
    // event loop has its turns meanwhile.
    const char *steps[] = {
        // A call of a table whose __call is itself.
        "local t = setmetatable({}, {}) getmetatable(t).__call = t t()",
        // Integer keys that all fall on one node at the table's last size: one resize.
        "local t, m = {}, (1 << 18) - 1 for i = 1, 1 << 18 do t[i * m] = true end",
        // A chain of weak keys, each marked only on a later pass of the collector.
        // (linked in a shuffled order, so that every pass over the table marks only a few).
        "local n, keys = 100000, {} for i = 1, n do keys[i] = {} end\n"
        "for i = n, 2, -1 do local j = math.random(i) keys[i], keys[j] = keys[j], keys[i] end\n"
        "local t = setmetatable({}, {__mode = 'k'}) for i = 1, n - 1 do t[keys[i]] = keys[i + 1] end\n"
        "local first = keys[1] keys = nil\n"
        "while true do local garbage = {} end",
    };
    for (const char *source : steps) {
        const ChildResult r = inWatchedChild([&] { return outcomeWithTurns(source, 300e3); }, 20);
        EXPECT_TRUE(r.finished) << "hung: " << source;
        if (r.finished) {
            EXPECT_EQ(r.output, "timeout with turns") << source;
        }
    }
    // The compile is bounded the same way: a source whose compile takes minutes (each "and"
    // of a long chain walks the chain before it) ends at the limit as a compile error.
    const ChildResult compiled = inWatchedChild(
        [] {
            std::string source = "local a = true return a";
            for (int i = 0; i < 200000; ++i)
                source += " and a";
            return outcomeWithTurns(source.c_str(), 300e3);
        },
        20);
    EXPECT_TRUE(compiled.finished) << "the compile hung";
    if (compiled.finished) {
        EXPECT_EQ(compiled.output, "error: compile script timed out with turns");
    }
    // A table or any value but a function as __call is refused where it is set.
    expectOutcomes({
        {"local t = {} setmetatable(t, {__call = t}) t()", "error: __call"},
        {"setmetatable({}, {__call = setmetatable({}, {__call = print})})", "error: __call"},
        {"local t = setmetatable({}, {__call = function(self, x) return x + 1 end}) print(t(1))", "ok: 2"},
    });
}

TEST(ScriptLimits, LuaWorkOfAMethodLeavesTheLoopAnswering)
{
    // A raw method's Lua work (protectedLua) that reaches one long step of the engine or script
    // code: the event loop keeps its turns while the work runs, a stop made in one of those turns
    // ends the run, and script code inside the work may call into the program again.
    struct WorkCase {
        const char *source;
        const char *expected;
    } cases[] = {
        // One key more for a table whose keys all fall on one node at its next size: the
        // method's rawset is one resize.
        {"local t, m = {}, (1 << 17) - 1 for i = 1, 1 << 16 do t[i * m] = true end put(t, ((1 << 16) + 1) * m)",
         "stopped, the loop answered"},
        {"put(setmetatable({}, {__newindex = function() while true do end end}), 1)", "stopped, the loop answered"},
        {"put(setmetatable({}, {__newindex = function() while true do twice(1) end end}), 1)",
         "stopped, the loop answered"},
        {"local seen put(setmetatable({}, {__newindex = function(t, k) seen = twice(k) end}), 21) print(seen)",
         "ok: 42"},
    };
    for (const WorkCase &c : cases) {
        const ChildResult r = inWatchedChild(
            [&] {
                fw::script::Context context;
                bool inWork = false;
                int workTurns = 0;
                context.addMethod("twice", 1, [](const fw::script::Values &a) {
                    return fw::script::Values{fw::Variant(a[0].toInt64() * 2)};
                });
                context.addRawMethod("put", [&](void *state) {
                    lua_settop(static_cast<lua_State *>(state), 2);
                    inWork = true;
                    try {
                        fw::script::protectedLua(state, 2, [](void *work) {
                            auto *S = static_cast<lua_State *>(work);
                            lua_pushboolean(S, 1);
                            lua_settable(S, 1);
                            return 0;
                        });
                    } catch (...) {
                        inWork = false;
                        throw;
                    }
                    inWork = false;
                    return 0;
                });
                Script script;
                QString error, printed;
                script.setContext(&context);
                script.onRuntimeError = [&](int, const QString &m) { error = m; };
                script.onPrint = [&](const QString &t) { printed = t; };
                // Far beyond the watchdog: only a stop made while the work runs ends these in time.
                script.timeLimitMicroseconds = 600e6;
                script.pump = [&] {
                    if (inWork && ++workTurns == 20)
                        script.stop(QStringLiteral("stopped"));
                };
                script.setSource(QString::fromUtf8(c.source));
                if (script.run())
                    return "ok: " + printed.toStdString();
                return error.toStdString() + (workTurns >= 20 ? ", the loop answered" : ", the loop starved");
            },
            60);
        EXPECT_TRUE(r.finished) << "hung: " << c.source;
        if (r.finished) {
            EXPECT_EQ(r.output, c.expected) << c.source;
        }
    }
}

TEST(ScriptLimits, AStopEndsTheRunWhateverTheScriptCatches)
{
    struct StopCase {
        const char *source;
        const char *expected;
    } cases[] = {
        {"while true do pcall(function() while true do end end) end", "error: stopped by the teacher"},
        {"while true do xpcall(function() while true do end end, function() while true do end end) end",
         "error: stopped by the teacher"},
        {"local co = coroutine.wrap(function() while true do pcall(error, 'x') end end) while true do pcall(co) end",
         "error: stopped by the teacher"},
        // A single step that no hook sees ends as well.
        {"local t = setmetatable({}, {}) getmetatable(t).__call = t t()", "error: stopped by the teacher"},
    };
    for (const StopCase &c : cases) {
        const ChildResult r = inWatchedChild(
            [&] {
                Script script;
                QString error;
                int turns = 0;
                script.onRuntimeError = [&](int, const QString &m) { error = m; };
                // Far beyond the watchdog: only the stop can end these runs in time.
                script.timeLimitMicroseconds = 600e6;
                // A run still in its step this long after the stop is abandoned: the shorter, the
                // less of the step its worker has left to end on its own.
                script.graceMicroseconds = 50e3;
                script.pump = [&] {
                    if (++turns == 20)
                        script.stop(QStringLiteral("stopped by the teacher"));
                };
                script.setSource(QString::fromUtf8(c.source));
                const auto started = std::chrono::steady_clock::now();
                const bool ok = script.run();
                const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
                // The next run starts afresh (once an abandoned run has ended on its thread: it
                // runs at the lowest priority, which on a loaded machine can take minutes).
                while (fw::script::abandonedRuns() > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                script.setSource(QStringLiteral("print('again')"));
                QString printed;
                script.onPrint = [&](const QString &t) { printed = t; };
                const bool again = script.run();
                return (ok ? std::string("ok") : "error: " + error.toStdString()) + (again ? "|" + printed.toStdString() : "|no")
                       + (took < 20000 ? "" : "|the stop took " + std::to_string(took) + " ms");
            },
            240);
        EXPECT_TRUE(r.finished) << "hung: " << c.source;
        if (r.finished) {
            EXPECT_EQ(r.output, std::string(c.expected) + "|again") << c.source;
        }
    }
}

namespace {

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

} // namespace

TEST(ScriptLimits, MemoryAfterManyRunsIsWhatItWasAfterTheFirst)
{
    // Runs that end well, by their memory, by their time and by being abandoned inside one long
    // step, one after the other: what the runs held is all given back.
    const ChildResult r = inWatchedChild(
        [] {
            Script script;
            script.memoryLimit = 16u * 1024 * 1024;
            script.timeLimitMicroseconds = 50e3;
            script.graceMicroseconds = 50e3;
            script.pump = [] {};
            const char *sources[] = {
                "local t = {} for i = 1, 1e5 do t[i] = {i} end",
                "local t = {} for i = 1, 1e7 do t[i] = string.rep('x', 100) .. i end",
                "local t = {} while true do t[#t % 1000 + 1] = {} end",
                "local t = setmetatable({}, {__mode = 'k'}) local k = {}\n"
                "for i = 1, 20000 do local n = {} t[k] = n k = n end while true do local g = {} end",
            };
            std::size_t first = 0;
            for (int run = 0; run < 100; ++run) {
                // (A script whose abandoned run is still ending does not run; the states of ended runs are
                // closed by their threads.)
                while (fw::script::abandonedRuns() > 0 || fw::script::statesClosing() > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                script.setSource(QString::fromUtf8(sources[run % 4]));
                script.run();
                if (run == 3) {
                    while (fw::script::abandonedRuns() > 0 || fw::script::statesClosing() > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    first = heapInUse();
                }
            }
            while (fw::script::abandonedRuns() > 0 || fw::script::statesClosing() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::size_t last = heapInUse();
            return std::to_string(last > first ? (last - first) >> 10 : 0);
        },
        60);
    ASSERT_TRUE(r.finished);
    EXPECT_LT(std::stoul(r.output), 1024u) << "KB more in use after 100 runs than after the first four";
}

namespace {

// The end of a run whose Lua work, handed back inside a method, is in one long step: a resize to
// 2^17 nodes on which all 2^16 + 1 integer keys fall on one (many seconds) at a 0.5 s limit, or
// with a stop made at 0.3 s. Gives "<error>, walked away" when run() returned
// with the step still going on its worker, "<error>, waited" when it returned after the step.
std::string endOfHandedWork(const char *source, bool stopAtAThird)
{
    fw::script::Context context;
    context.addRawMethod("put", [](void *state) {
        lua_settop(static_cast<lua_State *>(state), 2);
        // Owns what it reads (a copy of the key's text), as handed work must.
        fw::script::protectedLua(state, 2, [label = std::string("put")](void *work) {
            auto *S = static_cast<lua_State *>(work);
            lua_pushstring(S, label.c_str());
            lua_settable(S, 1);
            return 0;
        });
        return 0;
    });
    Script script;
    QString error;
    script.setContext(&context);
    script.onRuntimeError = [&](int, const QString &m) { error = m; };
    script.timeLimitMicroseconds = stopAtAThird ? 600e6 : 500e3;
    script.graceMicroseconds = 100e3;
    const auto start = std::chrono::steady_clock::now();
    script.pump = [&] {
        if (stopAtAThird && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(300))
            script.stop(QStringLiteral("stopped"));
    };
    script.setSource(QString::fromUtf8(source));
    if (script.run())
        return "ok";
    return error.toStdString() + (fw::script::abandonedRuns() == 1 ? ", walked away" : ", waited");
}

} // namespace

TEST(ScriptLimits, ARunWalksAwayFromLuaWorkOfAMethodAtItsEnd)
{
    // Each run's worker is left in its step; the child ends with it.
    const char *fill = "local t, m = {}, (1 << 17) - 1 for i = 1, 1 << 16 do t[i * m] = true end\n";
    const struct {
        std::string source;
        const char *expected;
    } cases[] = {
        // The method's own rawset is the step.
        {std::string(fill) + "put(t, ((1 << 16) + 1) * m)", "script timed out, walked away"},
        // The step is script code that the method's work reaches through __newindex.
        {"put(setmetatable({}, {__newindex = function()\n" + std::string(fill) + "t[((1 << 16) + 1) * m] = true end}), 1)",
         "script timed out, walked away"},
    };
    for (const auto &c : cases) {
        for (const bool stop : {false, true}) {
            const ChildResult r = inWatchedChild([&] { return endOfHandedWork(c.source.c_str(), stop); }, 20);
            EXPECT_TRUE(r.finished) << "hung: " << c.source;
            if (r.finished) {
                EXPECT_EQ(r.output, stop ? "stopped, walked away" : c.expected) << c.source;
            }
        }
    }
}

TEST(ScriptLimits, ACompileThatRanOutOfTimeIsReportedOnceAndNotRepeated)
{
    const ChildResult r = inWatchedChild(
        [] {
            // (A compile of a fraction of a second, far past its limit, that leaves its worker
            // little to end on its own.)
            std::string source = "local a = true return a";
            for (int i = 0; i < 25000; ++i)
                source += " and a";
            Script script;
            int reports = 0;
            QString message;
            script.onCompilerError = [&](int, int, const QString &m) {
                ++reports;
                message = m;
            };
            script.timeLimitMicroseconds = 20e3;
            script.graceMicroseconds = 20e3;
            script.pump = [] {};
            script.setSource(QString::fromStdString(source));
            int compiles = 0;
            for (int run = 0; run < 4; ++run) {
                // (A script whose abandoned compile is still ending does not run at all.)
                while (fw::script::abandonedRuns() > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                script.run();
                compiles += fw::script::abandonedRuns() > 0 ? 1 : 0;
            }
            while (fw::script::abandonedRuns() > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // A new source is compiled (and its error reported) again.
            script.setSource(QStringLiteral("x = = 1"));
            script.run();
            return std::to_string(reports) + " reports, " + std::to_string(compiles) + " compile abandoned, "
                   + message.toStdString();
        },
        // The abandoned compile ends on its worker at the lowest priority: on a loaded machine
        // its last second of work takes minutes.
        240);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.output, "2 reports, 1 compile abandoned, unexpected symbol near '='");
}

TEST(ScriptLimits, AnAbandonedWorkerEndsWithoutACollectionAtEveryLevelOfPcall)
{
    // A weak-keyed chain of 12,000 links (every collection marks it link by link, each on a later
    // pass: one step of the collector of a large fraction of a second) and 180 pcalls around a
    // loop that keeps the collector going and says so every thousand rounds. Stopped once it has
    // been silent for a while, that is inside that step, the run is abandoned there (a run that
    // was only kept from its turn meanwhile ends at once and is tried again), and the worker
    // raises the end through every pcall: were the end to allocate, each of the 180 levels would
    // be refused memory and Lua would collect the whole chain again before giving up.
    const ChildResult r = inWatchedChild(
        [] {
            using Clock = std::chrono::steady_clock;
            for (int attempt = 0; attempt < 10; ++attempt) {
                fw::script::Context context;
                bool nested = false;
                Clock::time_point nestedAt, lastRound;
                context.addMethod("nested", 0, [&](const fw::script::Values &) {
                    nested = true;
                    nestedAt = lastRound = Clock::now();
                    return fw::script::Values{};
                });
                context.addMethod("round", 0, [&](const fw::script::Values &) {
                    lastRound = Clock::now();
                    return fw::script::Values{};
                });
                Script script;
                script.setContext(&context);
                script.timeLimitMicroseconds = 600e6;
                script.graceMicroseconds = 50e3;
                script.pump = [&] {
                    const Clock::time_point now = Clock::now();
                    if (nested && (now - lastRound >= std::chrono::milliseconds(20) || now - nestedAt >= std::chrono::seconds(5)))
                        script.stop(QStringLiteral("stopped"));
                };
                script.setSource(QStringLiteral(
                    "local n, keys = 12000, {} for i = 1, n do keys[i] = {} end\n"
                    "for i = n, 2, -1 do local j = math.random(i) keys[i], keys[j] = keys[j], keys[i] end\n"
                    "local t = setmetatable({}, {__mode = 'k'}) for i = 1, n - 1 do t[keys[i]] = keys[i + 1] end\n"
                    "local first = keys[1] keys = nil\n"
                    "local function nest(depth) if depth == 0 then nested()\n"
                    "  local i = 0 while true do local garbage = {} i = i + 1 if i % 1000 == 0 then round() end end end\n"
                    "  pcall(nest, depth - 1) end\n"
                    "nest(180)"));
                const fw::script::AbandonedWork before = fw::script::abandonedWork();
                script.run();
                const bool abandoned = fw::script::abandonedRuns() == 1;
                while (fw::script::abandonedRuns() > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (!abandoned)
                    continue;
                const fw::script::AbandonedWork after = fw::script::abandonedWork();
                const std::size_t refused = after.refusedAllocations - before.refusedAllocations;
                return std::string(refused < 10 ? "few refusals" : "refused " + std::to_string(refused)) + "|"
                       + std::to_string(static_cast<long long>((after.cpuMicroseconds - before.cpuMicroseconds) / 1000))
                       + "|" + std::to_string(attempt + 1);
            }
            return std::string("never abandoned||");
        },
        // The abandoned worker runs at the lowest priority: on a loaded machine its last
        // fraction of a second of work takes a minute and more.
        240);
    ASSERT_TRUE(r.finished) << "the abandoned worker was still ending at the watchdog";
    const std::size_t bar = r.output.find('|');
    EXPECT_EQ(r.output.substr(0, bar), "few refusals");
    // For the record (not a verdict): what the worker spent after it was abandoned, and the
    // attempt that was.
    const std::size_t second = r.output.find('|', bar + 1);
    std::cout << "abandoned worker's processor time after its abandonment: " << r.output.substr(bar + 1, second - bar - 1)
              << " ms (attempt " << r.output.substr(second + 1) << ")\n";
}

namespace {

// Watches the program's loop through a run: the longest time between two of its turns, the
// run's start and its end counting as turns.
struct LoopWatch {
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    Clock::duration longest{};
    void turn()
    {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    }
    // Runs the script and says whether the loop waited no longer than the run's grace.
    std::string run(Script &script)
    {
        last = Clock::now();
        script.run();
        turn();
        const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(longest).count();
        return held <= script.graceMicroseconds / 1000 ? ", within the grace" : ", held " + std::to_string(held) + " ms";
    }
};

} // namespace

TEST(ScriptLimits, WhatAnEndedRunLeavesNeverHoldsTheLoopPastTheGrace)
{
    // A global chain of 20,000 weak-keyed links (a full collection marks it link by link, each on
    // a later pass: seconds), then the run ends by its limit, a stop, its own error or a failed
    // method call. Whatever is left of its state is closed or collected where the program's loop
    // does not wait for it: the loop has a turn within the grace until run() returns.
    const char *chain =
        "local n, keys = 20000, {} for i = 1, n do keys[i] = {} end\n"
        "for i = n, 2, -1 do local j = math.random(i) keys[i], keys[j] = keys[j], keys[i] end\n"
        "chain = setmetatable({}, {__mode = 'k'}) for i = 1, n - 1 do chain[keys[i]] = keys[i + 1] end\n"
        "first = keys[1] keys = nil\n";
    const struct {
        const char *end;
        const char *expected;
    } cases[] = {
        {"while true do end", "script timed out"},
        {"built() while true do end", "stopped"},
        {"error('failed', 0)", "failed"},
        {"refuse()", "refused"},
    };
    for (const auto &c : cases) {
        const ChildResult r = inWatchedChild(
            [&] {
                fw::script::Context context;
                bool built = false;
                context.addMethod("built", 0, [&](const fw::script::Values &) {
                    built = true;
                    return fw::script::Values{};
                });
                context.addMethod("refuse", 0, [](const fw::script::Values &) -> fw::script::Values {
                    throw fw::script::ScriptException(QStringLiteral("refused"));
                });
                Script script;
                QString error;
                script.setContext(&context);
                script.onRuntimeError = [&](int, const QString &m) { error = m; };
                script.timeLimitMicroseconds = 2e6;
                LoopWatch watch;
                script.pump = [&] {
                    watch.turn();
                    if (built)
                        script.stop(QStringLiteral("stopped"));
                };
                script.setSource(QString::fromUtf8(chain) + QString::fromUtf8(c.end));
                const std::string held = watch.run(script);
                return error.toStdString() + held;
            },
            60);
        ASSERT_TRUE(r.finished) << c.end;
        EXPECT_EQ(r.output, std::string(c.expected) + ", within the grace") << c.end;
    }
}

TEST(ScriptLimits, MethodsCalledDuringARunNeverHoldTheLoopPastTheGrace)
{
    // A reachable chain of 20,000 weak-keyed links (the collector's atomic step marks it link by
    // link: seconds), then a loop of calls of a method whose text result goes into the state (a
    // plain method's, or pushed by a raw method itself) until the time limit. Every step of the
    // collector is the worker's: the loop has a turn within the grace until run() returns.
    const char *source =
        "local n, keys = 20000, {} for i = 1, n do keys[i] = {} end\n"
        "for i = n, 2, -1 do local j = math.random(i) keys[i], keys[j] = keys[j], keys[i] end\n"
        "chain = setmetatable({}, {__mode = 'k'}) for i = 1, n - 1 do chain[keys[i]] = keys[i + 1] end\n"
        "first = keys[1] keys = nil\n"
        "while true do local s = long() end";
    for (const bool raw : {false, true}) {
        const ChildResult r = inWatchedChild(
            [&] {
                fw::script::Context context;
                const QString text(200, QLatin1Char('x'));
                const QByteArray bytes = text.toUtf8();
                if (raw) {
                    context.addRawMethod("long", [&](void *state) {
                        return fw::script::protectedPush(state, 0, [&](void *s) {
                            lua_pushlstring(static_cast<lua_State *>(s), bytes.constData(), static_cast<size_t>(bytes.size()));
                            return 1;
                        });
                    });
                } else {
                    context.addMethod("long", 0, [&](const fw::script::Values &) { return fw::script::Values{text}; });
                }
                Script script;
                QString error;
                script.setContext(&context);
                script.onRuntimeError = [&](int, const QString &m) { error = m; };
                script.timeLimitMicroseconds = 2e6;
                LoopWatch watch;
                script.pump = [&] { watch.turn(); };
                script.setSource(QString::fromUtf8(source));
                const std::string held = watch.run(script);
                return error.toStdString() + held;
            },
            60);
        ASSERT_TRUE(r.finished) << (raw ? "raw" : "plain");
        EXPECT_EQ(r.output, "script timed out, within the grace") << (raw ? "raw" : "plain");
    }
}

TEST(ScriptLimits, WhatTheProgramPushesIntoARunIsCollectedByItsWorker)
{
    // The collector takes no step on the program's thread during a run: the texts a method
    // pushes there, many times the memory limit in all, are garbage that the worker collects, and
    // the run completes. One too large for the limit fails the call, which the script can catch.
    const ChildResult r = inWatchedChild(
        [] {
            fw::script::Context context;
            QByteArray bytes;
            context.addRawMethod("text", [&](void *state) {
                auto *L = static_cast<lua_State *>(state);
                bytes = QByteArray(static_cast<qsizetype>(lua_tointeger(L, 1)), 'x');
                return fw::script::protectedPush(state, 0, [&](void *s) {
                    lua_pushlstring(static_cast<lua_State *>(s), bytes.constData(), static_cast<size_t>(bytes.size()));
                    return 1;
                });
            });
            Script script;
            QStringList printed;
            QString error;
            script.setContext(&context);
            script.onPrint = [&](const QString &t) { printed << t; };
            script.onRuntimeError = [&](int, const QString &m) { error = m; };
            script.memoryLimit = 4u * 1024 * 1024;
            // What is shown is the memory, whatever the time: 20,000 crossings take a second
            // under ThreadSanitizer, ten times that and more on a machine loaded past its cores.
            script.timeLimitMicroseconds = 100e6;
            script.pump = [] {};
            script.setSource("local n = 0 for i = 1, 20000 do n = n + #text(1000) end\n"
                             "print(n, pcall(text, 8 * 1024 * 1024))");
            const bool completed = script.run();
            return (completed ? "ok: " + printed.join('|') : "error: " + error).toStdString();
        },
        150);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.output.rfind("ok: 20000000\tfalse\t", 0), 0u) << r.output;
    EXPECT_NE(r.output.find("not enough memory"), std::string::npos) << r.output;
}

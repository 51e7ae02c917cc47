#include "framework/script/Script.h"

#include <gtest/gtest.h>

#include <QStringList>

using fw::script::Context;
using fw::script::Script;
using fw::script::ScriptException;
using fw::script::Values;

namespace {

struct Recorder {
    QStringList printed;
    int compileLine = -1, compileNumber = -1, runtimeLine = -1;
    QString compileMessage, runtimeMessage;

    void attach(Script &s)
    {
        s.onPrint = [this](const QString &t) { printed << t; };
        s.onCompilerError = [this](int line, int number, const QString &m) {
            compileLine = line;
            compileNumber = number;
            compileMessage = m;
        };
        s.onRuntimeError = [this](int line, const QString &m) {
            runtimeLine = line;
            runtimeMessage = m;
        };
    }
};

struct Trial {
    Script script;
    Recorder rec;
    explicit Trial(const QString &source, Context *context = nullptr)
    {
        rec.attach(script);
        script.setSource(source);
        script.setContext(context);
    }
};

} // namespace

TEST(Script, CompileErrorGivesLineStatusAndMessageOnce)
{
    Trial r("x = 1\n\nif then\n");
    EXPECT_FALSE(r.script.precompile());
    EXPECT_EQ(r.rec.compileLine, 3);
    EXPECT_EQ(r.rec.compileNumber, 3); // Lua's syntax error status
    EXPECT_TRUE(r.rec.compileMessage.contains("near 'then'")) << r.rec.compileMessage.toStdString();
    r.rec.compileLine = -1;
    EXPECT_FALSE(r.script.run());
    EXPECT_EQ(r.rec.compileLine, -1); // compiled once, reported once
}

TEST(Script, BytecodeIsRefused)
{
    Trial r(QString::fromLatin1("\x1bLuaT\x00 garbage", 14));
    EXPECT_FALSE(r.script.precompile());
    EXPECT_TRUE(r.rec.compileMessage.contains("binary chunk")) << r.rec.compileMessage.toStdString();
}

TEST(Script, RuntimeErrorGivesScriptLine)
{
    Trial r("local a = 1\nlocal b = 2\n\n\n\n\nerror('boom')\n");
    EXPECT_FALSE(r.script.run());
    EXPECT_EQ(r.rec.runtimeLine, 7);
    EXPECT_EQ(r.rec.runtimeMessage, "boom");

    Trial t("local t = nil\nreturn t.x\n");
    EXPECT_FALSE(t.script.run());
    EXPECT_EQ(t.rec.runtimeLine, 2);
    EXPECT_TRUE(t.rec.runtimeMessage.startsWith("attempt to index")) << t.rec.runtimeMessage.toStdString();

    Trial o("error({})");
    EXPECT_FALSE(o.script.run());
    EXPECT_EQ(o.rec.runtimeMessage, "(error object is a table value)");

    // An error passed up through wrapped coroutines keeps one position, however deep.
    struct Case {
        const char *source;
        int line;
        const char *message;
    } nested[] = {
        {"local function nest(n)\n  if n == 0 then error('deep') end\n  return coroutine.wrap(function() return nest(n - 1) end)()\nend\nnest(5)",
         3, "deep"},
        {"local function nest()\n  return coroutine.wrap(nest)()\nend\nnest()", 2, "C stack overflow"},
    };
    for (const Case &c : nested) {
        Trial w(c.source);
        EXPECT_FALSE(w.script.run());
        EXPECT_EQ(w.rec.runtimeLine, c.line) << c.source;
        EXPECT_EQ(w.rec.runtimeMessage, c.message) << c.source;
    }
}

TEST(Script, SandboxHidesUnsafeLibraries)
{
    const char *hidden[] = {"io", "package", "require", "load", "loadfile", "dofile", "debug",
                            "collectgarbage", "string.dump", "os.execute", "os.getenv", "os.remove",
                            "os.exit", "os.rename", "os.tmpname", "loadstring"};
    for (const char *name : hidden) {
        Trial r(QStringLiteral("print(tostring(%1))").arg(name));
        EXPECT_TRUE(r.script.run()) << name << r.rec.runtimeMessage.toStdString();
        EXPECT_EQ(r.rec.printed, QStringList{"nil"}) << name;
    }
    // The string metatable leads to the same string table.
    Trial m("print(tostring(('x').dump), tostring(getmetatable('').__index.dump))");
    EXPECT_TRUE(m.script.run());
    EXPECT_EQ(m.rec.printed, QStringList{"nil\tnil"});
    Trial ok("print(os.time() > 0, type(os.clock()), type(os.date('%Y')), os.difftime(5, 2),"
           " string.upper('a'), table.concat({1,2}, ','), math.floor(2.5), utf8.char(65))");
    EXPECT_TRUE(ok.script.run()) << ok.rec.runtimeMessage.toStdString();
    EXPECT_EQ(ok.rec.printed, QStringList{"true\tnumber\tstring\t3\tA\t1,2\t2\tA"});
}

TEST(Script, EachRunHasFreshGlobals)
{
    Trial r("print(tostring(counter)); counter = 1; _G.other = 2");
    EXPECT_TRUE(r.script.run());
    EXPECT_TRUE(r.script.run());
    EXPECT_EQ(r.rec.printed, (QStringList{"nil", "nil"}));
}

TEST(Script, NumbersPrintWithoutPointZero)
{
    Trial r("print(2.0, 0.5, 7, 1e308 * 10, tostring(3.0))");
    EXPECT_TRUE(r.script.run());
    EXPECT_EQ(r.rec.printed, QStringList{"2\t0.5\t7\tinf\t3"});
}

TEST(Script, ContextMethodsCaseBlindWithOverloadsAndErrors)
{
    Context c;
    QStringList calls;
    c.addMethod("DebugLog", 1, [&](const Values &a) { calls << "1:" + a[0].toText(); return Values{}; });
    c.addMethod("DebugLog", 2, [&](const Values &a) {
        calls << "2:" + a[0].toText() + "," + a[1].toText();
        return Values{};
    });
    c.addMethod("Twice", -1, [&](const Values &a) { return Values{a.at(0).toDouble() * 2, QString("t")}; });
    c.addMethod("Fail", 0, [&](const Values &) -> Values { throw ScriptException("no such table"); });
    Trial r("debuglog('a'); DEBUGLOG(3, 'b'); local x, y = twice(21); print(x, y); print(type(Fail))", &c);
    EXPECT_TRUE(r.script.run()) << r.rec.runtimeMessage.toStdString();
    EXPECT_EQ(calls, (QStringList{"1:a", "2:3,b"}));
    EXPECT_EQ(r.rec.printed, (QStringList{"42\tt", "function"}));

    Trial f("local x = 1\nFail()\n", &c);
    EXPECT_FALSE(f.script.run());
    EXPECT_EQ(f.rec.runtimeLine, 2);
    EXPECT_EQ(f.rec.runtimeMessage, "no such table");

    Trial n("DebugLog(1, 2, 3)", &c);
    EXPECT_FALSE(n.script.run());
    EXPECT_TRUE(n.rec.runtimeMessage.contains("wrong number of arguments")) << n.rec.runtimeMessage.toStdString();

    Trial t("DebugLog({})", &c);
    EXPECT_FALSE(t.script.run());
    EXPECT_TRUE(t.rec.runtimeMessage.contains("bad argument #1")) << t.rec.runtimeMessage.toStdString();
}

TEST(Script, EndlessLoopsEndWithTimeOutEvenUnderPcall)
{
    const char *sources[] = {
        "while true do end",
        "while true do pcall(function() while true do end end) end",
        "while true do xpcall(function() while true do end end, function(e) return e end) end",
        "local co = coroutine.create(function() while true do end end)\n"
        "while true do coroutine.resume(co) end",
    };
    for (const char *source : sources) {
        Trial r(source);
        int pumps = 0;
        r.script.pump = [&] { ++pumps; };
        r.script.timeLimitMicroseconds = 50e3;
        r.script.pumpIntervalMicroseconds = 1e3;
        EXPECT_FALSE(r.script.run()) << source;
        EXPECT_EQ(r.rec.runtimeMessage, "script timed out") << source;
        EXPECT_GT(pumps, 0) << source;
        // The state is usable afterwards.
        r.script.setSource("print('again')");
        EXPECT_TRUE(r.script.run());
    }
}

TEST(Script, MemoryBombsAndDeepRecursionStopOnlyTheScript)
{
    const char *sources[] = {
        "local s = string.rep('x', 1 << 30)",
        "local t = {} for i = 1, 1e9 do t[i] = {} end",
        "local s = 'x' while true do s = s .. s end",
        "local function f() return f() + 1 end f()",
        "local function f(...) return 1 + f(1, ...) end f()",
    };
    for (const char *source : sources) {
        Trial r(source);
        r.script.memoryLimit = 16u * 1024 * 1024;
        r.script.timeLimitMicroseconds = 5e6;
        EXPECT_FALSE(r.script.run()) << source;
        EXPECT_NE(r.rec.runtimeMessage, "script timed out") << source;
        EXPECT_FALSE(r.rec.runtimeMessage.isEmpty()) << source;
        EXPECT_LE(r.script.memoryInUse(), 16u * 1024 * 1024) << source;
    }
}

TEST(Script, RunWhileRunningIsRefused)
{
    Context c;
    Script *self = nullptr;
    bool nested = true;
    c.addMethod("Again", 0, [&](const Values &) { nested = self->run(); return Values{}; });
    Trial r("Again()", &c);
    self = &r.script;
    EXPECT_TRUE(r.script.run());
    EXPECT_FALSE(nested);
}

// Hostile Sandbox folders and environments, through the script runner as the program wires it:
// planted links (dangling ones too), FIFOs and sockets under the names scripts use, a cyclic
// environment of thousands of entries, and scripts that pile memory up outside the engine.
// Cases that could hang run in a child process watched from here.
#include "instructor/scripting/EventScripts.h"
#include "instructor/scripting/Sandbox.h"
#include "instructor/scripting/ScriptContext.h"

#include "framework/core/Clock.h"
#include "framework/testing/TempDir.h"

#include "framework/testing/WatchedChild.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <cstring>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using instructor::EventScripts;
using instructor::ScriptContexts;
using instructor::ScriptTables;

namespace {

// What work() gave in a forked child, or "hung" when it was still running after the seconds.
std::string inWatchedChild(const std::function<std::string()> &work, int seconds)
{
    fw::testing::ChildResult r = fw::testing::inWatchedChild(work, seconds);
    return r.finished ? r.output : std::string("hung");
}

QByteArray plist(const QString &event, const QString &source)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>" + event.toUtf8()
           + "</key><dict><key>enabled</key><true/><key>Source</key><string>" + source.toHtmlEscaped().toUtf8()
           + "</string></dict></dict></plist>\n";
}

// A course folder "Course" with an "Outside" folder beside it; scripts run through the runner,
// "debug.log" written as the program writes it (through the Sandbox).
struct Course {
    fw::testing::TempDir dir;
    QString folder = "Course"; // the course folder chosen now
    fw::ScopedVirtualClock clock;
    ScriptContexts contexts;
    std::unique_ptr<EventScripts> scripts;
    QStringList errors;

    Course()
    {
        QDir().mkpath(dir.file("Course/Sandbox"));
        QDir().mkpath(dir.file("Outside"));
        contexts.services.courseFolder = [this] { return fw::FolderItem(dir.file(folder)); };
        contexts.services.debugLog = [this](int, const QString &line) {
            instructor::Sandbox::append(fw::FolderItem(dir.file(folder)), QStringLiteral("debug.log"), line.toUtf8());
        };
        EventScripts::Services s;
        s.rootFolder = [this] { return fw::FolderItem(dir.file(folder)); };
        s.sessionID = [] { return QStringLiteral("L1"); };
        s.showMessage = [](const QString &) {};
        s.logError = [this](const QString &t) { errors << t; };
        s.pump = [] {};
        s.courseName = [] { return QStringLiteral("Course"); };
        s.askConsent = [](const QString &, const QStringList &, const QStringList &) { return true; };
        s.consentFile = [this] { return fw::FolderItem(dir.file("config/ScriptConsent.csv")); };
        scripts = std::make_unique<EventScripts>(s, contexts);
        contexts.services.outsideCallsAllowed = [this] { return scripts->scriptsAllowed(); };
    }
    QString sandbox(const QString &name) const { return dir.file("Course/Sandbox/" + name); }
    QString outside(const QString &name) const { return dir.file("Outside/" + name); }
    // Runs the source as the "PollStart" script; the lines it wrote to "debug.log" (stamps
    // cut off), then its errors. A time limit other than the scripts' own (30 s of the run's
    // time, in which reading a table counts) is for runs whose point is their memory.
    QStringList run(const QString &source, double timeLimitMicroseconds = 0)
    {
        dir.write(folder + "/Scripts.plist", plist("PollStart", source));
        if (timeLimitMicroseconds > 0)
            if (instructor::EventScript *script = scripts->eventInstance("PollStart", nullptr))
                script->timeLimitMicroseconds = timeLimitMicroseconds;
        scripts->TriggeredEvent("PollStart", 0);
        QStringList lines;
        QFile log(sandbox("debug.log"));
        if (QFileInfo(log).isFile() && !QFileInfo(log).isSymLink() && log.open(QIODevice::ReadOnly))
            for (const QByteArray &line : log.readAll().split('\n'))
                if (!line.isEmpty())
                    lines << QString::fromUtf8(line.mid(line.indexOf('\t') + 1));
        return lines + errors;
    }
};

void makeFifo(const QString &path)
{
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
}

// A listening socket's file at the path (the descriptor stays open for the test's life).
void makeSocket(const QString &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    ASSERT_LT(native.size(), static_cast<qsizetype>(sizeof address.sun_path));
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    listen(fd, 1);
}

} // namespace

TEST(SandboxHostile, PlantedLinksAreNeverFollowedInOrOut)
{
    Course c;
    // A shell script outside, linked as a table file; an outside secret linked as a script's
    // file; "Environment.csv" and "debug.log" dangling links to names outside.
    c.dir.write("Outside/run.sh", "#!/bin/sh\necho safe\n");
    c.dir.write("Outside/secret.txt", "secret");
    QFile::link(c.outside("run.sh"), c.sandbox("scores.csv"));
    QFile::link(c.outside("run.sh"), c.sandbox("notes.csv"));
    QFile::link(c.outside("secret.txt"), c.sandbox("secret.txt"));
    QFile::link(c.outside("made.csv"), c.sandbox("Environment.csv"));
    QFile::link(c.outside("made.log"), c.sandbox("log.txt"));
    const QStringList out = c.run(
        "local function try(f, ...) local ok, e = pcall(f, ...) return ok and 'ok' or e end\n"
        "setTableValue('scores', '$(touch marker)', 1)\n"
        "FileWrite('log.txt', 'x') FileWriteLine('secret.txt', 'x') FileDelete('secret.txt')\n"
        "print('read', FileRead('secret.txt'), FileSize('secret.txt'), tableValue('scores', 'echo safe'))\n"
        "print('save', try(saveTable, 'scores'), try(revertTableData, 'notes'))\n"
        "setEnv('X', 'y') print('env', try(saveEnv))\n");
    EXPECT_EQ(out.join('\n').toStdString(),
              "read\t\t0\tnil\n"
              "save\tThe table could not be saved in the Sandbox folder.\tThe table could not be saved in the Sandbox folder.\n"
              "X=y\n"
              "env\tThe environment could not be saved in the Sandbox folder.");
    EXPECT_EQ(c.dir.read("Outside/run.sh"), "#!/bin/sh\necho safe\n");
    EXPECT_EQ(c.dir.read("Outside/secret.txt"), "secret");
    EXPECT_EQ(QDir(c.dir.file("Outside")).entryList(QDir::Files | QDir::System), (QStringList{"run.sh", "secret.txt"}));
    EXPECT_TRUE(QFileInfo(c.sandbox("secret.txt")).isSymLink()); // left as it was

    // A Sandbox that is itself a link reaches nothing, and nothing is made through it.
    Course linked;
    QDir(linked.dir.file("Course/Sandbox")).removeRecursively();
    QFile::link(linked.dir.file("Outside"), linked.dir.file("Course/Sandbox"));
    const QStringList none = linked.run("setTableValue('t', 'a', 1) local ok = pcall(saveTable, 't')\n"
                                        "FileWrite('f.txt', 'x') print(ok, FileSize('f.txt'))\n");
    EXPECT_TRUE(none.isEmpty()) << none.join('\n').toStdString();
    EXPECT_TRUE(QDir(linked.dir.file("Outside")).entryList(QDir::Files | QDir::System).isEmpty());
}

TEST(SandboxHostile, HardLinksToFilesOutsideAreNeitherReadNorWritten)
{
    // The names scripts and the program use, each a second name of a file outside.
    Course c;
    const QString secret = "\"Debugging\",\"1\"\r\n\"TOKEN\",\"outside secret\"\r\n";
    const QStringList names = {"debug.log", "Environment.csv", "scores.csv", "notes.txt"};
    for (const QString &name : names) {
        c.dir.write("Outside/" + name, secret.toUtf8());
        ASSERT_EQ(::link(QFile::encodeName(c.outside(name)).constData(), QFile::encodeName(c.sandbox(name)).constData()), 0);
    }
    c.run(
        "local function try(f, ...) local ok = pcall(f, ...) return ok and 'ok' or 'refused' end\n"
        "print('hello') DebugLog('x') FileWrite('notes.txt', 'x') FileWriteLine('notes.txt', 'y')\n"
        "setTableValue('scores', 'a', 1) setEnv('A', 'b')\n"
        "FileWrite('out.txt', table.concat({FileRead('notes.txt'), FileSize('notes.txt'), tostring(env('TOKEN')),\n"
        "  tostring(tableValue('scores', 'TOKEN')), try(saveTable, 'scores'), try(saveEnv)}, ','))\n");
    EXPECT_EQ(c.dir.read("Course/Sandbox/out.txt"), ",0,,nil,refused,refused");
    EXPECT_TRUE(c.errors.isEmpty()) << c.errors.join('\n').toStdString();
    for (const QString &name : names)
        EXPECT_EQ(c.dir.read("Outside/" + name), secret.toUtf8()) << name.toStdString();
}

TEST(SandboxHostile, FifosAndSocketsNeverHoldAScript)
{
    const std::string outcome = inWatchedChild(
        [] {
            Course c;
            for (const char *name : {"debug.log", "Environment.csv", "data.bin", "scores.csv"})
                makeFifo(c.sandbox(name));
            makeSocket(c.sandbox("sock"));
            // "debug.log" is a FIFO: print and DebugLog write nothing; the script's outcome goes
            // to a file it may write.
            const QStringList out = c.run(
                "local function try(f, ...) local ok, e = pcall(f, ...) return ok and 'ok' or 'refused' end\n"
                "print('hello') DebugLog('x') FileWrite('data.bin', 'x') FileWrite('sock', 'x')\n"
                "FileDelete('data.bin')\n"
                "FileWrite('out.txt', table.concat({FileRead('data.bin'), FileSize('data.bin'), FileRead('sock'),\n"
                "  tostring(env('X')), tostring(tableValue('scores', 'a')), try(saveTable, 'scores'),\n"
                "  try(saveEnv)}, ','))\n");
            const QByteArray written = c.dir.read("Course/Sandbox/out.txt");
            const bool fifosStay = QFileInfo(c.sandbox("data.bin")).exists() && !QFileInfo(c.sandbox("data.bin")).isFile();
            return (QString::fromUtf8(written) + (fifosStay ? "|kept" : "|gone") + "|" + out.join(';')).toStdString();
        },
        20);
    EXPECT_EQ(outcome, ",0,,,nil,refused,refused|kept|");
}

TEST(SandboxHostile, ScriptsKeepTheirFilesInsideAsBefore)
{
    // The ordinary paths still work through the new opening: append, read from an offset,
    // size, delete, and a table saved over its old file.
    Course c;
    const QStringList out = c.run(
        "FileWrite('a.txt', 'ab') FileWrite('a.txt', 'cd') setTableValue('t', 'k', 'v') saveTable('t')\n"
        "setTableValue('t', 'k', 'w') saveTable('t')\n"
        "print(FileRead('a.txt'), FileRead('a.txt', 1), FileSize('a.txt')) FileDelete('a.txt') print(FileSize('a.txt'))\n");
    EXPECT_EQ(out.join('\n').toStdString(), "abcd\tbcd\t4\n0");
    EXPECT_EQ(c.dir.read("Course/Sandbox/t.csv"), "\"k\",\"w\"\r\n");
    EXPECT_EQ(QFile(c.sandbox("t.csv")).permissions() & 0x0077, 0);
    EXPECT_EQ(QDir(c.dir.file("Course/Sandbox")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"debug.log", "t.csv"})); // no temporary file left behind
}

namespace {

// The environment's references resolved as passes over the entries in key order, each pass
// replacing, name after name, every reference to that name in every value, until a pass
// changes nothing: the rule the resolving keeps. False when it had not settled after the
// passes (a cycle).
bool resolvedByPasses(QStringList names, QStringList &values, int passes = 60)
{
    for (int pass = 0; pass < passes; ++pass) {
        bool changed = false;
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].isEmpty())
                continue;
            const QString reference = '$' + names[i];
            const QString taken = values[i];
            for (QString &value : values)
                if (value.contains(reference, Qt::CaseInsensitive)) {
                    value.replace(reference, taken, Qt::CaseInsensitive);
                    changed = true;
                }
            if (values.join(QString()).size() > 100000)
                return false;
        }
        if (!changed)
            return true;
    }
    return false;
}

} // namespace

TEST(SandboxEnvironment, ReferencesResolveAsThePassesDoForEveryInputWithoutACycle)
{
    // Named cases, then random environments over a few names (one a prefix of another,
    // written in any case), texts with stray "$", references that only appear once a value
    // is put in, and key orders of every kind.
    struct Case {
        QStringList entries;
        QString expected; // the values joined by "|"
    } cases[] = {
        {{"A=x", "AB=y", "V=$AB"}, "x|y|xB"},   // the first entry in key order takes it
        {{"AB=y", "A=x", "V=$AB"}, "y|x|y"},
        {{"D=$", "V=$DE", "E=e"}, "$|e|e"},     // a reference made by a value put in
        {{"V=$$A", "A=B", "B=b"}, "b|B|b"},
        {{"L1=1", "L10=x", "V=$L10"}, "1|x|10"},      // the shorter name first in key order
        {{"X=$X", "V=$X$X", "W=[$V]"}, "$X|$X$X|[$X$X]"}, // a reference left by a cycle stays
        {{"ROOT=/srv", "LOGS=$root/logs", "X=$NOPE", "=$ROOT"}, "/srv|/srv/logs|$NOPE|/srv"},
        {{"A=$B", "B=$A", "C=$A!"}, "$A|$A|$A!"}, // a cycle leaves a reference
    };
    for (const Case &c : cases) {
        fw::Dictionary d;
        for (const QString &e : c.entries)
            d.setValue(e.section('=', 0, 0), e.section('=', 1));
        ASSERT_EQ(ScriptTables::substituteVariables(d), ScriptTables::Substitution::Complete);
        QStringList values;
        for (qsizetype i = 0; i < d.count(); ++i)
            values << d.valueAt(i).toText();
        EXPECT_EQ(values.join('|').toStdString(), c.expected.toStdString()) << c.entries.join(' ').toStdString();
    }

    QRandomGenerator random(59);
    const QStringList pool = {"A", "b", "Ab", "CD", "cde", "E", "x", "Y1"};
    const QStringList bits = {"$", "$$", "/", "q", "d", "e", "1", "b"};
    int compared = 0, seamed = 0;
    for (int round = 0; round < 2500; ++round) {
        QStringList names = pool;
        for (qsizetype i = names.size() - 1; i > 0; --i)
            names.swapItemsAt(i, random.bounded(static_cast<int>(i + 1)));
        names = names.mid(0, 2 + random.bounded(6));
        // Acyclic by construction at the start: a value refers only to names after its own in
        // a random rank; references that appear only later may still close a cycle, which the
        // passes then show by not settling.
        QStringList values;
        for (qsizetype i = 0; i < names.size(); ++i) {
            QString value;
            for (int part = random.bounded(4); part > 0; --part) {
                if (random.bounded(2) && i + 1 < names.size()) {
                    QString name = names[i + 1 + random.bounded(static_cast<int>(names.size() - i - 1))];
                    value += '$' + (random.bounded(2) ? name.toUpper() : name.toLower());
                } else {
                    value += bits[random.bounded(static_cast<int>(bits.size()))];
                }
            }
            values << value;
        }
        // The key order is another shuffle of the same entries.
        QList<qsizetype> order;
        for (qsizetype i = 0; i < names.size(); ++i)
            order << i;
        for (qsizetype i = order.size() - 1; i > 0; --i)
            order.swapItemsAt(i, random.bounded(static_cast<int>(i + 1)));
        QStringList orderedNames, expected;
        fw::Dictionary d;
        for (qsizetype i : order) {
            orderedNames << names[i];
            expected << values[i];
            d.setValue(names[i], values[i]);
        }
        if (!resolvedByPasses(orderedNames, expected))
            continue;
        qsizetype cycles = 0;
        ASSERT_EQ(ScriptTables::substituteVariables(d, {}, &cycles), ScriptTables::Substitution::Complete);
        QStringList got;
        for (qsizetype i = 0; i < d.count(); ++i)
            got << d.valueAt(i).toText();
        // A reference that names its own entry by the first-in-key-order rule (A = "$AB" with
        // A before AB) is a cycle, which the passes may leave through the longer name after
        // growing the value; such an input has no settled result to keep.
        if (cycles > 0)
            continue;
        ++compared;
        // Where one name begins another ("cd" of "cde"), a reference formed only by text that a
        // later value puts in right behind the shorter name ("$CD" then "E") depends on which
        // of the two the passes meet first: left to right here, in key order there. Rare, and
        // kept rare; every other input gives the passes' texts exactly.
        const bool prefixFree = std::none_of(orderedNames.begin(), orderedNames.end(), [&](const QString &a) {
            return std::any_of(orderedNames.begin(), orderedNames.end(),
                               [&](const QString &b) { return a != b && b.startsWith(a, Qt::CaseInsensitive); });
        });
        if (prefixFree) {
            QStringList input;
            for (qsizetype i : order)
                input << names[i] + "=" + values[i];
            EXPECT_EQ(got.join('|').toStdString(), expected.join('|').toStdString()) << input.join(' ').toStdString();
        } else if (got != expected) {
            ++seamed;
        }
    }
    EXPECT_LE(seamed, compared / 200) << seamed << " of " << compared;
    EXPECT_GT(compared, 1500);

    // Scripts resolve their own tables the same way.
    Course c;
    EXPECT_EQ(c.run("local t = {A = '$b/$A', B = 'x'} substituteVariables(t) print(t.A, t.B)").join('\n').toStdString(),
              "x/$A\tx");
}

TEST(SandboxEnvironment, ALargeCyclicEnvironmentNeitherHoldsNorFloodsTheProgram)
{
    // 3,000 entries in a cycle and 3,000 in a chain written backwards, read by print('hello')
    // (the debug log reads "Debugging"); and an environment that doubles at every entry, which
    // stops at the memory limit.
    const std::string outcome = inWatchedChild(
        [] {
            Course c;
            QByteArray file;
            auto name = [](char letter, int i) { return letter + QByteArray::number(i).rightJustified(4, '0'); };
            for (int i = 0; i < 3000; ++i)
                file += "\"" + name('C', i) + "\",\"$" + name('C', (i + 1) % 3000) + "/\"\r\n";
            for (int i = 0; i < 3000; ++i)
                file += "\"" + name('L', i) + "\",\"$" + name('L', i + 1) + "+\"\r\n";
            c.dir.write("Course/Sandbox/Environment.csv", file);
            QStringList out = c.run("print('hello', #env('L0000'), env('L2999'), env('C0000'):sub(1, 8))");
            fw::Dictionary wide;
            wide.setValue("BIG", QString(60000, 'x'));
            for (int i = 0; i < 2000; ++i)
                wide.setValue("W" + QString::number(i), "$BIG");
            out << (ScriptTables::substituteVariables(wide) == ScriptTables::Substitution::OverMemory ? "over" : "not over");
            return out.join(';').toStdString();
        },
        30);
    EXPECT_EQ(outcome, "hello\t3006\t$L3000+\t$C0000//;over");
}

TEST(SandboxMemory, WhatScriptsKeepOutsideTheEngineCountsAgainstItsLimit)
{
    // 160 values of 1 MB through each way a script keeps data outside the engine: the script
    // ends with the engine's memory error before the limit, and what was kept stays under it.
    const char *ways[] = {
        "for i = 1, 160 do setTableValue('big', 'k' .. i, string.rep('x', 1 << 20)) end",
        "local t = table('big') for i = 1, 160 do t['k' .. i] = string.rep('x', 1 << 20) end",
        "for i = 1, 160 do scriptProps['k' .. i] = string.rep('x', 1 << 20) end",
        "for i = 1, 160 do setProps({['k' .. i] = string.rep('x', 1 << 20)}) end",
        "for i = 1, 160 do setEnv('k' .. i, string.rep('x', 1 << 20)) end",
        "for i = 1, 160 do setSettingsValue('k' .. i, string.rep('x', 1 << 20)) end",
    };
    for (const char *way : ways) {
        Course c;
        fw::Dictionary settings;
        c.contexts.services.settingsValue = [&](const QString &k, const fw::Variant &d) { return settings.value(k, d); };
        c.contexts.services.setSettingsValue = [&](const QString &k, const fw::Variant &v) { settings.setValue(k, v); };
        const QStringList out = c.run(QString::fromLatin1(way) + " print('done')");
        ASSERT_FALSE(out.isEmpty()) << way; // setEnv writes its debug lines first
        EXPECT_TRUE(out.last().endsWith("exception message : not enough memory")) << way << ": " << out.last().left(200).toStdString();
        EXPECT_LE(c.contexts.memory.held(), fw::script::Script::defaultMemoryLimit) << way;
        EXPECT_GT(c.contexts.memory.held(), 16u << 20) << way; // it was counted, not refused at once
    }

    // What a reset table gave back can be used again; a replaced value is counted once (20
    // values of 1 MB hold 40 MB as text).
    Course c;
    const QStringList out = c.run(
        "for round = 1, 3 do\n"
        "  for i = 1, 20 do setTableValue('big', 'k' .. i, string.rep('x', 1 << 20)) end\n"
        "  for i = 1, 20 do setTableValue('big', 'k' .. i, string.rep('y', 1 << 20)) end\n"
        "  tableReset('big')\n"
        "end print('done')");
    EXPECT_EQ(out.join('\n').toStdString(), "done");
    EXPECT_LT(c.contexts.memory.held(), 1u << 20);

    // What is kept outside leaves the engine that much less room: 50 MB in a table, then 16 MB
    // inside the engine is more than the limit.
    Course k;
    const QStringList kept = k.run(
        "for i = 1, 25 do setTableValue('big', 'k' .. i, string.rep('x', 1 << 20)) end\n"
        "local ok = pcall(function() local s = string.rep('y', 16 << 20) return #s end)\n"
        "print(ok)");
    EXPECT_EQ(kept.join('\n').toStdString(), "false");
}

TEST(SandboxEnvironment, AnEnvironmentTooLargeToKeepIsRefusedOnceUntilItsFileChanges)
{
    // "Environment.csv" at the largest size read: every print reads the environment's
    // "Debugging". Reading it all again at each print took seconds each.
    const std::string outcome = inWatchedChild(
        [] {
            Course c;
            QByteArray bytes;
            bytes.reserve(32 * 1024 * 1024);
            char line[48];
            for (int i = 0; bytes.size() < 32 * 1024 * 1024 - 64; ++i)
                bytes.append(line, std::snprintf(line, sizeof line, "\"K%d\",\"value %d\"\r\n", i, i));
            c.dir.write("Course/Sandbox/Environment.csv", bytes);
            const QString script = "for i = 1, 40 do print(i) end\n"
                                   "local ok, e = pcall(env, 'K1') FileWrite('out.txt', tostring(ok) .. ' ' .. tostring(e) .. ';')\n";
            // Forty prints against one: read at each, the forty would take forty times as long.
            QElapsedTimer timed;
            timed.start();
            c.run(script, 240e6);
            const qint64 forty = timed.elapsed();
            c.dir.write("Course/Sandbox/Environment.csv", bytes); // another file: read once more
            timed.restart();
            c.run("print(0)", 240e6);
            const qint64 one = timed.elapsed();
            // The file changed: read again.
            c.dir.write("Course/Sandbox/Environment.csv", "\"K1\",\"small\"\r\n");
            c.run(script + " ", 240e6);
            return c.dir.read("Course/Sandbox/out.txt").toStdString()
                   + (forty < 5 * one + 2000 ? "" : "|read again: " + std::to_string(forty) + " ms for forty prints, "
                                                        + std::to_string(one) + " ms for one");
        },
        240);
    EXPECT_EQ(outcome, "false not enough memory;true small;");
}

TEST(SandboxMemory, TablesAndContextsAScriptReachesCountWithWhatItsEngineHolds)
{
    // A table read by tableValue while the engine holds 24 MB, and contexts made by name without
    // end: each run ends with the engine's memory error, the count within the limit.
    QByteArray scores;
    for (int i = 0; scores.size() < 16 * 1024 * 1024; ++i)
        scores += "\"k" + QByteArray::number(i) + "\",\"" + QByteArray(40, 'v') + "\"\r\n";
    for (const char *way : {"local big = string.rep('x', 24 * 1024 * 1024) print(tableValue('scores', 'k1'), #big)",
                            "for i = 1, 100000 do instance('context ' .. i) end print('done')"}) {
        Course c;
        c.dir.write("Course/Sandbox/scores.csv", scores);
        const QStringList out = c.run(QString::fromLatin1(way), 240e6);
        ASSERT_FALSE(out.isEmpty()) << way;
        EXPECT_TRUE(out.last().endsWith("exception message : not enough memory")) << way << ": " << out.last().left(200).toStdString();
        EXPECT_LE(c.contexts.memory.held(), c.contexts.memory.limit) << way;
    }
}

TEST(SandboxMemory, ContextsAScriptMadeByNameGoWhenTheCourseEnds)
{
    Course c;
    c.run("for i = 1, 1000 do instance('context ' .. i) end print('made')");
    const std::size_t made = c.contexts.memory.held();
    EXPECT_GE(made, 1000u * 8 * 1024);
    // The teacher chooses another course; its first script run lets the first course's go.
    c.folder = "Other";
    QDir().mkpath(c.dir.file("Other"));
    c.run("print('other')");
    EXPECT_LT(c.contexts.memory.held(), 64u * 1024) << made;
    // Made again, counted again, within the limit.
    c.run("for i = 1, 1000 do instance('context ' .. i) end print('again')");
    EXPECT_GE(c.contexts.memory.held(), 1000u * 8 * 1024);
}

TEST(SandboxMemory, ErrorTextsAreKeptShort)
{
    Course c;
    const QStringList out = c.run("error(string.rep('e', 28 * 1024 * 1024))");
    ASSERT_EQ(out.size(), 1);
    EXPECT_LT(out[0].size(), 2000);
    EXPECT_TRUE(out[0].contains("eeee"));
    const instructor::EventScript *script = c.scripts->eventInstance("PollStart", nullptr);
    ASSERT_NE(script, nullptr);
    EXPECT_LT(script->resultMessage.size(), 2000);
}

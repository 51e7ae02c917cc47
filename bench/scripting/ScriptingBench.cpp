// Event scripts on the vote path: a trigger for an event without a script (the price every
// vote pays), and "vote" scripts from 300 remotes: one counting in its properties, one
// keeping a script table; and the price of any run at all, an "Idle" script that does nothing.
#include "instructor/scripting/EventScripts.h"
#include "instructor/scripting/ScriptContext.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

struct Course {
    QTemporaryDir dir;
    instructor::ScriptContexts contexts;
    std::unique_ptr<instructor::EventScripts> scripts;

    explicit Course(const QByteArray &voteSource, bool withFile = true, const QByteArray &event = "vote")
    {
        QDir().mkpath(dir.filePath("Course"));
        QFile f(dir.filePath(withFile ? "Course/Scripts.plist" : "Course/Other.plist"));
        f.open(QIODevice::WriteOnly);
        f.write("<plist><dict>");
        if (!voteSource.isEmpty())
            f.write("<key>" + event + "</key><dict><key>enabled</key><true/><key>Source</key><string>" + voteSource
                    + "</string></dict>");
        f.write("</dict></plist>");
        f.close();
        instructor::EventScripts::Services s;
        s.rootFolder = [this] { return fw::FolderItem(dir.filePath("Course")); };
        s.sessionID = [] { return QStringLiteral("L2401150900"); };
        s.askConsent = [](const QString &, const QStringList &, const QStringList &) { return true; };
        scripts = std::make_unique<instructor::EventScripts>(s, contexts);
    }
};

void BM_TriggerWithoutScript(benchmark::State &state)
{
    Course course("");
    const QStringList properties{"votingRemote", "00123456", "receivedVote", "B"};
    for (auto _ : state)
        benchmark::DoNotOptimize(course.scripts->TriggeredEvent("vote", properties, 0));
}
BENCHMARK(BM_TriggerWithoutScript);

void BM_TriggerWithoutScriptsFile(benchmark::State &state)
{
    Course course("", false);
    const QStringList properties{"votingRemote", "00123456", "receivedVote", "B"};
    for (auto _ : state)
        benchmark::DoNotOptimize(course.scripts->TriggeredEvent("vote", properties, 0));
}
BENCHMARK(BM_TriggerWithoutScriptsFile);

// Votes of 300 remotes in turn, each raising the course's "vote" event.
void voteFrom300Remotes(benchmark::State &state, Course &course)
{
    int i = 0;
    for (auto _ : state) {
        QString remote = QStringLiteral("%1").arg(0x100000 + (i++ % 300), 8, 16, QLatin1Char('0'));
        benchmark::DoNotOptimize(course.scripts->TriggeredEvent("vote", {"votingRemote", remote, "receivedVote", "B"}, 0));
    }
}

void BM_VoteScriptCountsVotes(benchmark::State &state)
{
    Course course("local n = (tonumber(scriptProps.count) or 0) + 1\nif receivedVote() == 'B' then n = n + 1 end");
    voteFrom300Remotes(state, course);
}
BENCHMARK(BM_VoteScriptCountsVotes);

// The same votes into a script table, as a teacher's tally would keep them: at 1,000 votes a
// second a 5 ms heartbeat turn carries five of these.
void BM_VoteScriptUpdatesATable(benchmark::State &state)
{
    Course course("local t = table('votes')\nt[votingRemote()] = receivedVote()");
    voteFrom300Remotes(state, course);
}
BENCHMARK(BM_VoteScriptUpdatesATable);

// A run that calls the program a hundred times, each call handing a text back into the state:
// what the hand-over of every call costs, the collector's share of it included.
void BM_VoteScriptCallsMethodsInALoop(benchmark::State &state)
{
    Course course("local n = 0\nfor i = 1, 100 do n = n + #votingRemote() + #receivedVote() end");
    voteFrom300Remotes(state, course);
}
BENCHMARK(BM_VoteScriptCallsMethodsInALoop);

// A short run from start to end: what every event with a script pays before its script's own
// work.
void BM_IdleScriptRun(benchmark::State &state)
{
    Course course("local x = 1", true, "Idle");
    for (auto _ : state)
        benchmark::DoNotOptimize(course.scripts->TriggeredEvent("Idle", {}, 0));
}
BENCHMARK(BM_IdleScriptRun);

} // namespace

BENCHMARK_MAIN();

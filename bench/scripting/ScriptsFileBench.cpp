// Reading a course's "Scripts.plist" of the hostile shapes up to the consent question: unclosed
// tags, deep nesting around a large text, many events linked to one large source, a long chain
// of links (each near the largest size read), beside a plain script of the same size.
#include "instructor/scripting/EventScripts.h"
#include "instructor/scripting/ScriptContext.h"
#include "instructor/scripting/tests/HostileScriptsFiles.h"

#include "framework/core/Clock.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using instructor::testing::HostileShape;

void question(benchmark::State &state, const QByteArray &bytes, const QString &event)
{
    QTemporaryDir dir;
    fw::ScopedVirtualClock clock;
    QDir().mkpath(dir.filePath("Course"));
    QFile file(dir.filePath("Course/Scripts.plist"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        state.SkipWithError("no file");
    file.close();
    for (auto _ : state) {
        instructor::ScriptContexts contexts;
        instructor::EventScripts::Services s;
        s.rootFolder = [&] { return fw::FolderItem(dir.filePath("Course")); };
        s.courseName = [] { return QStringLiteral("Course"); };
        int asked = 0;
        s.askConsent = [&](const QString &, const QStringList &, const QStringList &) { return ++asked, false; };
        instructor::EventScripts scripts(s, contexts);
        benchmark::DoNotOptimize(scripts.TriggeredEvent(event, 0));
        if (asked != 1)
            state.SkipWithError("no question");
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_QuestionForHostileFile(benchmark::State &state)
{
    const auto file = instructor::testing::hostileScriptsFile(static_cast<HostileShape>(state.range(0)));
    question(state, file.bytes, file.firstEvent);
}
// 0 unclosed tags, 1 deep nesting, 2 many links to one source, 3 a long chain of links.
BENCHMARK(BM_QuestionForHostileFile)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_QuestionForPlainLargeScript(benchmark::State &state)
{
    question(state,
             instructor::testing::scriptsPlist(instructor::testing::scriptsEntry(
                 "PollStart", QByteArray("-- a comment line\n").repeated(7000000 / 18) + "print(1)")),
             QStringLiteral("PollStart"));
}
BENCHMARK(BM_QuestionForPlainLargeScript)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

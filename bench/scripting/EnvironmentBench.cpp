// Resolving the environment's "$" references when "Environment.csv" is read: chains written
// in the worst key order and cycles, at 400, 1,600 and 3,000 entries (the work grows with the
// entries and the text they make, not with their square or cube).
#include "instructor/scripting/ScriptTables.h"

#include "instructor/scripting/ScriptContext.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

fw::Dictionary environment(int entries, bool cycle)
{
    fw::Dictionary dict;
    auto name = [](int i) { return QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0')); };
    for (int i = 0; i < entries; ++i)
        dict.setValue(name(i), QStringLiteral("$") + name(cycle ? (i + 1) % entries : i + 1) + QStringLiteral("/x"));
    return dict;
}

void BM_ResolveChain(benchmark::State &state)
{
    const fw::Dictionary source = environment(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        fw::Dictionary dict = source;
        benchmark::DoNotOptimize(instructor::ScriptTables::substituteVariables(dict));
    }
}
BENCHMARK(BM_ResolveChain)->Arg(400)->Arg(1600)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_ResolveCycle(benchmark::State &state)
{
    const fw::Dictionary source = environment(static_cast<int>(state.range(0)), true);
    for (auto _ : state) {
        fw::Dictionary dict = source;
        benchmark::DoNotOptimize(instructor::ScriptTables::substituteVariables(dict));
    }
}
BENCHMARK(BM_ResolveCycle)->Arg(400)->Arg(1600)->Arg(3000)->Unit(benchmark::kMillisecond);

// A course's "Environment.csv" at the largest size read (32 MB), read as the first use of the
// environment does: lines of short entries, or one huge value. The peak memory of the process
// is reported beside the time.
void BM_ReadLargeEnvironment(benchmark::State &state)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Course/Sandbox"));
    QByteArray bytes;
    if (state.range(0) == 0) {
        for (int i = 0; bytes.size() < 32 * 1024 * 1024 - 64; ++i)
            bytes += "\"K" + QByteArray::number(i) + "\",\"$K" + QByteArray::number(i + 1) + "/value\"\r\n";
    } else {
        bytes = "\"BIG\",\"" + QByteArray(32 * 1024 * 1024 - 16, 'x') + "\"\r\n";
    }
    QFile file(dir.filePath("Course/Sandbox/Environment.csv"));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        state.SkipWithError("no file");
    file.close();
    bytes.clear();
    instructor::ScriptServices services;
    services.courseFolder = [&] { return fw::FolderItem(dir.filePath("Course")); };
    for (auto _ : state) {
        instructor::ScriptTables tables(&services);
        try {
            benchmark::DoNotOptimize(tables.tableValue(QString(), QStringLiteral("Debugging")));
        } catch (const fw::script::ScriptException &) {
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peakMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
// 0: 32 MB of short entries that refer to each other; 1: one 32 MB value.
BENCHMARK(BM_ReadLargeEnvironment)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();

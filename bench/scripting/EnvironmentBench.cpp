// Resolving the environment's "$" references when "Environment.csv" is read: chains written
// in the worst key order and cycles, at 400, 1,600 and 3,000 entries (the work grows with the
// entries and the text they make, not with their square or cube).
#include "instructor/scripting/ScriptTables.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();

// The base station's report queue: what one received report costs the reader thread, and a
// burst taken by the main thread.
#include "plugins/vottlehid/ReportQueue.h"

#include <benchmark/benchmark.h>

using vottlehid::ReportQueue;

static void BM_PushPop(benchmark::State &state)
{
    ReportQueue q;
    std::uint8_t in[64] = {1, 23, 3};
    std::uint8_t out[64];
    for (auto _ : state) {
        q.push(in, sizeof in);
        benchmark::DoNotOptimize(q.pop(out));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushPop);

// A full ring keeps taking reports (each one drops and counts the oldest).
static void BM_PushWhenFull(benchmark::State &state)
{
    ReportQueue q;
    std::uint8_t in[64] = {};
    for (int i = 0; i < ReportQueue::kCapacity; ++i)
        q.push(in, sizeof in);
    for (auto _ : state)
        q.push(in, sizeof in);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PushWhenFull);

// 4096 reports queued, then drained.
static void BM_Burst(benchmark::State &state)
{
    ReportQueue q;
    std::uint8_t in[64] = {};
    std::uint8_t out[64];
    for (auto _ : state) {
        for (int i = 0; i < ReportQueue::kCapacity; ++i)
            q.push(in, sizeof in);
        while (q.pop(out)) {
        }
    }
    state.SetItemsProcessed(state.iterations() * ReportQueue::kCapacity);
}
BENCHMARK(BM_Burst);

BENCHMARK_MAIN();

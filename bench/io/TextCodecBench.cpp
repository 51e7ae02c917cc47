// Decoding and encoding throughput of the text codec and the line reader (1 MB of CSV-like
// text, mostly ASCII with some accented letters and a few invalid bytes).
#include "framework/io/TextCodec.h"
#include "framework/io/TextStreams.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray sample()
{
    QByteArray line("\"#0A1B2C3D\",\"Ren\xC3\xA9" "e\",\"M\xFC" "ller\",\"42\",\"2024-01-15 09:00:00\"\r\n");
    QByteArray out;
    while (out.size() < 1 << 20)
        out += line;
    return out;
}

void BM_DecodeUtf8(benchmark::State &state)
{
    const QByteArray data = sample();
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::decodeUtf8(data));
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_DecodeUtf8);

void BM_EncodeUtf8(benchmark::State &state)
{
    const QString text = fw::decodeUtf8(sample());
    const qsizetype bytes = sample().size();
    for (auto _ : state)
        benchmark::DoNotOptimize(fw::encodeUtf8(text));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_EncodeUtf8);

void BM_ReadLines(benchmark::State &state)
{
    const QByteArray data = sample();
    for (auto _ : state) {
        fw::TextInputStream in = fw::TextInputStream::fromBytes(data);
        qsizetype n = 0;
        while (!in.atEnd())
            n += in.readLine().size();
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ReadLines);

} // namespace

BENCHMARK_MAIN();

// Decoding the vote reports of newer bases: how many votes a second the decoder takes.
#include "instructor/device/BaseProtocol.h"
#include "plugins/vottlehid/sim/BaseStationModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Reports as a simulated newer base sends them for a class answering in one mode.
std::vector<QByteArray> classReports(int mode, int students)
{
    std::vector<QByteArray> reports;
    // The model hands every report it sends to this callback; just those starting with 0x02 0x30
    // are kept, so replies of other kinds do not reach the decoder.
    basesim::BaseStationModel base([&](const QByteArray &r) {
        if (std::uint8_t(r[0]) == 0x02 && std::uint8_t(r[1]) == 0x30)
            reports.push_back(r);
    });
    base.setGeneration(basesim::Generation::Newer);
    // One zero-filled 64-byte buffer serves both commands. The first carries the mode in byte 2,
    // which is cleared again before the second so that the mode does not travel with it.
    QByteArray open(64, '\0');
    open[0] = 0x01;
    open[1] = 0x19;
    open[2] = char(mode);
    base.handleCommand(open);
    open[1] = 0x11;
    open[2] = 0;
    base.handleCommand(open);
    base.randomClass(students);
    QByteArray request(64, '\0');
    request[0] = 0x01;
    request[1] = 0x17;
    request[2] = 0x01;
    // Requests go out until no vote is pending. The limit of 100 ends the loop even if the count
    // does not reach zero; votes still waiting then are not in the result.
    for (int i = 0; i < 100 && base.pendingVotes() > 0; ++i)
        base.handleCommand(request);
    return reports;
}

void decode(benchmark::State &state, int mode)
{
    // The reports are produced before the timing starts, so the loop measures decoding alone.
    const std::vector<QByteArray> reports = classReports(mode, 1000);
    std::int64_t votes = 0;
    for (auto _ : state) {
        for (const QByteArray &r : reports) {
            const BaseProtocol::NewerReport d = BaseProtocol::decodeNewerReport(r);
            votes += std::int64_t(d.records.size());
            benchmark::DoNotOptimize(d.records.data());
        }
    }
    // kIsRate makes the library divide the total over all passes by the measured time.
    state.counters["votes/s"] = benchmark::Counter(double(votes), benchmark::Counter::kIsRate);
    // The lower bound of 1 keeps the division defined when there are no reports. With 40 reports,
    // 3 passes and 2,400 votes it gives 2400 / 120 = 20.
    state.counters["votes/report"] = double(votes) / double(std::max<std::int64_t>(1, state.iterations() * std::int64_t(reports.size())));
}

void BM_DecodeNewerMultipleChoice(benchmark::State &state) { decode(state, 0x66); }
void BM_DecodeNewerNumeric(benchmark::State &state) { decode(state, 0x67); }
void BM_DecodeNewerText(benchmark::State &state) { decode(state, 0x68); }

// The text form every report read or sent is turned into for the comms log.
void BM_LogForm(benchmark::State &state)
{
    // The same reports as the multiple-choice decoding run, so both rates rest on the same input.
    // The benchmark's argument, 0 or 1, becomes the flag handed to logForm.
    const std::vector<QByteArray> reports = classReports(0x66, 1000);
    std::int64_t n = 0;
    for (auto _ : state) {
        for (const QByteArray &r : reports) {
            const QString text = BaseProtocol::logForm(r, state.range(0) != 0);
            benchmark::DoNotOptimize(text.constData());
            ++n;
        }
    }
    state.counters["reports/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LogForm)->Arg(0)->Arg(1);
BENCHMARK(BM_DecodeNewerMultipleChoice);
BENCHMARK(BM_DecodeNewerNumeric);
BENCHMARK(BM_DecodeNewerText);

} // namespace

BENCHMARK_MAIN();

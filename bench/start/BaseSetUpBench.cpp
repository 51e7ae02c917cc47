// Where the time of a session start goes: the base set-up that Start Session runs on a newly
// plugged-in simulated base (status, statistics, welcome text, follow-up, the pause, the
// frequency-in-use check, frequency, instructor remote, clearing the vote store), through the
// real VottleHid plug-in. Run on the virtual clock (arg 0: what the link waits, to the
// millisecond, without waiting) and on the real clock (arg 1: the wall time a teacher sees);
// for the first base of a run (the first Start Session) and for a base plugged in again
// after one was set up (a re-plug, or "Retry" after the base was lost).
//
// Counters, in milliseconds of the run's clock: the whole set-up, and the time from each
// command sent to the next one (or to the end), by command code: "after_15" (status),
// "after_19" (statistics), "after_29" (welcome text), "after_31" (follow-up: its further
// report and the pause), "after_2A" (the frequency-in-use check's listening), "after_10"
// (frequency), ...
#include "instructor/device/DaviderExtensions.h"

#include "common/base/LogFileUtils.h"
#include "framework/core/Clock.h"
#include "framework/plugin/PluginHost.h"
#include "plugins/vottlehid/client/VottleHidClient.h"
#include "plugins/vottlehid/sim/SimulatedBaseStation.h"

#include "bench/common/SimulatedBaseBench.h"

#include <QCoreApplication>
#include <QMap>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using benchbase::simulator;
using benchbase::bindings;

// The course settings the start window's set-up reads: the defaults.
struct Settings : DeviceServices {
    QString prefsValue(const QString &, const QString &defaultValue) override { return defaultValue; }
    void prefsSetValue(const QString &, const QString &) override {}
};

void BM_BaseSetUpOfSessionStart(benchmark::State &state)
{
    if (!bindings().available) {
        state.SkipWithError("the VottleHid plug-in did not load from " PLUGIN_DIR);
        return;
    }
    const bool realClock = state.range(0) != 0;
    const bool replugged = state.range(1) != 0;
    QMap<QString, double> after; // ms from a command to the next, by its code
    double total = 0;
    QString lastCode;
    double lastTime = 0;
    LogFileUtils::setObserver([&](const QString &kind, const QString &text, bool) {
        if (kind != QLatin1String("Comms") || !text.startsWith(QLatin1String("TX")))
            return;
        const double now = fw::microseconds();
        if (!lastCode.isEmpty())
            after[lastCode] += (now - lastTime) / 1000.0;
        // "TX : 001 021 000 ...": the command code is the second byte, in decimal.
        const int code = text.section(QLatin1Char(' '), 3, 3).toInt();
        lastCode = QStringLiteral("after_") + QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
        lastTime = now;
    });
    for (auto _ : state) {
        std::unique_ptr<fw::ScopedVirtualClock> clock;
        if (!realClock)
            clock = std::make_unique<fw::ScopedVirtualClock>();
        simulator().model().setGeneration(basesim::Generation::Newer);
        simulator().model().setFirmware(3, 1);
        simulator().replug();
        ProgramState app;
        Settings settings;
        DaviderExtensions link(&bindings(), app, settings);
        if (replugged) {
            state.PauseTiming();
            (void)link.DaviderBase(true);
            simulator().replug();
            state.ResumeTiming();
        }
        lastCode.clear();
        after.clear();
        const double start = fw::microseconds();
        const VTDWrapperRef base = link.DaviderBase(true);
        const double end = fw::microseconds();
        if (!lastCode.isEmpty())
            after[lastCode] += (end - lastTime) / 1000.0;
        lastCode.clear();
        total += (end - start) / 1000.0;
        if (!base) {
            state.SkipWithError("no simulated base");
            break;
        }
    }
    LogFileUtils::setObserver(nullptr);
    const double n = double(state.iterations());
    state.counters["setup_ms"] = total / n;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it)
        state.counters[it.key().toStdString()] = it.value() / n;
}
BENCHMARK(BM_BaseSetUpOfSessionStart)
    ->ArgNames({"real_clock", "replugged"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// "Retry" after the base was pulled out and plugged in again: from the teacher's answer to the
// end of the handling (the base set up and taking commands), on the virtual clock; through the
// lost-base alert (arg 0) or the acquisition's own alert, as the command bar meets it (arg 1).
struct RetryServices : Settings {
    double answeredAt = 0;
    bool lostBaseAlert(AlertKind, bool) override
    {
        simulator().plug();
        answeredAt = fw::microseconds();
        return true;
    }
};

void BM_RetryAfterReplug(benchmark::State &state)
{
    if (!bindings().available) {
        state.SkipWithError("the VottleHid plug-in did not load from " PLUGIN_DIR);
        return;
    }
    const bool acquisition = state.range(0) != 0;
    double total = 0;
    for (auto _ : state) {
        fw::ScopedVirtualClock clock;
        simulator().model().setGeneration(basesim::Generation::Newer);
        simulator().model().setFirmware(3, 1);
        simulator().replug();
        ProgramState app;
        RetryServices services;
        DaviderExtensions link(&bindings(), app, services);
        state.PauseTiming();
        (void)link.DaviderBase(true);
        simulator().unplug();
        state.ResumeTiming();
        if (acquisition)
            (void)link.DaviderBase(true);
        else
            link.AlertNoBase(false);
        total += (fw::microseconds() - services.answeredAt) / 1000.0;
        if (!link.lastBase) {
            state.SkipWithError("the base was not taken back");
            break;
        }
    }
    state.counters["retry_ms"] = total / double(state.iterations());
}
BENCHMARK(BM_RetryAfterReplug)->ArgName("acquisition")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) { return benchbase::runWithApplication(argc, argv); }

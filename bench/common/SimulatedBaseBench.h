// What the benchmarks that drive the simulated base share: the one simulated base station,
// offered to the VottleHid plug-in as its transport, the plug-in's bound members, the
// percentile of a run's samples and a main with an application object. A target that
// includes this defines PLUGIN_DIR, the folder the plug-in is built into.
#pragma once

#include "framework/plugin/PluginHost.h"
#include "plugins/vottlehid/client/VottleHidClient.h"
#include "plugins/vottlehid/sim/SimulatedBaseStation.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace benchbase {

inline basesim::SimulatedBaseStation &simulator()
{
    static auto *station = [] {
        auto *s = new basesim::SimulatedBaseStation;
        fw::plugin::PluginHost::instance().setService(QString::fromLatin1(vottlehid::kTransportService), s);
        return s;
    }();
    return *station;
}

inline const vottlehid::VottleHidBindings &bindings()
{
    static vottlehid::VottleHidBindings *b = [] {
        simulator();
        fw::plugin::PluginHost::instance().loadFolder(QStringLiteral(PLUGIN_DIR));
        auto *bound = new vottlehid::VottleHidBindings;
        fw::plugin::Binder binder;
        bound->bind(binder);
        return bound;
    }();
    return *b;
}

// The sample at fraction p of the sorted samples (p 1 gives the largest); -1 for none.
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[size_t(p * double(v.size() - 1))];
}

// A benchmark program's main: the runs need an event loop's application object.
inline int runWithApplication(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchbase

// What the benchmarks that drive the simulated base share: the one simulated base station,
// offered to the VottleHid plug-in as its transport, the plug-in's bound members, the
// percentile of a run's samples and a main with an application object. A target that
// includes this defines PLUGIN_DIR, the folder the plug-in is built into.
#pragma once

#include "plugins/vottlehid/sim/InProcessBase.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace benchbase {

inline basesim::SimulatedBaseStation &simulator() { return basesim::inProcessStation(); }
inline const vottlehid::VottleHidBindings &bindings() { return basesim::inProcessBindings(QStringLiteral(PLUGIN_DIR)); }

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

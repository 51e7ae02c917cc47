// The one simulated base of an in-process run (a test or a benchmark): offered to the
// VottleHid plug-in as its transport, and the plug-in's members bound once it is loaded from
// the given folder. Both stand for the whole run.
#pragma once

#include "framework/plugin/PluginHost.h"
#include "plugins/vottlehid/client/VottleHidClient.h"
#include "plugins/vottlehid/sim/SimulatedBaseStation.h"

namespace basesim {

inline SimulatedBaseStation &inProcessStation()
{
    static auto *station = [] {
        auto *s = new SimulatedBaseStation;
        fw::plugin::PluginHost::instance().setService(QString::fromLatin1(vottlehid::kTransportService), s);
        return s;
    }();
    return *station;
}

inline const vottlehid::VottleHidBindings &inProcessBindings(const QString &pluginFolder)
{
    static vottlehid::VottleHidBindings *b = [&pluginFolder] {
        inProcessStation();
        fw::plugin::PluginHost::instance().loadFolder(pluginFolder);
        auto *bound = new vottlehid::VottleHidBindings;
        fw::plugin::Binder binder;
        bound->bind(binder);
        return bound;
    }();
    return *b;
}

} // namespace basesim

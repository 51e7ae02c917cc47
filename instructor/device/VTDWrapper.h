// The program's wrappers of the VottleHid classes: VTDWrapper is one base station
// (VottleDevice), VTDMgrWrapper finds them (VottleDeviceManager). The object identity of a
// VTDWrapper identifies a base: the manager hands out the same wrapper for as long as the
// plug-in hands out the same device object, and a new one after the base was re-plugged.
#pragma once

#include "plugins/vottlehid/client/VottleHidClient.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

class VTDWrapper {
public:
    VTDWrapper(fw::plugin::ObjectRef device, const vottlehid::VottleHidBindings *bindings)
        : obj(std::move(device)), m_bindings(bindings)
    {
    }

    void LogCall() {}
    // The number of reports the plug-in holds for this base (the device's own count).
    std::int32_t messagesWaiting() const;
    bool sendMessage(const QByteArray &report) const;
    // The next report, waiting at most `milliseconds`; a null array when none came.
    QByteArray waitForMessage(std::int32_t milliseconds, bool flag = false) const;

    const fw::plugin::ObjectRef obj;

private:
    const vottlehid::VottleHidBindings *m_bindings;
};

using VTDWrapperRef = std::shared_ptr<VTDWrapper>;

class VTDMgrWrapper {
public:
    // Creates a VottleDeviceManager (null when the plug-in is not available: no devices).
    explicit VTDMgrWrapper(const vottlehid::VottleHidBindings *bindings);

    VTDWrapperRef device(std::int32_t index);
    std::int32_t deviceCount();

    fw::plugin::ObjectRef obj;
    VTDWrapperRef wrapper;

private:
    const vottlehid::VottleHidBindings *m_bindings;
};

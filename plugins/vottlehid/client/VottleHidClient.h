// The VottleHid members as the instructor program binds them at start-up, by their exact
// declaration strings. Bind once after PluginHost::loadFolder; when the VottleHid library is
// missing every member stays unbound and newManager() gives null, which callers treat as
// "no base station found". A library that is present but lacks a declaration is a start-up
// error (Binder::errors names it).
#pragma once

#include "framework/plugin/Binding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vottlehid {

struct VottleHidBindings {
    static constexpr const char *kPlugin = "VottleHid";
    using Object = fw::plugin::ObjectRef;
    template <class S>
    using Method = fw::plugin::Method<S>;

    // VottleDeviceManager
    Method<Object(Object, std::int32_t)> managerDevice;           // Device(index)
    Method<std::int32_t(Object)> managerDeviceCount;              // DeviceCount()
    Method<QByteArray(Object, std::int32_t)> managerWaitForMessage; // WaitForMessage(time)
    Method<std::int32_t(Object)> managerMessageWiting;            // MessageWiting()
    // VottleDevice
    Method<bool(Object, QByteArray)> deviceSendMessage;           // SendMessage(message)
    Method<QByteArray(Object, std::int32_t)> deviceWaitForMessage; // WaitForMessage(time)
    Method<QString(Object)> deviceName;                           // name
    Method<std::int32_t(Object)> deviceMessagesWaiting;           // messagesWaiting
    bool available = false; // the library is loaded and every member is bound

    // Binds every member through the binder (its errors() collect what is missing).
    void bind(fw::plugin::Binder &binder);
    // A new VottleDeviceManager; null when the plug-in is not available.
    Object newManager() const;

    // Every binding key used above, constructors, destructors and getters included.
    static QStringList declarations();
};

} // namespace vottlehid

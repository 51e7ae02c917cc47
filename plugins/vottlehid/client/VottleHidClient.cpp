/*
 * Looks up the plug-in's members by key strings and keeps the results as callable bindings. A
 * successful bind() sets the flag that newManager() checks before it asks the plug-in host for an
 * object, so bind() has to run first. declarations() gives out the same keys as a list, built from
 * the constants that bind() uses.
 */
#include "plugins/vottlehid/client/VottleHidClient.h"

namespace vottlehid {

namespace {
const char *const kManagerDevice = "VottleDeviceManager.Device(index as Integer) As VottleDevice";
const char *const kManagerDeviceCount = "VottleDeviceManager.DeviceCount() As Integer";
const char *const kManagerWait = "VottleDeviceManager.WaitForMessage(time as Integer = 1) As MemoryBlock";
const char *const kManagerWiting = "VottleDeviceManager.MessageWiting() As Integer";
const char *const kDeviceSend = "VottleDevice.SendMessage(message As MemoryBlock) As Boolean";
const char *const kDeviceWait = "VottleDevice.WaitForMessage(time as Integer = 1) As MemoryBlock";
const char *const kDeviceName = "VottleDevice.name.Get";
const char *const kDeviceWaiting = "VottleDevice.messagesWaiting.Get";
// These have no binding member of their own; bind() just requires that they exist.
const char *const kLifecycle[] = {"VottleDevice.__init", "VottleDevice.__exit",
                                  "VottleDeviceManager.__init", "VottleDeviceManager.__exit"};
} // namespace

void VottleHidBindings::bind(fw::plugin::Binder &binder)
{
    // The binder may already hold errors from earlier bindings, so success is judged by whether
    // the count has grown.
    const int errorsBefore = int(binder.errors().size());
    const QString p = QString::fromLatin1(kPlugin);
    managerDevice = binder.method<Object(Object, std::int32_t)>(p, kManagerDevice);
    managerDeviceCount = binder.method<std::int32_t(Object)>(p, kManagerDeviceCount);
    managerWaitForMessage = binder.method<QByteArray(Object, std::int32_t)>(p, kManagerWait);
    managerMessageWiting = binder.method<std::int32_t(Object)>(p, kManagerWiting);
    deviceSendMessage = binder.method<bool(Object, QByteArray)>(p, kDeviceSend);
    deviceWaitForMessage = binder.method<QByteArray(Object, std::int32_t)>(p, kDeviceWait);
    deviceName = binder.method<QString(Object)>(p, kDeviceName);
    deviceMessagesWaiting = binder.method<std::int32_t(Object)>(p, kDeviceWaiting);
    bool lifecycle = true;
    // require() stands on the left of && so that it still runs after a key has failed, which lets
    // one pass check the whole list.
    for (const char *key : kLifecycle)
        lifecycle = binder.require(p, key) && lifecycle;
    // The isBound() test covers a missing library, where the members stay unbound even if no error
    // was added.
    available = lifecycle && binder.errors().size() == errorsBefore && managerDevice.isBound();
}

fw::plugin::ObjectRef VottleHidBindings::newManager() const
{
    if (!available)
        return {};
    return fw::plugin::PluginHost::instance().newInstance(QStringLiteral("VottleDeviceManager"));
}

QStringList VottleHidBindings::declarations()
{
    QStringList keys = {kManagerDevice, kManagerDeviceCount, kManagerWait, kManagerWiting,
                        kDeviceSend,    kDeviceWait,         kDeviceName,  kDeviceWaiting};
    for (const char *key : kLifecycle)
        keys << QString::fromLatin1(key);
    return keys;
}

} // namespace vottlehid

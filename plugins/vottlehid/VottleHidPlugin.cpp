// The VottleHid plug-in: registers VottleDevice and VottleDeviceManager with the host and
// forwards their members to the core. Every member catches everything: nothing unwinds into
// the host.
#include "framework/plugin/PluginAbi.h"
#include "plugins/vottlehid/HidapiTransport.h"
#include "plugins/vottlehid/VottleHidCore.h"

#include <memory>

using vottlehid::VottleHidCore;

namespace {

const fw_plugin_host *g_host = nullptr;
std::unique_ptr<vottlehid::Transport> g_ownTransport;
std::unique_ptr<VottleHidCore> g_core;

// The core, made on first use with the program's transport when it put one in place.
VottleHidCore *core()
{
    if (!g_core && g_host) {
        auto *transport = static_cast<vottlehid::Transport *>(g_host->service(vottlehid::kTransportService));
        if (!transport) {
            g_ownTransport = vottlehid::makeHidapiTransport();
            transport = g_ownTransport.get();
        }
        g_core = std::make_unique<VottleHidCore>(g_host, transport);
    }
    return g_core.get();
}

template <class R, class F>
R guarded(R fallback, F &&f) noexcept
{
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

// VottleDeviceManager

void managerConstructor(fw_plugin_object *) noexcept
{
    guarded(0, [] {
        if (auto *c = core())
            c->managerCreated();
        return 0;
    });
}

void managerDestructor(fw_plugin_object *) noexcept
{
    guarded(0, [] {
        if (g_core)
            g_core->managerDestroyed();
        return 0;
    });
}

fw_plugin_object *managerDevice(fw_plugin_object *, int32_t index) noexcept
{
    return guarded<fw_plugin_object *>(nullptr, [&] { return g_core ? g_core->device(index) : nullptr; });
}

int32_t managerDeviceCount(fw_plugin_object *) noexcept
{
    return guarded<int32_t>(0, [] { return g_core ? g_core->deviceCount() : 0; });
}

fw_plugin_memblock *managerWaitForMessage(fw_plugin_object *, int32_t time) noexcept
{
    return guarded<fw_plugin_memblock *>(nullptr, [&] {
        return g_core ? g_core->managerWaitForMessage(time) : nullptr;
    });
}

int32_t managerMessagesWaiting(fw_plugin_object *) noexcept
{
    return guarded<int32_t>(0, [] { return g_core ? g_core->managerMessagesWaiting() : 0; });
}

// VottleDevice

void deviceConstructor(fw_plugin_object *) noexcept {}

void deviceDestructor(fw_plugin_object *self) noexcept
{
    guarded(0, [&] {
        if (g_core)
            g_core->deviceDestroyed(self);
        return 0;
    });
}

fw_plugin_string *deviceName(fw_plugin_object *) noexcept
{
    return guarded<fw_plugin_string *>(nullptr, [] {
        return g_host ? g_host->newString(VottleHidCore::kDeviceName, -1) : nullptr;
    });
}

int32_t deviceMessagesWaiting(fw_plugin_object *self) noexcept
{
    return guarded<int32_t>(0, [&] { return g_core ? g_core->messagesWaiting(self) : 0; });
}

bool deviceSendMessage(fw_plugin_object *self, fw_plugin_memblock *message) noexcept
{
    return guarded(false, [&] { return g_core ? g_core->sendMessage(self, message) : false; });
}

fw_plugin_memblock *deviceWaitForMessage(fw_plugin_object *self, int32_t time) noexcept
{
    return guarded<fw_plugin_memblock *>(nullptr, [&] {
        return g_core ? g_core->waitForMessage(self, time) : nullptr;
    });
}

template <class F>
fw_plugin_function fn(F *f)
{
    return reinterpret_cast<fw_plugin_function>(f);
}

} // namespace

extern "C" FW_PLUGIN_EXPORT int32_t fw_plugin_entry(const fw_plugin_host *host)
{
    return guarded<int32_t>(0, [&] {
        if (!host || host->version != FW_PLUGIN_INTERFACE_VERSION
            || host->size < int32_t(sizeof(fw_plugin_host)))
            return 0;
        g_core.reset();
        g_ownTransport.reset();
        g_host = host;

        static const fw_plugin_property_def deviceProperties[] = {
            {"name", "string", "General", fn(&deviceName)},
            {"messagesWaiting", "Integer", "General", fn(&deviceMessagesWaiting)},
        };
        static const fw_plugin_method_def deviceMethods[] = {
            {"SendMessage(message As MemoryBlock) As Boolean", fn(&deviceSendMessage)},
            {"WaitForMessage(time as Integer = 1) As MemoryBlock", fn(&deviceWaitForMessage)},
        };
        static const fw_plugin_class_def deviceClass = {
            FW_PLUGIN_INTERFACE_VERSION, "VottleDevice", nullptr, &deviceConstructor,
            &deviceDestructor, deviceProperties, 2, deviceMethods, 2,
        };
        static const fw_plugin_method_def managerMethods[] = {
            {"Device(index as Integer) As VottleDevice", fn(&managerDevice)},
            {"DeviceCount() As Integer", fn(&managerDeviceCount)},
            {"WaitForMessage(time as Integer = 1) As MemoryBlock", fn(&managerWaitForMessage)},
            {"MessageWiting() As Integer", fn(&managerMessagesWaiting)},
        };
        static const fw_plugin_class_def managerClass = {
            FW_PLUGIN_INTERFACE_VERSION, "VottleDeviceManager", nullptr, &managerConstructor,
            &managerDestructor, nullptr, 0, managerMethods, 4,
        };
        host->registerClass(&deviceClass);
        host->registerClass(&managerClass);
        return int32_t(FW_PLUGIN_INTERFACE_VERSION);
    });
}

extern "C" FW_PLUGIN_EXPORT void fw_plugin_shutdown(void)
{
    guarded(0, [] {
        g_core.reset();
        g_ownTransport.reset();
        g_host = nullptr;
        return 0;
    });
}

// The Capturo plug-in: two global methods over the X11 capture of Capture.h.
#include "framework/plugin/PluginAbi.h"
#include "plugins/capturo/Capture.h"

namespace {

// Borrowed from the host: set when the plug-in is entered, null again after shutdown, and checked
// before each grab.
const fw_plugin_host *g_host = nullptr;

// No exception may cross the C interface, so every failure becomes a null picture. The last
// argument is the row length in bytes: 80 pixels give 320.
fw_plugin_picture *screenGrab(uint32_t displayIndex) noexcept
{
    try {
        capturo::Grab grab;
        if (!g_host || !capturo::grabMonitor(displayIndex, &grab))
            return nullptr;
        return g_host->newPictureXRGB(grab.width, grab.height, grab.pixels, grab.width * 4);
    } catch (...) {
        return nullptr;
    }
}

uint32_t screenGrabCount() noexcept
{
    try {
        return uint32_t(capturo::activeMonitors().size());
    } catch (...) {
        return 0;
    }
}

} // namespace

extern "C" FW_PLUGIN_EXPORT int32_t fw_plugin_entry(const fw_plugin_host *host)
{
    // The version is read before the size; a host that fails either test gets 0 and no methods.
    if (!host || host->version != FW_PLUGIN_INTERFACE_VERSION
        || host->size < int32_t(sizeof(fw_plugin_host)))
        return 0;
    g_host = host;
    // Static, because the host is handed pointers to these entries and they must outlive this
    // call.
    static const fw_plugin_method_def methods[] = {
        {"ScreenGrab(displayIndex as UInt32) as Picture",
         reinterpret_cast<fw_plugin_function>(&screenGrab)},
        {"ScreenGrabCount() as UInt32", reinterpret_cast<fw_plugin_function>(&screenGrabCount)},
    };
    for (const auto &method : methods)
        host->registerMethod(&method);
    return FW_PLUGIN_INTERFACE_VERSION;
}

extern "C" FW_PLUGIN_EXPORT void fw_plugin_shutdown(void) { g_host = nullptr; }

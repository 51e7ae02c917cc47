/*
 * Binds the two capture methods by their declaration strings, which must match those the plug-in
 * registers; declarations() returns the same strings, so the two cannot drift apart.
 */
#include "plugins/capturo/client/CapturoClient.h"

namespace capturo {

namespace {
const char *const kScreenGrab = "ScreenGrab(displayIndex as UInt32) as Picture";
const char *const kScreenGrabCount = "ScreenGrabCount() as UInt32";
} // namespace

void CapturoBindings::bind(fw::plugin::Binder &binder)
{
    const QString p = QString::fromLatin1(kPlugin);
    screenGrab = binder.method<QImage(std::uint32_t)>(p, kScreenGrab);
    screenGrabCount = binder.method<std::uint32_t()>(p, kScreenGrabCount);
}

QStringList CapturoBindings::declarations() { return {kScreenGrab, kScreenGrabCount}; }

} // namespace capturo

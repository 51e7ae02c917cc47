// The Capturo members as the instructor program binds them at start-up. When the Capturo
// library is missing, screenGrab stays unbound and returns a null picture (no capture).
#pragma once

#include "framework/plugin/Binding.h"

#include <QImage>
#include <QStringList>

namespace capturo {

struct CapturoBindings {
    static constexpr const char *kPlugin = "Capturo";
    fw::plugin::Method<QImage(std::uint32_t)> screenGrab;       // ScreenGrab(displayIndex)
    fw::plugin::Method<std::uint32_t()> screenGrabCount;        // ScreenGrabCount()

    void bind(fw::plugin::Binder &binder);
    static QStringList declarations();
};

} // namespace capturo

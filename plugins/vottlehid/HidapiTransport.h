// Base stations through hidapi (hidraw): vendor 0x1881, product 0x0150, top-level collection
// usage page 12, usage 1. One reader thread per opened base fills the plug-in's queue.
// It needs real hardware, so it has no automated test; keep it thin.
#pragma once

#include "plugins/vottlehid/Transport.h"

#include <memory>

namespace vottlehid {

std::unique_ptr<Transport> makeHidapiTransport();

} // namespace vottlehid

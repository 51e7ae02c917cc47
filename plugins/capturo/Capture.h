// Display capture over X11: the active monitors as XRandR lists them (at most 32, the primary
// one first, then the others in XRandR's order, which is also the order of the UI layer's
// screen list), each read whole with XGetImage into 32-bit XRGB pixels, top row first.
// Everything fails soft: no X display (a Wayland session without X), no such monitor or a
// failed read give nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace capturo {

inline constexpr int kMaxDisplays = 32;

struct MonitorRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

// The active monitors of the X display named by $DISPLAY; empty without one.
std::vector<MonitorRect> activeMonitors();

// One monitor's pixels. The buffer is kept between calls and only ever grows.
struct Grab {
    int width = 0;
    int height = 0;
    const std::uint32_t *pixels = nullptr; // width * height words, rows back to back
};
// False when the index is not below the number of monitors or the read fails.
bool grabMonitor(std::uint32_t index, Grab *out);

} // namespace capturo

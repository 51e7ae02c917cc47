/*
 * Lists the monitors of an X display and copies one of them into 32-bit pixels. Both public
 * functions open their own connection and close it on return, so a changed $DISPLAY or monitor
 * layout is seen at the next call. grabMonitor() checks its index against a fresh monitorsOf()
 * list, reads the rectangle under an ErrorTrap and converts it. The pixel buffer and the error
 * flag are shared by the whole process without a lock, so calls must not overlap.
 */
#include "plugins/capturo/Capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace capturo {

namespace {

// Read back into this buffer; it grows when a larger monitor is read, never shrinks.
std::vector<std::uint32_t> g_grabBuffer;

struct DisplayCloser {
    void operator()(Display *d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// An empty DISPLAY counts as unset. A server that cannot be reached gives an empty pointer too.
DisplayPtr openDisplay()
{
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    return DisplayPtr(XOpenDisplay(name));
}

// X errors during a capture (a monitor that went away, a bad rectangle) must not end the
// program, which is what Xlib's own handler does: this one only notes them.
bool g_xError = false;
int noteError(Display *, XErrorEvent *)
{
    g_xError = true;
    return 0;
}

// Xlib has one error handler for the whole process, so the trap puts the previous one back. It
// must be destroyed before its display is closed, because the destructor still talks to it;
// callers therefore declare it after the DisplayPtr.
class ErrorTrap {
public:
    explicit ErrorTrap(Display *display) : m_display(display)
    {
        g_xError = false;
        m_previous = XSetErrorHandler(&noteError);
    }
    ~ErrorTrap()
    {
        // Errors arrive after the request that caused them. Waiting for the server here lets late
        // ones reach noteError() and not the handler restored next.
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    // Makes the round trip first, so that the answer covers every request sent so far. Once set,
    // the flag stays set for the rest of the trap's life.
    bool failed()
    {
        XSync(m_display, False);
        return g_xError;
    }

private:
    Display *m_display;
    int (*m_previous)(Display *, XErrorEvent *);
};

std::vector<MonitorRect> monitorsOf(Display *display)
{
    std::vector<MonitorRect> list;
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // XRRGetMonitors needs RandR 1.5: 1.4 goes to the fallback below, 1.5 and 2.0 pass.
    if (XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor)
        && (major > 1 || (major == 1 && minor >= 5))) {
        ErrorTrap trap(display);
        int count = 0;
        XRRMonitorInfo *monitors = XRRGetMonitors(display, root, True, &count);
        if (monitors) {
            for (int i = 0; i < count; ++i)
                if (monitors[i].width > 0 && monitors[i].height > 0)
                    list.push_back({monitors[i].x, monitors[i].y, monitors[i].width,
                                    monitors[i].height, monitors[i].primary != 0});
            XRRFreeMonitors(monitors);
        }
        // After an error the list is dropped whole and the fallback takes over: the entire screen
        // as a single primary monitor.
        if (trap.failed())
            list.clear();
    }
    if (list.empty())
        list.push_back({0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen), true});
    // Primary first, the others in their old order: A, B (primary), C becomes B, A, C. This
    // precedes the cut to kMaxDisplays, so the primary monitor is never the one cut off.
    std::stable_partition(list.begin(), list.end(), [](const MonitorRect &m) { return m.primary; });
    if (list.size() > std::size_t(kMaxDisplays))
        list.resize(kMaxDisplays);
    return list;
}

// The shift that brings a channel mask's top bit to bit 7, and its width.
void maskShape(unsigned long mask, int *shift, int *bits)
{
    *shift = 0;
    *bits = 0;
    // A zero mask would keep the first loop below running for ever. For 0x7e0 the loops count 5
    // zero bits below the mask and 6 bits in it.
    if (!mask)
        return;
    while (!(mask & 1)) {
        mask >>= 1;
        ++*shift;
    }
    while (mask & 1) {
        mask >>= 1;
        ++*bits;
    }
}

// Brings a channel of any width to 0..255. Wider ones keep their top 8 bits; narrower ones are
// scaled with rounding, so that full stays full: of 5 bits, 31 gives 255 and 16 gives (16 * 255 +
// 15) / 31 = 132. Zero bits return early, as max would be 0 and divide.
std::uint32_t channel(unsigned long pixel, unsigned long mask, int shift, int bits)
{
    if (!bits)
        return 0;
    const unsigned long v = (pixel & mask) >> shift;
    if (bits >= 8)
        return std::uint32_t(v >> (bits - 8));
    const unsigned long max = (1ul << bits) - 1;
    return std::uint32_t((v * 255 + max / 2) / max);
}

} // namespace

std::vector<MonitorRect> activeMonitors()
{
    DisplayPtr display = openDisplay();
    return display ? monitorsOf(display.get()) : std::vector<MonitorRect>{};
}

bool grabMonitor(std::uint32_t index, Grab *out)
{
    DisplayPtr display = openDisplay();
    if (!display || !out)
        return false;
    Display *d = display.get();
    const std::vector<MonitorRect> monitors = monitorsOf(d);
    if (index >= monitors.size())
        return false;
    MonitorRect m = monitors[index];

    // Only the part of the monitor inside the root window can be read.
    const int screen = DefaultScreen(d);
    const int rootWidth = DisplayWidth(d, screen);
    const int rootHeight = DisplayHeight(d, screen);
    // A monitor 1920 wide at x = 1920 needs a root at least 3840 wide. One that sticks out is
    // refused whole, not clipped.
    if (m.x < 0 || m.y < 0 || m.x + m.width > rootWidth || m.y + m.height > rootHeight)
        return false;

    ErrorTrap trap(d);
    XImage *image = XGetImage(d, RootWindow(d, screen), m.x, m.y, unsigned(m.width),
                              unsigned(m.height), AllPlanes, ZPixmap);
    if (trap.failed() || !image) {
        if (image)
            XDestroyImage(image);
        return false;
    }

    const std::size_t words = std::size_t(m.width) * std::size_t(m.height);
    if (g_grabBuffer.size() < words)
        g_grabBuffer.resize(words);
    std::uint32_t *dst = g_grabBuffer.data();

    const bool nativeOrder = image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    // Pixels already laid out as 0xRRGGBB in this machine's byte order are copied as they are, top
    // byte included. The copy goes row by row because bytes_per_line may hold padding that the
    // output must not have.
    if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00
        && image->blue_mask == 0xff && nativeOrder) {
        for (int y = 0; y < m.height; ++y)
            std::memcpy(dst + std::size_t(y) * std::size_t(m.width),
                        image->data + std::size_t(y) * std::size_t(image->bytes_per_line),
                        std::size_t(m.width) * 4);
    } else {
        int rs, rb, gs, gb, bs, bb;
        maskShape(image->red_mask, &rs, &rb);
        maskShape(image->green_mask, &gs, &gb);
        maskShape(image->blue_mask, &bs, &bb);
        for (int y = 0; y < m.height; ++y) {
            for (int x = 0; x < m.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                dst[std::size_t(y) * std::size_t(m.width) + std::size_t(x)] =
                    (channel(p, image->red_mask, rs, rb) << 16)
                    | (channel(p, image->green_mask, gs, gb) << 8)
                    | channel(p, image->blue_mask, bs, bb);
            }
        }
    }
    XDestroyImage(image);
    out->width = m.width;
    out->height = m.height;
    // The caller borrows the shared buffer: the next grab overwrites it and may move it, so the
    // pixels have to be used or copied before then.
    out->pixels = dst;
    return true;
}

} // namespace capturo

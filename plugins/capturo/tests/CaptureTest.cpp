// Capturo on a real X server: CTest runs this program through with-xvfb.sh, which starts
// Xvfb and sets DISPLAY. A window with a known pattern is drawn with Xlib and captured
// through the plug-in as the program binds it.
#include "framework/plugin/Binding.h"
#include "framework/plugin/PluginHost.h"
#include "plugins/capturo/Capture.h"
#include "plugins/capturo/client/CapturoClient.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Xlib last: its macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

using fw::plugin::PluginHost;

namespace {

// Loads the library and binds its methods on first use, then shares them among the tests. Loading
// has to precede bind(). The result of the load is not looked at here; tests that depend on it
// assert isBound().
capturo::CapturoBindings &capture()
{
    static capturo::CapturoBindings bindings = [] {
        PluginHost::instance().load(QStringLiteral(PLUGIN_DIR "/Capturo.so"));
        fw::plugin::Binder binder;
        capturo::CapturoBindings b;
        b.bind(binder);
        return b;
    }();
    return bindings;
}

// A window at a known place, its four quarters red, green (top), blue, white (bottom).
class PatternWindow {
public:
    static constexpr int kX = 100, kY = 60, kWidth = 80, kHeight = 40;

    // Returns with the pattern already on the screen, or with a null display when there is no
    // server, which the tests check before going on.
    PatternWindow()
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        const int screen = DefaultScreen(m_display);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True; // placed exactly where asked
        attributes.background_pixel = BlackPixel(m_display, screen);
        m_window = XCreateWindow(m_display, RootWindow(m_display, screen), kX, kY, kWidth, kHeight,
                                 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &attributes);
        // Events are selected before the window is mapped; otherwise the Expose could pass unseen
        // and the loop below would wait for ever.
        XSelectInput(m_display, m_window, ExposureMask | StructureNotifyMask);
        XMapRaised(m_display, m_window);
        XEvent event;
        // Drawing on a window that is not yet visible would be lost, so other events are discarded
        // until the first Expose.
        do
            XNextEvent(m_display, &event);
        while (event.type != Expose);

        GC gc = XCreateGC(m_display, m_window, 0, nullptr);
        // Each entry is a 16-bit-per-channel colour and the quarter's top-left corner. With an 80
        // by 40 window a quarter is 40 by 20.
        const struct {
            unsigned short r, g, b;
            int x, y;
        } quarters[] = {{0xffff, 0, 0, 0, 0},
                        {0, 0xffff, 0, kWidth / 2, 0},
                        {0, 0, 0xffff, 0, kHeight / 2},
                        {0xffff, 0xffff, 0xffff, kWidth / 2, kHeight / 2}};
        for (const auto &q : quarters) {
            XColor colour{};
            colour.red = q.r;
            colour.green = q.g;
            colour.blue = q.b;
            // The server returns the pixel value for this colour, so the pattern does not depend
            // on the screen's pixel layout.
            XAllocColor(m_display, DefaultColormap(m_display, screen), &colour);
            XSetForeground(m_display, gc, colour.pixel);
            XFillRectangle(m_display, m_window, gc, q.x, q.y, kWidth / 2, kHeight / 2);
        }
        XFreeGC(m_display, gc);
        // The capture uses a connection of its own, so the server must have finished this drawing
        // before the constructor returns.
        XSync(m_display, False);
    }
    ~PatternWindow()
    {
        if (m_display) {
            XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
    }
    Display *display() const { return m_display; }

private:
    Display *m_display = nullptr;
    Window m_window = 0;
};

// Checks the pattern in a picture whose pixel (ox, oy) is the window's top-left corner.
void expectPattern(const QImage &picture, int ox, int oy)
{
    // Samples lie in the middle of each quarter, at x 20 or 60 and y 10 or 30, away from the
    // edges. Expected values carry ff on top because the picture is opaque.
    const int w = PatternWindow::kWidth, h = PatternWindow::kHeight;
    EXPECT_EQ(picture.pixel(ox + w / 4, oy + h / 4), 0xffff0000u);
    EXPECT_EQ(picture.pixel(ox + 3 * w / 4, oy + h / 4), 0xff00ff00u);
    EXPECT_EQ(picture.pixel(ox + w / 4, oy + 3 * h / 4), 0xff0000ffu);
    EXPECT_EQ(picture.pixel(ox + 3 * w / 4, oy + 3 * h / 4), 0xffffffffu);
    // the exact corners: top row first, no row or column off
    EXPECT_EQ(picture.pixel(ox, oy), 0xffff0000u);
    EXPECT_EQ(picture.pixel(ox + w - 1, oy + h - 1), 0xffffffffu);
}

// Changes DISPLAY for one scope and puts it back afterwards. A null value removes the variable,
// which is a different case from setting it to "".
class ScopedDisplay {
public:
    explicit ScopedDisplay(const char *value)
    {
        const char *old = std::getenv("DISPLAY");
        m_had = old != nullptr;
        // The text is copied because the setenv below may invalidate the pointer that getenv gave.
        if (old)
            m_old = old;
        if (value)
            setenv("DISPLAY", value, 1);
        else
            unsetenv("DISPLAY");
    }
    ~ScopedDisplay()
    {
        if (m_had)
            setenv("DISPLAY", m_old.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    bool m_had = false;
    std::string m_old;
};

} // namespace

TEST(Capturo, CapturesTheWholeScreenTopRowFirst)
{
    ASSERT_TRUE(capture().screenGrab.isBound());
    // Must stay alive until the last capture, since its destructor takes the pattern off the
    // screen.
    PatternWindow window;
    ASSERT_NE(window.display(), nullptr) << "no X server (run through with-xvfb.sh)";
    const int screen = DefaultScreen(window.display());

    const std::uint32_t count = capture().screenGrabCount();
    EXPECT_GE(count, 1u);
    EXPECT_LE(count, 32u);
    const QImage picture = capture().screenGrab(0);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), DisplayWidth(window.display(), screen));
    EXPECT_EQ(picture.height(), DisplayHeight(window.display(), screen));
    // The picture is expected to cover the screen from its origin, so the window's screen position
    // is also its place in the picture.
    expectPattern(picture, PatternWindow::kX, PatternWindow::kY);

    // The count itself is the first index out of range. The largest value checks that a huge index
    // is refused and does not wrap to a negative one.
    EXPECT_TRUE(capture().screenGrab(count).isNull());
    EXPECT_TRUE(capture().screenGrab(0xffffffffu).isNull());
}

// A monitor that is not at the origin is read as its own rectangle; the primary one is
// listed first.
TEST(Capturo, EachMonitorIsItsOwnRectangleAndThePrimaryComesFirst)
{
    PatternWindow window;
    ASSERT_NE(window.display(), nullptr);
    Display *d = window.display();
    const Window root = DefaultRootWindow(d);
    int major = 0, minor = 0;
    // Version 1.5 gives 1 * 100 + 5 = 105; 1.4 gives 104 and skips the test.
    if (!XRRQueryVersion(d, &major, &minor) || major * 100 + minor < 105)
        GTEST_SKIP() << "the X server has no RandR 1.5 monitors";

    const Atom name = XInternAtom(d, "CAPTURO-TEST", False);
    // A monitor without outputs, laid exactly over the pattern window, so a correct grab of it
    // holds the pattern and nothing else.
    XRRMonitorInfo *monitor = XRRAllocateMonitor(d, 0);
    monitor->name = name;
    monitor->primary = True;
    monitor->x = PatternWindow::kX;
    monitor->y = PatternWindow::kY;
    monitor->width = PatternWindow::kWidth;
    monitor->height = PatternWindow::kHeight;
    monitor->mwidth = 20;
    monitor->mheight = 10;
    XRRSetMonitor(d, root, monitor);
    XFree(monitor);
    // The plug-in asks over another connection, so the server must know the new monitor before the
    // list is read.
    XSync(d, False);

    const std::vector<capturo::MonitorRect> monitors = capturo::activeMonitors();
    // The position tells whether the server took the new monitor and whether it comes first as the
    // primary one.
    const bool listed = !monitors.empty() && monitors[0].x == PatternWindow::kX;
    QImage small, whole;
    if (listed) {
        // The larger grab fills the kept buffer with more pixels than the small one needs, so a
        // small picture that used the old size or old rows would fail the pattern check.
        whole = capture().screenGrab(std::uint32_t(monitors.size() - 1)); // a larger one first
        small = capture().screenGrab(0);
    }
    // Removed before the skip and the assertions, which can leave the test early, so that the
    // monitor does not stay behind on the server.
    XRRDeleteMonitor(d, root, name);
    XSync(d, False);
    if (!listed)
        GTEST_SKIP() << "the X server does not list monitors without outputs";

    EXPECT_EQ(monitors[0].width, PatternWindow::kWidth);
    EXPECT_TRUE(monitors[0].primary);
    // The size is asserted before pixels are read from the picture, as a null or smaller one has
    // no such positions.
    ASSERT_EQ(small.size(), QSize(PatternWindow::kWidth, PatternWindow::kHeight));
    expectPattern(small, 0, 0);
    EXPECT_FALSE(whole.isNull());
    EXPECT_EQ(capture().screenGrabCount(), std::uint32_t(capturo::activeMonitors().size()));
}

TEST(Capturo, WithoutAnXDisplayThereIsNothing)
{
    // An unbound method also returns a null picture, so without this check the test could pass
    // with no plug-in loaded.
    ASSERT_TRUE(capture().screenGrab.isBound());
    // Three ways to have no display: the variable unset, empty, and naming a server that is not
    // expected to exist.
    for (const char *value : {static_cast<const char *>(nullptr), "", ":4093"}) {
        SCOPED_TRACE(value ? value : "(unset)");
        // Lives for one round of the loop, so the old value is back before the next. The loaded
        // plug-in notices the change because it reads DISPLAY at every call.
        ScopedDisplay display(value);
        EXPECT_EQ(capture().screenGrabCount(), 0u);
        EXPECT_TRUE(capture().screenGrab(0).isNull());
    }
}

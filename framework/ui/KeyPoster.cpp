#include "framework/ui/KeyPoster.h"

#include <QGuiApplication>

#include <dlfcn.h>

#include <cstdlib>

namespace fw::ui {

namespace {

struct KeyEntry {
    int code;
    unsigned long keysym;
};

// Virtual key codes of the keyboard's keys (the layout of a US keyboard) to X keysyms.
constexpr KeyEntry keyTable[] = {
    {0, 'a'},     {1, 's'},     {2, 'd'},     {3, 'f'},     {4, 'h'},     {5, 'g'},     {6, 'z'},
    {7, 'x'},     {8, 'c'},     {9, 'v'},     {11, 'b'},    {12, 'q'},    {13, 'w'},    {14, 'e'},
    {15, 'r'},    {16, 'y'},    {17, 't'},    {18, '1'},    {19, '2'},    {20, '3'},    {21, '4'},
    {22, '6'},    {23, '5'},    {24, '='},    {25, '9'},    {26, '7'},    {27, '-'},    {28, '8'},
    {29, '0'},    {30, ']'},    {31, 'o'},    {32, 'u'},    {33, '['},    {34, 'i'},    {35, 'p'},
    {37, 'l'},    {38, 'j'},    {39, '\''},   {40, 'k'},    {41, ';'},    {42, '\\'},   {43, ','},
    {44, '/'},    {45, 'n'},    {46, 'm'},    {47, '.'},    {50, '`'},
    {36, 0xff0d},  // Return
    {48, 0xff09},  // Tab
    {49, 0x20},    // space
    {51, 0xff08},  // BackSpace (the Delete key)
    {53, 0xff1b},  // Escape
    {96, 0xffc2},  // F5
    {97, 0xffc3},  // F6
    {98, 0xffc4},  // F7
    {99, 0xffc0},  // F3
    {100, 0xffc5}, // F8
    {101, 0xffc6}, // F9
    {109, 0xffc7}, // F10
    {103, 0xffc8}, // F11
    {111, 0xffc9}, // F12
    {118, 0xffc1}, // F4
    {120, 0xffbf}, // F2
    {122, 0xffbe}, // F1
    {115, 0xff50}, // Home
    {116, 0xff55}, // Page Up
    {117, 0xffff}, // Delete (forward)
    {119, 0xff57}, // End
    {121, 0xff56}, // Page Down
    {123, 0xff51}, // Left
    {124, 0xff53}, // Right
    {125, 0xff54}, // Down
    {126, 0xff52}, // Up
};

KeyPosterFunction &customPoster()
{
    static KeyPosterFunction poster;
    return poster;
}

// The few X entry points used, loaded by name.
struct XApi {
    using OpenDisplay = void *(*)(const char *);
    using KeysymToKeycode = unsigned char (*)(void *, unsigned long);
    using Flush = int (*)(void *);
    using FakeKeyEvent = int (*)(void *, unsigned int, int, unsigned long);
    using QueryExtension = int (*)(void *, int *, int *, int *, int *);

    bool loaded = false;
    void *display = nullptr;
    KeysymToKeycode keysymToKeycode = nullptr;
    Flush flush = nullptr;
    FakeKeyEvent fakeKeyEvent = nullptr;

    XApi()
    {
        const char *name = std::getenv("DISPLAY");
        if (!name || !*name)
            return;
        void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        void *xtst = x11 ? dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!xtst)
            return;
        auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
        keysymToKeycode = reinterpret_cast<KeysymToKeycode>(dlsym(x11, "XKeysymToKeycode"));
        flush = reinterpret_cast<Flush>(dlsym(x11, "XFlush"));
        fakeKeyEvent = reinterpret_cast<FakeKeyEvent>(dlsym(xtst, "XTestFakeKeyEvent"));
        auto query = reinterpret_cast<QueryExtension>(dlsym(xtst, "XTestQueryExtension"));
        if (!open || !keysymToKeycode || !flush || !fakeKeyEvent || !query)
            return;
        display = open(nullptr);
        int a = 0, b = 0, c = 0, d = 0;
        loaded = display && query(display, &a, &b, &c, &d);
    }
};

bool onX11()
{
    // Under Wayland the program runs on XWayland only when Qt chose xcb; a key posted to
    // XWayland would not reach native Wayland windows, so nothing is posted otherwise.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb");
}

} // namespace

unsigned long keysymForVirtualKey(int virtualKeyCode)
{
    for (const KeyEntry &entry : keyTable)
        if (entry.code == virtualKeyCode)
            return entry.keysym;
    return 0;
}

void setKeyPoster(KeyPosterFunction poster)
{
    customPoster() = std::move(poster);
}

bool postKeyboardEvent(int charCode, int virtualKeyCode, bool keyDown)
{
    if (customPoster())
        return customPoster()(charCode, virtualKeyCode, keyDown);
    const unsigned long keysym = keysymForVirtualKey(virtualKeyCode);
    if (!keysym || !onX11())
        return false;
    static XApi x;
    if (!x.loaded)
        return false;
    const unsigned char keycode = x.keysymToKeycode(x.display, keysym);
    if (!keycode)
        return false;
    x.fakeKeyEvent(x.display, keycode, keyDown ? 1 : 0, 0);
    x.flush(x.display);
    return true;
}

} // namespace fw::ui

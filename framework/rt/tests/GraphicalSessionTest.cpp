#include "framework/rt/GraphicalSession.h"

#include <gtest/gtest.h>


TEST(GraphicalSession, WhatEachPlatformNeeds)
{
    struct Case { const char *platform, *display, *wayland; bool usable; } cases[] = {
        {"", "", "", false},
        {"", ":0", "", true},
        {"", "", "wayland-0", true},
        {"xcb", "", "wayland-0", false},
        {"xcb", ":99", "", true},
        {"wayland", ":0", "", false},
        {"wayland-egl", "", "wayland-1", true},
        {"offscreen", "", "", true},
        {"minimal", "", "", true},
        {"xcb;offscreen", "", "", false},
        {"", "  ", "", false},
    };
    for (const Case &c : cases) {
        const QString why = fw::missingGraphicalSession("Vottle", c.platform, c.display, c.wayland);
        EXPECT_EQ(why.isEmpty(), c.usable) << c.platform << "|" << c.display << "|" << c.wayland;
        if (!c.usable) {
            EXPECT_TRUE(why.startsWith("Vottle needs a graphical session: X11, or Wayland with XWayland."));
        }
    }
}

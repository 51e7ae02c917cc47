#include "framework/ui/KeyPoster.h"

#include <gtest/gtest.h>

#include <vector>

TEST(KeyPoster, VirtualKeysMapToXKeysyms)
{
    const std::pair<int, unsigned long> cases[] = {
        {123, 0xff51}, {124, 0xff53}, {125, 0xff54}, {126, 0xff52}, {36, 0xff0d},
        {49, 0x20},    {0, 'a'},      {46, 'm'},     {10, 0},       {-1, 0},      {70000, 0},
    };
    for (const auto &[code, keysym] : cases)
        EXPECT_EQ(fw::ui::keysymForVirtualKey(code), keysym) << code;
}

TEST(KeyPoster, NothingPostedWithoutAnXDisplayAndARecorderSeesEvents)
{
    // The tests run on the offscreen platform: no X server to post to.
    EXPECT_FALSE(fw::ui::postKeyboardEvent(0, 124, true));
    std::vector<int> seen;
    fw::ui::setKeyPoster([&](int, int key, bool down) {
        seen.push_back(down ? key : -key);
        return true;
    });
    EXPECT_TRUE(fw::ui::postKeyboardEvent(0, 124, true));
    EXPECT_TRUE(fw::ui::postKeyboardEvent(0, 124, false));
    fw::ui::setKeyPoster({});
    EXPECT_EQ(seen, (std::vector<int>{124, -124}));
}

/*
 * Checks window placing, colour helpers and the watermark against fixed numbers. The window tests
 * run on a pretended main screen, one with a pretended pointer too, so the real display does not
 * decide the results. The watermark is judged by counting pixels and by comparing the mask picture
 * kept between calls.
 */
#include "common/ui/UIUtils.h"
#include "framework/ui/Picture.h"
#include "framework/ui/Screen.h"

#include <gtest/gtest.h>

using namespace fw::ui;

namespace {
// The screen is 1440 by 900 with its top 22 rows outside the usable area (22 + 878 = 900). The
// overrides outlast a test, so TearDown lifts them.
struct MainScreen : ::testing::Test {
    void SetUp() override { setScreensOverride(std::vector<ScreenInfo>{{0, 0, 1440, 900, 0, 22, 1440, 878}}); }
    void TearDown() override
    {
        setScreensOverride(std::nullopt);
        setPointerOverride(std::nullopt);
    }
};
} // namespace

using UIUtilsTest = MainScreen;

TEST_F(UIUtilsTest, ClampToScreenBounds)
{
    struct Case {
        int left, top, width, height;
        int endLeft, endTop;
    };
    // Second case: 1440 - 300 = 1140 and 900 - 200 = 700. Third case: the window is wider than the
    // screen and its right edge is the one kept, so left is 1440 - 1600 = -160.
    const Case cases[] = {
        {-50, 10, 300, 200, 0, 22},
        {1300, 800, 300, 200, 1140, 700},
        {0, 100, 1600, 200, -160, 100},
        {100, 100, 300, 200, 100, 100},
    };
    for (const Case &c : cases) {
        Window w(FrameKind::Document, c.width, c.height);
        w.setMaximumSize(32000, 32000);
        w.setBounds(c.left, c.top, c.width, c.height);
        UIUtils::clampToScreenBounds(w);
        EXPECT_EQ(w.left(), c.endLeft) << c.left << "," << c.top;
        EXPECT_EQ(w.top(), c.endTop) << c.left << "," << c.top;
    }
}

TEST_F(UIUtilsTest, ShowByScalingEndsAtThePointerOrCentred)
{
    setPointerOverride(QPoint(300, 200));
    Window a(FrameKind::Document, 400, 300);
    UIUtils::ShowByScaling(a, false);
    EXPECT_EQ(a.left(), 300);
    EXPECT_EQ(a.top(), 200);
    EXPECT_EQ(a.width(), 400);
    EXPECT_EQ(a.height(), 300);
    Window b(FrameKind::Document, 501, 300);
    UIUtils::ShowByScaling(b, true);
    // (1440 - 501) / 2 is 469.5, and the half is cut off.
    EXPECT_EQ(b.left(), 469);
    EXPECT_TRUE(b.visible());
    a.close();
    b.close();
}

TEST(ColourExtensions, Highlight)
{
    struct Case {
        QColor in, out;
    };
    // Each channel moves halfway to 255, rounded down: 108 gives (108 + 255) / 2 = 181.5, so 181.
    const Case cases[] = {{QColor(0, 0, 0), QColor(127, 127, 127)},
                          {QColor(255, 255, 255), QColor(255, 255, 255)},
                          {QColor(108, 197, 79), QColor(181, 226, 167)},
                          {QColor(153, 153, 153), QColor(204, 204, 204)},
                          {QColor(108, 170, 79), QColor(181, 212, 167)}};
    for (const Case &c : cases)
        EXPECT_EQ(ColourExtensions::highlight(c.in), c.out) << c.in.name().toStdString();
    EXPECT_EQ(ColourExtensions::halfBright(QColor(90, 90, 88)), QColor(45, 45, 44));
}

TEST(GraphicsExtensions, WatermarkPaintsWithItsOpacityAndReusesItsPicture)
{
    // Counts the light pixels, those with red above 100, so the number falls as dark text is laid
    // down.
    auto inkCount = [](const Picture &p) {
        int n = 0;
        const QImage img = p.image();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (QColor(img.pixel(x, y)).red() > 100)
                    ++n;
        return n;
    };
    Picture target(200, 100);
    target.graphics().setForeColor(Qt::white);
    target.graphics().fillRect(0, 0, 200, 100);
    target.graphics().setForeColor(QColor(255, 0, 0));
    target.graphics().setTextSize(24);
    target.graphics().setForeColor(QColor(0, 0, 0));
    GraphicsExtensions::drawWatermark(target.graphics(), "Deleted", -1, -1, 0, -0.5, 1);
    EXPECT_EQ(inkCount(target), 200 * 100); // opacity 0 leaves the white untouched
    const Picture first = GraphicsExtensions::maskPic();
    GraphicsExtensions::drawWatermark(target.graphics(), "Deleted", -1, -1, 1, -0.5, 1);
    EXPECT_LT(inkCount(target), 200 * 100 - 100);
    EXPECT_TRUE(GraphicsExtensions::maskPic() == first);
    // Text, target size and the sixth argument all differ from the calls above, so the kept mask
    // is replaced.
    Picture other(50, 50);
    GraphicsExtensions::drawWatermark(other.graphics(), "X", -1, -1, 1, 0, 1);
    EXPECT_FALSE(GraphicsExtensions::maskPic() == first);
}

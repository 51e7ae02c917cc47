/*
 * Checks the progress window: how a value becomes a fraction, a percent line and a bar width, when
 * redraws are skipped, and how cancelling and the shared window behave. Bar tests render the
 * canvas to an image and measure its pixels, while redraw tests compare the window's counters
 * before and after an update. The abort flag and the screen list are process-wide settings, so the
 * tests that set them also clear them.
 */
#include "common/ui/winProgress.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace fw::ui;

namespace {

// The filled run of the bar's middle row, from its left end (the outline's right edge is
// not part of it).
int paintedWidth(winProgress &w)
{
    const QImage img = w.cvsProgress->render().composed();
    const int y = img.height() / 2;
    int x = 0;
    // Counting stops at the first pixel of about half opacity or less, so a faint edge pixel does
    // not add to the width.
    while (x < img.width() && qAlpha(img.pixel(x, y)) > 128)
        ++x;
    return x;
}

// Looks for the slightest opacity anywhere, so an outline without a filling counts as paint too.
bool anyPaint(winProgress &w)
{
    const QImage img = w.cvsProgress->render().composed();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

TEST(Progress, UpdateClampsAndWritesThePercentLine)
{
    struct Case {
        double value, maximum; // maximum < 0: the fraction form
        QString percent;
        double progress;
    };
    // The fraction form clamps 1.5 to 1 and -0.2 to 0. A maximum of 0 gives no percent text and a
    // progress of 0 instead of a division by zero, and 1 of 3 shows as 33%.
    const Case cases[] = {
        {1.5, -1, "100% complete", 1.0},
        {-0.2, -1, "0% complete", 0.0},
        {0.5, -1, "50% complete", 0.5},
        {3, 0, "", 0.0},
        {1, 3, "33% complete", 1.0 / 3},
    };
    for (const Case &c : cases) {
        auto w = Window::create<winProgress>();
        if (c.maximum < 0)
            w->update("Saving Session", c.value);
        else
            w->update("Saving Session", c.value, c.maximum);
        EXPECT_EQ(w->lblPercent->text(), c.percent) << c.value;
        EXPECT_DOUBLE_EQ(w->progress(), c.progress);
        EXPECT_EQ(w->lblTask->text(), "Saving Session");
    }
}

TEST(Progress, BarWidthFollowsTheFraction)
{
    auto w = Window::create<winProgress>();
    w->update("Saving Session", 1, 3);
    // The full bar is 260 pixels wide, so a third is 86.7; one pixel of rounding is allowed.
    EXPECT_NEAR(paintedWidth(*w), 87, 1);
    w->update("Saving Session", 1.5);
    EXPECT_EQ(paintedWidth(*w), 260);
    // 0.001 of 260 is about a quarter of a pixel, yet any progress above zero must show at least
    // one column.
    w->setProgress(0.001);
    EXPECT_GE(paintedWidth(*w), 1);
    EXPECT_LE(paintedWidth(*w), 2);
    w->setProgress(0);
    EXPECT_FALSE(anyPaint(*w)); // no outline either
}

TEST(Progress, BarTakesTheTaskLabelsColour)
{
    auto w = Window::create<winProgress>();
    w->lblTask->setTextColor(QColor(200, 0, 0));
    w->update("Task", 1.0);
    const QImage img = w->cvsProgress->render().composed();
    const QColor c = img.pixelColor(130, 12);
    EXPECT_GT(c.red(), 150);
    EXPECT_LT(c.green(), 50);
}

TEST(Progress, UnchangedTextsAreNotRedrawn)
{
    auto w = Window::create<winProgress>();
    w->update("Saving Session", QString());
    const int after = w->labelRedraws;
    // Differs from the shown text only in case, which counts as unchanged, so no label is redrawn.
    w->update("saving session", QString());
    EXPECT_EQ(w->labelRedraws, after);
    w->update("Saving Session", 0.5);
    const int bars = w->barRedraws;
    w->update("Saving Session", 0.5);
    EXPECT_EQ(w->barRedraws, bars);
}

TEST(Progress, CancelControlSetsTheAbortFlagAndHides)
{
    bool abort = false;
    // The window code keeps a pointer to this local variable, so it must be unbound before the
    // test returns or it would dangle.
    winProgress::bindAbortFlag(&abort);
    auto w = Window::create<winProgress>();
    w->cmdCancelProcess->setVisible(true);
    w->show();
    EXPECT_FALSE(w->cmdCancelProcess->mouseDown(5, 5)); // the control does not follow the click
    EXPECT_TRUE(abort);
    // Cancelling hides the window but does not close it.
    EXPECT_FALSE(w->visible());
    EXPECT_FALSE(w->isClosed());
    winProgress::bindAbortFlag(nullptr);
}

TEST(Progress, SharedWindowIsCentredAndReusedUntilClosed)
{
    // The work area starts at y 22, but centring uses the full 1440 by 900 screen: half of it less
    // half of the 328 by 108 window gives 556 and 396. The work area would give a top of 407.
    setScreensOverride(std::vector<ScreenInfo>{{0, 0, 1440, 900, 0, 22, 1440, 878}});
    winProgress &a = winProgress::shared();
    EXPECT_EQ(&winProgress::shared(), &a);
    EXPECT_EQ(a.left(), 720 - 164);
    EXPECT_EQ(a.top(), 450 - 54);
    EXPECT_TRUE(a.visible());
    EXPECT_EQ(a.title(), "Progress");
    // Closing ends the reuse: the next call must hand out an open window, not this closed one.
    a.close();
    winProgress &b = winProgress::shared();
    EXPECT_FALSE(b.isClosed());
    b.close();
    setScreensOverride(std::nullopt);
}

TEST(Progress, SharedWindowDeletedElsewhereIsReplacedNotDeletedAgain)
{
    winProgress *first = &winProgress::shared();
    // The shared pointer must notice the deletion; otherwise the next call would use or delete a
    // destroyed window.
    delete first; // its owner closed the program's windows, for instance
    winProgress &second = winProgress::shared();
    EXPECT_FALSE(second.isClosed());
    EXPECT_TRUE(second.visible());
    second.close();
}

/*
 * Drives a button-like canvas in a real window and checks its value, its action count and the
 * pixels it renders. The fixture points theme lookup at a temporary folder, opens one window with
 * one button and counts the button's actions. Presses and releases are decided by the overridden
 * pointer position, not by the 0, 0 passed to the handlers, so a test sets the pointer first and
 * then calls the handler. Rendering tests use a black icon and read single pixels to learn which
 * state colour was used.
 */
#include "common/ui/ClickCanvas.h"
#include "common/ui/Resources.h"
#include "framework/testing/TempDir.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Window.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace fw::ui;

namespace {

// Screen coordinates: the window stands at 100, 100 and the button at 10, 10 in it, so this point
// is 10 pixels into the 60 by 30 button on both axes.
const QPoint inside(100 + 20, 100 + 20);
const QPoint outside(5, 5);

struct ButtonTest : ::testing::Test {
    fw::testing::TempDir dir;
    std::unique_ptr<Window> w;
    ClickCanvas *b = nullptr;
    int actions = 0;

    void SetUp() override
    {
        Resources::setResourcesFolder(dir.path());
        Resources::setProfile(ThemeProfile::gradebook());
        w = std::make_unique<Window>(FrameKind::Document, 300, 200);
        w->setBounds(100, 100, 300, 200);
        b = w->add<ClickCanvas>("cmdSave", 10, 10, 60, 30);
        b->Action = [this] { ++actions; };
        w->open();
    }
    void TearDown() override
    {
        // The pointer override, the resources folder and the theme cache are process-wide and
        // outlive the fixture, so they are put back for the tests that follow.
        setPointerOverride(std::nullopt);
        Resources::setResourcesFolder(QString());
        Resources::resetThemeCache();
    }
    void click(QPoint press, QPoint release)
    {
        setPointerOverride(press);
        // A release is delivered only after an accepted press, so a press that is refused changes
        // neither the value nor the action count.
        if (b->mouseDown(0, 0)) {
            setPointerOverride(release);
            b->mouseUp(0, 0);
        }
    }
    // The state colour shows through the icon's dark parts, so a solid black square makes any
    // pixel inside it show exactly that colour.
    static Picture blackIcon(int size)
    {
        Picture p(size, size);
        p.graphics().setForeColor(Qt::black);
        p.graphics().fillRect(0, 0, size, size);
        return p;
    }
};

} // namespace

TEST_F(ButtonTest, ModesOnPressAndRelease)
{
    struct Case {
        int mode;
        bool startValue;
        bool releaseInside;
        bool endValue;
        int actions;
    };
    // In mode 0 the value falls back to false, in mode 1 an inside release flips it, in mode 2 it
    // ends true even after an outside release, and in mode 3 it keeps its start value. In these
    // four modes the action needs a release inside; mode -1 raises none.
    const Case cases[] = {
        {0, false, true, false, 1}, {0, false, false, false, 0}, {1, false, true, true, 1},
        {1, false, false, false, 0}, {1, true, true, false, 1},  {2, false, true, true, 1},
        {2, false, false, true, 0},  {3, false, true, false, 1}, {3, true, false, true, 0},
        {-1, false, true, false, 0},
    };
    for (const Case &c : cases) {
        b->mode = c.mode;
        // All cases share one button, so the value and the counter are set afresh, or one case
        // would leak into the next.
        b->value = c.startValue;
        actions = 0;
        click(inside, c.releaseInside ? inside : outside);
        EXPECT_EQ(b->value, c.endValue) << "mode " << c.mode << " inside " << c.releaseInside;
        EXPECT_EQ(actions, c.actions) << "mode " << c.mode << " inside " << c.releaseInside;
    }
}

TEST_F(ButtonTest, PushButtonShowsPressedWhileHeld)
{
    setPointerOverride(inside);
    ASSERT_TRUE(b->mouseDown(0, 0));
    EXPECT_TRUE(b->value);
    setPointerOverride(outside);
    // Dragging off the button does not lift the pressed state; the release ends it, and being
    // outside, raises no action.
    b->mouseDrag(0, 0);
    EXPECT_TRUE(b->value);
    b->mouseUp(0, 0);
    EXPECT_FALSE(b->value);
    EXPECT_EQ(actions, 0);
}

TEST_F(ButtonTest, SimpleRectCountsEveryReleaseAsInside)
{
    b->isSimpleRect = true;
    // The pointer is at 5, 5 for both press and release, yet the action fires, because a simple
    // rect does not test the release position.
    click(outside, outside);
    EXPECT_EQ(actions, 1);
}

TEST_F(ButtonTest, DisabledButtonRefusesAndShowsTheDisabledColour)
{
    // A 10 by 10 icon centred in the 60 by 30 canvas covers x 25 to 34 and y 10 to 19, so the
    // pixel at 30, 15 read below lies inside it.
    b->setIcon(blackIcon(10));
    b->setEnabled(false);
    setPointerOverride(inside);
    EXPECT_FALSE(b->mouseDown(0, 0));
    b->mouseEnter();
    // The pointer really is over the button, so the missing hover is due to the disabled state
    // alone.
    EXPECT_FALSE(b->mMouseOver);
    const QImage img = b->render().composed();
    EXPECT_EQ(img.pixelColor(30, 15), QColor(153, 153, 153));
}

TEST_F(ButtonTest, StateColours)
{
    b->setIcon(blackIcon(10));
    EXPECT_EQ(b->render().composed().pixelColor(30, 15), QColor(90, 90, 88));
    setPointerOverride(inside);
    b->mouseEnter();
    EXPECT_TRUE(b->mMouseOver);
    EXPECT_EQ(b->render().composed().pixelColor(30, 15), QColor(108, 197, 79));
    // The hover is still on here, so this is the colour for hovered and pressed together, which
    // differs from the plain hover colour.
    b->value = true;
    EXPECT_EQ(b->render().composed().pixelColor(30, 15), QColor(108, 170, 79));
    // Only the icon's dark parts show the colour.
    EXPECT_EQ(qAlpha(b->render().composed().pixel(2, 2)), 0);
    b->mode = -1;
    b->value = false;
    b->mouseMove(0, 0);
    EXPECT_TRUE(b->mMouseOver); // a display-only button still lights up
    b->mouseExit();
    EXPECT_FALSE(b->mMouseOver);
}

TEST_F(ButtonTest, FalseMouseOverVetoesTheHover)
{
    // Returning true refuses the hover even though the pointer is inside.
    b->FalseMouseOver = [](int, int) { return true; };
    setPointerOverride(inside);
    b->mouseEnter();
    EXPECT_FALSE(b->mMouseOver);
}

TEST_F(ButtonTest, WithoutIconOnlyTheBorderIsDrawn)
{
    int paints = 0;
    b->Paint = [&](Graphics &) { ++paints; };
    b->hasBorder = true;
    const QImage img = b->render().composed();
    // Without an icon the Paint handler is not called either; the centre stays transparent and
    // only the top edge at y 0 has colour.
    EXPECT_EQ(paints, 0);
    EXPECT_EQ(qAlpha(img.pixel(30, 15)), 0);
    EXPECT_GT(qAlpha(img.pixel(30, 0)), 0);
}

TEST_F(ButtonTest, IconPlacement)
{
    struct Case {
        int align, dx;
        bool dot;
        int left;
    };
    // Centred, the icon starts at (60 - 10) / 2 = 25 and the offset of 5 is ignored. Align 2
    // starts at the offset, 5; align 3 ends 5 before the right edge, 60 - 10 - 5 = 45. With the
    // dot drawn they move to 29 and 21, four pixels either side of the centre.
    const Case cases[] = {{1, 5, false, 25}, {0, 5, false, 25}, {7, 5, true, 25},
                          {2, 5, true, 29},  {2, 5, false, 5},  {3, 5, false, 45}, {3, 5, true, 21}};
    b->setIcon(blackIcon(10));
    for (const Case &c : cases) {
        b->IconAlign = c.align;
        b->IconDX = c.dx;
        b->drawDot = c.dot;
        const QImage img = b->render().composed();
        // Stays -1 when no pixel in the row has the normal state colour, so an icon that was not
        // drawn fails the comparison.
        int first = -1;
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, 15) == QColor(90, 90, 88)) {
                first = x;
                break;
            }
        EXPECT_EQ(first, c.left) << "align " << c.align << " dot " << c.dot;
    }
}

TEST_F(ButtonTest, PushRaisesActionOnce)
{
    // A push needs no pointer, and the value follows the mode as for a click: back to false in
    // mode 0, flipped to true in mode 1.
    b->push();
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(b->value);
    b->mode = 1;
    b->push();
    EXPECT_TRUE(b->value);
}

TEST_F(ButtonTest, ClosingTheWindowInActionStopsTheRepaint)
{
    // The action closes the window that holds the button, so what push does afterwards must stop:
    // the second repaint is skipped and the value is not set back to false.
    b->Action = [this] { w->close(); };
    EXPECT_TRUE(b->closing == false);
    const int before = b->repaints;
    b->push();
    EXPECT_TRUE(b->closing);
    EXPECT_EQ(b->repaints, before + 1); // only the one before the action
    EXPECT_TRUE(b->value);
}

TEST_F(ButtonTest, MissingThemePictureKeepsTheIcon)
{
    b->setIcon(blackIcon(10));
    // A name the theme has no picture for leaves the earlier icon in place, still 10 pixels wide.
    b->setIcon(QString("NoSuchPicture"));
    EXPECT_TRUE(b->hasIcon());
    EXPECT_EQ(b->icon().width(), 10);
}

TEST_F(ButtonTest, BackdropBecomesTheIconWhenOpening)
{
    auto *c = w->add<ClickCanvas>("cmdOther", 80, 10, 40, 30);
    EXPECT_FALSE(c->hasIcon()); // opened at once: no backdrop yet
    Window w2;
    auto *d = w2.add<ClickCanvas>("cmdX", 0, 0, 40, 30);
    // Set before the window opens, the backdrop is moved rather than copied: opening makes it the
    // icon and leaves the backdrop null.
    d->setBackdrop(blackIcon(8));
    w2.open();
    EXPECT_TRUE(d->hasIcon());
    EXPECT_TRUE(d->backdrop().isNull());
}

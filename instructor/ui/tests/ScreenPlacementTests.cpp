/*
 * Checks how windows are placed when one, two or three displays are present, along with a few
 * list, key and file helpers. A test describes the displays with screens(), puts a window where
 * the command bar would be, and calls WhereAmIDisplayed, which records the result in the
 * application's second-screen flag and the display type. The centring and edge functions then work
 * from that record, so it must be set before they are called. One test sets the display type
 * directly instead.
 */
#include "Fixture.h"

#include "framework/testing/TempDir.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Window.h"
#include "instructor/ui/modGraphics.h"

using namespace fw::ui;

namespace {
// The first four numbers are the whole display and the last four its usable part: here the top 22
// rows are taken, leaving 900 - 22 = 878.
const ScreenInfo kMain{0, 0, 1440, 900, 0, 22, 1440, 878};
// Starts at 1440, the first column after the main display, whose last column is 1439. The boundary
// cases below depend on the displays touching without a gap.
const ScreenInfo kRight{1440, 0, 1024, 768, 1440, 0, 1024, 768};
const ScreenInfo kLeft{-1024, 0, 1024, 768, -1024, 0, 1024, 768};
const ScreenInfo kAbove{0, -768, 1024, 768, 0, -768, 1024, 768};
const ScreenInfo kBelow{0, 900, 1024, 768, 0, 900, 1024, 768};

struct ScreenPlacementTest : InstructorUiTest {
    // Positions are in desktop coordinates shared by all displays, so left or top is negative for
    // a display to the left of or above the main one. The caller owns the window.
    std::unique_ptr<Window> at(int left, int top, int w = 400, int h = 300)
    {
        auto win = Window::create<Window>(FrameKind::Document, w, h);
        win->setBounds(left, top, w, h);
        return win;
    }
};
} // namespace

TEST_F(ScreenPlacementTest, OneScreen)
{
    screens({kMain});
    auto w = at(-500, -500);
    // Set to true beforehand so that the check proves the flag is cleared. With one display it is
    // cleared even though the window lies outside it.
    app->blnDisplayedOnSecondScreen = true;
    modGraphics::WhereAmIDisplayed(*w);
    EXPECT_FALSE(app->blnDisplayedOnSecondScreen);
    EXPECT_EQ(modGraphics::iDisplayType(), 0); // unchanged
    modGraphics::MoveToCenter(*w);
    // (1440 - 400) / 2 = 520 and (900 - 300) / 2 = 300: the full height counts here, not the
    // usable 878.
    EXPECT_EQ(w->left(), 520);
    EXPECT_EQ(w->top(), 300);
    EXPECT_EQ(modGraphics::HandleHistogram(), 200);
    EXPECT_FALSE(modGraphics::IsDualScreen());
    EXPECT_FALSE(modGraphics::IsSecondaryOnLeft());
}

TEST_F(ScreenPlacementTest, TwoScreensArrangements)
{
    struct Case {
        ScreenInfo second;
        int barLeft, barTop;
        bool away;
        int type;
    };
    // The type follows the bar's own position, not where the second display is: at 100,950 it
    // reports bottom although that display is on the right. A bar on the main display reports
    // right, even in the row where the second display lies below.
    const Case cases[] = {
        {kRight, 1600, 100, true, modGraphics::iDisplayRight},
        {kRight, 100, 100, false, modGraphics::iDisplayRight},
        // Exactly on the left and top edges of the main display: still on the main display.
        {kRight, 0, 0, false, modGraphics::iDisplayRight},
        {kRight, 0, 300, false, modGraphics::iDisplayRight},
        {kRight, 1440, 10, true, modGraphics::iDisplayRight}, // first column of the second display
        {kRight, 1439, 10, false, modGraphics::iDisplayRight},
        {kLeft, -800, 100, true, modGraphics::iDisplayLeft},
        {kAbove, 100, -300, true, modGraphics::iDisplayTop},
        {kBelow, 100, 900, true, modGraphics::iDisplayBottom}, // first row of the display below
        {kBelow, 100, 899, false, modGraphics::iDisplayRight},
        {kRight, 100, 950, true, modGraphics::iDisplayBottom}, // off every screen
    };
    for (const Case &c : cases) {
        screens({kMain, c.second});
        auto bar = at(c.barLeft, c.barTop);
        modGraphics::WhereAmIDisplayed(*bar);
        EXPECT_EQ(app->blnDisplayedOnSecondScreen, c.away) << c.barLeft << "," << c.barTop;
        EXPECT_EQ(modGraphics::iDisplayType(), c.type) << c.barLeft << "," << c.barTop;
    }
}

TEST_F(ScreenPlacementTest, CentringOnTheSecondScreen)
{
    screens({kMain, kRight});
    auto bar = at(1600, 100, 300, 60);
    modGraphics::WhereAmIDisplayed(*bar);
    auto w = at(0, 0, 400, 300);
    modGraphics::MoveToCenter(*w);
    EXPECT_EQ(w->left(), 1440 + 512 - 200);
    EXPECT_EQ(w->top(), 384 - 150);
    EXPECT_EQ(modGraphics::getDynamicLeft(*w, false), 1440 + 512 - 200);
    EXPECT_EQ(modGraphics::getDynamicTop(*w, false), 234);
    // With true the window goes 20 pixels in from the display's left edge, 1440 + 20, instead of
    // to its centre.
    EXPECT_EQ(modGraphics::getDynamicLeft(*w, true), 1460);
    modGraphics::setHistogramWidth([] { return 500; });
    // The histogram ends at the right edge of the second display: 1440 + 1024 - 500 = 1964.
    EXPECT_EQ(modGraphics::HandleHistogram(), 1964);
    // The width function outlives this block, so it is removed before the later checks that expect
    // the default.
    modGraphics::setHistogramWidth({});
    // This variant ignores the recorded second display and centres on the main one.
    modGraphics::MoveToCenterScreenZero(*w);
    EXPECT_EQ(w->left(), 520);

    screens({kMain, kLeft});
    auto barLeft = at(-800, 100);
    modGraphics::WhereAmIDisplayed(*barLeft);
    EXPECT_TRUE(modGraphics::IsSecondaryOnLeft());
    // The same sums with a negative origin: -1024 + 512 - 200 = -712, and -1024 + 20 = -1004 for
    // the edge.
    EXPECT_EQ(modGraphics::getDynamicLeft(*w, false), -712);
    EXPECT_EQ(modGraphics::getDynamicLeft(*w, true), -1004);
    modGraphics::MoveToCenter(*w);
    EXPECT_EQ(w->left(), -1024 + 512 - 200);

    // The second display unplugged: the main display's centre.
    screens({kMain});
    // WhereAmIDisplayed is not called again after the display list shrinks, so the placement
    // functions have to notice by themselves that the second display is gone.
    modGraphics::MoveToCenter(*w);
    EXPECT_EQ(w->left(), 520);
    EXPECT_EQ(modGraphics::getDynamicLeft(*w, false), 520);
    EXPECT_EQ(modGraphics::HandleHistogram(), 200);
}

TEST_F(ScreenPlacementTest, ThreeScreens)
{
    // The third display starts where the second ends, 1440 + 1024 = 2464, so a bar at 2600 is on
    // the third. The flag named for the second screen must be set there as well.
    screens({kMain, kRight, ScreenInfo{2464, 0, 800, 600, 2464, 0, 800, 600}});
    auto bar = at(2600, 50);
    modGraphics::WhereAmIDisplayed(*bar);
    EXPECT_TRUE(app->blnDisplayedOnSecondScreen);
    EXPECT_EQ(modGraphics::iDisplayType(), modGraphics::iDisplayRight);
    auto onMain = at(700, 400);
    modGraphics::WhereAmIDisplayed(*onMain);
    EXPECT_FALSE(app->blnDisplayedOnSecondScreen);
    EXPECT_TRUE(modGraphics::IsDualScreen());
}

TEST_F(ScreenPlacementTest, TopAndBottomPlacement)
{
    screens({kMain, kAbove});
    auto w = at(0, 0, 400, 300);
    modGraphics::setDisplayType(modGraphics::iDisplayTop);
    // Centred on the display above: -768 + 384 - 150 = -534. The edge variant below it is -768 +
    // 20 = -748.
    EXPECT_EQ(modGraphics::getDynamicTop(*w, false), -(384 + 150));
    EXPECT_EQ(modGraphics::getDynamicTop(*w, true), -748);
    modGraphics::setDisplayType(modGraphics::iDisplayBottom);
    EXPECT_EQ(modGraphics::getDynamicTop(*w, false), 878 + 234);
    EXPECT_EQ(modGraphics::getDynamicTop(*w, true), 22 + 878 + 20);
}

TEST_F(ScreenPlacementTest, KeyFilterAndListHelpers)
{
    // The padded tilde shows that surrounding spaces are dropped before comparing, while a lone
    // space in the next loop is not caught.
    for (const char *key : {"?", "\"", ">", "'", "`", " ~ ", "{"})
        EXPECT_TRUE(modGraphics::HandleKeyPress(QString::fromUtf8(key), nullptr)) << key;
    for (const char *key : {"a", "Z", "7", " ", "-", "."})
        EXPECT_FALSE(modGraphics::HandleKeyPress(QString::fromUtf8(key), nullptr)) << key;

    auto w = Window::create<Window>();
    auto *list = w->add<ListBox>("lst", 0, 0, 100, 100);
    // Tags match "delete" after trimming and without regard to case, but as a whole word, so
    // "Deleted" survives. Three matches in a row would expose a loop that skips a row after
    // removing one.
    QStringList tags{"keep", "Delete", " delete ", "DELETE", "Deleted", "x"};
    for (const QString &t : tags)
        list->addRow(t);
    // The first function reads the tag of a row and the second drops it from the test's own list.
    // Both lists must shrink together or later rows would be judged by the wrong tag.
    modGraphics::DeleteRows(
        *list, [&](int row) { return fw::Variant(tags[row]); }, [&](int row) { tags.removeAt(row); });
    ASSERT_EQ(list->listCount(), 3);
    EXPECT_EQ(list->list(0), "keep");
    EXPECT_EQ(list->list(1), "Deleted");
    EXPECT_EQ(list->list(2), "x");

    Picture p(10, 10);
    list->setListIndex(1);
    EXPECT_FALSE(modGraphics::listCellBackgroundPaint(*list, p.graphics(), 0, 0));
    EXPECT_FALSE(modGraphics::listCellBackgroundPaint(*list, p.graphics(), 1, 0)); // selected
    // The list has rows 0 to 2, so row 3 is blank space below the entries, and it is striped as
    // well.
    EXPECT_TRUE(modGraphics::listCellBackgroundPaint(*list, p.graphics(), 3, 0));
    EXPECT_EQ(p.pixel(5, 5), QColor(239, 243, 245));
}

TEST_F(ScreenPlacementTest, QuestionListFiles)
{
    fw::testing::TempDir dir;
    // The marker on the first line may be quoted or bare, in either case and with a trailing
    // space. The file without a line end after the marker is refused, as is a missing one.
    dir.write("a.csv", "\"QLCSV\"\r\n\"What?\",\"A\"\r\n");
    dir.write("b.csv", "\"QLCSV\"");
    dir.write("c.csv", "qlcsv \n1\n");
    EXPECT_TRUE(modGraphics::isQuestionListFile(fw::FolderItem(dir.file("a.csv"))));
    EXPECT_FALSE(modGraphics::isQuestionListFile(fw::FolderItem(dir.file("b.csv"))));
    EXPECT_TRUE(modGraphics::isQuestionListFile(fw::FolderItem(dir.file("c.csv"))));
    EXPECT_FALSE(modGraphics::isQuestionListFile(fw::FolderItem(dir.file("missing.csv"))));
}

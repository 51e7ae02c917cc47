/*
 * Works out centred positions and row backgrounds. MoveToCenter() asks the test stored by
 * setSecondScreenTest() on each call, so placement follows the current state, and hands over to
 * MoveToCenterScreenZero() whenever the second display is not to be used.
 */
#include "common/ui/modGraphics.h"

#include "framework/ui/Controls.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Window.h"

#include <QPainter>

namespace modGraphics {

namespace {
std::function<bool()> &secondScreenTest()
{
    static std::function<bool()> test;
    return test;
}

void fill(fw::ui::Graphics &g, const QColor &colour)
{
    g.paint([&](QPainter &p) { p.fillRect(0, 0, g.width(), g.height(), colour); });
}
} // namespace

void setSecondScreenTest(std::function<bool()> test) { secondScreenTest() = std::move(test); }

void MoveToCenter(fw::ui::Window &window)
{
    // The stored function is checked before it is called, since calling an empty std::function
    // throws.
    if (secondScreenTest() && secondScreenTest()() && fw::ui::screenCount() > 1) {
        const fw::ui::ScreenInfo s1 = fw::ui::screen(1);
        const int top = int(s1.height / 2.0 - window.height() / 2.0);
        // With a window 400 wide and a second screen 1920 wide this is 760; right of a main screen
        // 1440 wide the window lands at 2200, and with the second screen at -1920 it lands at
        // -1160.
        int left = int(s1.width / 2.0 - window.width() / 2.0);
        if (IsSecondaryOnLeft())
            left += s1.left;
        else
            left += fw::ui::screen(0).width;
        window.setTop(top);
        window.setLeft(left);
        return;
    }
    MoveToCenterScreenZero(window);
}

void MoveToCenterScreenZero(fw::ui::Window &window)
{
    const fw::ui::ScreenInfo s0 = fw::ui::screen(0);
    window.setTop(int(s0.height / 2.0 - window.height() / 2.0));
    window.setLeft(int(s0.width / 2.0 - window.width() / 2.0));
}

bool IsDualScreen() { return fw::ui::screenCount() > 1; }

bool IsSecondaryOnLeft() { return fw::ui::screenCount() > 1 && fw::ui::screen(1).left < 0; }

bool listCellBackgroundPaint(fw::ui::ListBox &list, fw::ui::Graphics &g, int row, int column, SelectedRow selected)
{
    (void)column;
    // Selection is tested before striping, so a selected odd row never gets the stripe colour.
    if (row == list.listIndex()) {
        if (selected == SelectedRow::ListHighlight)
            return false;
        if (selected == SelectedRow::Painted)
            fill(g, QColor(183, 219, 255));
        return true;
    }
    if (row % 2 == 0)
        return false;
    fill(g, QColor(239, 243, 245));
    return true;
}

} // namespace modGraphics

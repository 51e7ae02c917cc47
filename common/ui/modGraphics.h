#pragma once
// Window centring and the striped rows of lists, shared by the programs' windows.
//
// MoveToCenter centres a window on the main screen (screen 0): top = screen height / 2 -
// window height / 2, left likewise, computed as reals and the fraction dropped. A program
// that places its windows on a second display (the instructor's, while its command bar is
// there) installs a test that says so; the window is then centred on screen 1.
//
// listCellBackgroundPaint stripes the second, fourth, ... rows (counted from 0) light
// grey-blue RGB(239, 243, 245); what a selected row shows is the caller's choice.
#include <functional>

namespace fw::ui {
class Graphics;
class ListBox;
class Window;
} // namespace fw::ui

namespace modGraphics {

void MoveToCenter(fw::ui::Window &window);
void MoveToCenterScreenZero(fw::ui::Window &window);
bool IsDualScreen();
bool IsSecondaryOnLeft();
// Whether windows open on the second display now (none installed: never).
void setSecondScreenTest(std::function<bool()> test);

// What a selected row shows:
//  ListHighlight - the list's own highlight (the row is left to the list; false);
//  Painted       - filled with RGB(183, 219, 255) (true);
//  Plain         - no highlight colour at all (true).
enum class SelectedRow { ListHighlight, Painted, Plain };

// True when the background was handled (the list then draws no highlight of its own).
bool listCellBackgroundPaint(fw::ui::ListBox &list, fw::ui::Graphics &g, int row, int column,
                             SelectedRow selected = SelectedRow::ListHighlight);

} // namespace modGraphics

#pragma once
// Placing windows when a second display (the projector, as a rule) is attached: the program
// notes on which side of the main display the command bar was put, and centres the windows
// it opens later on the display in use. Also four small helpers of the program's windows:
// the alternating row background of lists, removing the rows marked for deletion, the key
// filter of question text fields and the test that recognises a question-list file.
//
// Screens are fw::ui's list: screen 0 is the main display. A point belongs to a screen when
// left <= x < left + width and top <= y < top + height (right and bottom edges outside).
// Halves of sizes are computed as reals and the fraction dropped towards zero.
#include "common/ui/modGraphics.h"
#include "framework/core/Variant.h"
#include "framework/io/FolderItem.h"

#include <QString>
#include <functional>

namespace fw::ui {
class Graphics;
class ListBox;
class Window;
} // namespace fw::ui

namespace modGraphics {

inline constexpr int iDisplayLeft = 1;
inline constexpr int iDisplayTop = 2;
inline constexpr int iDisplayBottom = 3;
inline constexpr int iDisplayRight = 4;

// The arrangement code WhereAmIDisplayed found last (0 before the first call).
int iDisplayType();
void setDisplayType(int code);

// Sets App::blnDisplayedOnSecondScreen (the window's top-left corner is not on the main
// display) and iDisplayType (the side of the main display the window lies on).
void WhereAmIDisplayed(const fw::ui::Window &window);
// Left and top for a window that opens on the second display (callers pass edge false).
int getDynamicLeft(const fw::ui::Window &window, bool edge);
int getDynamicTop(const fw::ui::Window &window, bool edge);
// Left edge for the results histogram window.
int HandleHistogram();
// Where HandleHistogram learns the histogram window's width (set by the results windows).
void setHistogramWidth(std::function<int()> width);

// MoveToCenter (on the second display while App::blnDisplayedOnSecondScreen says the program
// is there), MoveToCenterScreenZero, IsDualScreen, IsSecondaryOnLeft and
// listCellBackgroundPaint are the shared ones (common/ui/modGraphics.h).
// Removes the rows whose tag, as text and trimmed, is "Delete" (any case). The list's row
// tags are given by rowTag; removeTag (when set) is told of each row removed, bottom first.
void DeleteRows(fw::ui::ListBox &list, const std::function<fw::Variant(int row)> &rowTag,
                const std::function<void(int row)> &removeTag = {});
// Key filter of question fields: true swallows the key. The help key opens the help of the
// alphanumeric question editor.
bool HandleKeyPress(const QString &key, fw::ui::Window *window);
// True for an existing file of two lines or more whose first line, trimmed, upper-cased and
// without quotes, is "QLCSV".
bool isQuestionListFile(const fw::FolderItem &file);
// The same test on a file's bytes; and the part of a file that decides it (the whole file
// up to the first character after its first line break).
bool isQuestionListText(const QByteArray &bytes);
QByteArray questionListHead(const fw::FolderItem &file);

} // namespace modGraphics

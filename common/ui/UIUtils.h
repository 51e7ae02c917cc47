#pragma once
// Window and drawing helpers the windows share: window level and transparency, an animated
// move and resize, showing a window that grows out of the pointer, keeping a window on the
// main screen, the highlight colour rule and the watermark painter.
#include "framework/ui/Graphics.h"
#include "framework/ui/Window.h"

#include <QColor>
#include <QString>

namespace UIUtils {

// Raises (level > 0) or lowers the window's level. Returns the system's status (0 when it
// succeeded); a failure is reported to the user.
int SetLevel(fw::ui::Window &window, int level);
void SetAlpha(fw::ui::Window &window, float alpha);
// Moves and resizes the window to the given content bounds.
void SmoothMovement(fw::ui::Window &window, int top, int left, int width, int height);
// Shows the window growing out of the pointer, ending at the pointer (or centred on the main
// screen) and inside the main screen.
void ShowByScaling(fw::ui::Window &window, bool centre);
// Moves the window so that it lies on the main screen.
void clampToScreenBounds(fw::ui::Window &window);

} // namespace UIUtils

namespace WindowExtensions {
// Has no effect; kept for callers.
void setTopmost(fw::ui::Window &window, bool flag);
} // namespace WindowExtensions

namespace ColourExtensions {
// Halfway to white: each channel x becomes x + (255 - x) / 2, the fraction dropped.
QColor highlight(const QColor &c);
// Every channel halved, the fraction dropped.
QColor halfBright(const QColor &c);
} // namespace ColourExtensions

namespace GraphicsExtensions {
// Paints the text in g's fore colour over what g holds: rotated (radians), scaled and with
// the given opacity (0 invisible, 1 solid). x or y below 0 centres the text on that axis.
void drawWatermark(fw::ui::Graphics &g, const QString &text, int x, int y, double opacity, double rotation,
                   double scale);
// The picture the watermarks are composed in (kept while the target keeps its size).
fw::ui::Picture maskPic();
} // namespace GraphicsExtensions

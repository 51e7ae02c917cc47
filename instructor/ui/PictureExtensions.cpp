/*
 * Scales pictures into new ones and places or measures text using the graphics object's own
 * metrics.
 */
#include "instructor/ui/PictureExtensions.h"

#include <cmath>

namespace PictureExtensions {

fw::ui::Picture copy(const fw::ui::Picture &picture, int width, int height)
{
    if (picture.isNull())
        return {};
    if (width <= 0)
        width = picture.width();
    // Settled after the width, which it depends on: a 200 by 75 picture at width 50 gives 18.75,
    // so 19.
    if (height <= 0) {
        if (width == picture.width())
            height = picture.height();
        else
            height = int(std::floor(double(width) * picture.height() / picture.width() + 0.5));
    }
    int depth = picture.depth();
    if (depth == 0)
        depth = 32;
    fw::ui::Picture out(width, height, depth);
    out.graphics().drawPicture(picture, 0, 0, width, height, 0, 0, picture.width(), picture.height());
    return out;
}

} // namespace PictureExtensions

namespace GraphicsExtensions {

int centredLeft(const fw::ui::Graphics &g, const QString &text, int x)
{
    // A width of 35.8 counts as 35, so x = 100 gives 82.5 and then 82.
    const int w = int(g.stringWidth(text));
    return int(x - w / 2.0);
}

void DrawCentredString(fw::ui::Graphics &g, const QString &text, int x, int y, int wrapWidth, bool condense)
{
    (void)condense; // the text is never condensed here
    g.drawString(text, centredLeft(g, text, x), y, wrapWidth);
}

int RealStringHeight(const fw::ui::Graphics &g, const QString &text, int wrapWidth)
{
    double total = 0;
    // Empty parts are kept, so a blank line is measured too; the sum loses its fraction once, at
    // the end.
    for (const QString &part : text.split(QLatin1Char('\n')))
        total += g.stringHeight(part, wrapWidth);
    return int(total);
}

} // namespace GraphicsExtensions

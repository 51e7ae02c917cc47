/*
 * Finds a text size by trying sizes downwards: fitTextSize holds the search and knows only a width
 * function, while textSizeForWidth supplies one that measures with real font settings.
 */
#include "gradebook/session_window/LabelFitting.h"

#include "framework/ui/Graphics.h"

#include <QImage>

namespace gradebook::sessionwindow {

int fitTextSize(const std::function<double(int size)> &widthAt, int width, int startSize, int minSize)
{
    int size = startSize;
    const double available = double(width) - 4;
    for (;;) {
        // An exact fit counts: a width of 100 leaves 96, and a text 96 wide is accepted. From 12
        // with a floor of 9, the sizes 12, 11 and 10 are measured.
        if (!(available < widthAt(size)))
            return size;
        --size;
        if (size <= minSize)
            return size;
    }
}

int textSizeForWidth(const QString &text, int width, const QString &font, bool bold, bool italic, int startSize,
                     int minSize)
{
    // One scratch picture for the whole program, made on first use and never drawn into.
    static QImage scratch(1, 1, QImage::Format_ARGB32);
    fw::ui::Graphics g(&scratch);
    g.setTextFont(font);
    g.setBold(bold);
    g.setItalic(italic);
    return fitTextSize(
        [&](int size) {
            g.setTextSize(size);
            return g.stringWidth(text);
        },
        width, startSize, minSize);
}

} // namespace gradebook::sessionwindow

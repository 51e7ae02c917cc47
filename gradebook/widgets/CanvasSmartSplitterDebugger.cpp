/*
 * Debug marks are drawn into an off-screen image first, and paint copies them to the window. A
 * SmartSplitter clears the image, then calls markSplitter and markControl, and the next paint
 * shows the area those marks span. The image comes into being when clearP runs with debug on;
 * until then the mark methods return without drawing. minX to maxY hold the marked area, which
 * drawRect widens and paint reads.
 */
#include "gradebook/widgets/CanvasSmartSplitterDebugger.h"

#include "gradebook/widgets/SmartSplitter.h"

#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"
#include "framework/ui/Window.h"

#include <QPainter>
#include <QWidget>

namespace gradebook {

CanvasSmartSplitterDebugger::CanvasSmartSplitterDebugger(fw::ui::Window *window) : Canvas(window)
{
    // Drawn over the window without hiding it, and never in the way of the mouse.
    widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget()->setAttribute(Qt::WA_NoSystemBackground);
    widget()->setAttribute(Qt::WA_TranslucentBackground);
    setEraseBackground(false);
}

void CanvasSmartSplitterDebugger::open()
{
    // Locked to all four edges, so the overlay keeps covering the window when the window is
    // resized.
    setLocks(true, true, true, true);
    setBounds(0, 0, window()->width(), window()->height());
    boxHeight = 11;
    widget()->raise();
    Canvas::open();
}

// Returns true when there is still no image to draw on, not when one was made. The image is as
// large as the screen, so resizing the window within it needs no new one, and at least 1 by 1,
// since a QImage with a zero side is null.
bool CanvasSmartSplitterDebugger::createP()
{
    if (debug && p_.isNull()) {
        const fw::ui::ScreenInfo s = fw::ui::screen(0);
        p_ = QImage(std::max(1, s.width), std::max(1, s.height), QImage::Format_ARGB32_Premultiplied);
        p_.fill(Qt::transparent);
    }
    return p_.isNull();
}

void CanvasSmartSplitterDebugger::clearP()
{
    if (createP())
        return;
    p_.fill(Qt::transparent);
    // The empty area is stored inside out, smallest values at the far edges and largest at 0, so
    // the first drawRect replaces all four. Until then maxX > minX fails in paint and nothing is
    // copied.
    minX = width();
    minY = height();
    maxX = 0;
    maxY = 0;
}

// Lines do not widen the marked area, so a line shows just as far as some rectangle around it has
// been drawn.
void CanvasSmartSplitterDebugger::drawLine(int x1, int y1, int x2, int y2)
{
    QPainter painter(&p_);
    QColor c = fore_;
    c.setAlpha(187); // the mask's dark grey: mostly opaque
    painter.setPen(QPen(c, 2));
    painter.drawLine(x1, y1, x2, y2);
}

void CanvasSmartSplitterDebugger::drawRect(int x, int y, int w, int h)
{
    {
        QPainter painter(&p_);
        QColor c = fore_;
        c.setAlpha(187);
        painter.setPen(QPen(c, 2));
        painter.drawRect(x, y, w, h);
    }
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x + w);
    maxY = std::max(maxY, y + h);
}

// A hidden control gets a diagonal cross as well as its outline, so its place can still be seen.
void CanvasSmartSplitterDebugger::drawBox(fw::ui::Control &c)
{
    drawRect(c.left(), c.top(), c.width(), c.height());
    if (!c.visible()) {
        drawLine(c.left(), c.top(), c.left() + c.width() - 2, c.top() + c.height() - 2);
        drawLine(c.left(), c.top() + c.height() - 2, c.left() + c.width() - 2, c.top());
    }
}

// x is the left end of the text box for alignment 0, its middle for 1 and its right end for 2. A
// 60 pixel box at x = 200 thus starts at 200, 170 or 140.
void CanvasSmartSplitterDebugger::drawBoxedString(const QString &text, int x, int y, int alignment)
{
    QPainter painter(&p_);
    QFont font(QStringLiteral("Geneva"));
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    const int w = painter.fontMetrics().horizontalAdvance(text) + 2;
    if (alignment == 1)
        x -= w / 2;
    else if (alignment == 2)
        x -= w;
    QColor back = fore_;
    back.setAlpha(221);
    painter.fillRect(x, y, w, boxHeight, back);
    painter.setPen(QColor::fromHsvF(0, 0, 0.94f));
    painter.drawText(x + 1, y + 9, text);
}

void CanvasSmartSplitterDebugger::markControl(fw::ui::Control &control)
{
    // A QPainter cannot draw on a null image, so this test has to come before any drawing.
    if (p_.isNull())
        return;
    fore_ = QColor(200, 0, 0);
    drawBox(control);
}

void CanvasSmartSplitterDebugger::markSplitter(SmartSplitter &s, int minLimit, int maxLimit, bool vertical)
{
    if (p_.isNull())
        return;
    fore_ = QColor(0, 150, 0);
    drawBox(s);
    const QString minOff = QStringLiteral("minLOffset=") + QString::number(s.MinLimitOffset);
    const QString maxOff = QStringLiteral("maxLOffset=") + QString::number(s.MaxLimitOffset);
    if (vertical) {
        fore_ = QColor(0, 0, 150);
        // The blue lines show where the offsets end, the green rectangle shows the full range.
        // With limits 100 and 500 and offsets 60 and 40, the lines lie at 160 and 460.
        const int x1 = minLimit + s.MinLimitOffset;
        drawLine(x1, s.top(), x1, s.top() + s.height() - 2);
        drawBoxedString(minOff, x1, int(s.top() + s.height() / 2.0 - boxHeight), 0);
        const int x2 = maxLimit - s.MaxLimitOffset;
        drawLine(x2, s.top(), x2, s.top() + s.height() - 2);
        drawBoxedString(maxOff, x2, int(s.top() + s.height() / 2.0), 2);
        fore_ = QColor(0, 150, 0);
        drawRect(minLimit, s.top(), maxLimit - minLimit, s.height());
        drawLine(minLimit + 20, s.top(), maxLimit - 22, s.top() + s.height() - 2);
        drawBoxedString(QStringLiteral("minLimit=") + QString::number(minLimit), minLimit, s.top(), 0);
        drawBoxedString(QStringLiteral("maxLimit=") + QString::number(maxLimit), maxLimit, s.top() + s.height() - boxHeight, 2);
    } else {
        fore_ = QColor(0, 0, 150);
        const int y1 = minLimit + s.MinLimitOffset;
        drawLine(s.left(), y1, s.left() + s.width() - 2, y1);
        drawBoxedString(minOff, int(s.left() + s.width() / 2.0), y1, 1);
        const int y2 = maxLimit - s.MaxLimitOffset;
        drawLine(s.left(), y2, s.left() + s.width() - 2, y2);
        drawBoxedString(maxOff, int(s.left() + s.width() / 2.0), y2 - boxHeight + 2, 1);
        fore_ = QColor(0, 150, 0);
        drawRect(s.left(), minLimit, s.width(), maxLimit - minLimit);
        drawLine(s.left() + 20, minLimit, s.left() + s.width() - 22, maxLimit - 2);
        drawBoxedString(QStringLiteral("minLimit=") + QString::number(minLimit), s.left(), minLimit, 0);
        drawBoxedString(QStringLiteral("maxLimit=") + QString::number(maxLimit), s.left() + s.width(), maxLimit - boxHeight, 2);
    }
}

void CanvasSmartSplitterDebugger::paint(fw::ui::Graphics &g)
{
    if (debug && !p_.isNull() && maxX > minX && maxY > minY) {
        const QRect box(minX, minY, maxX - minX, maxY - minY);
        g.paint([&](QPainter &painter) { painter.drawImage(box, p_, box); });
    }
    // Marks made for the old window size are dropped after this copy, so they can appear one last
    // time; the splitter has to mark again before anything more is shown.
    if (width() != lastWidth || height() != lastHeight)
        clearP();
    lastWidth = width();
    lastHeight = height();
    Paint(g);
}

} // namespace gradebook

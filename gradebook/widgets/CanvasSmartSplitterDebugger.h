#pragma once
// The splitter's debug overlay: a canvas over the whole window, transparent and passing the
// mouse through, that shows where a splitter's limits and offsets lie and which controls it
// moves. A window that wants debug mode holds one; SmartSplitter::setDebug finds it.
#include "framework/ui/Controls.h"

#include <QImage>

namespace gradebook {

class SmartSplitter;

class CanvasSmartSplitterDebugger : public fw::ui::Canvas {
    Q_OBJECT
public:
    explicit CanvasSmartSplitterDebugger(fw::ui::Window *window);

    bool debug = false;
    void clearP();
    void markControl(fw::ui::Control &control);
    void markSplitter(SmartSplitter &splitter, int minLimit, int maxLimit, bool vertical);
    // The drawing buffer (for tests); null until debug mode first clears it.
    const QImage &buffer() const { return p_; }
    QRect drawnBox() const { return QRect(QPoint(minX, minY), QPoint(maxX - 1, maxY - 1)); }

    void open() override;
    void paint(fw::ui::Graphics &g) override;

private:
    bool createP();
    void drawBox(fw::ui::Control &c);
    void drawRect(int x, int y, int w, int h);
    void drawLine(int x1, int y1, int x2, int y2);
    void drawBoxedString(const QString &text, int x, int y, int alignment);

    QImage p_;
    QColor fore_;
    int boxHeight = 11;
    int lastWidth = 0, lastHeight = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
};

} // namespace gradebook

#pragma once
// The framework's drawing context: persistent drawing state (fore colour, font, size, bold,
// italic, underline, pen size) over QPainter. Coordinates are pixels from the top left; a
// string is drawn with its baseline at y, as the framework does. Font sizes are pixels
// (the framework's points at 72 dpi); size 0 is the system size, 12.
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

class QImage;
class QPainter;
class QPaintDevice;

namespace fw::ui {

class Picture;

class Graphics {
public:
    static constexpr double SystemTextSize = 12;

    // Draws into an image (a Picture's pixels); each operation opens its own painter.
    explicit Graphics(QImage *target);
    // Draws through a painter that is active (a control's paint event).
    Graphics(QPainter *active, int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    QColor foreColor() const { return foreColor_; }
    void setForeColor(const QColor &c) { foreColor_ = c; }
    QString textFont() const { return textFont_; }
    void setTextFont(const QString &f) { textFont_ = f; }
    double textSize() const { return textSize_; }
    void setTextSize(double s) { textSize_ = s; }
    bool bold() const { return bold_; }
    void setBold(bool b) { bold_ = b; }
    bool italic() const { return italic_; }
    void setItalic(bool b) { italic_ = b; }
    bool underline() const { return underline_; }
    void setUnderline(bool b) { underline_ = b; }
    int penWidth() const { return penWidth_; }
    void setPenWidth(int w) { penWidth_ = w; }
    int penHeight() const { return penHeight_; }
    void setPenHeight(int h) { penHeight_ = h; }

    // The font that the state describes ("System" or "" is the application's font).
    QFont font() const;
    static QFont makeFont(const QString &family, double size, bool bold, bool italic = false,
                          bool underline = false);

    // Text; wrapWidth > 0 wraps at that width (lines below the first move down by the line
    // height). The measures follow the current font.
    void drawString(const QString &text, double x, double y, double wrapWidth = 0);
    double stringWidth(const QString &text) const;
    double stringHeight(const QString &text, double wrapWidth) const;
    double textHeight() const;
    double textAscent() const;

    void drawLine(double x1, double y1, double x2, double y2);
    void drawRect(double x, double y, double w, double h);
    void fillRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double ovalW, double ovalH);
    void fillRoundRect(double x, double y, double w, double h, double ovalW, double ovalH);
    void drawOval(double x, double y, double w, double h);
    void fillOval(double x, double y, double w, double h);
    // Clears to transparent (on an image) or to nothing drawn.
    void clearRect(double x, double y, double w, double h);
    void drawPicture(const Picture &p, double x, double y);
    void drawPicture(const Picture &p, double x, double y, double w, double h, double sx, double sy,
                     double sw, double sh);
    void drawImage(const QImage &img, double x, double y, double w, double h);

    // Runs fn with a painter set up for this context (for drawing the fw layer lacks).
    void paint(const std::function<void(QPainter &)> &fn);

private:
    QImage *image_ = nullptr;
    QPainter *active_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    QColor foreColor_ = Qt::black;
    QString textFont_ = QStringLiteral("System");
    double textSize_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    int penWidth_ = 1;
    int penHeight_ = 1;
};

} // namespace fw::ui

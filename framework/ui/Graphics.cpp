/*
 * Draws shapes, text and images with QPainter and measures text. The drawing methods all pass a
 * lambda to paint(), which supplies a painter carrying the current font and antialiasing; colour
 * and pen are set in the lambda from the object's state. The painter is either one the caller
 * already has active or a new one opened on the target image for that single operation. Text
 * drawing and height measurement share one line layout, so a measured height matches what is drawn
 * at the same wrap width.
 */
#include "framework/ui/Graphics.h"

#include "framework/core/Text.h"
#include "framework/ui/Picture.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

namespace fw::ui {

// The image is not owned and must be non-null here, since its size is read at once; it has to
// outlive this object. The size is not read again later.
Graphics::Graphics(QImage *target) : image_(target), width_(target->width()), height_(target->height()) {}

Graphics::Graphics(QPainter *active, int width, int height) : active_(active), width_(width), height_(height) {}

namespace {
// Fonts the system's windows name that Linux desktops rarely have: the nearest of what
// fontconfig offers, in order (a family missing here falls to fontconfig's own choice).
void installFontSubstitutes()
{
    // The static initialiser runs the lambda once, on the first font built; the substitutions then
    // hold for the whole application.
    static const bool done = [] {
        QFont::insertSubstitutions(QStringLiteral("Trebuchet MS"),
                                   {QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                    QStringLiteral("DejaVu Sans Condensed")});
        QFont::insertSubstitutions(QStringLiteral("Geneva"),
                                   {QStringLiteral("DejaVu Sans"), QStringLiteral("Verdana"), QStringLiteral("Nimbus Sans")});
        return true;
    }();
    (void)done;
}
} // namespace

// An empty family or "System" keeps the application font's family. The size is rounded to whole
// pixels and held to at least 1, as Qt rejects a pixel size of 0: 12.5 gives 13, 0.3 gives 1, and
// 0 or a negative size gives SystemTextSize.
QFont Graphics::makeFont(const QString &family, double size, bool bold, bool italic, bool underline)
{
    installFontSubstitutes();
    QFont f = QApplication::font();
    if (!family.isEmpty() && !fw::equals(family, QStringLiteral("System"))
        && !fw::equals(family, QStringLiteral("SmallSystem")))
        f.setFamily(family);
    f.setPixelSize(std::max(1, qRound(size > 0 ? size : SystemTextSize)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

QFont Graphics::font() const { return makeFont(textFont_, textSize_, bold_, italic_, underline_); }

void Graphics::paint(const std::function<void(QPainter &)> &fn)
{
    // The caller's painter is shared with other drawing, so save and restore keep whatever fn
    // changes (pen, brush, hints, composition mode) from leaking into the next operation.
    if (active_) {
        active_->save();
        active_->setRenderHint(QPainter::Antialiasing, true);
        active_->setFont(font());
        fn(*active_);
        active_->restore();
        return;
    }
    // With no image or a null one, fn is never called and the operation draws nothing.
    if (!image_ || image_->isNull())
        return;
    // The painter ends when it goes out of scope, so the image is free for other use between
    // operations.
    QPainter p(image_);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setFont(font());
    fn(p);
}

namespace {

// Lines of text wrapped at a width (0: only explicit line breaks).
QList<QTextLine> layoutLines(QTextLayout &layout, double wrapWidth)
{
    QTextOption opt;
    opt.setWrapMode(wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(opt);
    layout.beginLayout();
    QList<QTextLine> lines;
    const QFontMetricsF fm(layout.font());
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Every line needs a width before it is positioned. The huge width without wrapping leaves
        // line separators as the only breaks.
        if (wrapWidth > 0)
            line.setLineWidth(wrapWidth);
        else
            line.setLineWidth(1e7);
        line.setPosition(QPointF(0, y));
        // Lines advance by the font's height, the same step stringHeight() multiplies by; change
        // both together.
        y += fm.height();
        lines.append(line);
    }
    layout.endLayout();
    return lines;
}

QString normaliseBreaks(QString text)
{
    // QTextLayout breaks at the line separator character, not at "\n". The pair "\r\n" must be
    // replaced first, or it would turn into two breaks and add an empty line.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

// The layout is placed by its top edge, so the ascent is taken off y: with an ascent of 11, a
// baseline at y 20 puts the top of the first line at 9.
void Graphics::drawString(const QString &text, double x, double y, double wrapWidth)
{
    const QFont f = font();
    const QColor c = foreColor_;
    paint([&](QPainter &p) {
        QTextLayout layout(normaliseBreaks(text), f);
        const auto lines = layoutLines(layout, wrapWidth);
        const QFontMetricsF fm(f);
        p.setPen(c);
        // y is the first line's baseline.
        layout.draw(&p, QPointF(x, y - fm.ascent()));
        (void)lines;
    });
}

// The width of the widest line, counting explicit breaks only; empty text gives 0.
double Graphics::stringWidth(const QString &text) const
{
    const QFontMetricsF fm(font());
    double w = 0;
    for (const QString &line : normaliseBreaks(text).split(QChar::LineSeparator))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

double Graphics::stringHeight(const QString &text, double wrapWidth) const
{
    QTextLayout layout(normaliseBreaks(text), font());
    const auto lines = layoutLines(layout, wrapWidth);
    const QFontMetricsF fm(font());
    // At least one line is counted, so empty text is still one line high. With a font height of
    // 15, "a\nb" measures 30.
    return std::max<qsizetype>(1, lines.size()) * fm.height();
}

double Graphics::textHeight() const { return QFontMetricsF(font()).height(); }
double Graphics::textAscent() const { return QFontMetricsF(font()).ascent(); }

namespace {
// A width below 1 is raised to 1, because Qt takes a pen of width 0 as cosmetic, one pixel wide
// under any scaling.
QPen makePen(const QColor &c, int w) { return QPen(c, std::max(1, w), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin); }
} // namespace

void Graphics::drawLine(double x1, double y1, double x2, double y2)
{
    paint([&](QPainter &p) {
        p.setPen(makePen(foreColor_, penWidth_));
        // The half pixel moves the line onto pixel centres; without it antialiasing would smear a
        // one-pixel line over two rows. With the square caps, x from 2 to 5 covers pixels 2 to 5,
        // both ends included.
        p.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5));
    });
}

void Graphics::drawRect(double x, double y, double w, double h)
{
    paint([&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(makePen(foreColor_, penWidth_));
        p.setBrush(Qt::NoBrush);
        // The outline adds a pixel to the right and bottom, hence the -1: with a pen of 1, a width
        // of 10 at x 0 marks pixels 0 to 9.
        p.drawRect(QRectF(x, y, w - 1, h - 1));
    });
}

void Graphics::fillRect(double x, double y, double w, double h)
{
    paint([&](QPainter &p) { p.fillRect(QRectF(x, y, w, h), foreColor_); });
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ovalW, double ovalH)
{
    paint([&](QPainter &p) {
        p.setPen(makePen(foreColor_, penWidth_));
        p.setBrush(Qt::NoBrush);
        // ovalW and ovalH are the full diameters of the corner ovals, while Qt wants radii, so
        // both are halved.
        p.drawRoundedRect(QRectF(x + 0.5, y + 0.5, w - 1, h - 1), ovalW / 2, ovalH / 2);
    });
}

void Graphics::fillRoundRect(double x, double y, double w, double h, double ovalW, double ovalH)
{
    paint([&](QPainter &p) {
        // Without NoPen the painter's current pen would outline the shape and make it larger than
        // w by h.
        p.setPen(Qt::NoPen);
        p.setBrush(foreColor_);
        p.drawRoundedRect(QRectF(x, y, w, h), ovalW / 2, ovalH / 2);
    });
}

void Graphics::drawOval(double x, double y, double w, double h)
{
    paint([&](QPainter &p) {
        p.setPen(makePen(foreColor_, penWidth_));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(x + 0.5, y + 0.5, w - 1, h - 1));
    });
}

void Graphics::fillOval(double x, double y, double w, double h)
{
    paint([&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(foreColor_);
        p.drawEllipse(QRectF(x, y, w, h));
    });
}

void Graphics::clearRect(double x, double y, double w, double h)
{
    paint([&](QPainter &p) {
        // Painting a transparent colour in the normal mode would change nothing; Clear mode wipes
        // the pixels whatever the source colour.
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.fillRect(QRectF(x, y, w, h), Qt::transparent);
    });
}

void Graphics::drawImage(const QImage &img, double x, double y, double w, double h)
{
    paint([&](QPainter &p) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRectF(x, y, w, h), img);
    });
}

void Graphics::drawPicture(const Picture &pic, double x, double y)
{
    if (pic.isNull())
        return;
    drawImage(pic.composed(), x, y, pic.width(), pic.height());
}

void Graphics::drawPicture(const Picture &pic, double x, double y, double w, double h, double sx, double sy,
                           double sw, double sh)
{
    if (pic.isNull())
        return;
    const QImage img = pic.composed();
    paint([&](QPainter &p) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The part of the composed image given by sx, sy, sw, sh is scaled to fill the target
        // rectangle.
        p.drawImage(QRectF(x, y, w, h), img, QRectF(sx, sy, sw, sh));
    });
}

} // namespace fw::ui

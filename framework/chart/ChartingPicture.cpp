/*
 * Turns a list of values with captions and tags into a bar, pie or line chart drawn off screen.
 * drawChart sets the layout, paints the header, works out the vertical scale, draws the grid
 * unless the chart is a pie, hands over to one chart routine and copies the inner picture into the
 * outer one. The order matters: the grid step computes the left offset and the top and bottom rows
 * that the bar and line routines read from members. Values, captions, tags and the three colour
 * lists run in parallel, joined by index. Copying and printing redraw first.
 */
#include "framework/chart/ChartingPicture.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/ui/Graphics.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <QPrintDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cmath>

namespace fw::chart {

namespace {

constexpr double kTwoPi = 2 * 3.1415926;
// A slice traces one point per 1/d of a unit of value; beyond this many points per slice
// (values far above 100) the arc is traced with a coarser step.
constexpr double kMaxArcPoints = 200000;

const QColor kCorrectBar(7, 224, 23);
const QColor kWrongBar(135, 14, 5);

int whole(double v)
{
    return fw::toInt32(v);
}

// The text before its first line end.
QString firstLine(const QString &text)
{
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return end < 0 ? text : text.left(end);
}

// The sum, over the text's lines, of each line's height wrapped at the width.
double realStringHeight(const fw::ui::Graphics &g, const QString &text, double width)
{
    QString normalised = text;
    // The pair has to be replaced before the lone carriage return; the other way round "a\r\nb"
    // would turn into three lines, and the empty one would add to the height.
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    double total = 0;
    for (const QString &line : normalised.split(QLatin1Char('\n')))
        total += g.stringHeight(line, width);
    return std::floor(total);
}

// A line from pixel to pixel, as the chart kit draws them: not smoothed, so a grid line
// is one row of pixels in the drawing colour.
void crispLine(fw::ui::Graphics &g, int x1, int y1, int x2, int y2)
{
    g.paint([&](QPainter &p) {
        p.setRenderHint(QPainter::Antialiasing, false);
        // Colour and width come from the graphics state, so callers set both beforehand. A width
        // of 0 gives Qt's cosmetic pen, one pixel wide.
        QPen pen(g.foreColor());
        pen.setWidth(g.penWidth());
        p.setPen(pen);
        p.drawLine(x1, y1, x2, y2);
    });
}

} // namespace

chartingPicture::chartingPicture(int width, int height, int depth, ChartServices services)
    : m_services(std::move(services))
    , m_picture(width, height, depth)
    , m_random(QRandomGenerator::global()->generate())
{
}

// ---- services ----------------------------------------------------------------------------------

QColor chartingPicture::theme(const QString &name) const
{
    // An unset service and an invalid colour both end in the fallback: light grey for the border,
    // black for other names.
    if (m_services.themeColour) {
        const QColor c = m_services.themeColour(name);
        if (c.isValid())
            return c;
    }
    return name == QStringLiteral("WindowBorder") ? QColor(220, 220, 220) : QColor(0, 0, 0);
}

QString chartingPicture::chartTypeSetting(const QString &defaultValue) const
{
    return m_services.setting ? m_services.setting(QStringLiteral("ChartType"), defaultValue) : defaultValue;
}

std::optional<ShownPoll> chartingPicture::shownPoll() const
{
    return m_services.shownPoll ? m_services.shownPoll() : std::nullopt;
}

// Picks black or white to contrast with the shape under the label; `i` counts from 0 while the
// poll's answer counts from 1. While the answer is hidden, labels are white except on the third
// shape, whose palette colour is a light yellow. Once it is shown, the correct shape gets black
// and the others white.
QColor chartingPicture::labelColour(int i, const QColor &none) const
{
    const std::optional<ShownPoll> poll = shownPoll();
    if (!poll || poll->correctAnswer < 1)
        return none;
    const QColor black(0, 0, 0), white(255, 255, 255);
    if (i == 2) {
        // With setting "2" addColoredValue gives the letters one shared blue, so the third shape
        // has no yellow to contrast with and takes white.
        if (fw::upper(fw::trim(chartTypeSetting(QStringLiteral("0")))) == QStringLiteral("2"))
            return white;
        if (!poll->showAnswer)
            return black;
        return poll->correctAnswer == 3 ? black : white;
    }
    if (!poll->showAnswer)
        return white;
    return poll->correctAnswer == i + 1 ? black : white;
}

QColor chartingPicture::shapeColour(int i)
{
    // Random colours win over the correct-answer colours. They are drawn anew on each call, so a
    // shape changes colour with every redraw.
    if (useRandomColors)
        return randomColor();
    if (correctAnswer == 0)
        return valueColour(i);
    return correctAnswer == i + 1 ? kCorrectBar : kWrongBar;
}

QColor chartingPicture::valueColour(int i) const
{
    const size_t k = size_t(i);
    // The colour lists are public and may be shorter than the value list; a missing entry gives
    // mid grey instead of a read past the end. A negative index becomes a huge size_t and lands
    // here too.
    if (k >= valueR.size() || k >= valueG.size() || k >= valueB.size())
        return QColor(128, 128, 128);
    // QColor turns invalid when a component lies outside 0 to 255, hence the clamp on numbers that
    // callers can write directly.
    return QColor(std::clamp(valueR[k], 0, 255), std::clamp(valueG[k], 0, 255), std::clamp(valueB[k], 0, 255));
}

// ---- values ------------------------------------------------------------------------------------

void chartingPicture::addColoredValue(double value, const QString &caption, const QColor &, const QString &tag)
{
    // Append to all six lists together, here and in addValue, or later entries pair up with the
    // wrong caption, tag or colour.
    m_values.push_back(value);
    m_captions.append(caption);
    m_yTag.append(tag);
    // The setting is read when the value is added, so changing it later does not recolour values
    // already in the list.
    const bool plain = fw::toInt32(fw::val(chartTypeSetting(QStringLiteral("1")))) == 2;
    static const QColor coloured[] = {{36, 152, 218}, {195, 56, 105}, {238, 236, 43}, {131, 77, 211}, {231, 140, 22}};
    const QString letter = fw::upper(fw::trim(tag));
    QColor colour(150, 150, 150); // any other tag: a neutral grey, so every value has a colour
    // The letter's distance from "A" is the palette index: the tag " c" is trimmed and raised to
    // "C", giving index 2 and the yellow (238, 236, 43).
    if (letter.size() == 1 && letter.at(0) >= QLatin1Char('A') && letter.at(0) <= QLatin1Char('E'))
        colour = plain ? coloured[0] : coloured[letter.at(0).unicode() - u'A'];
    else if (plain)
        colour = coloured[0];
    valueR.push_back(colour.red());
    valueG.push_back(colour.green());
    valueB.push_back(colour.blue());
}

void chartingPicture::addValue(double value, const QString &caption)
{
    m_values.push_back(value);
    m_captions.append(caption);
    std::uniform_int_distribution<int> part(0, 254);
    valueR.push_back(part(m_random));
    valueG.push_back(part(m_random));
    valueB.push_back(part(m_random));
    m_yTag.append(QString()); // every value has a tag
}

void chartingPicture::clearValues()
{
    m_captions.clear();
    m_values.clear();
    valueR.clear();
    valueG.clear();
    valueB.clear();
    m_yTag.clear();
    // Clearing also forgets the correct answer, so callers set it after this call, not before.
    correctAnswer = 0;
}

QColor chartingPicture::randomColor()
{
    // Both ends of each range are included. The upper limits keep the colours dark enough to stand
    // out on the white ground.
    std::uniform_int_distribution<int> redGreen(30, 150), blue(30, 200);
    const int r = redGreen(m_random);
    const int g = redGreen(m_random);
    return QColor(r, g, blue(m_random));
}

// ---- the frame ---------------------------------------------------------------------------------

void chartingPicture::drawChart()
{
    const int W = m_picture.width();
    const int H = m_picture.height();
    m_yOffset = 10;
    headerHeight = 30;
    // Reset on each drawing because drawChartLines later subtracts the label column from it. For a
    // 400 by 300 picture the inner area is 390 by 260, and pasting it at (5, 35) leaves 5 pixels
    // free on the right and at the bottom.
    m_chartWidth = W - 10;
    m_chartHeight = H - m_yOffset - headerHeight;
    m_chartYMargin = 20;
    m_chartLabelHeight = 6;
    m_valueLabelSize = 0;

    // The lower bound of 1 keeps the inner picture from getting a zero or negative size when the
    // outer one is smaller than the header and margins.
    m_chartPicture = fw::ui::Picture(std::max(1, whole(m_chartWidth)), std::max(1, m_chartHeight), 32);
    fw::ui::Graphics &cg = m_chartPicture.graphics();
    cg.setForeColor(QColor(255, 255, 255));
    cg.fillRect(0, 0, m_chartPicture.width(), m_chartPicture.height());
    fw::ui::Graphics &pg = m_picture.graphics();
    pg.setForeColor(QColor(255, 255, 255));
    pg.fillRect(0, 0, W, H);

    drawHeader();
    setYScale();
    if (chartType != 2)
        drawChartLines();
    if (chartType == 1)
        barChart();
    else if (chartType == 2)
        pieChart();
    else if (chartType == 3)
        lineChart();
    // The copy comes last because the chart routines draw into the inner picture.
    pg.drawPicture(m_chartPicture, 5, headerHeight + 5);
}

void chartingPicture::drawHeader()
{
    const int W = m_picture.width();
    fw::ui::Graphics &g = m_picture.graphics();
    g.setForeColor(theme(QStringLiteral("WindowBorder")));
    g.fillRect(0, 0, W, headerHeight);
    g.setTextSize(14);
    // Shrinks a long title one size at a time, stopping at 9 even if it still does not fit.
    while (g.stringWidth(title) > W - 50 && g.textSize() > 9)
        g.setTextSize(g.textSize() - 1);
    g.setForeColor(theme(QStringLiteral("Button.1")));
    g.setBold(true);
    // drawString takes a baseline, so the ascent is added to the top of the centred text: with a
    // header of 30, a text height of 16 and an ascent of 13 the baseline is 15 - 8 + 13 = 20.
    g.drawString(title, 35, whole(headerHeight / 2.0 - g.textHeight() / 2 + g.textAscent()));
    g.setForeColor(theme(QStringLiteral("WindowBorder")));
}

// Fixes the top of the scale at 100; the minimum stays at 0 unless a value is negative. With an
// inner height of 260 the plot is 260 - 20 - 6 = 234 pixels, so one unit is 2.34 pixels and the
// four steps are 58.5 pixels apart.
void chartingPicture::setYScale()
{
    for (double v : m_values) {
        if (v < m_min)
            m_min = v;
    }
    m_max = 100;
    m_numberOfLines = 4;
    const double plot = m_chartHeight - m_chartYMargin - m_chartLabelHeight;
    m_yscale = plot / (m_max - m_min);
    m_interval = plot / m_numberOfLines;
}

// ---- grid and bars -----------------------------------------------------------------------------

void chartingPicture::drawChartLines()
{
    fw::ui::Graphics &cg = m_chartPicture.graphics();
    const fw::ui::Graphics &pg = m_picture.graphics();
    cg.setForeColor(theme(QStringLiteral("Button.1")));
    cg.setPenWidth(chartLineWidth);
    std::vector<double> scale;
    // Filled from the top down to match the rows: 100, 75, 50, 25, 0.
    for (int k = m_numberOfLines; k >= 0; --k)
        scale.push_back(k * (m_max / m_numberOfLines));
    for (int k = 0; k <= m_numberOfLines; ++k) {
        const double y = m_interval * k + m_chartYMargin / 2.0;
        if (k == 0)
            m_topOfChart = whole(y);
        if (k == m_numberOfLines)
            m_bottomOfChart = whole(y);
        cg.setTextSize(9);
        // The column is as wide as the label of the maximum plus 5 pixels; the other labels are
        // right-aligned against it, ending 5 pixels before the grid line starts.
        m_xOffset = whole(pg.stringWidth(fw::format(m_max, yFormat)) + 5);
        const QString label = fw::format(scale[size_t(k)], yFormat);
        cg.drawString(label, whole(m_xOffset - (pg.stringWidth(label) + 5)), whole(y + 4));
        crispLine(cg, m_xOffset, whole(y), m_chartPicture.width() - 5, whole(y));
    }
    // What remains is the width the bars or points share. This must run once per drawing, after
    // drawChart has reset the width.
    m_chartWidth -= m_xOffset;
}

void chartingPicture::barChart()
{
    const int n = int(m_values.size());
    if (n == 0)
        return;
    fw::ui::Graphics &cg = m_chartPicture.graphics();
    // Each value gets a slot two halves wide: one half for the bar, one for the gap. With 360
    // pixels, three values and an offset of 30, half is 60, start is 100 and the bars begin at 40,
    // 160 and 280. The early return above avoids a division by zero.
    const double half = m_chartWidth / (2.0 * n);
    const int start = whole(m_xOffset + half + 10);
    for (int i = 0; i < n; ++i) {
        const QColor colour = shapeColour(i);
        const int x = whole((2 * i - 1) * half + start);
        const int w = whole(half);
        const int h = whole(m_values[size_t(i)] * m_yscale);
        const int top = m_bottomOfChart - h;
        cg.setForeColor(colour);
        cg.fillRect(x, top, w, h);
        if (!showValues)
            continue;
        const QString caption = m_captions.value(i);
        cg.setTextSize(28);
        // Fits the size to a fixed sample rather than to the caption. Since the bars share one
        // width, the labels come out in one size, between 28 and 8.
        while (cg.stringWidth(QStringLiteral("100%")) >= w && cg.textSize() > 8)
            cg.setTextSize(cg.textSize() - 1);
        m_valueLabelSize = cg.textSize();
        const int labelX = whole(x + w / 2.0 - cg.stringWidth(firstLine(caption)) / 2);
        const double th = realStringHeight(cg, caption, w);
        // A caption lower than its bar is centred inside it. Otherwise it goes above the bar,
        // measured again with 8 more pixels of width, which may save a line break.
        if (th < h) {
            cg.setForeColor(labelColour(i, QColor(0, 0, 0)));
            cg.drawString(caption, labelX, whole(top + h / 2.0 - th / 2 + cg.textAscent()));
        } else {
            const double th2 = realStringHeight(cg, caption, w + 8);
            cg.setForeColor(QColor(0, 0, 0)); // above the bar, on the white background
            cg.drawString(caption, labelX, whole(top - th2));
        }
    }
    createXAxisTags();
}

void chartingPicture::createXAxisTags()
{
    const int n = int(m_values.size());
    if (n == 0)
        return;
    fw::ui::Graphics &cg = m_chartPicture.graphics();
    const fw::ui::Graphics &pg = m_picture.graphics();
    const double half = m_chartWidth / (2.0 * n);
    const int start = whole(m_xOffset + half);
    for (int i = 0; i < n; ++i) {
        const QString tag = createEllipse(m_yTag.value(i), whole(2 * half));
        // For a line chart this equals the point's own position, offset + i * step. For bars it is
        // 10 pixels left of the bar, so the next expression adds 10 and half the bar's width to
        // reach the bar's centre.
        const double x0 = (2 * i - 1) * half + start;
        const double tagX = chartType == 1 ? x0 + half / 2 - pg.stringWidth(tag) / 2.5 + 10
                                           : x0 - pg.stringWidth(tag) / 3;
        QColor colour;
        if (correctAnswer == 0) {
            const QColor own = valueColour(i);
            // Halving the components darkens the value's colour so the tag reads on white: (238,
            // 236, 43) becomes (119, 118, 21).
            colour = QColor(own.red() / 2, own.green() / 2, own.blue() / 2);
        } else {
            colour = correctAnswer == i + 1 ? QColor(0, 255, 0) : QColor(255, 0, 0);
        }
        cg.setForeColor(colour);
        cg.drawString(tag, whole(tagX), m_chartPicture.height() - 2);
    }
}

QString chartingPicture::createEllipse(const QString &text, int width)
{
    const fw::ui::Graphics &pg = m_picture.graphics();
    if (pg.stringWidth(text) < width || forceNoEllipse)
        return text;
    QString rest = text;
    // Drops characters from the end until the rest is narrower than the slot. The width limits the
    // kept text, not the dots; the empty check ends the loop when nothing fits.
    while (!rest.isEmpty() && !(pg.stringWidth(rest) < width))
        rest.chop(1);
    return rest + QStringLiteral("...");
}

// ---- line and pie --------------------------------------------------------------------------------

void chartingPicture::lineChart()
{
    const int n = int(m_values.size());
    if (n == 0)
        return;
    fw::ui::Graphics &cg = m_chartPicture.graphics();
    const fw::ui::Graphics &pg = m_picture.graphics();
    cg.setPenWidth(chartLineWidth);
    const double step = m_chartWidth / n;
    auto px = [&](int i) { return whole(i * step + m_xOffset); };
    auto py = [&](int i) {
        // Matches the grid rows: with an inner height of 260, the minimum lands at 260 - 10 - 6 =
        // 244, the bottom line, and 100 lands at 244 - 234 = 10, the top line.
        return whole(m_chartHeight - m_chartYMargin / 2.0 - m_chartLabelHeight - (m_values[size_t(i)] - m_min) * m_yscale);
    };
    // A segment takes the colour of the value at its right end. A single value has no segment,
    // just its dot.
    for (int i = 1; i < n; ++i) {
        cg.setForeColor(valueColour(i));
        crispLine(cg, px(i - 1), py(i - 1), px(i), py(i));
    }
    cg.setTextSize(9);
    for (int i = 0; i < n; ++i) {
        cg.setForeColor(randomColor());
        cg.fillOval(px(i) - 1, py(i) - 2, 4, 4);
        if (!showValues)
            continue;
        const QString label = fw::format(m_values[size_t(i)], yFormat);
        const int w = whole(pg.stringWidth(label));
        const double h = pg.stringHeight(label, m_chartPicture.width());
        const int labelX = whole(px(i) - w / 2.0);
        int baseline = whole(py(i) - 1.5 * h);
        // A label that would rise above the top grid line moves below its point. With a text
        // height of 10 and a point at 12, the baseline goes from -3 to 57.
        if (baseline < m_topOfChart)
            baseline = whole(baseline + 1.5 * h * 4);
        cg.setForeColor(QColor(0, 0, 0));
        cg.drawString(label, labelX, baseline);
    }
    createXAxisTags();
}

void chartingPicture::pieChart()
{
    fw::ui::Graphics &cg = m_chartPicture.graphics();
    const int W = m_chartPicture.width();
    const int H = m_chartPicture.height();
    int total = 0;
    int last = 0;
    // Finds the total and the last non-zero value, where the drawing loop stops. For 50, 0, 50, 0
    // the total is 100 and the last index is 2.
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (m_values[i] != 0) {
            total = whole(total + m_values[i]);
            last = int(i);
        }
    }
    if (total == 0 || m_values.empty())
        return; // nothing to divide
    const int cx = W / 2;
    const int cy = H / 2;
    const int d = W < H ? W : H;
    // Sine gives x and cosine gives y, and y grows downwards, so angle 0 is the bottom of the
    // circle and growing angles run anticlockwise: a quarter turn is at the right.
    auto at = [&](double angle) {
        return QPoint(whole(cx + std::sin(angle) * d / 2.0), whole(cy + std::cos(angle) * d / 2.0));
    };
    int cum = 0;
    for (int i = 0; i <= last; ++i) {
        const double v = m_values[size_t(i)];
        QPolygon polygon;
        polygon << QPoint(cx, cy);
        const double end = (cum + v) * d;
        double k = whole(double(cum) * d);
        // With a diameter of 260, a value of 25 takes 6500 steps at stride 1, while a value of
        // 1000 would take 260000 and gets stride 2.
        const double stride = std::max(1.0, std::ceil((end - k) / kMaxArcPoints));
        for (; k <= end; k += stride)
            polygon << at((k / d) * kTwoPi / total);
        // The last slice closes on angle 0 itself, because the whole-number total and the
        // shortened pi could otherwise leave a sliver open.
        polygon << (i == last ? at(0) : at((cum + v) * kTwoPi / total));

        const QColor colour = shapeColour(i);
        cg.paint([&](QPainter &p) {
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawPolygon(polygon);
        });

        if (v > 0) {
            const QString letter = m_services.answerLabel
                                       ? m_services.answerLabel(i + 1)
                                       : (i < 5 ? QString(QChar(u'A' + i)) : i == 5 ? QStringLiteral("L") : QString());
            const QString text = m_captions.value(i) + QStringLiteral(" ") + letter;
            // The label follows the middle of the slice at a third of the diameter from the
            // centre, which is two thirds of the radius, and is then shifted 25 pixels right.
            const double m = (v / 2 + cum) * kTwoPi / total;
            const int anchorX = whole(cx + std::sin(m) * d / 3.0 + 25);
            const int baseline = whole(cy + std::cos(m) * d / 3.0 + cg.textHeight() / 2);
            cg.setForeColor(labelColour(i, theme(QStringLiteral("Button.1"))));
            cg.drawString(text, anchorX - whole(cg.stringWidth(text)) / 2, baseline);
        }
        cum = whole(cum + v);
    }
}

// ---- clipboard and printer -----------------------------------------------------------------------

void chartingPicture::copyChart()
{
    // Redrawing picks up changes made since the last drawing, but also picks new random colours
    // where those are used.
    drawChart();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setImage(m_picture.image());
}

bool chartingPicture::printChart()
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    // Cancelling returns before the redraw, so the picture stays as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    drawChart();
    QPainter painter(&printer);
    // Also false when painting on the printer cannot start, not just on a cancelled dialog.
    if (!painter.isActive())
        return false;
    // Placed at the page's top left, scaled to fit its width when wider.
    const QRect page = painter.viewport();
    const QImage image = m_picture.image();
    // Shrinks but never enlarges: an 800-pixel image on a 600-pixel page gets 0.75, a 400-pixel
    // one stays at 1.
    const double scale = std::min(1.0, double(page.width()) / std::max(1, image.width()));
    painter.drawImage(QRectF(0, 0, image.width() * scale, image.height() * scale), image);
    return true;
}

} // namespace fw::chart

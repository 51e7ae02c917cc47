/*
 * Draws bar and pie charts into an image and records the drawn shapes as hot spots, which can be
 * written out as an HTML image map or searched for the item under a point. Setting up a chart only
 * stores its parts; making the picture lays down the ground, calls the chart's own body painter,
 * then adds free texts, legend and edge. Labels, bars, sectors and hot spots are recorded while
 * painting, so they exist only after a picture has been made. Colours may be symbolic values, and
 * a transparent one means that the part is left out or takes a fallback.
 */
#include "framework/chart/Chart.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace fw::chart {

// Packs alpha, red, green and blue from the top byte down. Alpha counts transparency, as plain
// reads it: RGB(255, 0, 0, 0) is 0x00FF0000, an opaque red. Each channel keeps only its low eight
// bits, so 256 becomes 0.
KitColour RGB(int red, int green, int blue, int alpha)
{
    return (KitColour(alpha & 0xFF) << 24) | (KitColour(red & 0xFF) << 16) | (KitColour(green & 0xFF) << 8) |
           KitColour(blue & 0xFF);
}

namespace {

// Indexed by the distance from kDataColor. The literal 6 in resolveColour and in the drawing code
// must stay in step with the number of entries here.
const QColor kDefaultData[] = {QColor(0xFF, 0x30, 0x30), QColor(0x66, 0xCC, 0x44), QColor(0x33, 0x66, 0xFF),
                               QColor(0xFF, 0xCC, 0x33), QColor(0x99, 0x66, 0xCC), QColor(0x33, 0xCC, 0xCC)};

QColor plain(KitColour c)
{
    // The top byte is transparency while QColor wants opacity, hence the subtraction: 0x80 gives
    // an alpha of 127.
    return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF), 255 - int(c >> 24));
}

// Any name other than the two listed, the empty one included, gets the regular face. kitFont later
// reads the style back out of the returned file name.
QString fontFile(const QString &name)
{
    if (name.compare(QStringLiteral("arialbd.ttf"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DejaVuSans-Bold.ttf");
    if (name.compare(QStringLiteral("arialbi.ttf"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DejaVuSans-BoldOblique.ttf");
    return QStringLiteral("DejaVuSans.ttf");
}

} // namespace

// The symbolic values are tested before the number is read as colour bytes. No value means "draw
// nothing", so each caller must either skip the part or supply a fallback.
std::optional<QColor> resolveColour(KitColour colour)
{
    if (colour == kTransparent)
        return std::nullopt;
    if (colour == kBackgroundColor)
        return QColor(Qt::white);
    if (colour == kTextColor)
        return QColor(Qt::black);
    if (colour >= kDataColor && colour < kDataColor + 6)
        return kDefaultData[colour - kDataColor];
    return plain(colour);
}

std::vector<TextRun> parseMarkup(const QString &text)
{
    static const QRegularExpression tag(QStringLiteral("<\\*([^*]*)\\*>"));
    std::vector<TextRun> runs;
    TextRun current;
    qsizetype at = 0;
    auto flush = [&] {
        if (!current.text.isEmpty())
            runs.push_back(current);
        current.text.clear();
    };
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        current.text += text.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        const QString body = m.captured(1).trimmed().toLower();
        // The run collected so far must be stored before the tag changes current, or the text
        // ahead of the tag would take the new style.
        flush();
        if (body.startsWith(QStringLiteral("font"))) {
            const qsizetype c = body.indexOf(QStringLiteral("color="));
            if (c >= 0) {
                bool ok = false;
                // The value starts six characters on, past "color=", and ends at the next comma:
                // "color=ff0000,size=8" yields "ff0000". Text that is not hexadecimal leaves the
                // colour as it was.
                const QString hex = body.mid(c + 6).section(QLatin1Char(','), 0, 0).trimmed();
                const uint value = hex.toUInt(&ok, 16);
                if (ok)
                    current.colour = KitColour(value);
            }
        } else if (body == QStringLiteral("super")) {
            current.shift = 1;
        } else if (body == QStringLiteral("sub")) {
            current.shift = -1;
        } else if (body == QStringLiteral("/")) {
            current.shift = 0;
            current.colour.reset();
        }
        // "block" and unknown tags only end the run before them.
    }
    current.text += text.mid(at);
    flush();
    return runs;
}

// For text that must appear exactly as given, such as tick values: nothing is searched for tags.
// Like parseMarkup, it returns no runs for empty text.
std::vector<TextRun> literalRuns(const QString &text)
{
    if (text.isEmpty())
        return {};
    return {TextRun{text, std::nullopt, 0}};
}

QFont kitFont(const QString &fontName, double size)
{
    // Each face and size is made once: a copy shares the font engine the first one loaded.
    static std::map<std::pair<QString, int>, QFont> made;
    const QString file = fontFile(fontName);
    // Sizes are points at 96 dots per inch, so 8 points become 10.67 and round to 11 pixels. The
    // lower limit of 1 keeps the pixel size valid for zero or negative sizes.
    const int pixels = std::max(1, int(std::lround(size * 4.0 / 3.0)));
    const auto known = made.find({file, pixels});
    if (known != made.end())
        return known->second;
    // Remembers the family found for each file, also when loading failed and the fallback name was
    // taken, so a font file is registered at most once.
    static std::map<QString, QString> families;
    auto it = families.find(file);
    if (it == families.end()) {
        QString family;
        const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + file);
        if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
            family = QFontDatabase::applicationFontFamilies(id).first();
        it = families.emplace(file, family.isEmpty() ? QStringLiteral("DejaVu Sans") : family).first;
    }
    QFont font(it->second);
    font.setPixelSize(pixels);
    // The face is chosen by these flags, taken from the file name, since the family name alone
    // does not tell bold or oblique apart.
    font.setBold(file.contains(QStringLiteral("Bold")));
    font.setItalic(file.contains(QStringLiteral("Oblique")));
    made.emplace(std::pair{file, pixels}, font);
    return font;
}

namespace {

// A pen drawAxisLine fills as rectangles on a plain painter.
bool solidHairline(const QPen &pen)
{
    return pen.style() == Qt::SolidLine && pen.widthF() == 1.0 && pen.color().alpha() == 255 &&
           pen.brush().style() == Qt::SolidPattern;
}

} // namespace

// Draws upright and level one-pixel lines as filled rectangles and leaves the rest to drawLine.
// The filled path does not touch the painter's pen while the other sets it, so callers must not
// count on the pen afterwards.
void drawAxisLine(QPainter &p, QPointF a, QPointF b, const QPen &pen)
{
    const bool hairline = solidHairline(pen);
    // Filling whole pixels matches a drawn line only when the painter is not transformed, not
    // antialiased and blends in the ordinary way.
    const bool plain = p.transform().type() == QTransform::TxNone && !p.testRenderHint(QPainter::Antialiasing) &&
                       p.compositionMode() == QPainter::CompositionMode_SourceOver;
    const bool upright = a.x() == b.x(), lying = a.y() == b.y();
    if (!hairline || !plain || !(upright || lying)) {
        p.setPen(pen);
        p.drawLine(a, b);
        return;
    }
    // The square cap reaches half a pixel past each end, and a pixel is covered when its centre is.
    auto cells = [](double from, double to) {
        // Both ends are included: from 10 to 20 covers pixels 10 to 20, a count of 11, and two
        // equal ends cover one pixel, which the ground row and the closing grid pixel depend on.
        const int first = int(std::floor(std::min(from, to)));
        return std::pair{first, int(std::floor(std::max(from, to) + 1.0)) - first};
    };
    const int across = int(std::floor(upright ? a.x() : a.y()));
    const auto [first, count] = cells(upright ? a.y() : a.x(), upright ? b.y() : b.x());
    p.fillRect(upright ? QRect(across, first, 1, count) : QRect(first, across, count, 1), pen.color());
}

TextBox &Axis::setLabelStyle(const QString &font, double size, KitColour colour, double angle)
{
    // Only the style is replaced; an offset already set on the label box stays. The box is
    // returned so that the caller can go on adjusting it.
    labelBox.style = TextStyle{font, size, colour, angle};
    return labelBox;
}

// A layer is either one value per item or a stack of data sets. The choice is made by whether
// dataSets is empty: once a set is added, the values in data no longer count in total, though
// itemCount still looks at their number.
BarLayer::BarLayer(std::vector<double> d, std::vector<KitColour> c, int dep)
    : data(std::move(d))
    , colours(std::move(c))
    , depth(dep)
{
}

BarLayer::BarLayer(int method, int dep)
    : combineMethod(method)
    , depth(dep)
{
}

DataSet &BarLayer::addDataSet(const std::vector<double> &d, KitColour colour, const QString &name)
{
    // A new set has no label style, so its values are not written on the bars until the caller
    // gives it one.
    dataSets.push_back(DataSet{d, colour, name, std::nullopt});
    return dataSets.back();
}

void BarLayer::addCustomAggregateLabel(int item, const QString &label, const QString &font, double size,
                                       KitColour colour, double angle)
{
    // A second label for the same item replaces the first. Labels are looked up while the bars are
    // drawn, so one for an item without a bar does not appear.
    aggregateLabels[item] = AggregateLabel{label, TextStyle{font, size, colour, angle}};
}

int BarLayer::itemCount() const
{
    size_t n = data.size();
    for (const auto &s : dataSets)
        n = std::max(n, s.data.size());
    return int(n);
}

// The height of the whole stack for one item. Sets may differ in length and a missing value counts
// as 0: with {1, 2} and {3}, item 0 totals 4 and item 1 totals 2. An item out of range totals 0.
double BarLayer::total(int item) const
{
    if (dataSets.empty())
        return item >= 0 && size_t(item) < data.size() ? data[size_t(item)] : 0;
    double sum = 0;
    for (const auto &s : dataSets)
        if (item >= 0 && size_t(item) < s.data.size())
            sum += s.data[size_t(item)];
    return sum;
}

// ---- BaseChart ---------------------------------------------------------------------------------

BaseChart::BaseChart(int width, int height, KitColour background, KitColour edge, int)
    : m_width(std::max(1, width))
    , m_height(std::max(1, height))
    , m_background(background)
    , m_edge(edge)
{
}

LegendBox &BaseChart::addLegend(int x, int y, bool vertical, const QString &font, double size)
{
    // A chart has one legend, so a second call starts afresh and drops the settings of the first.
    m_legend = LegendBox{};
    m_legend->x = x;
    m_legend->y = y;
    m_legend->vertical = vertical;
    m_legend->style = TextStyle{font, size, kTextColor, 0};
    return *m_legend;
}

TextBox &BaseChart::addText(int x, int y, const QString &text, const QString &font, double size, KitColour colour,
                            int, double angle, bool)
{
    TextBox box;
    box.posX = x;
    box.posY = y;
    box.style = TextStyle{font, size, colour, angle};
    m_texts.emplace_back(box, text);
    return m_texts.back().first;
}

// The palette is searched by the unresolved value, which lets a chart replace a symbolic colour as
// well as a plain one. The entry found is resolved directly and not looked up again. The fallback
// stands in when the result is transparent.
QColor BaseChart::colour(KitColour c, const QColor &fallback) const
{
    const auto entry = m_palette.find(c);
    if (entry != m_palette.end())
        return resolveColour(entry->second).value_or(fallback);
    return resolveColour(c).value_or(fallback);
}

// Sets the runs in one line placed by align around the anchor and turned about it, then records
// the label. The runs must be the parsed form of text, since both are stored together.
void BaseChart::drawText(QPainter &p, const QString &text, const std::vector<TextRun> &runs, const TextStyle &style,
                         QPointF anchor, Qt::Alignment align)
{
    const QFont font = kitFont(style.font, style.size);
    const QColor base = colour(style.colour, Qt::black);
    const QFontMetricsF fm(font);
    // Each run measured once, and only when the width places the text or a run moves the pen: a
    // left-aligned label of one run is drawn where it is anchored.
    const bool leftAligned = (align & Qt::AlignLeft) != 0;
    std::vector<double> advances;
    double w = 0;
    // This condition must cover each case in which the drawing loop reads advances. A single
    // left-aligned run needs no width, because the loop moves the pen only when another run
    // follows.
    if (!leftAligned || runs.size() > 1) {
        advances.reserve(runs.size());
        for (const auto &r : runs) {
            advances.push_back(fm.horizontalAdvance(r.text));
            w += advances.back();
        }
    }
    const double h = fm.height();
    // Centred is the default in both directions; the flags for left, right, top and bottom
    // override it. The offsets are relative to the anchor, which becomes the origin after the
    // translate.
    double x = -w / 2;
    if (leftAligned)
        x = 0;
    else if (align & Qt::AlignRight)
        x = -w;
    double y = -h / 2;
    if (align & Qt::AlignTop)
        y = 0;
    else if (align & Qt::AlignBottom)
        y = -h;
    p.save();
    p.translate(anchor);
    // QPainter turns clockwise for positive angles, so the sign is flipped to make style angles
    // count counter-clockwise.
    p.rotate(-style.angle);
    for (size_t i = 0; i < runs.size(); ++i) {
        const TextRun &r = runs[i];
        QFont f = font;
        if (r.shift != 0)
            f.setPixelSize(std::max(1, font.pixelSize() * 2 / 3));
        p.setFont(f);
        p.setPen(r.colour ? colour(*r.colour, base) : base);
        // Image y grows downwards, so a negative shift raises the text: superscript goes up by a
        // third of the line height, subscript down by a quarter.
        const double shift = r.shift > 0 ? -h / 3 : r.shift < 0 ? h / 4 : 0;
        // drawText expects the baseline while y is the top of the line, hence the added ascent.
        p.drawText(QPointF(x, y + fm.ascent() + shift), r.text);
        if (i + 1 < runs.size())
            x += r.shift != 0 ? QFontMetricsF(f).horizontalAdvance(r.text) : advances[i];
    }
    p.restore();
    m_labels.push_back(DrawnLabel{text, runs, anchor, font, base, style.angle});
}

// The new image's pixels are not initialised, so each must be written before anything is blended
// onto it. Rows outside the body take the background. Rows through it are either copied from a
// finished ground row or filled only at the sides, in which case drawBody must cover the body with
// an opaque colour.
QImage BaseChart::makeChartPicture()
{
    QImage image(m_width, m_height, QImage::Format_ARGB32);
    const QColor background = colour(m_background, Qt::transparent);
    // The plot area may reach beyond the image; without the intersection the row fills below would
    // write outside the row.
    const QRect body = opaqueBody() & image.rect();
    // Cleared first, so that a flag left by an earlier picture cannot make drawBody skip a ground
    // nobody painted.
    m_groundDrawn = false;
    if (body.isEmpty()) {
        image.fill(background);
    } else {
        // A tall lying chart is mostly plot area: each row is written once, from the background
        // or from the ground row the body painted, and the body leaves its ground as it is.
        QImage strip(m_width, 1, image.format());
        strip.fill(background);
        const auto *ground = reinterpret_cast<const QRgb *>(strip.constScanLine(0));
        // Read before the ground row is painted, because a plot starting at the left edge would
        // overwrite this first pixel.
        const QRgb pixel = ground[0];
        {
            // The inner scope ends the painter before the strip's pixels are copied.
            QPainter sp(&strip);
            m_groundDrawn = paintGroundRow(sp);
        }
        uchar *const bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        for (int y = 0; y < m_height; ++y) {
            auto *row = reinterpret_cast<QRgb *>(bits + y * stride);
            if (y < body.top() || y > body.bottom()) {
                std::fill(row, row + m_width, pixel);
            } else if (m_groundDrawn) {
                std::copy(ground, ground + m_width, row);
            } else {
                std::fill(row, row + body.left(), pixel);
                std::fill(row + body.right() + 1, row + m_width, pixel);
            }
        }
    }
    // Both lists are refilled by the painting below; without clearing, a second picture would
    // double them.
    m_labels.clear();
    m_hotSpots.clear();
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Saving the state keeps what the body sets, such as the pie's antialiasing, away from the
    // texts, legend and edge.
    p.save();
    drawBody(p);
    p.restore();
    for (const auto &[box, text] : m_texts)
        drawText(p, text, parseMarkup(text), box.style, QPointF(box.posX, box.posY), Qt::AlignLeft | Qt::AlignTop);
    if (m_legend) {
        std::vector<std::pair<QString, QColor>> entries;
        legendEntries(entries);
        double x = m_legend->x, y = m_legend->y;
        const QFontMetricsF fm(kitFont(m_legend->style.font, m_legend->style.size));
        for (const auto &[name, c] : entries) {
            // The swatch is 10 pixels wide and the name starts 14 pixels in. In a horizontal
            // legend a name 30 pixels wide puts the next entry 14 + 30 + 10 = 54 pixels further
            // right.
            p.fillRect(QRectF(x, y + 2, 10, 10), c);
            drawText(p, name, parseMarkup(name), m_legend->style, QPointF(x + 14, y), Qt::AlignLeft | Qt::AlignTop);
            if (m_legend->vertical)
                y += fm.height() + 2;
            else
                x += 14 + fm.horizontalAdvance(name) + 10;
        }
    }
    // Drawn last so that nothing covers it. A one-pixel outline reaches one pixel past the given
    // width and height, hence the subtraction.
    if (auto edge = resolveColour(m_edge)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(*edge);
        p.drawRect(0, 0, m_width - 1, m_height - 1);
    }
    m_drawn = true;
    return image;
}

// Writes one polygon area per hot spot with its corners rounded to whole pixels. A bar from (10,
// 5) to (30, 20) gives the coordinates 10,5,30,5,30,20,10,20,10,5, the first corner repeated at
// the end.
QString imageMapHtml(const std::vector<HotSpot> &spots, const QString &url, const QString &queryFormat,
                     const QString &extraAttr, int offsetX, int offsetY)
{
    QString out;
    for (const auto &spot : spots) {
        QStringList coords;
        const QPolygon poly = spot.shape.toPolygon();
        for (const QPoint &pt : poly)
            coords << QString::number(pt.x() + offsetX) << QString::number(pt.y() + offsetY);
        QString query = queryFormat.isEmpty()
                            ? QStringLiteral("dataSet=%1&x=%2&value=%3").arg(spot.dataSet).arg(spot.item).arg(spot.value)
                            : QString(queryFormat)
                                  .replace(QStringLiteral("{dataSet}"), QString::number(spot.dataSet))
                                  .replace(QStringLiteral("{x}"), QString::number(spot.item))
                                  .replace(QStringLiteral("{value}"), QString::number(spot.value));
        // Passing all four strings to one arg call fills the places in a single pass, so a
        // sequence such as "%20" in the URL is not mistaken for a place. extraAttr is inserted as
        // it stands and must be ready attribute text.
        out += QStringLiteral("<area shape=\"poly\" coords=\"%1\" href=\"%2?%3\"%4>\n")
                   .arg(coords.join(QLatin1Char(',')), url.toHtmlEscaped(), query.toHtmlEscaped(),
                        extraAttr.isEmpty() ? QString() : QLatin1Char(' ') + extraAttr);
    }
    return out;
}

QString BaseChart::getHTMLImageMap(const QString &url, const QString &queryFormat, const QString &extraAttr,
                                   int offsetX, int offsetY)
{
    // Hot spots come from drawing, so a chart not yet drawn is drawn here; one already drawn
    // answers with the spots of its last picture.
    if (!m_drawn)
        makeChartPicture();
    return imageMapHtml(m_hotSpots, url, queryFormat, extraAttr, offsetX, offsetY);
}

// ---- XYChart ---------------------------------------------------------------------------------

XYChart::XYChart(int width, int height, KitColour background, KitColour edge, int raisedEffect)
    : BaseChart(width, height, background, edge, raisedEffect)
    , m_plot(0, 0, width, height)
{
}

void XYChart::setPlotArea(int x, int y, int w, int h, KitColour bg, KitColour altBg, KitColour edge, KitColour hGrid,
                          KitColour vGrid)
{
    // At least one pixel each way, so that axis lengths and slots never shrink to nothing.
    m_plot = QRect(x, y, std::max(1, w), std::max(1, h));
    m_plotBg = bg;
    m_plotAlt = altBg;
    m_plotEdge = edge;
    m_hGrid = hGrid;
    m_vGrid = vGrid;
}

BarLayer &XYChart::addBarLayer(const std::vector<double> &data, const std::vector<KitColour> &colours, int depth)
{
    // Each layer is allocated on its own, so the returned reference stays valid when further
    // layers are added.
    m_layers.push_back(std::make_unique<BarLayer>(data, colours, depth));
    return *m_layers.back();
}

BarLayer &XYChart::addBarLayer(int combineMethod, int depth)
{
    m_layers.push_back(std::make_unique<BarLayer>(combineMethod, depth));
    return *m_layers.back();
}

// Labels count as well as bars, so a label without a bar still gets its own slot.
int XYChart::itemCount() const
{
    int items = 0;
    for (const auto &layer : m_layers)
        items = std::max(items, layer->itemCount());
    return std::max<int>(items, int(m_xAxis.labels().size()));
}

// Chooses the value axis's limits and tick step from the bar totals and the plot's length. With
// totals up to 87, no extension and 200 pixels, 5 ticks are wanted: the raw step is 17.4, the next
// of 1, 2, 5 or 10 times 10 is 20, and the axis runs from 0 to 100.
void XYChart::scale()
{
    // Starting both at 0 keeps the line the bars grow from within the range, whether the values
    // are positive, negative or mixed.
    double lo = 0, hi = 0;
    for (const auto &layer : m_layers)
        for (int i = 0; i < layer->itemCount(); ++i) {
            lo = std::min(lo, layer->total(i));
            hi = std::max(hi, layer->total(i));
        }
    Axis &y = m_yAxis;
    double span = hi - lo;
    // With no bars or only zeros the span would be 0. This and the check on hi below keep the
    // range above zero, so the logarithm here and the division in along stay defined.
    if (span <= 0)
        span = 1;
    if (y.zeroAffinity <= 0 && lo > 0)
        lo -= span * y.bottomExtension;
    hi += span * y.topExtension;
    if (hi <= lo)
        hi = lo + 1;
    const double axisLength = m_swap ? m_plot.width() : m_plot.height();
    const int wanted = std::max(2, int(axisLength / 40));
    double raw = (hi - lo) / wanted;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double step = mag;
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * mag >= raw) {
            step = f * mag;
            break;
        }
    // Applied after the round step is chosen: a minimum of 1 turns a step of 0.5 into 1, so ticks
    // fall on whole numbers.
    step = std::max(step, y.minTickInc);
    y.step = step;
    // Rounding outwards to multiples of the step puts a tick on both ends of the axis.
    y.low = std::floor(lo / step) * step;
    y.high = std::ceil(hi / step) * step;
}

QRect XYChart::opaqueBody() const
{
    // makeChartPicture leaves this rectangle unfilled when there is no ground row, so it may be
    // named only when the plot colour hides whatever was there.
    if (m_plotBg == kTransparent || colour(m_plotBg).alpha() != 255)
        return {};
    return m_plot;
}

// Distance in pixels from the axis's low end, valid only after scale. On an axis from 0 to 100
// over 200 pixels, 25 lies at 50. Values outside the axis are not limited here; barRect does that
// itself.
double XYChart::along(double v) const
{
    const double len = m_swap ? m_plot.width() : m_plot.height();
    return (v - m_yAxis.low) / (m_yAxis.high - m_yAxis.low) * len;
}

// Paints one sample row that makeChartPicture copies down the plot. It returns false for an
// upright chart with bands, where rows differ and drawBody has to paint the ground itself.
bool XYChart::paintGroundRow(QPainter &p)
{
    // Lying bars band the plot across its width: every row of it starts alike.
    if (!m_swap && resolveColour(m_plotAlt))
        return false;
    // Needed before the bands and grid lines can be placed, because this runs ahead of drawBody.
    scale();
    fillGround(p, 0, 1);
    // Their grid lines run through every row of the plot too (and one row below it, drawn later).
    const auto g = resolveColour(m_hGrid);
    m_gridInGround = m_swap && g && solidHairline(QPen(*g));
    if (m_gridInGround)
        for (double v = m_yAxis.low; v <= m_yAxis.high + m_yAxis.step / 2; v += m_yAxis.step) {
            const double x = m_plot.left() + along(v);
            drawAxisLine(p, QPointF(x, 0), QPointF(x, 0), QPen(*g));
        }
    return true;
}

// Fills the plot colour and then the alternate bands. Top and height are parameters so that the
// same code serves the full plot and the single ground row.
void XYChart::fillGround(QPainter &p, double top, double height) const
{
    const Axis &y = m_yAxis;
    const QRectF plot(m_plot.left(), top, m_plot.width(), height);
    if (m_plotBg != kTransparent)
        p.fillRect(plot, colour(m_plotBg));
    const auto alt = resolveColour(m_plotAlt);
    if (!alt)
        return;
    int band = 0;
    // There is one band fewer than there are ticks, so the loop stops half a step short of the
    // top. From 0 to 100 by 20 there are five bands, and the second and fourth, 20 to 40 and 60 to
    // 80, take the alternate colour.
    for (double v = y.low; v < y.high - y.step / 2; v += y.step, ++band) {
        const double a = along(v), b = along(v + y.step);
        const QRectF r = m_swap ? QRectF(plot.left() + a, plot.top(), b - a, plot.height())
                                : QRectF(plot.left(), plot.bottom() - b, plot.width(), b - a);
        if (band % 2 == 1)
            p.fillRect(r, *alt);
    }
}

// Paints from back to front: ground, grid and tick values, category labels, bars, axis lines and
// last the plot's edge, each over what came before. With m_swap the values run left to right and
// the items upwards; otherwise values run upwards and items left to right.
void XYChart::drawBody(QPainter &p)
{
    // makeChartPicture clears only the labels and hot spots, so the bar records have to be emptied
    // here.
    m_bars.clear();
    const int items = itemCount();
    scale();
    const Axis &y = m_yAxis;
    const QRectF plot(m_plot);
    if (!m_groundDrawn) {
        // A ground painted here holds no grid lines yet, so a flag left from an earlier picture
        // must not suppress them.
        m_gridInGround = false;
        fillGround(p, plot.top(), plot.height());
    }
    // Grid lines at every tick.
    const TextStyle valueStyle{QString(), 8, kTextColor, 0};
    // The extra half step keeps the last tick when repeated addition has drifted slightly above
    // the top. The steps must match those in paintGroundRow, or the pixels drawn below would miss
    // their lines.
    for (double v = y.low; v <= y.high + y.step / 2; v += y.step) {
        const double a = along(v);
        if (auto g = resolveColour(m_hGrid)) {
            // The copied rows stop one short of plot.bottom(): a plot at 10 with height 100 has
            // rows 10 to 109, and only row 110 is left to draw.
            if (m_swap && m_gridInGround)
                drawAxisLine(p, QPointF(plot.left() + a, plot.bottom()), QPointF(plot.left() + a, plot.bottom()), QPen(*g));
            else if (m_swap)
                drawAxisLine(p, QPointF(plot.left() + a, plot.top()), QPointF(plot.left() + a, plot.bottom()), QPen(*g));
            else
                drawAxisLine(p, QPointF(plot.left(), plot.bottom() - a), QPointF(plot.right(), plot.bottom() - a), QPen(*g));
        }
        const QString t = QString::number(v, 'g', 10);
        if (m_swap)
            drawText(p, t, literalRuns(t), valueStyle, QPointF(plot.left() + a, plot.bottom() + 3),
                     Qt::AlignHCenter | Qt::AlignTop);
        else
            drawText(p, t, literalRuns(t), valueStyle, QPointF(plot.left() - 4, plot.bottom() - a),
                     Qt::AlignRight | Qt::AlignVCenter);
    }
    // Categories: item 0 at the left (upright) or at the bottom (lying down).
    const double catLen = m_swap ? plot.height() : plot.width();
    const double slot = items > 0 ? catLen / items : catLen;
    // Gives the left edge of an upright slot or the top edge of a lying one. With four items in a
    // plot 100 high whose bottom is at 110, a slot is 25 high and item 0 starts at 85.
    auto slotStart = [&](int i) { return m_swap ? plot.bottom() - (i + 1) * slot : plot.left() + i * slot; };
    const TextStyle &ls = m_xAxis.labelBox.style;
    for (int i = 0; i < int(m_xAxis.labels().size()); ++i) {
        const QString &t = m_xAxis.labels()[i];
        // Labels are placed by the middle of their slot. Under an upright chart a level label is
        // centred there, while a turned one is anchored by its right end, so the slanted text
        // finishes at its own bar.
        const double mid = slotStart(i) + slot / 2;
        if (m_swap)
            drawText(p, t, parseMarkup(t), ls, QPointF(plot.left() - 6 + m_xAxis.labelBox.posX, mid + m_xAxis.labelBox.posY),
                     Qt::AlignRight | Qt::AlignVCenter);
        else
            drawText(p, t, parseMarkup(t), ls, QPointF(mid + m_xAxis.labelBox.posX, plot.bottom() + 3 + m_xAxis.labelBox.posY),
                     ls.angle == 0 ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignRight | Qt::AlignVCenter);
    }
    // Bars.
    for (const auto &layer : m_layers) {
        // The cap leaves a bar at least a twentieth of its slot. A fixed barWidth takes precedence
        // but cannot exceed the slot. A slot of 40 with a gap of 0.2 gives a bar 32 wide, starting
        // 4 in.
        const double gap = std::clamp(layer->barGap, 0.0, 0.95);
        const double barW = layer->barWidth > 0 ? std::min<double>(layer->barWidth, slot) : slot * (1 - gap);
        for (int i = 0; i < layer->itemCount(); ++i) {
            const double s = slotStart(i) + (slot - barW) / 2;
            auto barRect = [&](double from, double to) {
                // Both ends are cut to the axis range. When from exceeds to, as for a negative
                // value in a stack, the rectangle comes out inverted, which is why callers
                // normalise it.
                const double a = along(std::max(from, y.low)), b = along(std::min(to, y.high));
                return m_swap ? QRectF(plot.left() + a, s, b - a, barW) : QRectF(s, plot.bottom() - b, barW, b - a);
            };
            double base = 0;
            if (layer->dataSets.empty()) {
                const double v = layer->data[size_t(i)];
                // Without colours the bars cycle through the six data colours. With too few, the
                // last one repeats: given two colours, item 5 takes the second.
                const KitColour kc = layer->colours.empty() ? kDataColor + KitColour(i % 6)
                                                           : layer->colours[std::min(size_t(i), layer->colours.size() - 1)];
                const QColor c = colour(kc, Qt::gray);
                const QRectF r = barRect(std::min(0.0, v), std::max(0.0, v)).normalized();
                p.fillRect(r, c);
                // The data set index -1 marks a bar that comes from plain data.
                m_bars.push_back(DrawnBar{i, -1, r, c, v});
                base = v;
            } else {
                for (int d = 0; d < int(layer->dataSets.size()); ++d) {
                    const DataSet &set = layer->dataSets[size_t(d)];
                    // A set shorter than the longest contributes 0, which matches how total counts
                    // it.
                    const double v = size_t(i) < set.data.size() ? set.data[size_t(i)] : 0;
                    const QColor c = colour(set.colour, Qt::gray);
                    const QRectF r = barRect(base, base + v).normalized();
                    p.fillRect(r, c);
                    m_bars.push_back(DrawnBar{i, d, r, c, v});
                    if (set.dataLabelStyle && v > 0) {
                        const QString t = QString::number(v, 'g', 10);
                        drawText(p, t, literalRuns(t), *set.dataLabelStyle, r.center(), Qt::AlignCenter);
                    }
                    // The next set starts where this one ended: values 3 and 4 are drawn from 0 to
                    // 3 and from 3 to 7, and base ends as the item's total.
                    base += v;
                }
            }
            // From zero to the item's total, this is the area used for the aggregate label and the
            // hot spot, so a click on a stack finds the item and not the single set.
            const QRectF whole = barRect(std::min(0.0, base), std::max(0.0, base)).normalized();
            auto lab = layer->aggregateLabels.find(i);
            if (lab != layer->aggregateLabels.end()) {
                const auto &al = lab->second;
                if (m_swap)
                    drawText(p, al.text, parseMarkup(al.text), al.style, QPointF(whole.right() + 3, whole.center().y()),
                             Qt::AlignLeft | Qt::AlignVCenter);
                else
                    drawText(p, al.text, parseMarkup(al.text), al.style, QPointF(whole.center().x(), whole.top() - 2),
                             Qt::AlignHCenter | Qt::AlignBottom);
            }
            m_hotSpots.push_back(HotSpot{QPolygonF(whole), 0, i, base, QString()});
        }
    }
    // The kit lists its bars from the last item to the first.
    std::reverse(m_hotSpots.begin(), m_hotSpots.end());
    // Axis lines.
    const QPen xPen(Qt::black, m_xAxis.width), yPen(Qt::black, m_yAxis.width);
    if (m_swap)
        drawAxisLine(p, plot.topLeft(), plot.bottomLeft(), xPen);
    else
        drawAxisLine(p, plot.bottomLeft(), plot.bottomRight(), xPen);
    if (m_swap)
        drawAxisLine(p, plot.bottomLeft(), plot.bottomRight(), yPen);
    else
        drawAxisLine(p, plot.topLeft(), plot.bottomLeft(), yPen);
    p.setPen(yPen);
    if (auto e = resolveColour(m_plotEdge)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(*e);
        p.drawRect(plot);
    }
}

// Only named data sets appear, in the order they were added; layers of plain data have no entries.
// The colour lookup is the same as for the bars, so swatch and bar agree.
void XYChart::legendEntries(std::vector<std::pair<QString, QColor>> &out) const
{
    for (const auto &layer : m_layers)
        for (const auto &set : layer->dataSets)
            if (!set.name.isEmpty())
                out.emplace_back(set.name, colour(set.colour, Qt::gray));
}

// ---- PieChart ------------------------------------------------------------------------------------

PieChart::PieChart(int width, int height, KitColour background, KitColour edge, int raisedEffect)
    : BaseChart(width, height, background, edge, raisedEffect)
{
    // The default radius leaves room for labels around the pie: 400 by 300 gives a centre of (200,
    // 150) and a radius of 100.
    m_cx = width / 2;
    m_cy = height / 2;
    m_r = std::min(width, height) / 3;
    m_labelBox.style = TextStyle{QString(), 8, kTextColor, 0};
}

TextBox &PieChart::setLabelStyle(const QString &font, double size, KitColour colour)
{
    m_labelBox.style = TextStyle{font, size, colour, 0};
    return m_labelBox;
}

// Draws the sectors clockwise from the top, each with its label and hot spot. Negative values
// count as 0, and without a positive total nothing is drawn or recorded, which also avoids
// dividing by zero.
void PieChart::drawBody(QPainter &p)
{
    m_sectors.clear();
    double total = 0;
    for (double v : m_data)
        total += std::max(0.0, v);
    if (total <= 0)
        return;
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(m_cx - m_r, m_cy - m_r, 2.0 * m_r, 2.0 * m_r);
    double start = 0; // clockwise from twelve o'clock
    for (int i = 0; i < int(m_data.size()); ++i) {
        const double v = std::max(0.0, m_data[size_t(i)]);
        const double span = v / total * 360.0;
        const QColor c = colour(kDataColor + KitColour(i), kDefaultData[i % 6]);
        const QString name = i < m_dataLabels.size() ? m_dataLabels[i] : QString();
        // Matches {percent} and {percent|N} with a single digit N for the decimals, two when none
        // is given. For 1 out of 3, {percent|1} writes 33.3 and {percent} writes 33.33.
        static const QRegularExpression percent(QStringLiteral("\\{percent(?:\\|(\\d))?\\}"));
        QString label;
        qsizetype from = 0;
        for (auto it = percent.globalMatch(m_format); it.hasNext();) {
            const auto m = it.next();
            label += m_format.mid(from, m.capturedStart() - from);
            const int decimals = m.captured(1).isEmpty() ? 2 : m.captured(1).toInt();
            label += QString::number(v / total * 100, 'f', decimals);
            from = m.capturedEnd();
        }
        label += m_format.mid(from);
        // The sector's own texts go in last, so that they are not read as fields.
        label.replace(QStringLiteral("{value}"), QString::number(v, 'g', 10));
        label.replace(QStringLiteral("{label}"), name);
        p.setBrush(c);
        if (auto line = resolveColour(m_line))
            p.setPen(*line);
        else
            p.setPen(Qt::NoPen);
        // Qt counts from three o'clock, counter-clockwise, in sixteenths of a degree.
        p.drawPie(box, int(std::lround((90 - start) * 16)), -int(std::lround(span * 16)));
        QPolygonF shape;
        shape << QPointF(m_cx, m_cy);
        // Follows the arc in up to 24 steps of at least one degree: a span of 90 moves by 3.75, a
        // span of 10 by 1. The steps may stop short of the end, so the exact end point is added
        // after the loop.
        for (double a = start; a <= start + span + 1e-9; a += std::max(1.0, span / 24)) {
            const double rad = (90 - a) * M_PI / 180;
            shape << QPointF(m_cx + m_r * std::cos(rad), m_cy - m_r * std::sin(rad));
        }
        const double endRad = (90 - start - span) * M_PI / 180;
        shape << QPointF(m_cx + m_r * std::cos(endRad), m_cy - m_r * std::sin(endRad));
        m_hotSpots.push_back(HotSpot{shape, 0, i, v, name});
        const double midRad = (90 - start - span / 2) * M_PI / 180;
        // The label sits 12 pixels outside the rim at the sector's middle. On the right half it is
        // left-aligned and on the left half right-aligned, so the text grows away from the pie.
        const QPointF at(m_cx + (m_r + 12) * std::cos(midRad), m_cy - (m_r + 12) * std::sin(midRad));
        drawText(p, label, parseMarkup(label), m_labelBox.style, at,
                 (std::cos(midRad) >= 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
        m_sectors.push_back(DrawnSector{i, start, span, c, label});
        // Adds the exact span and not the rounded one passed to drawPie, so rounding does not
        // build up around the circle.
        start += span;
    }
}

// ---- ImageMapHandler --------------------------------------------------------------------------

ImageMapHandler::ImageMapHandler(const QString &imageMap)
{
    static const QRegularExpression area(QStringLiteral("<area\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression coords(QStringLiteral("coords=\"([^\"]*)\""));
    // The semicolon is allowed before "x=" because the query is escaped in the markup, where
    // "&x=2" reads "&amp;x=2".
    static const QRegularExpression item(QStringLiteral("[?&;]x=(-?\\d+)"));
    for (auto it = area.globalMatch(imageMap); it.hasNext();) {
        const QString tag = it.next().captured(0);
        const auto c = coords.match(tag);
        if (!c.hasMatch())
            continue;
        const QStringList parts = c.captured(1).split(QLatin1Char(','));
        QPolygonF shape;
        for (int i = 0; i + 1 < parts.size(); i += 2)
            shape << QPointF(parts[i].toDouble(), parts[i + 1].toDouble());
        const auto x = item.match(tag);
        add(std::move(shape), x.hasMatch() ? x.captured(1).toInt() : -1);
    }
}

ImageMapHandler::ImageMapHandler(const BaseChart &chart)
{
    // The image map writes each corner in whole pixels.
    m_spots.reserve(chart.hotSpots().size());
    for (const HotSpot &spot : chart.hotSpots())
        add(QPolygonF(spot.shape.toPolygon()), spot.item);
}

void ImageMapHandler::add(QPolygonF shape, int item)
{
    Spot spot;
    spot.shape = std::move(shape);
    spot.box = spot.shape.boundingRect();
    // Recognises a closed rectangle whose corners all lie on its bounding box. For such a shape
    // the box test in getHotSpot is the full answer, and the polygon test can be left out.
    spot.isRect = spot.shape.size() == 5 && spot.shape.first() == spot.shape.last() &&
                  std::all_of(spot.shape.begin(), spot.shape.end(), [&](const QPointF &q) {
                      return (q.x() == spot.box.left() || q.x() == spot.box.right()) &&
                             (q.y() == spot.box.top() || q.y() == spot.box.bottom());
                  });
    spot.item = item;
    m_spots.push_back(std::move(spot));
}

// Returns the spot's number counted from 1, or 0 for none. Where shapes overlap, the first one
// added wins. The box check includes its edges and quickly rules out most shapes before the slower
// polygon test.
int ImageMapHandler::getHotSpot(double x, double y) const
{
    const QPointF pt(x, y);
    for (size_t i = 0; i < m_spots.size(); ++i) {
        const Spot &s = m_spots[i];
        if (pt.x() < s.box.left() || pt.x() > s.box.right() || pt.y() < s.box.top() || pt.y() > s.box.bottom())
            continue;
        if (s.isRect || s.shape.containsPoint(pt, Qt::OddEvenFill))
            return int(i) + 1;
    }
    return 0;
}

// Turns a hit into the item stored with it. The result -1 means either no spot at that point or a
// spot whose markup named no item.
int ImageMapHandler::dataIndexAt(double x, double y) const
{
    const int h = getHotSpot(x, y);
    return h > 0 ? m_spots[size_t(h - 1)].item : -1;
}

} // namespace fw::chart

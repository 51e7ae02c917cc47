// The result-chart kit: markup runs, bar and pie geometry and colours in small pictures,
// and the hot-spot numbering of the image maps that click handling relies on.
#include "framework/chart/Chart.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <set>

using namespace fw::chart;

namespace {

QColor at(const QImage &image, QPointF p)
{
    // toPoint rounds to the nearest pixel, so centres of bars at fractional positions can be
    // passed as they are.
    return image.pixelColor(p.toPoint());
}

TEST(ChartMarkup, SplitsColourAndShiftRuns)
{
    // The texts and colours are parallel lists, one entry per expected run; an empty colour means
    // the run keeps the default.
    struct Case
    {
        QString text;
        std::vector<QString> texts;
        std::vector<std::optional<KitColour>> colours;
    };
    // Covers a colour applying from the middle of a text, block markup that splits a run without
    // colouring it, a bad hex number that leaves the default colour, an unclosed mark kept as
    // plain text, and an empty text that gives no runs at all.
    const Case cases[] = {
        {QStringLiteral("A"), {QStringLiteral("A")}, {std::nullopt}},
        {QStringLiteral("<*font,color=24D81A*>B"), {QStringLiteral("B")}, {KitColour(0x24D81A)}},
        {QStringLiteral("x<*font,color=ff*> y"), {QStringLiteral("x"), QStringLiteral(" y")}, {std::nullopt, KitColour(0xFF)}},
        {QStringLiteral("<*block*>a<*/*>b"), {QStringLiteral("a"), QStringLiteral("b")}, {std::nullopt, std::nullopt}},
        {QStringLiteral("<*font,color=zz*>q"), {QStringLiteral("q")}, {std::nullopt}},
        {QStringLiteral("<*unterminated"), {QStringLiteral("<*unterminated")}, {std::nullopt}},
        {QString(), {}, {}},
    };
    for (const auto &c : cases) {
        const auto runs = parseMarkup(c.text);
        // A fatal check, since the loop below indexes the expected lists by the number of runs
        // found.
        ASSERT_EQ(runs.size(), c.texts.size()) << c.text.toStdString();
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.texts[i]);
            EXPECT_EQ(runs[i].colour, c.colours[i]);
        }
    }
    // The subscript follows the superscript without a closing mark. Its shift of -1, not 0, shows
    // that a new shift replaces the old one instead of adding to it.
    const auto sup = parseMarkup(QStringLiteral("x<*super*>2<*sub*>i"));
    ASSERT_EQ(sup.size(), 3u);
    EXPECT_EQ(sup[1].shift, 1);
    EXPECT_EQ(sup[2].shift, -1);
    // A literal text keeps its markup characters as they stand.
    const auto lit = literalRuns(QStringLiteral("<*font,color=24D81A*>fake"));
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_FALSE(lit[0].colour);
    EXPECT_EQ(lit[0].text, QStringLiteral("<*font,color=24D81A*>fake"));
}

TEST(ChartColours, RgbAndPalette)
{
    // The fourth argument lands in the top byte, above red, green and blue: 1, 2, 3 and 0xFF give
    // 0xFF010203.
    EXPECT_EQ(RGB(0x24, 0xD8, 0x1A, 0), 0x0024D81Au);
    EXPECT_EQ(RGB(1, 2, 3, 0xFF), 0xFF010203u);
    // Transparent resolves to an empty result, not to a colour, so code that dereferences the
    // result must test it first.
    EXPECT_FALSE(resolveColour(kTransparent));
    EXPECT_EQ(*resolveColour(kBackgroundColor), QColor(Qt::white));
    EXPECT_EQ(*resolveColour(kTextColor), QColor(Qt::black));
    EXPECT_EQ(*resolveColour(0x123456), QColor(0x12, 0x34, 0x56));
}

// Draws three bars of 4, 2 and 0 and checks their geometry, their pixels and the numbering of
// their hot spots. The plot is 100 pixels high for a scale of 4, so one unit is 25 pixels and the
// bars are 100, 50 and 0 high.
TEST(XYChartKit, UprightBarsHeightsColoursAndReversedHotSpots)
{
    XYChart chart(200, 150, kBackgroundColor, kTransparent, 0);
    chart.setPlotArea(20, 10, 160, 100, 0xFFFFFF, kTransparent, kTransparent, kTransparent, kTransparent);
    chart.yAxis().setAutoScale(0, 0, 1);
    chart.yAxis().setMinTickInc(1);
    chart.xAxis().setLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    auto &layer = chart.addBarLayer({4, 2, 0}, {0xFF0000, 0x00FF00, 0x0000FF}, 0);
    layer.setBarGap(0.2, kTouchBar);
    layer.addCustomAggregateLabel(0, QStringLiteral("4 (67%)"), QString(), 10, 0, 0);
    // The bars, the labels and the axis range are read after this call, because they describe the
    // finished drawing.
    const QImage image = chart.makeChartPicture();
    ASSERT_EQ(image.size(), QSize(200, 150));

    const auto &bars = chart.drawnBars();
    ASSERT_EQ(bars.size(), 3u);
    // Scale 0..4 over the plot: bar A fills it, bar B half of it, bar C is flat.
    EXPECT_EQ(chart.yAxis().low, 0);
    // The scale ends exactly at the largest value, with no spare step above it; the height checks
    // below depend on that.
    EXPECT_EQ(chart.yAxis().high, 4);
    EXPECT_NEAR(bars[0].rect.height(), 100, 1e-6);
    EXPECT_NEAR(bars[1].rect.height() * 2, bars[0].rect.height(), 1e-6);
    EXPECT_EQ(bars[2].rect.height(), 0);
    EXPECT_LT(bars[0].rect.left(), bars[1].rect.left());
    // The third bar has no height, so there is no pixel of its colour to look for.
    EXPECT_EQ(at(image, bars[0].rect.center()), QColor(0xFF, 0, 0));
    EXPECT_EQ(at(image, bars[1].rect.center()), QColor(0, 0xFF, 0));

    const QString map = chart.getHTMLImageMap(QStringLiteral("myurl"), {}, {}, 0, 0);
    const ImageMapHandler handler(map);
    // The flat bar still counts as a hot spot, which keeps the numbers in step with the data.
    EXPECT_EQ(handler.count(), 3);
    // The last item is hot spot 1.
    EXPECT_EQ(handler.getHotSpot(bars[0].rect.center().x(), bars[0].rect.center().y()), 3);
    // Hot spots count from 1 in reverse, data items from 0 in order: of three bars the middle one
    // is hot spot 2 and item 1, and the first is hot spot 3 and item 0.
    EXPECT_EQ(handler.getHotSpot(bars[1].rect.center().x(), bars[1].rect.center().y()), 2);
    EXPECT_EQ(handler.dataIndexAt(bars[1].rect.center().x(), bars[1].rect.center().y()), 1);
    // A point outside the bars gives 0, which is why hot spot numbers start at 1.
    EXPECT_EQ(handler.getHotSpot(1, 1), 0);
    // The value label sits above the bar it names.
    auto label = std::find_if(chart.drawnLabels().begin(), chart.drawnLabels().end(),
                              [](const DrawnLabel &l) { return l.text == QStringLiteral("4 (67%)"); });
    // Stops the test here if the label was not drawn, since the lines below dereference the
    // iterator.
    ASSERT_NE(label, chart.drawnLabels().end());
    EXPECT_NEAR(label->at.x(), bars[0].rect.center().x(), 0.5);
    // y grows downwards, so a smaller value is higher up.
    EXPECT_LE(label->at.y(), bars[0].rect.top());
}

// Checks stacked bars lying on their side: two items with two parts each give four drawn
// rectangles but two hot spots, since a click on either part means the whole item.
TEST(XYChartKit, StackedLyingBarsGiveOneHotSpotPerWholeBar)
{
    XYChart chart(200, 120);
    chart.setPlotArea(40, 10, 150, 100);
    chart.swapXY(true);
    auto &layer = chart.addBarLayer(1, 0);
    layer.addDataSet({1, 2}, 0xFF0000, QStringLiteral("yes"));
    layer.addDataSet({3, 0}, 0x0000FF, QStringLiteral("no"));
    chart.addLegend(5, 100, false, QStringLiteral("arialbi.ttf"), 8);
    const QImage image = chart.makeChartPicture();
    const auto &bars = chart.drawnBars();
    // The rectangles are grouped by item: 0 and 1 are the parts of the first item, 2 and 3 those
    // of the second. The part with value 0 is listed too, which makes four.
    ASSERT_EQ(bars.size(), 4u);
    // Item 0 lies at the bottom; its parts run left to right.
    EXPECT_GT(bars[0].rect.top(), bars[2].rect.top());
    EXPECT_NEAR(bars[0].rect.right(), bars[1].rect.left(), 1e-6);
    EXPECT_EQ(at(image, bars[1].rect.center()), QColor(0, 0, 0xFF));
    const ImageMapHandler handler(chart.getHTMLImageMap(QStringLiteral("u")));
    EXPECT_EQ(handler.count(), 2);
    // Both parts of the first item answer 2 and the second item answers 1, the same reversed order
    // as with upright bars.
    EXPECT_EQ(handler.getHotSpot(bars[0].rect.center().x(), bars[0].rect.center().y()), 2);
    EXPECT_EQ(handler.getHotSpot(bars[1].rect.center().x(), bars[1].rect.center().y()), 2);
    EXPECT_EQ(handler.getHotSpot(bars[2].rect.center().x(), bars[2].rect.center().y()), 1);
}

// Axis and grid lines filled as rectangles cover exactly the pixels Qt's own line would, at every
// fractional position, either way round, however long; other pens fall back to the painter.
TEST(ChartKit, AxisLinesMatchThePaintersLines)
{
    // Draws one line on a fresh light grey image, either through the kit or through the painter,
    // so that two results can be compared pixel by pixel. The ground is not white or black, so
    // blending by a half-transparent pen shows as well.
    auto picture = [](bool viaKit, QPointF a, QPointF b, const QPen &pen) {
        QImage image(40, 140, QImage::Format_ARGB32);
        image.fill(QColor(0xF8, 0xF8, 0xF8));
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (viaKit) {
            drawAxisLine(p, a, b, pen);
        } else {
            p.setPen(pen);
            p.drawLine(a, b);
        }
        return image;
    };
    // Solid pens of width 1 and 2, the cosmetic width 0, a half-transparent pen and a dashed one,
    // so both the filled rectangles and the fallback are exercised.
    const QPen pens[] = {QPen(QColor(0xCC, 0xCC, 0xCC)), QPen(Qt::black, 1), QPen(Qt::black, 2), QPen(Qt::black, 0),
                         QPen(QColor(0, 0, 255, 128)), QPen(Qt::red, 1, Qt::DashLine)};
    int mismatches = 0;
    for (const QPen &pen : pens)
        for (int fx = 0; fx < 8; ++fx)
            for (int f1 = 0; f1 < 8; ++f1)
                for (int f2 = 0; f2 < 8; ++f2) {
                    // Steps of an eighth of a pixel at both ends and across the line: with six
                    // pens and four lines each, that makes 6 * 512 * 4 = 12288 comparisons.
                    const double x = 10 + fx / 8.0, y1 = 3 + f1 / 8.0, y2 = 130 + f2 / 8.0;
                    // A vertical and a horizontal line, each in both directions. The lengthwise
                    // coordinates are divided by 4 for the horizontal one, so that 130.875 becomes
                    // about 32.7 and stays within the 40-pixel width.
                    const std::pair<QPointF, QPointF> lines[] = {{{x, y1}, {x, y2}}, {{x, y2}, {x, y1}},
                                                                 {{y1 / 4, x}, {y2 / 4, x}}, {{y2 / 4, x}, {y1 / 4, x}}};
                    for (const auto &[a, b] : lines)
                        if (picture(true, a, b, pen) != picture(false, a, b, pen) && ++mismatches < 5)
                            ADD_FAILURE() << "pen width " << pen.widthF() << " from (" << a.x() << "," << a.y()
                                          << ") to (" << b.x() << "," << b.y() << ")";
                }
    EXPECT_EQ(mismatches, 0);
}

// The chart's background shows everywhere around an opaque plot area, up to its very edge, and through
// a see-through one.
TEST(XYChartKit, BackgroundAroundAndThroughThePlotArea)
{
    const QColor page = QColor(0x12, 0x34, 0x56);
    // An opaque plot, a fully transparent one and a half-transparent one. Edge and grid are
    // transparent, so they cannot hide the pixels being tested.
    for (const KitColour plotBg : {KitColour(0x336699), kTransparent, RGB(0x33, 0x66, 0x99, 0x80)}) {
        XYChart chart(200, 150, 0x123456, kTransparent, 0);
        chart.setPlotArea(20, 10, 160, 100, plotBg, kTransparent, kTransparent, kTransparent, kTransparent);
        const QImage image = chart.makeChartPicture();
        // The half-transparent plot gets an invalid colour as a marker: its blended inside is not
        // checked, just the background around it.
        const QColor inside = plotBg == 0x336699 ? QColor(0x33, 0x66, 0x99) : plotBg == kTransparent ? page : QColor();
        // The plot covers columns 20 to 179 and starts at row 10, so columns 19 and 180 and row 9
        // lie directly outside it. The four corners of the picture follow.
        for (const QPoint p : {QPoint(19, 50), QPoint(180, 50), QPoint(100, 9), QPoint(100, 111), QPoint(0, 0),
                               QPoint(199, 149), QPoint(199, 0), QPoint(0, 149)})
            EXPECT_EQ(image.pixelColor(p), page) << p.x() << "," << p.y() << " plot " << plotBg;
        if (!inside.isValid())
            continue;
        // Column 179 and row 10 are the outermost ones inside the plot; an error of one pixel in
        // the fill would show here.
        for (const QPoint p : {QPoint(179, 50), QPoint(100, 10), QPoint(21, 50), QPoint(100, 108)})
            EXPECT_EQ(image.pixelColor(p), inside) << p.x() << "," << p.y() << " plot " << plotBg;
    }
}

// The same chart with the plot's ground painted by the body itself, row by row.
struct GroundByBody : XYChart
{
    using XYChart::XYChart;

protected:
    // Returning false without painting reports that no ground row was made, so the chart falls
    // back to its own fills and serves as the reference.
    bool paintGroundRow(QPainter &) override { return false; }
};

// One layout for comparing the two ways of painting the ground. A transparent band or grid colour
// leaves that part out, and the name identifies the case in a failure message.
struct GroundCase
{
    const char *name;
    bool lying;
    QSize picture;
    QRect plot;
    KitColour alt, grid;
};

// Builds the same chart from either class. Size, data, labels and colours come from the case or
// are fixed here, so a pixel that differs can come from nothing but the way the ground was
// painted.
template <class Chart>
QImage groundChart(const GroundCase &c)
{
    Chart chart(c.picture.width(), c.picture.height(), 0x123456, kTransparent, 0);
    chart.setPlotArea(c.plot.x(), c.plot.y(), c.plot.width(), c.plot.height(), 0xFFFFFF, c.alt, kTransparent, c.grid,
                      kTransparent);
    chart.swapXY(c.lying);
    chart.xAxis().setLabels({QStringLiteral("a"), QStringLiteral("b<*super*>2"), QStringLiteral("c")});
    auto &layer = chart.addBarLayer({3, 7.5, 11}, {0xFF0000, 0x00AA00}, 0);
    layer.setAggregateLabelStyle(QString(), 10, 0, 0);
    layer.addCustomAggregateLabel(1, QStringLiteral("7.5 (35%)"), QString(), 10, 0, 0);
    return chart.makeChartPicture();
}

// A lying chart's ground row (background, bands and grid lines copied into every row of the plot)
// gives the very pixels the plot's own fills give, at fractional band edges, with the plot cut by the
// picture's edge, and with see-through bands and grid lines.
TEST(XYChartKit, GroundRowGivesThePlotsOwnPixels)
{
    // The second case has a plot reaching to x 220 and y 170 in a picture of 200 by 120, so it is
    // cut on two sides. The upright cases check that the result also agrees when the chart is not
    // swapped.
    const GroundCase cases[] = {
        {"lying, bands and grid", true, {300, 900}, {47, 12, 157, 830}, 0xF8F8F8, 0xC0C0C0},
        {"lying, plot past the picture", true, {200, 120}, {30, 20, 190, 150}, 0xE0E0E0, 0x808080},
        {"lying, see-through bands and grid", true, {260, 200}, {40, 10, 181, 150}, RGB(0, 0, 0xFF, 0x80),
         RGB(0xFF, 0, 0, 0x40)},
        {"lying, no bands nor grid", true, {260, 200}, {40, 10, 181, 150}, kTransparent, kTransparent},
        {"upright, no bands", false, {260, 200}, {40, 10, 181, 151}, kTransparent, 0xC0C0C0},
        {"upright, bands", false, {260, 200}, {40, 10, 181, 151}, 0xF8F8F8, 0xC0C0C0},
    };
    for (const auto &c : cases) {
        const QImage rows = groundChart<XYChart>(c);
        const QImage own = groundChart<GroundByBody>(c);
        int mismatches = 0;
        // Compares the whole picture, not just the plot, so paint that spills over the plot's edge
        // is found too.
        for (int y = 0; y < rows.height(); ++y)
            for (int x = 0; x < rows.width(); ++x)
                mismatches += rows.pixel(x, y) != own.pixel(x, y);
        EXPECT_EQ(mismatches, 0) << c.name;
        // The bands and the grid are there to compare: the plot's first row shows ground, band and grid.
        if (c.alt != kTransparent && c.lying) {
            std::set<QRgb> ground;
            // The upper bound keeps the reads inside the image when the plot is wider than the
            // picture. Without this check, two charts that both lacked bands and grid would agree
            // and pass.
            for (int x = c.plot.left() + 1; x < std::min(c.plot.right(), rows.width()); ++x)
                ground.insert(rows.pixel(x, c.plot.top()));
            EXPECT_GE(ground.size(), 3u) << c.name;
        }
    }
}

// The hot spots taken from the chart are those its image map's text names: corners in whole
// pixels, numbered alike, with their data items.
TEST(ChartKit, HotSpotsFromTheChartMatchItsImageMap)
{
    // The plot sizes, the bar gap and the pie radius do not divide evenly, so corners fall between
    // pixels and both sources have to round them alike.
    XYChart lying(240, 300);
    lying.setPlotArea(40, 10, 187, 263);
    lying.swapXY(true);
    lying.addBarLayer({1, 4.5, 2, 7}, {0xFF0000}, 0).setBarGap(0.33);
    PieChart pie(200, 200);
    pie.setPieSize(100, 100, 61);
    pie.setData({1, 3, 2.5}, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    for (BaseChart *chart : std::initializer_list<BaseChart *>{&lying, &pie}) {
        // The returned image is not needed, but drawing must come first: the hot spots belong to
        // the finished layout.
        chart->makeChartPicture();
        const ImageMapHandler fromChart(*chart);
        const ImageMapHandler fromText(chart->getHTMLImageMap(QStringLiteral("myurl")));
        ASSERT_EQ(fromChart.count(), fromText.count());
        // Guards against two empty sets that would match trivially; the bars give four hot spots
        // and the pie three.
        ASSERT_GT(fromChart.count(), 2);
        int hits = 0;
        // Half-pixel steps also test points between the whole-pixel corners, where a difference in
        // edge handling would show. For the bar chart that is 480 by 600 points.
        for (double y = 0; y < chart->height(); y += 0.5)
            for (double x = 0; x < chart->width(); x += 0.5) {
                ASSERT_EQ(fromChart.getHotSpot(x, y), fromText.getHotSpot(x, y)) << x << "," << y;
                ASSERT_EQ(fromChart.dataIndexAt(x, y), fromText.dataIndexAt(x, y)) << x << "," << y;
                hits += fromChart.getHotSpot(x, y) > 0;
            }
        // Makes sure the scan touched real hot spots instead of comparing zeros throughout.
        EXPECT_GT(hits, 0);
    }
}

// Checks that a pie starts at the top and runs clockwise in data order: of the values 1 and 3 the
// first takes a quarter, 90 degrees, and the second the other 270.
TEST(PieChartKit, SectorsInDataOrderClockwiseFromTwelve)
{
    PieChart chart(200, 200);
    chart.setPieSize(100, 100, 60);
    chart.setColors(kDataColor, {0xFF0000, 0x0000FF});
    chart.setData({1, 3}, {QStringLiteral("A (1)"), QStringLiteral("B (3)")});
    chart.setLabelFormat(QStringLiteral("{label} ({percent|0}%)"));
    const QImage image = chart.makeChartPicture();
    const auto &sectors = chart.drawnSectors();
    ASSERT_EQ(sectors.size(), 2u);
    EXPECT_DOUBLE_EQ(sectors[0].startDegrees, 0);
    EXPECT_DOUBLE_EQ(sectors[0].spanDegrees, 90);
    EXPECT_DOUBLE_EQ(sectors[1].spanDegrees, 270);
    // The format wraps the item's own label, which already holds a count, and adds the share
    // without decimals: 1 of 4 is 25%.
    EXPECT_EQ(sectors[0].label, QStringLiteral("A (1) (25%)"));
    // The first quarter is the upper right one.
    EXPECT_EQ(at(image, QPointF(130, 70)), QColor(0xFF, 0, 0));
    EXPECT_EQ(at(image, QPointF(70, 130)), QColor(0, 0, 0xFF));
    const ImageMapHandler handler(chart.getHTMLImageMap(QStringLiteral("u")));
    // Sectors are numbered forwards, unlike the bars of an XY chart: the first item is hot spot 1.
    EXPECT_EQ(handler.getHotSpot(130, 70), 1);
    EXPECT_EQ(handler.getHotSpot(70, 130), 2);
    EXPECT_EQ(handler.dataIndexAt(70, 70), 1);
    // The corner of the picture is outside the circle, so it belongs to no sector.
    EXPECT_EQ(handler.getHotSpot(5, 5), 0);
}

TEST(ChartKit, FontsComeFromTheBoldFaces)
{
    // The style follows from the font file's name: one name gives bold without italic, the other
    // gives italic, and an empty name gives a face that is not bold.
    EXPECT_TRUE(kitFont(QStringLiteral("arialbd.ttf"), 10).bold());
    EXPECT_FALSE(kitFont(QStringLiteral("arialbd.ttf"), 10).italic());
    EXPECT_TRUE(kitFont(QStringLiteral("arialbi.ttf"), 10).italic());
    EXPECT_FALSE(kitFont(QString(), 10).bold());
}

} // namespace

#pragma once
// The chart kit of the result charts: XY charts (bars, upright or lying down, plain or stacked)
// and pie charts, drawn with QPainter into a picture of the chart's exact size.
//
// Colours are 32-bit 0xAARRGGBB values in which alpha 0 is opaque and 0xFF transparent;
// kTransparent is the transparent colour and kBackgroundColor, kTextColor and kDataColor name
// the palette entries of the background, the text and the first data colour.
//
// Label texts may carry markup: "<*font,color=RRGGBB*>" colours what follows, "<*super*>" and
// "<*sub*>" raise or lower it, "<*block*>" and "<*/*>" enclose a block. parseMarkup splits a
// text into runs; literalRuns keeps a text as it stands.
//
// Each chart keeps a model of what it drew (plot area, bars, sectors, labels, colours) and
// writes an HTML image map of its hot spots: one per bar (per whole stacked bar), numbered
// from the last data item to the first, and one per pie sector in data order.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QPen>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace fw::chart {

using KitColour = std::uint32_t;

constexpr KitColour kTransparent = 0xFF000000u;
constexpr KitColour kBackgroundColor = 0xFFFF0000u;
constexpr KitColour kTextColor = 0xFFFF0002u;
constexpr KitColour kDataColor = 0xFFFF0008u;
// The sub-bar gap that makes the bars of a group touch.
constexpr double kTouchBar = -1.7e-100;

KitColour RGB(int red, int green, int blue, int alpha = 0);
// The colour as drawn: palette entries resolved, alpha turned round; nullopt for transparent.
std::optional<QColor> resolveColour(KitColour colour);

struct TextRun
{
    QString text;
    std::optional<KitColour> colour; // from a colour markup; none: the label's own colour
    int shift = 0;                   // 1 superscript, -1 subscript
};

std::vector<TextRun> parseMarkup(const QString &text);
// One run holding the text unchanged (markup characters included).
std::vector<TextRun> literalRuns(const QString &text);

// "arialbd.ttf" is the bold face, "arialbi.ttf" the bold oblique; "" the plain default face.
QFont kitFont(const QString &fontName, double size);

// Draws the line from a to b with the pen, as QPainter::drawLine would. A one-pixel, opaque, solid line
// along an axis on an unscaled, aliased painter is filled as the rectangle of pixels it covers: the
// raster engine hands a long line's rows to its fill threads, and waking them costs far more than the
// fill (a lying chart of 200 bins has grid lines 8,000 rows long).
void drawAxisLine(QPainter &p, QPointF a, QPointF b, const QPen &pen);

struct TextStyle
{
    QString font;
    double size = 8;
    KitColour colour = kTextColor;
    double angle = 0;
};

class TextBox
{
public:
    TextStyle style;
    int posX = 0, posY = 0;
    KitColour background = kTransparent;
    int edgeColour = -1;
    int raisedEffect = 0;
    void setPos(int x, int y) { posX = x; posY = y; }
    void setWidth(int w) { width = w; }
    int width = 0;
    void setBackground(KitColour colour, int edge = -1, int raised = 0)
    {
        background = colour;
        edgeColour = edge;
        raisedEffect = raised;
    }
};

struct LegendBox : TextBox
{
    int x = 0, y = 0;
    bool vertical = false;
};

class Axis
{
public:
    void setLabels(const QStringList &labels) { m_labels = labels; }
    void setTickOffset(double offset) { tickOffset = offset; }
    void setAutoScale(double top, double bottom, double zeroAffinity)
    {
        topExtension = top;
        bottomExtension = bottom;
        this->zeroAffinity = zeroAffinity;
    }
    void setMinTickInc(double inc) { minTickInc = inc; }
    void setWidth(int w) { width = w; }
    TextBox &setLabelStyle(const QString &font, double size, KitColour colour, double angle);

    const QStringList &labels() const { return m_labels; }
    double tickOffset = 0;
    double topExtension = 0.1, bottomExtension = 0.1, zeroAffinity = 0.8;
    double minTickInc = 0;
    int width = 1;
    TextBox labelBox;
    // The scale of the last drawing: lowest and highest value and the tick step.
    double low = 0, high = 0, step = 0;

private:
    QStringList m_labels;
};

struct DataSet
{
    std::vector<double> data;
    KitColour colour = kDataColor;
    QString name;
    std::optional<TextStyle> dataLabelStyle;
    void setDataLabelStyle(const QString &font, double size, KitColour colour, double angle)
    {
        dataLabelStyle = TextStyle{font, size, colour, angle};
    }
};

struct AggregateLabel
{
    QString text;
    TextStyle style;
};

class BarLayer
{
public:
    // One bar per value, value i in colour i (the last colour repeats).
    BarLayer(std::vector<double> data, std::vector<KitColour> colours, int depth);
    // Data sets added later, combined by method (1 stacked).
    BarLayer(int combineMethod, int depth);

    DataSet &addDataSet(const std::vector<double> &data, KitColour colour, const QString &name);
    void addCustomAggregateLabel(int item, const QString &label, const QString &font, double size,
                                 KitColour colour, double angle);
    void setBarGap(double gap, double subGap = 0.2) { barGap = gap; subBarGap = subGap; }
    // Bars of that many pixels across (0: from the gap); the sub-bar width -1 keeps the default.
    void setBarWidth(int width, int /*subBarWidth*/ = -1) { barWidth = width; }
    // Switches the end labels of the bars on, in that style.
    void setAggregateLabelStyle(const QString &font, double size, KitColour colour, double angle)
    {
        aggregateLabelStyle = TextStyle{font, size, colour, angle};
    }

    int itemCount() const;
    // The whole (stacked) value of item i.
    double total(int item) const;

    std::vector<double> data;
    std::vector<KitColour> colours;
    std::vector<DataSet> dataSets;
    int combineMethod = 0;
    int depth = 0;
    double barGap = 0.2, subBarGap = 0.2;
    int barWidth = 0;
    std::optional<TextStyle> aggregateLabelStyle;
    std::map<int, AggregateLabel> aggregateLabels;
};

// What a chart drew, for callers and tests.
struct DrawnBar
{
    int item = 0;     // data item
    int dataSet = -1; // -1 a plain bar; else the stacked part
    QRectF rect;
    QColor colour;
    double value = 0;
};

struct DrawnLabel
{
    QString text;              // as given (with its markup)
    std::vector<TextRun> runs; // as drawn
    QPointF at;
    QFont font;
    QColor colour;
    double angle = 0;
};

// One hot spot of a drawing: the area a click on it hits and the data it stands for.
struct HotSpot
{
    QPolygonF shape;
    int dataSet = 0;
    int item = 0;
    double value = 0;
    QString label;
};

// The hot spots as HTML <area> lines, each linking to url with the spot's query (queryFormat's
// "{dataSet}", "{x}" and "{value}" filled; empty: "dataSet=..&x=..&value=.."), moved by the offset.
QString imageMapHtml(const std::vector<HotSpot> &spots, const QString &url, const QString &queryFormat = {},
                     const QString &extraAttr = {}, int offsetX = 0, int offsetY = 0);

class BaseChart
{
public:
    BaseChart(int width, int height, KitColour background, KitColour edge, int raisedEffect);
    virtual ~BaseChart() = default;

    LegendBox &addLegend(int x, int y, bool vertical, const QString &font, double size);
    // A free text whose top left is at (x, y), turned by angle degrees counter-clockwise.
    TextBox &addText(int x, int y, const QString &text, const QString &font, double size, KitColour colour,
                     int alignment = 7, double angle = 0, bool vertical = false);
    // Palette entries from `entry` on (kDataColor: the data colours).
    void setColors(KitColour entry, const std::vector<KitColour> &colours)
    {
        for (size_t i = 0; i < colours.size(); ++i)
            m_palette[entry + KitColour(i)] = colours[i];
    }
    // A dashed line colour; drawn here as the plain colour.
    KitColour dashLineColor(KitColour colour, int /*patternCode*/ = 0x0202) { return colour; }

    // Draws the chart; the picture is the chart's size.
    QImage makeChartPicture();
    // The hot spots of the last drawing (drawn first when needed) as HTML <area> lines.
    QString getHTMLImageMap(const QString &url, const QString &queryFormat = {}, const QString &extraAttr = {},
                            int offsetX = 0, int offsetY = 0);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<DrawnLabel> &drawnLabels() const { return m_labels; }
    const std::optional<LegendBox> &legend() const { return m_legend; }
    const std::vector<std::pair<TextBox, QString>> &texts() const { return m_texts; }

    // The hot spots of the last drawing, in image-map order.
    const std::vector<HotSpot> &hotSpots() const { return m_hotSpots; }

protected:
    virtual void drawBody(QPainter &p) = 0;
    // The part of the picture the body paints over with an opaque fill before anything else.
    virtual QRect opaqueBody() const { return {}; }
    // Paints the ground of opaqueBody() into a strip one row high (the picture's width, the
    // background filled) when every row of the body starts alike; that row is then copied into
    // each row of the body. False: the rows differ, and drawBody paints the ground itself.
    virtual bool paintGroundRow(QPainter &) { return false; }
    virtual void legendEntries(std::vector<std::pair<QString, QColor>> &) const {}
    QColor colour(KitColour c, const QColor &fallback = Qt::transparent) const;
    void drawText(QPainter &p, const QString &text, const std::vector<TextRun> &runs, const TextStyle &style,
                  QPointF anchor, Qt::Alignment align);

    int m_width, m_height;
    KitColour m_background, m_edge;
    std::map<KitColour, KitColour> m_palette;
    std::vector<DrawnLabel> m_labels;
    std::vector<HotSpot> m_hotSpots;
    std::optional<LegendBox> m_legend;
    std::vector<std::pair<TextBox, QString>> m_texts;
    bool m_drawn = false;
    bool m_groundDrawn = false; // the body's ground came from paintGroundRow
};

class XYChart : public BaseChart
{
public:
    XYChart(int width, int height, KitColour background = kBackgroundColor, KitColour edge = kTransparent,
            int raisedEffect = 0);

    void setPlotArea(int x, int y, int width, int height, KitColour bg = kBackgroundColor,
                     KitColour altBg = kTransparent, KitColour edge = kTransparent, KitColour hGrid = 0xC0C0C0,
                     KitColour vGrid = kTransparent);
    Axis &xAxis() { return m_xAxis; }
    Axis &yAxis() { return m_yAxis; }
    const Axis &xAxis() const { return m_xAxis; }
    const Axis &yAxis() const { return m_yAxis; }
    void swapXY(bool swap = true) { m_swap = swap; }
    BarLayer &addBarLayer(const std::vector<double> &data, const std::vector<KitColour> &colours, int depth = 0);
    BarLayer &addBarLayer(int combineMethod, int depth = 0);

    QRect plotArea() const { return m_plot; }
    bool swapped() const { return m_swap; }
    const std::vector<std::unique_ptr<BarLayer>> &layers() const { return m_layers; }
    const std::vector<DrawnBar> &drawnBars() const { return m_bars; }

protected:
    void drawBody(QPainter &p) override;
    QRect opaqueBody() const override;
    bool paintGroundRow(QPainter &p) override;
    void legendEntries(std::vector<std::pair<QString, QColor>> &out) const override;

private:
    int itemCount() const;
    void scale();
    // Value v along the value axis, in pixels from the plot's origin edge.
    double along(double v) const;
    // The plot's background and its alternate bands between ticks, over the plot's width and the
    // rows [top, top + height).
    void fillGround(QPainter &p, double top, double height) const;

    QRect m_plot;
    KitColour m_plotBg = kBackgroundColor, m_plotAlt = kTransparent, m_plotEdge = kTransparent;
    KitColour m_hGrid = 0xC0C0C0, m_vGrid = kTransparent;
    Axis m_xAxis, m_yAxis;
    bool m_swap = false;
    bool m_gridInGround = false; // the ground row holds the grid lines' pixels inside the plot
    std::vector<std::unique_ptr<BarLayer>> m_layers;
    std::vector<DrawnBar> m_bars;
};

struct DrawnSector
{
    int item = 0;
    double startDegrees = 0; // clockwise from twelve o'clock
    double spanDegrees = 0;
    QColor colour;
    QString label;
};

class PieChart : public BaseChart
{
public:
    PieChart(int width, int height, KitColour background = kBackgroundColor, KitColour edge = kTransparent,
             int raisedEffect = 0);
    void setLineColor(KitColour colour) { m_line = colour; }
    void setPieSize(int x, int y, int r) { m_cx = x; m_cy = y; m_r = r; }
    void setData(const std::vector<double> &data, const QStringList &labels)
    {
        m_data = data;
        m_dataLabels = labels;
    }
    TextBox &setLabelStyle(const QString &font, double size, KitColour colour);
    // "{label}", "{value}" and "{percent}" are filled per sector; "{percent|N}" with N decimals.
    void setLabelFormat(const QString &format) { m_format = format; }

    const std::vector<DrawnSector> &drawnSectors() const { return m_sectors; }
    const std::vector<double> &data() const { return m_data; }

protected:
    void drawBody(QPainter &p) override;

private:
    KitColour m_line = kTransparent;
    int m_cx = 0, m_cy = 0, m_r = 0;
    std::vector<double> m_data;
    QStringList m_dataLabels;
    TextBox m_labelBox;
    QString m_format = QStringLiteral("{label} ({percent}%)");
    std::vector<DrawnSector> m_sectors;
};

// Answers which hot spot of an image map lies under a point.
class ImageMapHandler
{
public:
    explicit ImageMapHandler(const QString &imageMap);
    // The hot spots of the chart's last drawing, as its image map at offset 0 would give them.
    explicit ImageMapHandler(const BaseChart &chart);
    // The hot spot's number from 1, 0 when none lies there.
    int getHotSpot(double x, double y) const;
    // The data item of the hot spot under the point, -1 when none.
    int dataIndexAt(double x, double y) const;
    int count() const { return int(m_spots.size()); }

private:
    struct Spot
    {
        QPolygonF shape;
        QRectF box;
        bool isRect = false;
        int item = -1;
    };
    void add(QPolygonF shape, int item);
    std::vector<Spot> m_spots;
};

} // namespace fw::chart

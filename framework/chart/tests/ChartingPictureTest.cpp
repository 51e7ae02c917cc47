// The chart kit drawn into small pictures: the frame and scale, bar geometry and colours,
// the value labels' size rule, tags, the pie's halves and the line chart's segments.
#include "framework/chart/ChartingPicture.h"

#include "framework/ui/Graphics.h"

#include <QImage>

#include <gtest/gtest.h>

using fw::chart::chartingPicture;
using fw::chart::ChartServices;
using fw::chart::ShownPoll;

namespace {

const QColor kBorder(10, 20, 30);
const QColor kButton(40, 50, 60);
const QColor kWhite(255, 255, 255);

struct Course
{
    QString chartType = QStringLiteral("1");
    std::optional<ShownPoll> poll;

    ChartServices services()
    {
        ChartServices s;
        s.themeColour = [](const QString &name) { return name == QStringLiteral("WindowBorder") ? kBorder : kButton; };
        s.setting = [this](const QString &, const QString &) { return chartType; };
        s.shownPoll = [this] { return poll; };
        return s;
    }
};

QColor at(const chartingPicture &chart, int x, int y)
{
    return chart.picture().image().pixelColor(x, y);
}

// The picture's (x, y) of a point of the inner chart picture.
QColor inner(const chartingPicture &chart, int x, int y)
{
    return at(chart, x + 5, y + 35);
}

TEST(ChartingPicture, FrameAndScale)
{
    Course setup;
    chartingPicture chart(400, 300, 32, setup.services());
    chart.title = QStringLiteral("Question 1");
    chart.drawChart(); // chart type 0: header and grid only
    EXPECT_EQ(chart.innerPicture().width(), 390);
    EXPECT_EQ(chart.innerPicture().height(), 260);
    EXPECT_DOUBLE_EQ(chart.interval(), 58.5);
    EXPECT_DOUBLE_EQ(chart.yscale(), 2.34);
    EXPECT_EQ(chart.topOfChart(), 10);
    EXPECT_EQ(chart.bottomOfChart(), 244);
    EXPECT_EQ(at(chart, 2, 2), kBorder);     // header band
    EXPECT_EQ(at(chart, 395, 29), kBorder);
    EXPECT_EQ(at(chart, 2, 200), kWhite);    // margin
    EXPECT_EQ(at(chart, 397, 200), kWhite);
    // Grid lines 58.5 pixels apart, from xOffset to 5 before the inner picture's right edge.
    for (const int y : {10, 68, 127, 185, 244})
        EXPECT_EQ(inner(chart, 380, y), kButton) << y;
    EXPECT_EQ(inner(chart, 380, 40), kWhite);
    EXPECT_EQ(inner(chart, 386, 10), kWhite);
}

TEST(ChartingPicture, BarsByLetterAndCorrectAnswer)
{
    Course setup;
    chartingPicture chart(400, 300, 32, setup.services());
    chart.chartType = 1;
    chart.addColoredValue(50, "50%", Qt::black, "A");
    chart.addColoredValue(25, "25%", Qt::black, " b");
    chart.drawChart();
    const double half = chart.chartWidthLeft() / 4;
    const int x0 = chart.xOffset() + 10 + int(half / 2);
    const int x1 = int(chart.xOffset() + 10 + 2 * half + half / 2);
    const int bottom = chart.bottomOfChart();
    EXPECT_EQ(inner(chart, x0, bottom - 1), QColor(36, 152, 218));
    EXPECT_EQ(inner(chart, x0, bottom - 116), QColor(36, 152, 218)); // 50 x 2.34 = 117 high
    EXPECT_EQ(inner(chart, x0, bottom - 118), kWhite);
    EXPECT_EQ(inner(chart, x1, bottom - 57), QColor(195, 56, 105));  // 25 x 2.34 = 58 high
    EXPECT_EQ(inner(chart, x1, bottom - 60), kWhite);

    chart.correctAnswer = 2;
    chart.drawChart();
    EXPECT_EQ(inner(chart, x0, bottom - 1), QColor(135, 14, 5));
    EXPECT_EQ(inner(chart, x1, bottom - 1), QColor(7, 224, 23));
}

TEST(ChartingPicture, ColoursByTagAndSetting)
{
    Course setup;
    chartingPicture coloured(100, 100, 32, setup.services());
    for (const char *tag : {"A", "B", "C", "D", "E", "F"})
        coloured.addColoredValue(10, "", Qt::black, tag);
    // Every value gets a colour and a tag, also for a tag other than A to E.
    ASSERT_EQ(coloured.valueR.size(), 6u);
    EXPECT_EQ(QColor(coloured.valueR[2], coloured.valueG[2], coloured.valueB[2]), QColor(238, 236, 43));
    EXPECT_EQ(QColor(coloured.valueR[4], coloured.valueG[4], coloured.valueB[4]), QColor(231, 140, 22));

    setup.chartType = "2";
    chartingPicture plain(100, 100, 32, setup.services());
    for (const char *tag : {"A", "E"})
        plain.addColoredValue(10, "", Qt::black, tag);
    EXPECT_EQ(QColor(plain.valueR[1], plain.valueG[1], plain.valueB[1]), QColor(36, 152, 218));

    plain.addValue(5, "x");
    EXPECT_EQ(plain.tags().size(), 3);
    plain.correctAnswer = 1;
    plain.clearValues();
    EXPECT_EQ(plain.valueCount(), 0);
    EXPECT_TRUE(plain.tags().isEmpty());
    EXPECT_EQ(plain.correctAnswer, 0);
}

TEST(ChartingPicture, ValueLabelsShrinkToTheBar)
{
    Course setup;
    // Ten bars in a narrow picture: the label size is the largest from 28 down at which
    // "100%" is narrower than a bar, or 8.
    chartingPicture chart(300, 200, 32, setup.services());
    chart.chartType = 1;
    chart.showValues = true;
    for (int k = 0; k < 10; ++k)
        chart.addColoredValue(40, "40%\n(4)", Qt::black, "A");
    chart.drawChart();
    const int w = int(chart.chartWidthLeft() / 20);
    fw::ui::Graphics &g = chart.innerPicture().graphics();
    const double size = chart.valueLabelSize();
    ASSERT_GE(size, 8);
    g.setTextSize(size);
    if (size > 8) {
        EXPECT_LT(g.stringWidth("100%"), w);
    }
    if (size < 28) {
        g.setTextSize(size + 1);
        EXPECT_GE(g.stringWidth("100%"), w);
    }
}

TEST(ChartingPicture, PieHalves)
{
    Course setup;
    chartingPicture chart(300, 240, 32, setup.services());
    chart.chartType = 2;
    chart.addColoredValue(50, "50%", Qt::black, "A");
    chart.addColoredValue(0, "0%", Qt::black, "B");
    chart.addColoredValue(50, "50%", Qt::black, "C");
    chart.drawChart();
    const int cx = chart.innerPicture().width() / 2;
    const int cy = chart.innerPicture().height() / 2;
    const int d = std::min(chart.innerPicture().width(), chart.innerPicture().height());
    // The first slice runs from the bottom up the right side; the last closes at the bottom.
    EXPECT_EQ(inner(chart, cx + d / 4, cy - d / 8), QColor(36, 152, 218));
    EXPECT_EQ(inner(chart, cx - d / 4, cy - d / 8), QColor(238, 236, 43));
    EXPECT_EQ(inner(chart, cx, cy - d / 2 - 3), kWhite); // outside the circle
}

TEST(ChartingPicture, LineSegmentsTakeTheirEndsColour)
{
    Course setup;
    chartingPicture chart(400, 300, 32, setup.services());
    chart.chartType = 3;
    chart.addColoredValue(50, "", Qt::black, "A");
    chart.addColoredValue(50, "", Qt::black, "B");
    chart.drawChart();
    const double step = chart.chartWidthLeft() / 2;
    const int y = int(chart.chartHeight() - 10 - 6 - 50 * chart.yscale());
    const int mid = int(chart.xOffset() + step / 2);
    EXPECT_EQ(inner(chart, mid, y), QColor(195, 56, 105));
}

// With CHART_SNAPSHOT_DIR set, saves a bar chart and a pie chart there to look at.
TEST(ChartingPicture, Snapshots)
{
    const QByteArray folder = qgetenv("CHART_SNAPSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "CHART_SNAPSHOT_DIR not set";
    Course setup;
    setup.poll = ShownPoll{2, true};
    for (const int type : {1, 2, 3}) {
        chartingPicture chart(480, 320, 32, setup.services());
        chart.chartType = type;
        chart.showValues = true;
        chart.yFormat = QStringLiteral("#\\%");
        chart.title = QStringLiteral("Which planet is largest?");
        const double values[] = {12, 48, 20, 15, 5};
        const char *tags[] = {"A", "B", "C", "D", "E"};
        for (int k = 0; k < 5; ++k)
            chart.addColoredValue(values[k], QStringLiteral("%1%\n(%2)").arg(values[k]).arg(int(values[k] / 2)), Qt::black,
                                  tags[k]);
        chart.drawChart();
        EXPECT_TRUE(chart.picture().saveAsPNG(QString::fromLocal8Bit(folder) + QStringLiteral("/chart%1.png").arg(type)));
    }
}

} // namespace

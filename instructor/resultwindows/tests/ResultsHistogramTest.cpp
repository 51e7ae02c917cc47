// The results histogram: values, labels and tags of a poll's answers, the chart type from
// the settings, the correct answer only when shown, "No data available." on a white ground,
// and the stored chart picture of a question.
#include "instructor/resultwindows/ResultsHistogram.h"

#include "instructor/session/tests/LectureTestSupport.h"

#include <QDir>

namespace {

using instructor::PollData;
using instructor::results::ResultsHistogram;

class Histogram : public lecturetest::LectureFixture
{
protected:
    Histogram() { newSession(); }
    PollData &pollWith(const std::vector<std::pair<QString, int>> &counts)
    {
        PollData *p = current->newPoll(QStringLiteral("Which planet?|MC"), QString());
        int remote = 1;
        for (const auto &[letter, n] : counts)
            for (int k = 0; k < n; ++k)
                p->recordVote(letter, QString::number(remote++), 1, 1, 0);
        return *p;
    }
    ResultsHistogram histogram{context};
};

TEST_F(Histogram, ValuesLabelsAndTags)
{
    pollWith({{"A", 7}, {"B", 13}});
    histogram.pollIndex = 0;
    histogram.currentChart();
    const fw::chart::chartingPicture *chart = histogram.chart();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->tags(), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(chart->captions(), (QStringList{"35%\n(7)", "65%\n(13)", "", "", ""}));
    EXPECT_DOUBLE_EQ(chart->values()[0], 35);
    EXPECT_EQ(chart->chartType, 1);
    EXPECT_EQ(chart->yFormat, QStringLiteral("#\\%"));
    EXPECT_EQ(chart->title, QStringLiteral("Which planet?"));
}

TEST_F(Histogram, OneVoteInManyKeepsItsCount)
{
    pollWith({{"A", 299}, {"B", 1}});
    histogram.currentChart();
    EXPECT_EQ(histogram.chart()->captions().at(1), QStringLiteral("0%\n(1)"));
}

TEST_F(Histogram, ChartTypeAndCorrectAnswer)
{
    PollData &p = pollWith({{"C", 2}});
    p.setCorrectAnswer(3);
    p.showAnswer = false;
    settings["ChartType"] = "0";
    histogram.currentChart();
    EXPECT_EQ(histogram.chart()->chartType, 2);
    EXPECT_EQ(histogram.chart()->correctAnswer, 0);
    p.showAnswer = true;
    settings["ChartType"] = "2";
    histogram.currentChart();
    EXPECT_EQ(histogram.chart()->chartType, 1);
    EXPECT_TRUE(histogram.chart()->blackTheme);
    EXPECT_EQ(histogram.chart()->correctAnswer, 3);
}

TEST_F(Histogram, NoDataIsDrawnOnAWhiteGround)
{
    pollWith({{"A", 10}});
    pollWith({});
    histogram.pollIndex = 0;
    const QImage withBars = histogram.currentChart().image();
    histogram.pollIndex = 1;
    const QImage empty = histogram.currentChart().image();
    // Where the first poll's bar stood, the picture of the poll without votes is white.
    int barPixels = 0, left = 0;
    for (int y = 60; y < 280; ++y)
        for (int x = 40; x < 120; ++x) {
            barPixels += withBars.pixelColor(x, y) == QColor(36, 152, 218);
            left += empty.pixelColor(x, y) != QColor(255, 255, 255);
        }
    EXPECT_GT(barPixels, 100);
    EXPECT_EQ(left, 0);
    // The message is drawn in black around the middle.
    int black = 0;
    for (int y = 130; y < 155; ++y)
        for (int x = 100; x < 300; ++x)
            black += empty.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(black, 20);
}

TEST_F(Histogram, NoPollLeavesThePictureAlone)
{
    histogram.pollIndex = 3;
    const fw::ui::Picture &picture = histogram.currentChart();
    picture.graphics().setForeColor(QColor(1, 2, 3));
    picture.graphics().fillRect(0, 0, 400, 300);
    EXPECT_EQ(&histogram.currentChart(), &picture);
    EXPECT_EQ(picture.pixel(200, 150), QColor(1, 2, 3));
    EXPECT_FALSE(histogram.chart());
}

TEST_F(Histogram, ChartCallDrawsTheQuestionsPicture)
{
    pollWith({{"B", 3}});
    instructor::results::installResultCharts(context, histogram);
    ASSERT_TRUE(context.drawChart);
    const QImage image = context.drawChart(0);
    EXPECT_EQ(image.size(), QSize(400, 300));
    EXPECT_EQ(histogram.pollIndex, 0);

    // With RESULT_SNAPSHOT_DIR set, the picture is saved there to look at.
    const QByteArray folder = qgetenv("RESULT_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("histogram.png"))));
    }
}

} // namespace

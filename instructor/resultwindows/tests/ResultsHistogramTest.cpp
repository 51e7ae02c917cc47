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
    Histogram()
    {
        newSession();
        // A new course's result settings.
        settings["AlphaSig"] = "15";
        settings["NumSig"] = "7";
        settings["ResultsNum"] = "categorized";
    }
    PollData &pollWith(const std::vector<std::pair<QString, int>> &counts, const QString &name = QStringLiteral("Which planet?|MC"))
    {
        PollData *p = current->newPoll(name, QString());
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

// Blue-ish pixels: the bars of a chart, none in "No data available.".
int barPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.blue() > 150 && c.red() < 100;
        }
    return n;
}

// Alphanumeric and numeric polls count no answers A to E: their bars are the bins of the
// answer aggregation, the most voted first, labelled with percentage and count.
TEST_F(Histogram, TextAndNumericPollsChartTheirBins)
{
    const struct
    {
        const char *name;
        std::vector<std::pair<QString, int>> votes;
        QStringList tags;
        QStringList captions;
    } cases[] = {
        {"Which gas?|AN", {{"neon", 1}, {"Argon", 3}}, {"Argon", "neon"}, {"75%\n(3)", "25%\n(1)"}},
        {"How far?|NU", {{"7", 1}, {"42", 2}, {"42.0", 1}}, {"42", "7"}, {"75%\n(3)", "25%\n(1)"}},
        {"How far?|NU", {{"1.5e3", 2}, {"abc", 2}}, {"1500"}, {"50%\n(2)"}},
    };
    int question = 0;
    for (const auto &c : cases) {
        PollData &p = pollWith(c.votes, QString::fromUtf8(c.name));
        EXPECT_TRUE(p.Counts == std::vector<std::int32_t>(6, 0)) << c.name;
        histogram.pollIndex = question++;
        const QImage image = histogram.currentChart().image();
        const fw::chart::chartingPicture *chart = histogram.chart();
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->tags(), c.tags) << c.name;
        EXPECT_EQ(chart->captions(), c.captions) << c.name;
        EXPECT_EQ(chart->chartType, 1);
        EXPECT_EQ(chart->title, p.Name);
        EXPECT_GT(barPixels(image), 1000) << c.name;
    }
}

TEST_F(Histogram, BinsFollowTheChartTypeTheCorrectAnswersAndTheLimit)
{
    // A pie is for answers A to E; bins are bars.
    settings["ChartType"] = "0";
    PollData &p = pollWith({{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}}, "Guess|NU");
    histogram.currentChart();
    EXPECT_EQ(histogram.chart()->chartType, 1);
    EXPECT_EQ(histogram.chart()->values().front(), 25); // 7 of 28

    // Equal ranges when the course charts numeric polls distributed.
    settings["ResultsNum"] = "distributed ";
    histogram.currentChart();
    EXPECT_EQ(histogram.chart()->valueCount(), 5);
    settings["ResultsNum"] = "categorized";

    // Correct bins green, the others red, once the answer is shown.
    p.CorrectAnswersV2 = {QStringLiteral("7")};
    p.showAnswer = false;
    histogram.currentChart();
    EXPECT_EQ(histogram.chart()->valueR.front(), 36);
    p.showAnswer = true;
    histogram.currentChart();
    const fw::chart::chartingPicture *chart = histogram.chart();
    EXPECT_EQ(QColor(chart->valueR[0], chart->valueG[0], chart->valueB[0]), QColor(7, 224, 23));
    EXPECT_EQ(QColor(chart->valueR[1], chart->valueG[1], chart->valueB[1]), QColor(135, 14, 5));

    // Another aggregation under way: the bins are charted as they stand.
    p.PollingAggregatesA.resize(1);
    context.bUpdatingAggregates = true;
    histogram.currentChart();
    EXPECT_EQ(histogram.chart()->valueCount(), 1);
    context.bUpdatingAggregates = false;

    // At most 20 bars, the most voted.
    PollData &many = pollWith({}, "Many|NU");
    for (int v = 0; v < 30; ++v)
        many.recordVote(QString::number(v), QStringLiteral("9%1").arg(v), 1, 1, 0);
    many.recordVote(QStringLiteral("29"), QStringLiteral("999"), 1, 1, 0);
    histogram.pollIndex = 1;
    histogram.currentChart();
    EXPECT_EQ(histogram.chart()->valueCount(), 20);
    EXPECT_EQ(histogram.chart()->tags().front(), QStringLiteral("29"));
    EXPECT_FALSE(context.bUpdatingAggregates);
}

// A poll without a type of its own (an older session's) records its votes as answers A to
// E, and is charted so whatever the type of polling.
TEST_F(Histogram, AnUntypedPollIsChartedByItsAnswersAToE)
{
    PollData &p = pollWith({{"B", 2}, {"12", 1}}, "Old");
    ASSERT_TRUE(p.PollType.isEmpty());
    context.VoteType = QStringLiteral("Numeric");
    histogram.currentChart();
    EXPECT_EQ(histogram.chart()->captions().at(1), QStringLiteral("100%\n(2)"));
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

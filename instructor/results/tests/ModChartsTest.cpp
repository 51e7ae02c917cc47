// Chart drawing on a test window: the entry's layout and dispatch, the title, the vertical
// multiple-choice chart (labels, colours, value labels, the answer's marking, hot spots) and
// one drawing at a time.
#include "instructor/results/ModCharts.h"
#include "instructor/results/Aggregation.h"

#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"
#include "instructor/session/tests/LectureTestSupport.h"

#include <QFontMetricsF>

#include <algorithm>
#include <functional>
#include <stdexcept>

using instructor::PollData;
using namespace instructor::results;

namespace {

// A window without a screen. It records the calls the drawing makes, so that tests can check them,
// and its size and chooser fields can be set before a draw.
class TestWindow : public ChartTarget
{
public:
    int width = 600, height = 448;
    // One entry per SizeEverything call, as kind/variant; a call with two empty strings is
    // recorded as a lone slash.
    QStringList sized;
    std::vector<int> slices;
    // Runs whenever the drawing lets events through, which allows a test to ask for a second
    // drawing while the first is still under way.
    std::function<void()> onEvents;
    TestWindow() { cvChart.geometry = QRect(20, 36, 560, 338); }
    int windowWidth() const override { return width; }
    int windowHeight() const override { return height; }
    void SizeEverything(const QString &kind, const QString &variant) override { sized << kind + u'/' + variant; }
    void doSlice(int d) override { slices.push_back(d); }
    void doEvents() override
    {
        if (onEvents)
            onEvents();
    }
};

class ModChartsTest : public lecturetest::LectureFixture
{
protected:
    ModChartsTest()
        : charts(context, env())
    {
    }
    ChartEnvironment env()
    {
        ChartEnvironment e;
        // The callbacks capture the fixture and read its members when called, so a test can change
        // showingList or list after charts has been built.
        e.showingQuestionInformation = [this] { return showingList; };
        e.question = [this](int i) -> std::optional<ChartQuestion> {
            // An index outside the list gives no question rather than an error; the drawing then
            // has to fall back on the letters and the setting.
            if (i < 0 || i >= int(list.size()))
                return std::nullopt;
            return list[size_t(i)];
        };
        return e;
    }
    // A stopped multiple-choice poll whose remotes 1, 2, ... voted the letters given.
    PollData &mcPoll(const QString &votes, const QString &name = QStringLiteral("Question 1"))
    {
        // The session is made on the first call only. Further calls add polls to it, so a test
        // that wants its new poll at index 0 must call newSession first.
        if (!current)
            newSession();
        PollData *p = current->newPoll(name, QString());
        p->PollType = QStringLiteral("Multiple");
        p->StartDate = fw::Date(2011, 3, 15, 10, 31, 0);
        // Character i is the vote of remote i + 1: for AAB, remotes 1 and 2 vote A and remote 3
        // votes B.
        for (int i = 0; i < votes.size(); ++i)
            p->recordVote(votes.mid(i, 1), QString::number(i + 1), 1, 1, 0);
        p->StopDate = fw::Date(2011, 3, 15, 10, 31, 0);
        return *p;
    }
    void draw(int index = 0, bool withTitle = true)
    {
        // Without a title a null field is passed, which the drawing must accept.
        charts.DrawChart(window.cvChart, index, withTitle ? &window.txtQuestionTitle : nullptr, window);
    }
    // The cast is to a reference, so it throws if the last chart was a pie; use it after bar
    // charts only.
    const fw::chart::XYChart &xy() const { return dynamic_cast<const fw::chart::XYChart &>(*charts.lastChart()); }
    QStringList valueLabels() const
    {
        // Each entry is the category index, a colon and the label text. Categories without a label
        // do not appear, so a bar of zero votes shows up as a gap in the indexes.
        QStringList out;
        for (const auto &[item, label] : xy().layers().front()->aggregateLabels)
            out << QStringLiteral("%1:%2").arg(item).arg(label.text);
        return out;
    }

    bool showingList = false;
    std::vector<ChartQuestion> list;
    TestWindow window;
    ModCharts charts;
};

TEST_F(ModChartsTest, WindowHeightSetsCanvasAndFontEitherSideOfTheThresholds)
{
    mcPoll(QStringLiteral("AB"));
    struct Case
    {
        int height, canvas, font, titleTop, titleHeight, canvasTop, canvasLeft;
    };
    // The heights sit on either side of the two thresholds. From 448 up the canvas is 110 lower
    // than the window, 448 - 110 = 338; below that it is 75 lower, 447 - 75 = 372. The font
    // changes again between 336 and 335.
    for (const Case c : {Case{448, 338, 12, 15, 26, 36, 20}, Case{447, 372, 10, 5, 21, 10, 5},
                         Case{336, 261, 10, 5, 21, 10, 5}, Case{335, 260, 8, 5, 21, 10, 5}}) {
        window.height = c.height;
        draw();
        EXPECT_EQ(window.cvChart.geometry.height(), c.canvas) << c.height;
        EXPECT_EQ(charts.fontsize, c.font) << c.height;
        EXPECT_EQ(window.txtQuestionTitle.geometry.top(), c.titleTop);
        EXPECT_EQ(window.txtQuestionTitle.geometry.height(), c.titleHeight);
        EXPECT_EQ(window.cvChart.geometry.top(), c.canvasTop);
        EXPECT_EQ(window.cvChart.geometry.left(), c.canvasLeft);
        EXPECT_EQ(window.txtQuestionTitle.geometry.width(), window.cvChart.geometry.width());
        ASSERT_TRUE(window.chartpicture);
        EXPECT_EQ(window.chartpicture->height(), c.canvas);
    }
    // A visible chooser holding a number decides the font size.
    window.fontChooserVisible = true;
    window.fontChoice = QStringLiteral("14");
    draw();
    EXPECT_EQ(charts.fontsize, 14);
    // A choice that is not a number is ignored. The window is still 335 high from the last case,
    // so the size returns to 8.
    window.fontChoice = QStringLiteral("big");
    draw();
    EXPECT_EQ(charts.fontsize, 8);
}

TEST_F(ModChartsTest, DispatchByKindChartTypeSettingAndStyle)
{
    struct Case
    {
        QString kind, chartType, resultsNum, voteType;
        int style;
        QString routine;
    };
    // For a numeric poll its own chart type comes before the ResultsNum setting, so Categorized
    // wins over distributed. A poll without a kind takes VoteType, and there the setting decides
    // although the poll says Distributed. For multiple choice the style number counts only when
    // the chart type is empty or unknown.
    const Case cases[] = {
        {"Alpha", "", "", "", 1, "drawBartChartHorizontalFromAggregates"},
        {"Numeric", "Distributed", "", "", 1, "drawBarChartVerticalFromAggregatesNumericDistributed"},
        {"Numeric", "Categorized", "distributed", "", 1, "drawBarChartVerticalFromAggregatesNumeric"},
        {"Numeric", "", " distributed ", "", 1, "drawBarChartVerticalFromAggregatesNumericDistributed"},
        {"Numeric", "", "", "", 1, "drawBarChartVerticalFromAggregatesNumeric"},
        {"", "Distributed", "categorized", "Numeric", 1, "drawBarChartVerticalFromAggregatesNumeric"},
        {"Multiple", "BarH", "", "", 1, "drawBartChartHorizontal"},
        {"Multiple", "Pie", "", "", 1, "drawPieChart"},
        {"Multiple", "BarV", "", "", 3, "drawBarChartVertical"},
        {"Multiple", "other", "", "", 2, "drawBartChartHorizontal"},
        {"Multiple", "", "", "", 3, "drawPieChart"},
        {"Multiple", "", "", "", 4, "drawBarChartVertical"},
        {"Multiple", "", "", "", 5, "drawBarChartVertical"},
    };
    PollData &p = mcPoll(QStringLiteral("A"));
    // Each case sets all five inputs again, so no value is left over from the case before.
    for (const Case &c : cases) {
        p.PollType = c.kind;
        p.PollTypeChartType = c.chartType;
        settings[QStringLiteral("ResultsNum")] = c.resultsNum;
        context.VoteType = c.voteType;
        charts.thisChartStyle = c.style;
        draw();
        EXPECT_EQ(charts.lastRoutine(), c.routine) << c.kind.toStdString() << "/" << c.chartType.toStdString();
    }
}

TEST_F(ModChartsTest, NothingDrawnWithoutSessionOrPollAndNoSessionMade)
{
    bool asked = false;
    context.currentSession = [&](bool create) {
        asked = true;
        // Drawing must look for a session without asking for a new one to be made.
        EXPECT_FALSE(create);
        return static_cast<instructor::Lecture *>(nullptr);
    };
    window.iDemoIndex = 3;
    draw(2);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(window.chartpicture);
    // The window's indexes are updated even though nothing can be drawn: the poll index is stored
    // and the demographic index goes back to -1.
    EXPECT_EQ(window.iHistogramPollIndex, 2);
    EXPECT_EQ(window.iDemoIndex, -1);
    EXPECT_EQ(window.sized, QStringList{QStringLiteral("/")});
}

TEST_F(ModChartsTest, TitleCutsAtTheBarAndAlignsByTheWholeName)
{
    struct Case
    {
        QString name, text;
        int alignment;
    };
    // The limit lies between 37 and 38 characters and applies to the name before the cut. The
    // third name has 9 + 1 + 30 = 40 characters, so it is aligned as a long one although only 9
    // are shown.
    const Case cases[] = {
        {QString(37, u'x'), QString(37, u'x'), 2},
        {QString(38, u'x'), QString(38, u'x'), 1},
        {QString(9, u'a') + u'|' + QString(30, u'b'), QString(9, u'a'), 1},
        {QStringLiteral("|tail"), QString(), 2},
        {QStringLiteral("a|b|c"), QStringLiteral("a"), 2},
        {QString(), QString(), 2},
    };
    for (const Case &c : cases) {
        PollData p(context, QStringLiteral("Q"), QString());
        p.Name = c.name;
        ChartTitleField title;
        charts.handleChartTitle(p, title, window);
        EXPECT_EQ(title.text, c.text);
        EXPECT_EQ(title.alignment, c.alignment);
        EXPECT_TRUE(title.visible);
    }
}

TEST_F(ModChartsTest, VerticalBarsCountsLabelsAndHotSpots)
{
    mcPoll(QStringLiteral("AAB"));
    draw();
    EXPECT_EQ(charts.lastRoutine(), QStringLiteral("drawBarChartVertical"));
    EXPECT_EQ(xy().xAxis().labels(), (QStringList{"A", "B", "C", "D", "E"}));
    // Two of three votes round to 67% and one to 33%. C, D and E have no votes and so no label,
    // but their bars still count among the five below.
    EXPECT_EQ(valueLabels(), (QStringList{"0:2 (67%)", "1:1 (33%)"}));
    const auto &bars = xy().drawnBars();
    ASSERT_EQ(bars.size(), 5u);
    EXPECT_EQ(bars[0].colour, QColor(0x24, 0x98, 0xDA));
    EXPECT_EQ(bars[4].colour, QColor(0xE7, 0x8C, 0x16));
    // Bar heights are in proportion to the votes, so A with two is twice as high as B with one.
    EXPECT_NEAR(bars[0].rect.height(), 2 * bars[1].rect.height(), 1e-6);
    // Hot spot h is answer 6 - h.
    ASSERT_TRUE(window.mImageMapHandler);
    for (int answer = 1; answer <= 2; ++answer) {
        const QPointF c = bars[size_t(answer - 1)].rect.center();
        // The numbering runs against the answers: the middle of A's bar gives 5 and that of B's
        // gives 4. Code that turns a click into an answer has to reverse it.
        EXPECT_EQ(window.mImageMapHandler->getHotSpot(c.x(), c.y()), 6 - answer);
    }
    EXPECT_EQ(window.sized.back(), QStringLiteral("Multiple/"));
    EXPECT_EQ(window.txtQuestionTitle.text, QStringLiteral("Question 1"));
    EXPECT_FALSE(window.scrollBarVisible);
    EXPECT_FALSE(window.axisStripVisible);
    // One finished drawing refreshes the canvas once; the test of nested drawings further down
    // relies on this count.
    EXPECT_EQ(window.cvChart.refreshes, 1);
    EXPECT_FALSE(charts.imageMapString().isEmpty());
}

TEST_F(ModChartsTest, CorrectAnswerColoursMarkupAndAnswersButton)
{
    PollData &p = mcPoll(QStringLiteral("BBC"));
    p.setCorrectAnswer(2);
    p.showAnswer = true;
    draw();
    // The markup colours the label in the same green as the bar of the correct answer, while the
    // other bars turn dark red.
    EXPECT_EQ(xy().xAxis().labels()[1], QStringLiteral("<*font,color=24D81A*>B"));
    EXPECT_EQ(xy().drawnBars()[1].colour, QColor(0x24, 0xD8, 0x1A));
    EXPECT_EQ(xy().drawnBars()[0].colour, QColor(0x89, 0, 0));
    // The answer is already on show, so the button is disabled.
    EXPECT_FALSE(window.cmdAnswersEnabled);

    // While a poll is taken: answer colours, plain labels, the button untouched.
    context.blnPollStart = true;
    draw();
    EXPECT_EQ(xy().xAxis().labels()[1], QStringLiteral("B"));
    EXPECT_EQ(xy().drawnBars()[1].colour, QColor(0xC3, 0x38, 0x69));
    // This is still the value from the first draw, as a draw during a poll does not set it.
    EXPECT_FALSE(window.cmdAnswersEnabled);

    // Not shown: answer colours and the button enabled.
    context.blnPollStart = false;
    p.showAnswer = false;
    draw();
    EXPECT_TRUE(window.cmdAnswersEnabled);

    // "ShowQuestionBox" shows it from this draw's colours on; the labels follow next time.
    settings[QStringLiteral("ShowQuestionBox")] = QStringLiteral(" true ");
    draw();
    // The setting is written back into the poll, so the answer stays shown on later draws. The
    // labels were already built when this happened, which is why they lag one draw behind the
    // colours.
    EXPECT_TRUE(p.showAnswer);
    EXPECT_EQ(xy().drawnBars()[1].colour, QColor(0x24, 0xD8, 0x1A));
    EXPECT_EQ(xy().xAxis().labels()[1], QStringLiteral("B"));
    draw();
    EXPECT_EQ(xy().xAxis().labels()[1], QStringLiteral("<*font,color=24D81A*>B"));

    // An anonymous poll is never marked, not even on the draw that clears its showAnswer.
    p.AnonymousPolling = true;
    p.showAnswer = true;
    draw();
    // The flag is cleared before labels and colours are chosen; otherwise this one draw would give
    // the answer away.
    EXPECT_FALSE(p.showAnswer);
    EXPECT_EQ(xy().xAxis().labels()[1], QStringLiteral("B"));
    EXPECT_EQ(xy().drawnBars()[1].colour, QColor(0xC3, 0x38, 0x69));
}

TEST_F(ModChartsTest, MonochromeAndQuestionListAnswers)
{
    PollData &p = mcPoll(QStringLiteral("CCCC"));
    // The setting is read trimmed, and the pie test below shows that its case does not matter
    // either.
    settings[QStringLiteral("ResultsMC")] = QStringLiteral("  monochrome ");
    draw();
    for (const auto &bar : xy().drawnBars())
        EXPECT_EQ(bar.colour, QColor(0x24, 0x98, 0xDA));
    EXPECT_EQ(valueLabels(), QStringList{QStringLiteral("2:4 (100%)")});

    // A question of the shown list decides by its display option and names the answers.
    showingList = true;
    // The answer texts are trimmed, and an empty or blank one falls back to its letter: the third
    // becomes C and the fourth D.
    list.push_back(ChartQuestion{{QStringLiteral(" Paris "), QStringLiteral("Rome"), QString(), QStringLiteral("   "),
                                  QStringLiteral("Oslo")},
                                 0,
                                 false});
    p.intQuestionListIDX = 0;
    draw();
    EXPECT_EQ(xy().xAxis().labels(), (QStringList{"Paris", "Rome", "C", "D", "Oslo"}));
    // The setting still says monochrome, but the question's own option overrules it, so B has its
    // answer colour.
    EXPECT_EQ(xy().drawnBars()[1].colour, QColor(0xC3, 0x38, 0x69));
    // An index past the list: letters, and the setting decides.
    p.intQuestionListIDX = 7;
    draw();
    EXPECT_EQ(xy().xAxis().labels()[0], QStringLiteral("A"));
    EXPECT_EQ(xy().drawnBars()[1].colour, QColor(0x24, 0x98, 0xDA));
}

TEST_F(ModChartsTest, RunningPollWithoutVotesKeepsThePictureAndShortCountsDrawZero)
{
    PollData &p = mcPoll(QStringLiteral("A"));
    draw();
    ASSERT_TRUE(window.chartpicture);
    // The key changes when an image is replaced or altered, so an equal key later means that the
    // picture was left alone.
    const qint64 key = window.chartpicture->cacheKey();
    PollData *running = current->newPoll(QStringLiteral("Next"), QString());
    // This poll has a start but no stop date and no votes. Drawing it returns early and keeps the
    // old picture, yet still hides the scroll bar.
    running->StartDate = fw::Date(2011, 3, 15, 10, 31, 0);
    window.scrollBarVisible = true;
    draw(1);
    EXPECT_EQ(window.chartpicture->cacheKey(), key);
    EXPECT_FALSE(window.scrollBarVisible);

    // Element n holds the votes of answer n, so the 3 belongs to A. The elements for B to E are
    // absent and must be read as 0 instead of past the end.
    p.CountsForCharts = {0, 3};
    draw(0);
    EXPECT_EQ(valueLabels(), QStringList{QStringLiteral("0:3 (100%)")});
    EXPECT_EQ(xy().drawnBars().size(), 5u);
}

TEST_F(ModChartsTest, DemographicPollIsHandedToTheSlicing)
{
    PollData &p = mcPoll(QStringLiteral("AB"));
    p.Name = QStringLiteral("Who|x");
    p.showDemographics = true;
    p.showDemographicsNumber = 2;
    // An image is put on the canvas first, so that the check below can show that handing over to
    // the slicing clears it.
    window.cvChart.backdrop = QImage(2, 2, QImage::Format_ARGB32);
    window.axisStripVisible = true;
    draw();
    EXPECT_EQ(window.slices, std::vector<int>{2});
    EXPECT_FALSE(window.cvChart.backdrop);
    // The axis strip is left as it was on this path, whereas an ordinary vertical chart hides it.
    EXPECT_TRUE(window.axisStripVisible);
    EXPECT_EQ(window.txtQuestionTitle.text, QStringLiteral("Who"));
}

TEST_F(ModChartsTest, HorizontalBarsRunEToAAndHotSpotHIsAnswerH)
{
    PollData &p = mcPoll(QStringLiteral("AAB"));
    p.Name = QStringLiteral("Left|right");
    p.PollTypeChartType = QStringLiteral("BarH");
    p.significantchars = 50;
    p.CorrectAnswersV2 = {QStringLiteral("<*font,color=24D81A*>Rome")};
    p.CorrectAnswersV2Points = {1};
    p.setCorrectAnswer(1);
    // The poll is both marked as showing its answer and anonymous; being anonymous must win in
    // this routine too.
    p.showAnswer = true;
    p.AnonymousPolling = true;
    draw();
    EXPECT_EQ(charts.lastRoutine(), QStringLiteral("drawBartChartHorizontal"));
    EXPECT_TRUE(xy().swapped());
    EXPECT_EQ(xy().xAxis().labels(), (QStringList{"E", "D", "C", "B", "A"}));
    // The categories are reversed, so answer n is at index 5 - n: A with two votes is at 4 and B
    // with one at 3.
    EXPECT_EQ(valueLabels(), (QStringList{"3:1 (33%)", "4:2 (67%)"}));
    // Anonymous: answer colours, no markup.
    EXPECT_EQ(xy().drawnBars()[4].colour, QColor(0x24, 0x98, 0xDA));
    const auto &bars = xy().drawnBars();
    for (int answer = 1; answer <= 2; ++answer) {
        const QPointF c = bars[size_t(5 - answer)].rect.center();
        // Here the hot spot is the answer number itself, unlike the vertical chart, where it is 6
        // less the answer.
        EXPECT_EQ(window.mImageMapHandler->getHotSpot(c.x(), c.y()), answer);
    }
    // The whole name, not cut at the bar; the window's chart picture is not written.
    EXPECT_EQ(window.txtQuestionTitle.text, QStringLiteral("Left|right"));
    EXPECT_FALSE(window.chartpicture);
    EXPECT_TRUE(window.cmdAnswersEnabled);
}

TEST_F(ModChartsTest, PieHasSectorsOnlyForAnswersWithVotes)
{
    PollData &p = mcPoll(QStringLiteral("BDDD"));
    p.PollTypeChartType = QStringLiteral("Pie");
    window.cvChart.geometry = QRect(0, 0, 400, 300);
    window.height = 410; // canvas 335 high
    draw();
    EXPECT_EQ(charts.lastRoutine(), QStringLiteral("drawPieChart"));
    const auto &pie = dynamic_cast<const fw::chart::PieChart &>(*charts.lastChart());
    // A, C and E have no votes and get no sector, so sector indexes are not answer numbers: sector
    // 1 is D.
    ASSERT_EQ(pie.drawnSectors().size(), 2u);
    EXPECT_EQ(pie.drawnSectors()[0].label, QStringLiteral("B - 1 (25%)"));
    EXPECT_EQ(pie.drawnSectors()[1].label, QStringLiteral("D - 3 (75%)"));
    EXPECT_EQ(pie.drawnSectors()[0].colour, QColor(0xC3, 0x38, 0x69));
    EXPECT_EQ(pie.drawnSectors()[1].colour, QColor(0x83, 0x4D, 0xD3));
    // Sector hot spots in the order A to E of the answers that have them.
    ASSERT_TRUE(window.mImageMapHandler);
    EXPECT_EQ(window.mImageMapHandler->count(), 2);
    // Neither sized nor stored as the window's picture.
    EXPECT_EQ(window.sized.back(), QStringLiteral("/"));
    EXPECT_FALSE(window.chartpicture);

    // Shown correct answer: green and red, also in monochrome.
    settings[QStringLiteral("ResultsMC")] = QStringLiteral("MonoChrome");
    p.setCorrectAnswer(4);
    p.showAnswer = true;
    draw();
    const auto &marked = dynamic_cast<const fw::chart::PieChart &>(*charts.lastChart());
    EXPECT_EQ(marked.drawnSectors()[0].colour, QColor(0x89, 0, 0));
    EXPECT_EQ(marked.drawnSectors()[1].colour, QColor(0x24, 0xD8, 0x1A));
}

TEST_F(ModChartsTest, PieRadiusFollowsTheTitleField)
{
    mcPoll(QStringLiteral("A")).PollTypeChartType = QStringLiteral("Pie");
    // The calls below go straight to drawPieChart and skip the entry method, so without this draw
    // the colours would not have been set.
    draw(); // sets the answer colours
    for (const auto &[withTitle, radius] : {std::pair{true, 110.0}, std::pair{false, 80.0}}) {
        // A fresh canvas for each radius keeps the pixels of the first pie out of the second
        // check.
        ChartCanvas canvas;
        canvas.geometry = QRect(0, 0, 400, 300);
        charts.drawPieChart(canvas, 0, withTitle ? &window.txtQuestionTitle : nullptr, window);
        ASSERT_TRUE(canvas.backdrop);
        // The single sector fills the circle: a point just inside the radius is coloured.
        EXPECT_EQ(canvas.backdrop->pixelColor(205, int(150 - radius + 3)), QColor(0x24, 0x98, 0xDA)) << radius;
        // The middle of the canvas is at height 150. With radius 110 the points tested are at 43
        // inside and 37 outside; with 80 they are at 73 and 67.
        EXPECT_NE(canvas.backdrop->pixelColor(205, int(150 - radius - 3)), QColor(0x24, 0x98, 0xDA)) << radius;
    }
}

TEST(AnswerMarkup, TermsSuperscriptsSubscriptsAndTypedMarkup)
{
    // A plus sign separates terms, each wrapped in a block, but one at the very end stays with its
    // term, so a+ is a single block. A subscript takes the digit 2 but not the letter b, which is
    // left outside an empty one. Text without these signs is returned as it is.
    const std::pair<QString, QString> cases[] = {
        {"x^2+y^2", "<*block*>x<*super*>2<*/*>+<*block*>y<*super*>2<*/*>"},
        {"a+b+c", "<*block*>a<*/*>+<*block*>b<*/*>+<*block*>c<*/*>"},
        {"a+", "<*block*>a+<*/*>"},
        {"a+b+", "<*block*>a<*/*>+<*block*>b+<*/*>"},
        {"+5", "<*block*><*/*>+<*block*>5<*/*>"},
        {"CO_2", "CO<*block*><*sub*>2<*/*>"},
        {"a_b", "a<*block*><*sub*><*/*>b"},
        {"plain", "plain"},
    };
    for (const auto &[answer, label] : cases)
        EXPECT_EQ(ModCharts::answerMarkup(answer), label) << answer.toStdString();
    // A typed colour markup stays text: no coloured run comes of it.
    for (const auto &run : fw::chart::parseMarkup(ModCharts::answerMarkup(QStringLiteral("<*font,color=24D81A*>me"))))
        EXPECT_FALSE(run.colour);
    // Overlong answers are cut, so the length of a label is bounded whatever was typed.
    EXPECT_EQ(ModCharts::answerMarkup(QString(10000, u'x')).size(), ModCharts::kMaxLabel);
}

// Adds polls whose bins are written directly, so that counts and correct flags can be chosen
// without matching votes.
class AlphaChartTest : public ModChartsTest
{
protected:
    // A stopped alphanumeric poll whose bins are the (value, count) pairs given.
    PollData &alphaPoll(const std::vector<std::pair<QString, int>> &bins)
    {
        PollData &p = mcPoll(QStringLiteral("A"));
        p.PollType = QStringLiteral("Alpha");
        int total = 0;
        for (const auto &b : bins)
            total += b.second;
        for (const auto &[value, n] : bins) {
            instructor::PollingAggregates a;
            a.VoteValue = value;
            a.Count = n;
            // Whole-number division cuts the fraction off, and a total of 0 is caught first
            // because it would divide by zero.
            a.Percentage = total ? n * 100 / total : 0;
            p.PollingAggregatesA.push_back(a);
        }
        return p;
    }
    QRect plot() const { return xy().plotArea(); }
};

TEST_F(AlphaChartTest, GeometryByBinsWindowAndLongestAnswer)
{
    struct Case
    {
        int bins, winH, winW, longest;
        int chartH, plotTop, plotLeft, plotH, barWidth;
    };
    // fs: 12 from 448 up, 10 below.
    const Case cases[] = {
        {1, 500, 600, 3, 286, 30, 70, 226, 30},
        {6, 500, 600, 3, 320, 30, 70, 226, 30},
        {7, 500, 600, 3, 360, 30, 70, 300, 30},
        {1, 420, 600, 3, 268, 28, 46, 211, 28},
        {1, 500, 600, 9, 286, 30, 120, 226, 30},
        {1, 500, 550, 9, 286, 30, 140, 226, 30},
        {1, 500, 500, 9, 286, 30, 150, 226, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bins << " bins, " << c.winW << "x" << c.winH << ", " << c.longest);
        // A new session puts the poll of this case at index 0, which is the one draw() asks for.
        newSession();
        std::vector<std::pair<QString, int>> bins;
        // Each bin repeats its own letter, so the labels differ but share the length under test,
        // and the counts fall from the number of bins to 1.
        for (int i = 0; i < c.bins; ++i)
            bins.emplace_back(QString(c.longest, QChar(u'a' + i)), c.bins - i);
        alphaPoll(bins);
        window.height = c.winH;
        window.width = c.winW;
        draw();
        ASSERT_EQ(charts.lastRoutine(), QStringLiteral("drawBartChartHorizontalFromAggregates"));
        ASSERT_TRUE(window.chartpicture);
        EXPECT_EQ(window.chartpicture->height(), c.chartH);
        EXPECT_EQ(plot().top(), c.plotTop);
        EXPECT_EQ(plot().left(), c.plotLeft);
        EXPECT_EQ(plot().height(), c.plotH);
        EXPECT_EQ(xy().layers().front()->barWidth, c.barWidth);
        EXPECT_EQ(window.sized.back(), QStringLiteral("Alpha/"));
    }
    // Answers of at most 4 characters at fs 12: the plot ends 10 before the canvas's right edge.
    EXPECT_EQ(window.cvChart.geometry.width(), 460);
}

TEST_F(AlphaChartTest, BinsLastFirstWithEndLabelsCorrectMarkingAndHotSpots)
{
    PollData &p = alphaPoll({{QStringLiteral("dog"), 3}, {QStringLiteral("-3"), 1}});
    p.PollingAggregatesA[0].boolCorrect = true;
    draw();
    // The last bin becomes category 0, so -3 comes first. The leading blank belongs to the label
    // and goes after the colour markup, not before it.
    EXPECT_EQ(xy().xAxis().labels(), (QStringList{" -3", "<*font,color=24D81A*> dog"}));
    EXPECT_EQ(valueLabels(), (QStringList{"0:1 (25%)", "1:3 (75%)"}));
    EXPECT_EQ(xy().drawnBars()[1].colour, QColor(0x24, 0xD8, 0x1A));
    EXPECT_EQ(xy().drawnBars()[0].colour, QColor(0x24, 0x98, 0xDA));
    // Hot spot h is bin h - 1.
    for (int bin = 0; bin < 2; ++bin) {
        // Bin 0 is drawn as bar 1 and bin 1 as bar 0, while the hot spots count in bin order from
        // 1.
        const QPointF c = xy().drawnBars()[size_t(1 - bin)].rect.center();
        EXPECT_EQ(window.mImageMapHandler->getHotSpot(c.x(), c.y()), bin + 1);
    }
    EXPECT_EQ(window.txtQuestionTitle.text, QStringLiteral("Question 1"));
    EXPECT_TRUE(window.txtQuestionTitle.visible);

    // While the poll runs, or for an anonymous poll: plain.
    for (const auto &[running, anonymous] : {std::pair{true, false}, std::pair{false, true}}) {
        context.blnPollStart = running;
        p.AnonymousPolling = anonymous;
        draw();
        EXPECT_EQ(xy().xAxis().labels()[1], QStringLiteral("dog"));
        EXPECT_EQ(xy().drawnBars()[1].colour, QColor(0x24, 0x98, 0xDA));
    }
}

TEST_F(AlphaChartTest, AtMost200BinsAndScrollBar)
{
    std::vector<std::pair<QString, int>> bins;
    for (int i = 0; i < 250; ++i)
        bins.emplace_back(QStringLiteral("b%1").arg(i), 1);
    alphaPoll(bins);
    draw();
    EXPECT_EQ(xy().xAxis().labels().size(), 200);
    EXPECT_EQ(xy().layers().front()->aggregateLabels.size(), 200u);
    EXPECT_TRUE(window.scrollBarVisible);
    // The full height for 200 bins is 200 * 40 + 80 = 8080, and the scroll range is what remains
    // beyond the canvas, less 30. The 50 bins left out add nothing to it.
    EXPECT_EQ(window.scrollBarMaximum, 200 * 40 + 80 - window.cvChart.geometry.height() - 30);
    newSession();
    alphaPoll({{QStringLiteral("one"), 1}});
    draw();
    // A short chart after a long one has to hide the bar again, or the old range would stay
    // usable.
    EXPECT_FALSE(window.scrollBarVisible);
}

TEST_F(AlphaChartTest, AggregationRunsGuardedAndBlanksWhenSuspended)
{
    PollData &p = alphaPoll({{QStringLiteral("x"), 1}});
    int runs = 0;
    context.calculateAggregates = [&](PollData &poll) {
        ++runs;
        // The flag is up while the callback runs, so that a nested request does not start a second
        // aggregation.
        EXPECT_TRUE(context.bUpdatingAggregates);
        if (poll.Name == QStringLiteral("throw"))
            throw std::runtime_error("aggregation failed");
    };
    draw();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(context.bUpdatingAggregates);
    // Another aggregation running: drawn from the bins as they stand.
    context.bUpdatingAggregates = true;
    draw();
    EXPECT_EQ(runs, 1);
    context.bUpdatingAggregates = false;
    // A throwing aggregation leaves the flag down.
    p.Name = QStringLiteral("throw");
    EXPECT_THROW(draw(), std::runtime_error);
    // If the exception left the flag up, later draws would take it for a running aggregation and
    // skip theirs.
    EXPECT_FALSE(context.bUpdatingAggregates);
    p.Name = QStringLiteral("ok");
    // Suspended while the poll runs: a blank canvas and no window picture.
    context.blnPollStart = true;
    // Only together with a running poll does this flag blank the canvas; the next draw, after the
    // poll, clears it and works as usual.
    p.bDontCalculate = true;
    draw();
    EXPECT_FALSE(window.cvChart.backdrop);
    EXPECT_FALSE(window.chartpicture);
    // Drawn again once no poll runs: the flag is cleared and the poll aggregated.
    context.blnPollStart = false;
    draw();
    EXPECT_FALSE(p.bDontCalculate);
    EXPECT_TRUE(window.chartpicture);
}

TEST_F(AlphaChartTest, NumericCategoriesLabelsGeometryAndNoVotes)
{
    // Only the first ^ and the first _ become markup; later ones stay as typed. A blank is put in
    // front of the number.
    EXPECT_EQ(ModCharts::numberMarkup(QStringLiteral("2^3^4_1_2")), QStringLiteral(" 2<*super*>3^4<*sub*>1_2"));
    EXPECT_EQ(ModCharts::numberMarkup(QStringLiteral("-7")), QStringLiteral(" -7"));
    PollData &p = alphaPoll({{QStringLiteral("42"), 3}, {QStringLiteral("123456789"), 1}});
    p.PollType = QStringLiteral("Numeric");
    p.PollingAggregatesA[0].boolCorrect = true;
    int runs = 0;
    context.calculateAggregatesNumeric = [&](PollData &) { ++runs; };
    draw();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(charts.lastRoutine(), QStringLiteral("drawBarChartVerticalFromAggregatesNumeric"));
    // The correct number has two blanks after its markup, one from the number markup and one from
    // the marking.
    EXPECT_EQ(xy().xAxis().labels(), (QStringList{" 123456789", "<*font,color=24D81A*>  42"}));
    EXPECT_EQ(valueLabels(), (QStringList{"0:1 (25%)", "1:3 (75%)"}));
    EXPECT_EQ(xy().drawnBars()[1].colour, QColor(0x24, 0xD8, 0x1A));
    // fs 12, longest 9: the plot starts 70 + 50 from the left and ends 10 before the right edge.
    const int W = window.cvChart.geometry.width();
    EXPECT_EQ(xy().plotArea().left(), 120);
    EXPECT_EQ(xy().plotArea().right() + 1, W - 10);
    EXPECT_EQ(xy().plotArea().height(), 226);
    // Two bins would need 2 * 40 + 80 = 160, which is below the lower limit, so the height is the
    // 286 of the alphanumeric chart.
    EXPECT_EQ(window.chartpicture->height(), 286);
    EXPECT_EQ(xy().layers().front()->barWidth, 30);
    EXPECT_EQ(window.sized.back(), QStringLiteral("Numeric/"));
}

TEST_F(AlphaChartTest, DistributedRangesWithTextsAndNoImageMap)
{
    PollData &p = alphaPoll({{QStringLiteral("0"), 1}, {QStringLiteral("5"), 3}});
    p.PollType = QStringLiteral("Numeric");
    p.PollTypeChartType = QStringLiteral("Distributed");
    p.PollingAggregatesA[1].boolCorrect = true;
    p.mean = 6.5;
    p.standarddeviation = 2.25;
    ChartEnvironment e = env();
    int runs = 0;
    // Stands in for the aggregation into ranges. The bins hold the lower ends 0 and 5, and the
    // returned text is the upper end of the last range.
    e.aggregateDistributed = [&](PollData &poll) {
        ++runs;
        EXPECT_TRUE(context.bUpdatingAggregates);
        if (poll.Name == QStringLiteral("throw"))
            throw std::runtime_error("failed");
        return QStringLiteral("10");
    };
    // A second drawer is needed because the fixture's own was built from an environment without
    // this callback.
    ModCharts ranges(context, e);
    window.mImageMapHandler = std::make_unique<fw::chart::ImageMapHandler>(QStringLiteral("<area coords=\"0,0,1,1\">"));
    // Kept only to compare addresses later: the same address shows that the handler was not
    // replaced.
    const auto *handler = window.mImageMapHandler.get();
    settings[QStringLiteral("ShowStandardDeviation")] = QStringLiteral(" true");
    context.blnPollStart = true; // a correct range is green while a poll runs too
    ranges.DrawChart(window.cvChart, 0, &window.txtQuestionTitle, window);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ranges.lastRoutine(), QStringLiteral("drawBarChartVerticalFromAggregatesNumericDistributed"));
    const auto &chart = dynamic_cast<const fw::chart::XYChart &>(*ranges.lastChart());
    EXPECT_FALSE(chart.swapped());
    EXPECT_EQ(chart.drawnBars()[1].colour, QColor(0x24, 0xD8, 0x1A));
    EXPECT_EQ(chart.layers().front()->aggregateLabels.at(1).text, QStringLiteral("3 (75%)"));
    EXPECT_EQ(chart.layers().front()->aggregateLabels.at(1).style.size, 11);
    QStringList texts;
    for (const auto &[box, text] : chart.texts())
        texts << text;
    // The statistics come first, then the range ends. Two ranges have three ends, so 10 is drawn
    // in addition to the bins' own values.
    EXPECT_EQ(texts, (QStringList{"Mean = 6.5", "Standard deviation = 2.25", "0 votes not displayed", "0", "5", "10"}));
    // The canvas is the window's height less 100; the image map stays the previous chart's.
    EXPECT_EQ(window.cvChart.geometry.height(), 348);
    EXPECT_EQ(window.mImageMapHandler.get(), handler);
    EXPECT_EQ(window.sized.back(), QStringLiteral("Numeric/Distributed"));
    EXPECT_TRUE(window.cvChart.backdrop);
    // A throwing aggregation leaves the flag down and the canvas blank.
    p.Name = QStringLiteral("throw");
    EXPECT_THROW(ranges.DrawChart(window.cvChart, 0, nullptr, window), std::runtime_error);
    EXPECT_FALSE(context.bUpdatingAggregates);
    // The canvas is blanked before the aggregation runs, so a failure does not leave the previous
    // chart standing as if it belonged to this poll.
    EXPECT_FALSE(window.cvChart.backdrop);
}

TEST_F(AlphaChartTest, DemographicSplitStacksFiveNamedParts)
{
    PollData &p = alphaPoll({{QStringLiteral("yes"), 3}});
    p.showDemographics = true;
    // The first five elements are the parts of the stacked bar; the sixth is not drawn.
    p.PollingAggregatesA[0].DemographicVotes = {1, 2, 0, 0, 0, 0};
    p.PollingAggregatesA[0].boolCorrect = true;
    int runs = 0;
    context.calculateAggregates = [&](PollData &) { ++runs; };
    std::vector<int> asked;
    ChartEnvironment e = env();
    e.demographicAnswers = [&](int i) -> std::optional<std::array<QString, 5>> {
        asked.push_back(i);
        return std::array<QString, 5>{" first ", "second", "", "", ""};
    };
    ModCharts sliced(context, e);
    p.showDemographicsNumber = 1;
    sliced.DrawChart(window.cvChart, 0, &window.txtQuestionTitle, window);
    // The ordinary aggregation is not run for a split poll, so the group counts already in the
    // bins are used as they stand.
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(asked, std::vector<int>{1});
    const auto &chart = dynamic_cast<const fw::chart::XYChart &>(*sliced.lastChart());
    const auto &layer = *chart.layers().front();
    // Parts with an empty name are kept, so the position of a part is still the number of its
    // demographic answer.
    ASSERT_EQ(layer.dataSets.size(), 5u);
    EXPECT_EQ(layer.dataSets[0].name, QStringLiteral("first"));
    EXPECT_EQ(layer.dataSets[1].data, std::vector<double>{2});
    EXPECT_EQ(layer.aggregateLabels.at(0).style.font, QStringLiteral("arialbd.ttf"));
    // The split chart gives up 45 of the usual plot height: 226 - 45 = 181.
    EXPECT_EQ(chart.plotArea().height(), 226 - 45);
}

TEST_F(ModChartsTest, ADrawingAskedForDuringOneIsMadeOnceAfter)
{
    mcPoll(QStringLiteral("AB"));
    int nested = 0;
    window.onEvents = [&] {
        // The limit keeps the hook from asking without end. If each ask led to its own drawing
        // there could be up to four refreshes instead of two.
        if (nested++ < 3)
            draw();
    };
    draw();
    // The first drawing and one more; the nested asks while each ran did not draw inside it.
    EXPECT_EQ(window.cvChart.refreshes, 2);
}

} // namespace

namespace {

// A typed answer holding commas and markup, from the vote through the aggregation to the
// drawn label: charted whole, as text, whether or not it is the correct answer.
TEST_F(AlphaChartTest, ATypedAnswerWithCommasIsChartedWhole)
{
    // The real aggregation is installed here, so the bin comes from the recorded vote and not from
    // the test.
    installAggregation(context);
    const QString typed = QStringLiteral("<*font,color=24D81A*>Rome");
    for (bool correct : {false, true}) {
        newSession();
        PollData &p = mcPoll(QString());
        p.PollType = QStringLiteral("Alpha");
        // The typed text has 25 characters, so it stays under this limit and can be compared
        // whole.
        p.significantchars = 40;
        if (correct) {
            p.CorrectAnswersV2 = {typed};
            p.CorrectAnswersV2Points = {1};
        }
        p.recordVote(typed, QStringLiteral("7"), 1, 1, 0);
        draw();
        ASSERT_EQ(p.PollingAggregatesA.size(), 1u);
        EXPECT_EQ(p.PollingAggregatesA[0].VoteValue, typed);
        const auto &drawn = xy().drawnLabels();
        const auto label = std::find_if(drawn.begin(), drawn.end(), [](const fw::chart::DrawnLabel &l) {
            return l.text.contains(QStringLiteral("Rome"));
        });
        ASSERT_NE(label, drawn.end());
        QString shown;
        // The label is drawn in runs, so its text is put together again before it is compared.
        // Markup taken as a command would be missing from the result.
        for (const auto &run : label->runs)
            shown += run.text;
        // Zero-width spaces do not show in the picture but would make the comparison fail.
        shown.remove(QChar(0x200B));
        EXPECT_EQ(shown.trimmed(), typed) << correct;
        // The label ends at its x position, so taking off the text width gives the left edge,
        // which must not be negative.
        EXPECT_GE(label->at.x() - QFontMetricsF(label->font).horizontalAdvance(shown), 0) << "the label fits the picture";
    }
}

} // namespace

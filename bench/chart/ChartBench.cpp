// Chart drawing of a poll of 1,000 votes, beside the results histogram of the same poll in the
// same run, of 200 answer groups, and the hot-spot lookup of a chart's image map.
#include "instructor/results/ModCharts.h"
#include "instructor/resultwindows/ResultsHistogram.h"

#include "instructor/session/Lecture.h"

#include "bench/session/BenchCourse.h"

#include <benchmark/benchmark.h>

namespace {

using namespace instructor::results;

// The session hook hands out the address of the lecture member, so a Course must stay where it was
// built for as long as its context is in use.
struct Course : sessionbench::BenchCourseOf<instructor::InstructorContext>
{
    Course()
        : BenchCourseOf(1000)
        , lecture(context, QStringLiteral("L2403041000"))
    {
        context.currentSession = [this](bool) { return &lecture; };
        instructor::PollData *p = lecture.newPoll(QStringLiteral("Question 1|MC"), QString());
        static const char *letters[] = {"A", "B", "C", "D", "E"};
        // Stepping by 7 modulo 5 visits the letters as A, C, E, B, D and then repeats, so any five
        // consecutive remotes cover each letter once and the five bars come out equally high.
        for (int r = 0; r < ids.size(); ++r)
            p->recordVote(QString::fromLatin1(letters[(r * 7) % 5]), ids.at(r), 1, 1, 0);
        p->setCorrectAnswer(2);
        p->showAnswer = true;
    }
    instructor::Lecture lecture;
};

// A chart target with a fixed size whose layout and slice callbacks do nothing, so the timings
// hold the drawing and no window layout.
class Window : public ChartTarget
{
public:
    Window() { cvChart.geometry = QRect(20, 36, 560, 338); }
    int windowWidth() const override { return 600; }
    int windowHeight() const override { return 448; }
    void SizeEverything(const QString &, const QString &) override {}
    void doSlice(int) override {}
};

// Course, charts and window are set up before the loop, and the chart type is put on the poll
// before the first drawing. Reading the backdrop afterwards keeps the result in use, and needs
// DrawChart to have left one.
void chartStyle(benchmark::State &state, const char *chartType)
{
    Course course;
    course.lecture.poll(0)->PollTypeChartType = QString::fromLatin1(chartType);
    ModCharts charts(course.context);
    Window window;
    for (auto _ : state) {
        charts.DrawChart(window.cvChart, 0, &window.txtQuestionTitle, window);
        benchmark::DoNotOptimize(window.cvChart.backdrop->width());
    }
}

void BM_ChartVerticalBars(benchmark::State &state)
{
    chartStyle(state, "BarV");
}

void BM_ChartHorizontalBars(benchmark::State &state)
{
    chartStyle(state, "BarH");
}

void BM_ChartPie(benchmark::State &state)
{
    chartStyle(state, "Pie");
}

// An alphanumeric poll of 200 answer groups, drawn from its bins as they stand.
void BM_ChartAlpha200Bins(benchmark::State &state)
{
    Course course;
    instructor::PollData *p = course.lecture.poll(0);
    p->PollType = QStringLiteral("Alpha");
    // The counts fall from 200 to 1, so the bins already stand in descending order. The percentage
    // is a flat 1 for each bin and is not worked out from the counts.
    for (int i = 0; i < 200; ++i) {
        instructor::PollingAggregates bin;
        bin.VoteValue = QStringLiteral("answer %1").arg(i);
        bin.Count = 200 - i;
        bin.Percentage = 1;
        p->PollingAggregatesA.push_back(bin);
    }
    course.context.bUpdatingAggregates = true; // keep these bins
    ModCharts charts(course.context);
    Window window;
    for (auto _ : state) {
        charts.DrawChart(window.cvChart, 0, &window.txtQuestionTitle, window);
        benchmark::DoNotOptimize(window.cvChart.backdrop->height());
    }
}

void BM_HistogramOfTheSamePoll(benchmark::State &state)
{
    Course course;
    // Built once from the same kind of course as the chart runs, so its figure can be set beside
    // theirs.
    ResultsHistogram histogram(course.context);
    for (auto _ : state)
        benchmark::DoNotOptimize(histogram.currentChart().width());
}

void BM_GetHotSpot(benchmark::State &state)
{
    Course course;
    ModCharts charts(course.context);
    Window window;
    // One drawing before the timing gives the window the chart whose image map is looked up.
    charts.DrawChart(window.cvChart, 0, &window.txtQuestionTitle, window);
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(window.mImageMapHandler->getHotSpot(x, 200));
        // x sweeps 0, 7, 14 and so on up to 567, then starts again at 0, while y stays at 200.
        // That is 82 different lookups, the last one past the chart's width of 560.
        x = x > 560 ? 0 : x + 7;
    }
}

BENCHMARK(BM_ChartVerticalBars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartHorizontalBars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartPie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartAlpha200Bins)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistogramOfTheSamePoll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetHotSpot)->Unit(benchmark::kMicrosecond);

} // namespace

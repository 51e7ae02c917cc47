// The result windows' redraws while votes arrive: the histogram of a poll of 1,000 votes
// (the heartbeat redraws it once a second) and a full page of the response grid.
#include "instructor/resultwindows/ResultsHistogram.h"
#include "instructor/results/ResponseGrid.h"

#include "instructor/session/Lecture.h"

#include "bench/session/BenchCourse.h"


#include <benchmark/benchmark.h>

namespace {

struct Course : sessionbench::BenchCourseOf<instructor::InstructorContext>
{
    Course()
        : BenchCourseOf(1000)
        , lecture(context, QStringLiteral("L2403041000"))
    {
        context.currentSession = [this](bool) { return &lecture; };
        instructor::PollData *p = lecture.newPoll(QStringLiteral("Question 1|MC"), QString());
        static const char *letters[] = {"A", "B", "C", "D", "E"};
        for (int r = 0; r < ids.size(); ++r)
            p->recordVote(QString::fromLatin1(letters[(r * 7) % 5]), ids.at(r), 1, 1, 0);
        p->setCorrectAnswer(2);
        p->showAnswer = true;
    }
    instructor::Lecture lecture;
};

void BM_HistogramRedraw(benchmark::State &state)
{
    Course course;
    instructor::results::ResultsHistogram histogram(course.context);
    for (auto _ : state)
        benchmark::DoNotOptimize(histogram.currentChart().width());
}

void BM_GridPage(benchmark::State &state)
{
    instructor::results::ResponseGrid::Services services;
    services.voteType = [] { return QStringLiteral("Multiple"); };
    instructor::results::ResponseGrid grid(services);
    static const char *letters[] = {"A", "B", "C", "D", "E"};
    for (int r = 0; r < 1000; ++r) {
        grid.ids.append(QStringLiteral("#%1").arg(0x10000 + r * 7, 8, 16, QLatin1Char('0')));
        grid.votes.append(QString::fromLatin1(letters[r % 5]));
    }
    for (auto _ : state) {
        grid.page = 19; // entries 950 to 999
        grid.RefreshUI();
        benchmark::DoNotOptimize(grid.list.size());
    }
}

BENCHMARK(BM_HistogramRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridPage)->Unit(benchmark::kMillisecond);

} // namespace

// The session window's model on a generated session of 1,000 remotes and 60 questions (a
// third each multiple-choice, numeric and alphanumeric with many distinct answers; the last
// ten a self-paced test with three answer-key versions). Opening takes the Cancel snapshot,
// scores the header and fills the first question's grid; the next question refills the grid;
// a tick re-scores the page and the header; Cancel restores every question.
//
//   build/bench/gradebook/gradebook_session_window_bench
#include "gradebook/session_window/QuestionScoring.h"

#include "SessionWindowBenchSession.h"

#include <benchmark/benchmark.h>


namespace {

using namespace gradebook::sessionwindow;

using namespace sessionbench;

void BM_OpenWindow(benchmark::State &state)
{
    Session &s = benchSession();
    for (auto _ : state) {
        CancelSnapshot snapshot;
        snapshot.take(*s.lecture);
        benchmark::DoNotOptimize(s.lecture->participantScores());
        QuestionPage page;
        refGrid(*s.lecture, 0, page);
        benchmark::DoNotOptimize(page);
    }
}

void BM_NextQuestion(benchmark::State &state)
{
    Session &s = benchSession();
    QuestionPage page;
    int q = 0;
    for (auto _ : state) {
        q = (q + 1) % (kQuestions - kPaced);
        page.scrollValue = 0;
        refGrid(*s.lecture, q, page);
        benchmark::DoNotOptimize(page);
    }
}

void BM_RescoreAfterTick(benchmark::State &state)
{
    Session &s = benchSession();
    QuestionPage page;
    page.figText = QStringLiteral("16");
    refGrid(*s.lecture, 2, page);
    for (auto _ : state) {
        if (chkMouseDown(*s.lecture, 2, page, 0))
            refGrid(*s.lecture, 2, page);
        benchmark::DoNotOptimize(s.lecture->participantScores());
    }
}

void BM_Cancel(benchmark::State &state)
{
    Session &s = benchSession();
    CancelSnapshot snapshot;
    snapshot.take(*s.lecture);
    for (auto _ : state)
        snapshot.restore(*s.lecture);
}

void BM_VersionGrid(benchmark::State &state)
{
    Session &s = benchSession();
    QuestionPage page;
    page.versionVisible = true;
    page.versions = QStringList{"1", "2", "3"};
    int v = 0;
    for (auto _ : state) {
        page.versionIndex = v = (v + 1) % 3;
        refGrid(*s.lecture, kQuestions - 1, page);
        benchmark::DoNotOptimize(page);
    }
}

} // namespace

BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextQuestion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescoreAfterTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cancel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VersionGrid)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

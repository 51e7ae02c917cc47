// The session window itself (offscreen) on the generated session of SessionWindowBenchSession.h:
// opening it, the next question, a tick with the points committed (page and header
// re-scored), Cancel, and Set and Close (save, then the session read back and scored, as the
// program's reload does) beside the same save and read-and-score done plainly.
//
//   build/bench/gradebook/gradebook_session_window_gui_bench
#include "gradebook/session_window/frmSessionDetail.h"

#include "SessionWindowBenchSession.h"

#include <benchmark/benchmark.h>

namespace {

using namespace sessionbench;

std::unique_ptr<frmSessionDetail> openWindow(Session &s, SessionWindowServices services = {})
{
    return fw::ui::Window::create<frmSessionDetail>(*s.lecture, std::move(services));
}

void BM_WindowOpen(benchmark::State &state)
{
    Session &s = benchSession();
    for (auto _ : state) {
        auto w = openWindow(s);
        benchmark::DoNotOptimize(w.get());
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

void BM_WindowNextQuestion(benchmark::State &state)
{
    Session &s = benchSession();
    auto w = openWindow(s);
    for (auto _ : state) {
        if (w->cmdNext->enabled())
            w->cmdNext_MouseDown(1, 1);
        else
            w->cmdFirst_MouseDown(1, 1);
    }
}

void BM_WindowTickAndRescore(benchmark::State &state)
{
    Session &s = benchSession();
    auto w = openWindow(s);
    w->cmdNext_MouseDown(1, 1); // a numeric question
    w->cmdNext_MouseDown(1, 1);
    for (auto _ : state) {
        w->Chk(0)->push();
        w->txtPoints(0)->LostFocus(); // updateAll: header and page
    }
}

void BM_WindowCancel(benchmark::State &state)
{
    Session &s = benchSession();
    for (auto _ : state) {
        state.PauseTiming();
        auto w = openWindow(s);
        w->Chk(1)->push();
        state.ResumeTiming();
        w->cmdCancel->push();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

void readAndScore(Session &s)
{
    gradebook::Lecture reread(s.context, s.lecture->lectureID());
    benchmark::DoNotOptimize(reread.participantScores());
}

void BM_WindowSetAndClose(benchmark::State &state)
{
    Session &s = benchSession();
    SessionWindowServices services;
    services.reload = [&s](gradebook::Lecture &) { readAndScore(s); };
    for (auto _ : state) {
        state.PauseTiming();
        auto w = openWindow(s, services);
        state.ResumeTiming();
        w->cmdSetAndClose->push();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

void BM_PlainSaveAndReadAndScore(benchmark::State &state)
{
    Session &s = benchSession();
    for (auto _ : state) {
        s.lecture->Save();
        readAndScore(s);
    }
}

} // namespace

BENCHMARK(BM_WindowOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowNextQuestion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowTickAndRescore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowCancel)->Unit(benchmark::kMillisecond)->Iterations(40); // each opens a window untimed
BENCHMARK(BM_WindowSetAndClose)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PlainSaveAndReadAndScore)->Unit(benchmark::kMillisecond)->Iterations(20);

// Answer aggregation of one numeric poll: N remotes each give one answer (whole numbers
// around 42, decimals, exponent and power forms, a few words), binned by every kind of
// aggregation. The base display rebuilds the bins on the interface's thread while votes
// arrive, so a run must stay well inside one heartbeat: 2,000 answers in under 5 ms.
#include "instructor/results/Aggregation.h"

#include "bench/session/BenchCourse.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using instructor::PollData;
using namespace instructor::results;

// The base part is built first, so the context and the ids it provides exist by the time the poll
// is constructed and the votes are recorded.
struct Course : sessionbench::BenchCourseOf<instructor::InstructorContext>
{
    explicit Course(int remotes)
        : BenchCourseOf(remotes)
        , poll(context, QStringLiteral("How many?|NU"), QString())
    {
        // NumBins is the one setting answered, with 2; for any other key the lookup returns
        // nullopt.
        context.settings = [](const QString &key) -> std::optional<QString> {
            if (key == QStringLiteral("NumBins"))
                return QStringLiteral("2");
            return std::nullopt;
        };
        // The fixed seed makes every run draw the same sequence, so the answers of the 1,000-vote
        // poll are also the first 1,000 of the 2,000-vote poll and the sizes compare like with
        // like.
        std::mt19937 random(7);
        for (int r = 0; r < ids.size(); ++r)
            poll.recordVote(answer(random), ids.at(r), 1, 1, 0);
        poll.CorrectAnswersV2 = {QStringLiteral("42")};
    }

    // About six answers in ten are plain whole numbers from 0 to 59 and each other case gets about
    // one in ten. A quarter of case 3 is words, so roughly 1 answer in 40 is not a number.
    static QString answer(std::mt19937 &random)
    {
        const int v = int(random() % 60);
        switch (random() % 10) {
        case 0:
            return QStringLiteral("%1.%2").arg(v).arg(random() % 100);
        case 1:
            // The cast to int has to come before the subtraction: random() is unsigned, so a draw
            // of 2 would wrap around instead of giving the exponent -2. Exponents run from -4 to
            // 4.
            return QStringLiteral("%1e%2").arg(v).arg(int(random() % 9) - 4);
        case 2:
            return QStringLiteral("2^%1").arg(random() % 12);
        case 3:
            return random() % 4 == 0 ? QStringLiteral("forty-two") : QStringLiteral("%1.0").arg(v);
        default:
            return QString::number(v);
        }
    }

    PollData poll;
    AggregationEnvironment env;
};

// The poll is built once, outside the timed loop. Each pass bins that same poll again, so a later
// pass starts from whatever the one before left in it.
template <class Run>
void runOver(benchmark::State &state, Run run)
{
    Course course(int(state.range(0)));
    for (auto _ : state) {
        run(course.poll, course.env);
        benchmark::DoNotOptimize(course.poll.PollingAggregatesA.data());
    }
    // Complexity() in SIZES fits its growth curve against this N.
    state.SetComplexityN(state.range(0));
}

void BM_TextBins(benchmark::State &state) { runOver(state, CalculateAggregates); }
void BM_NumericBins(benchmark::State &state) { runOver(state, CalculateAggregatesNumeric); }
void BM_DistributedRanges(benchmark::State &state)
{
    runOver(state, [](PollData &p, const AggregationEnvironment &e) { CalculateAggregatesNumericDistributed(p, e); });
}
void BM_VerticalBins(benchmark::State &state) { runOver(state, CalculateAggregatesNumericVertical); }
void BM_EveryKind(benchmark::State &state)
{
    runOver(state, [](PollData &p, const AggregationEnvironment &e) {
        CalculateAggregates(p, e);
        CalculateAggregatesNumeric(p, e);
        CalculateAggregatesNumericDistributed(p, e);
        CalculateAggregatesNumericDistributed1(p, e);
        CalculateAggregatesNumericVertical(p, e);
    });
}

#define SIZES ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity()
BENCHMARK(BM_TextBins) SIZES;
BENCHMARK(BM_NumericBins) SIZES;
BENCHMARK(BM_DistributedRanges) SIZES;
BENCHMARK(BM_VerticalBins) SIZES;
BENCHMARK(BM_EveryKind) SIZES;

} // namespace

BENCHMARK_MAIN();

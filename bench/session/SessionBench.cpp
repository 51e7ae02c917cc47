// Reading and writing a class session: N remotes answering 60 questions (1,000 remotes is a
// large lecture hall). Reading must grow linearly with the file.
#include "bench/session/BenchCourse.h"

#include "common/session/Lecture.h"
#include "common/session/SessionFileFormat.h"

#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds a synthetic class session in a temporary course folder and times turning it into bytes,
// saving it, reading it back and scoring it, next to two yardsticks that do plain work on the same
// bytes. Each benchmark makes its own course from its size argument, so no session or folder is
// shared between them. The reading benchmarks first save the generated session and then open a
// lecture with the same ID on the same context. Generation stays outside the timed loops, and the
// folder goes away with the course.
struct Course : sessionbench::BenchCourseOf<session::SessionContext>
{
    using BenchCourseOf::BenchCourseOf;

    // A session in which every remote answers about nine questions in ten, some of them
    // more than once.
    std::unique_ptr<gradebook::Lecture> generate(const QString &id)
    {
        auto lecture = std::make_unique<gradebook::Lecture>(context, id);
        lecture->setLectureName(QStringLiteral("Lecture hall"));
        static const char *types[] = {"MC", "NU", "AN"};
        for (int q = 0; q < kQuestions; ++q) {
            // The type follows the same q % 3 split as answer(), so letters go to MC and numbers
            // to the others: q = 4 gives "Question 5|NU|8" with "42" correct.
            const QString type = QString::fromLatin1(types[q % 3]);
            gradebook::PollData *p = lecture->newPoll(QStringLiteral("Question %1|%2|8").arg(q + 1).arg(type),
                                                     q % 3 == 0 ? QStringLiteral("B") : QStringLiteral("42"));
            setTimes(*p, q);
            // The points are keyed by the same text as the correct answer above, so the two must
            // change together.
            p->responsePoints.set(q % 3 == 0 ? QStringLiteral("B") : QStringLiteral("42"), 2.0);
        }
        // The polls must all exist by now, because poll(q) looks them up by index. Votes arrive
        // remote by remote, not question by question.
        for (int r = 0; r < ids.size(); ++r) {
            for (int q = 0; q < kQuestions; ++q) {
                // Each remote skips one question in any ten in a row, so 6 of 60: remote 1 skips q
                // = 7, as 31 + 49 = 80.
                if (!answers(r, q))
                    continue;
                gradebook::PollData *p = lecture->poll(q);
                const QString text = answer(r, q);
                // A repeated vote has the same text and a later time: r = 1, q = 1 votes three
                // times, at 2.25, 3.5 and 4.75.
                for (int t = 0; t < tries(r, q); ++t)
                    p->recordVote(text, ids.at(r), 1.25 * (t + 1) + q % 7);
                // Counted once per remote and question, outside the loop of repeated votes.
                p->recordCount(text);
                lecture->participants.add(ids.at(r));
            }
        }
        return lecture;
    }
};

// Also the file's base name: the reading benchmarks look for it with .csv in SessionData.
const QString kID = QStringLiteral("L2403041000");

void BM_WriteSessionText(benchmark::State &state)
{
    Course course(int(state.range(0)));
    auto lecture = course.generate(kID);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray text = lecture->sessionBytes();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_bytes"] = double(bytes);
    state.SetComplexityN(state.range(0));
}

// Each turn has something new to write (a file that holds the bytes already is not written).
void BM_SaveSession(benchmark::State &state)
{
    Course course(int(state.range(0)));
    auto lecture = course.generate(kID);
    int saves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The name alternates between "Lecture hall 1" and "Lecture hall 0", so each save differs
        // from the one before while the length stays the same.
        lecture->setLectureName(QStringLiteral("Lecture hall %1").arg(++saves % 2));
        state.ResumeTiming();
        if (!lecture->Save())
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * lecture->dataFile().length());
    state.SetComplexityN(state.range(0));
}

// A save with nothing new: the file is read and compared, and nothing is written.
void BM_SaveUnchangedSession(benchmark::State &state)
{
    Course course(int(state.range(0)));
    auto lecture = course.generate(kID);
    // This untimed save puts the file in place, so that even the first timed save finds its own
    // bytes there.
    if (!lecture->Save())
        state.SkipWithError("save failed");
    for (auto _ : state) {
        if (!lecture->Save())
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * lecture->dataFile().length());
}

// Yardstick of the save: the same bytes written durably by plain calls.
void BM_PlainDurableWrite(benchmark::State &state)
{
    Course course(int(state.range(0)));
    auto lecture = course.generate(kID);
    const QByteArray bytes = lecture->sessionBytes();
    // Written inside the course's temporary folder, so both kinds of save meet the same file
    // system.
    const std::string path = (course.dir.path() + QStringLiteral("/plain.csv")).toStdString();
    for (auto _ : state) {
        if (!sessionbench::plainDurableWrite(path, bytes))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Yardstick of the read: the same file's bytes split into lines and comma cells.
void BM_PlainSplit(benchmark::State &state)
{
    Course course(int(state.range(0)));
    course.generate(kID)->Save();
    // Read once before the loop, so the yardstick times splitting alone, without file access.
    const QByteArray bytes = fw::readBytes(course.context.rootFolder.child(QStringLiteral("SessionData"))
                                               .child(kID + QStringLiteral(".csv")))
                                 .valueOr(QByteArray());
    for (auto _ : state)
        benchmark::DoNotOptimize(sessionbench::plainSplit(std::string_view(bytes.constData(), size_t(bytes.size()))));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_ReadSession(benchmark::State &state)
{
    Course course(int(state.range(0)));
    course.generate(kID)->Save();
    const qint64 bytes = course.context.rootFolder.child(QStringLiteral("SessionData"))
                             .child(kID + QStringLiteral(".csv"))
                             .length();
    for (auto _ : state) {
        // A new lecture each turn keeps the previous turn's polls from being reused; only the
        // context carries over.
        gradebook::Lecture lecture(course.context, kID);
        benchmark::DoNotOptimize(lecture.pollCount());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetComplexityN(state.range(0));
}

void BM_ReadAndScoreSession(benchmark::State &state)
{
    Course course(int(state.range(0)));
    course.generate(kID)->Save();
    for (auto _ : state) {
        // Opening is timed together with scoring, so compare with BM_ReadSession at 1,000 remotes
        // to see what scoring adds.
        gradebook::Lecture lecture(course.context, kID);
        benchmark::DoNotOptimize(lecture.sumScore());
    }
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_WriteSessionText)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_PlainSplit)->Arg(1000)->Unit(benchmark::kMillisecond);
// Wall-clock time is used because waiting for the disk in fsync takes hardly any processor time
// and would otherwise be missed.
BENCHMARK(BM_PlainDurableWrite)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveSession)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveUnchangedSession)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSession)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ReadAndScoreSession)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The instructor program's session file: 1,000 remotes answering 60 questions, saved after
// a poll (the save runs on the interface's thread, so it must stay short) and read back
// when a session is resumed. Vote times are sixtieths of a second within two minutes, as
// the base reports them.
#include "instructor/session/Lecture.h"

#include "bench/session/BenchCourse.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Course : sessionbench::BenchCourseOf<instructor::InstructorContext>
{
    explicit Course(int remotes)
        : BenchCourseOf(remotes)
    {
        context.settings = [](const QString &key) -> std::optional<QString> {
            if (key == QStringLiteral("PerformanceCorrectChoice"))
                return QStringLiteral("1");
            return std::nullopt;
        };
    }

    // Every remote answers about nine questions in ten, some of them more than once; a
    // third of the questions each are multiple choice, numeric and alphanumeric.
    std::unique_ptr<instructor::Lecture> generate(const QString &id)
    {
        auto lecture = std::make_unique<instructor::Lecture>(context, id);
        lecture->setLectureName(QStringLiteral("Lecture hall"));
        static const char *types[] = {"MC", "NU|8", "AN"};
        for (int q = 0; q < kQuestions; ++q) {
            instructor::PollData *p =
                lecture->newPoll(QStringLiteral("Question %1|%2").arg(q + 1).arg(QString::fromLatin1(types[q % 3])), {});
            setTimes(*p, q);
            if (q % 3 == 0) {
                p->setCorrectAnswer(2);
            } else {
                p->CorrectAnswersV2 = {QStringLiteral("42")};
                p->CorrectAnswersV2Points = {2};
            }
            for (int r = 0; r < ids.size(); ++r) {
                if (!answers(r, q))
                    continue;
                const QString text = answer(r, q);
                for (int t = 0; t < tries(r, q); ++t)
                    lecture->recordVote(text, ids.at(r), double((r * 37 + q * 11 + t * 240) % 7200) / 60.0, -1,
                                        0, 0);
            }
        }
        return lecture;
    }
};

// Each save has something new to write from its first line on, as a poll's stop has (a file
// that holds the save already is not written again).
void BM_SaveSession(benchmark::State &state)
{
    Course course(int(state.range(0)));
    auto lecture = course.generate(QStringLiteral("L2403041000"));
    int saves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lecture->setLectureName(QStringLiteral("Lecture hall %1").arg(++saves % 2));
        state.ResumeTiming();
        benchmark::DoNotOptimize(lecture->Save());
    }
    state.SetBytesProcessed(state.iterations() * lecture->dataFile().length());
    state.SetLabel(QString::number(lecture->dataFile().length() / 1024).toStdString() + " KiB");
}
BENCHMARK(BM_SaveSession)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A save with nothing new (a class end after the last stop's save): the file and its backup
// copy are read and compared, and nothing is written.
void BM_SaveUnchangedSession(benchmark::State &state)
{
    Course course(int(state.range(0)));
    auto lecture = course.generate(QStringLiteral("L2403041000"));
    benchmark::DoNotOptimize(lecture->Save());
    for (auto _ : state)
        benchmark::DoNotOptimize(lecture->Save());
    state.SetBytesProcessed(state.iterations() * lecture->dataFile().length());
}
BENCHMARK(BM_SaveUnchangedSession)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Yardstick of the save (which also copies the file to its backup): the same bytes written
// durably by plain calls.
void BM_PlainDurableWrite(benchmark::State &state)
{
    Course course(int(state.range(0)));
    auto lecture = course.generate(QStringLiteral("L2403041000"));
    const QByteArray bytes = lecture->sessionText(QString(), QString()).toUtf8();
    const std::string path = (course.dir.path() + QStringLiteral("/plain.csv")).toStdString();
    for (auto _ : state) {
        if (!sessionbench::plainDurableWrite(path, bytes))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PlainDurableWrite)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same yardstick for every byte the save writes: the file and its backup copy.
void BM_PlainDurableWriteWithBackup(benchmark::State &state)
{
    Course course(int(state.range(0)));
    auto lecture = course.generate(QStringLiteral("L2403041000"));
    const QByteArray bytes = lecture->sessionText(QString(), QString()).toUtf8();
    const std::string path = (course.dir.path() + QStringLiteral("/plain")).toStdString();
    for (auto _ : state) {
        if (!sessionbench::plainDurableWrite(path + ".csv", bytes) || !sessionbench::plainDurableWrite(path + ".raw", bytes))
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size() * 2);
}
BENCHMARK(BM_PlainDurableWriteWithBackup)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Yardstick of the read: the same text's bytes split into lines and comma cells.
void BM_PlainSplit(benchmark::State &state)
{
    Course course(int(state.range(0)));
    auto lecture = course.generate(QStringLiteral("L2403041000"));
    const QByteArray bytes = lecture->sessionText(QString(), QString()).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(sessionbench::plainSplit(std::string_view(bytes.constData(), size_t(bytes.size()))));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PlainSplit)->Arg(1000)->Unit(benchmark::kMillisecond);

// The file's bytes alone, without the file system.
void BM_SessionText(benchmark::State &state)
{
    Course course(int(state.range(0)));
    auto lecture = course.generate(QStringLiteral("L2403041000"));
    for (auto _ : state)
        benchmark::DoNotOptimize(lecture->sessionBytes(QString(), QString()));
}
BENCHMARK(BM_SessionText)->Arg(1000)->Unit(benchmark::kMillisecond);

// Reading the text alone, without the file system.
void BM_LoadSessionText(benchmark::State &state)
{
    Course course(int(state.range(0)));
    auto lecture = course.generate(QStringLiteral("L2403041000"));
    const QString text = lecture->sessionText(QString(), QString());
    for (auto _ : state) {
        lecture->loadSessionText(text);
        benchmark::DoNotOptimize(lecture->pollCount());
    }
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_LoadSessionText)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ReadSession(benchmark::State &state)
{
    Course course(int(state.range(0)));
    auto lecture = course.generate(QStringLiteral("L2403041000"));
    (void)lecture->Save();
    for (auto _ : state) {
        instructor::Lecture resumed(course.context, QStringLiteral("L2403041000"));
        benchmark::DoNotOptimize(resumed.pollCount());
    }
    state.SetBytesProcessed(state.iterations() * lecture->dataFile().length());
}
BENCHMARK(BM_ReadSession)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

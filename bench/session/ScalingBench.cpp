// Paths that once grew with the square of their size: each benchmark doubles its size, and
// its time must at most about double (see the fitted complexity).
#include "bench/session/BenchCourse.h"

#include "instructor/session/Lecture.h"

#include "common/session/Lecture.h"
#include "common/session/SelfPaced.h"

#include <benchmark/benchmark.h>

namespace {

using GradebookCourse = sessionbench::BenchCourseOf<session::SessionContext>;
using InstructorCourse = sessionbench::BenchCourseOf<instructor::InstructorContext>;

// A resumed anonymous session of 10 typed questions with N answer bins each: its typed-answer
// Response lines.
void BM_AnonymousResponseLines(benchmark::State &state)
{
    const int bins = int(state.range(0));
    InstructorCourse course(10);
    instructor::Lecture lecture(course.context, QStringLiteral("L2403041000"));
    for (int q = 0; q < 10; ++q) {
        instructor::PollData *p = lecture.newPoll(QStringLiteral("Q%1|NU|8").arg(q), QString());
        course.context.setAnonymousFlag(q);
        for (int b = 0; b < bins; ++b) {
            instructor::PollingAggregates bin;
            bin.VoteValue = QString::number(q * 100000 + b);
            bin.Count = 1 + b % 5;
            bin.EquivalentVotes = {bin.VoteValue, bin.VoteValue + QStringLiteral(".0")};
            p->PollingAggregatesA.push_back(bin);
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(lecture.sessionText(QString(), QString()));
    state.SetComplexityN(bins);
}
BENCHMARK(BM_AnonymousResponseLines)->RangeMultiplier(2)->Range(64, 512)->Unit(benchmark::kMillisecond)->Complexity();

// A self-paced test of N remotes: each remote moves to its next question and back, and its
// version is set and read.
void BM_SelfPacedPointers(benchmark::State &state)
{
    const int remotes = int(state.range(0));
    GradebookCourse course(remotes);
    gradebook::Lecture lecture(course.context, QStringLiteral("L2403041000"));
    for (const QString &remote : course.ids)
        lecture.participants.add(remote);
    for (auto _ : state) {
        session::SelfPaced test;
        test.CurrentSession = &lecture;
        test.NumberofQuestions = 5;
        for (const QString &remote : course.ids) {
            test.SetQuestionIndexToNextByRemoteID(remote);
            test.SetStudentVersion(remote, 1);
        }
        for (const QString &remote : course.ids)
            benchmark::DoNotOptimize(test.GetQuestionIndexByRemoteID(remote) + test.GetStudentVersion(remote));
    }
    state.SetComplexityN(remotes);
}
BENCHMARK(BM_SelfPacedPointers)->RangeMultiplier(2)->Range(1000, 8000)->Unit(benchmark::kMillisecond)->Complexity();

// Every one of N remotes taken out of a session of 10 questions.
void BM_RemoveEveryone(benchmark::State &state)
{
    const int remotes = int(state.range(0));
    GradebookCourse course(remotes);
    for (auto _ : state) {
        state.PauseTiming();
        gradebook::Lecture lecture(course.context, QStringLiteral("L2403041000"));
        for (int q = 0; q < 10; ++q) {
            lecture.newPoll(QStringLiteral("Q%1|MC|8").arg(q), QStringLiteral("B"));
            for (const QString &remote : course.ids) {
                lecture.recordVote(QStringLiteral("A"), remote, 1);
                lecture.recordVote(QStringLiteral("B"), remote, 2);
            }
        }
        QList<std::pair<QString, QString>> everyone;
        for (const QString &remote : course.ids)
            everyone.append({remote, QString()});
        state.ResumeTiming();
        lecture.remove(everyone);
        benchmark::DoNotOptimize(lecture.poll(0)->uniqueVoteCount());
    }
    state.SetComplexityN(remotes);
}
BENCHMARK(BM_RemoveEveryone)->RangeMultiplier(2)->Range(1000, 8000)->Unit(benchmark::kMillisecond)->Complexity();

// N loans made, each lent remote lent again to another student, the students changed, and
// every loan taken back.
void BM_LoanChanges(benchmark::State &state)
{
    const int loans = int(state.range(0));
    GradebookCourse course(loans);
    for (auto _ : state) {
        session::LoanTable table;
        for (int i = 0; i < loans; ++i)
            table.set(course.ids.at(i), QStringLiteral("S%1").arg(i));
        for (int i = 0; i < loans; ++i)
            table.set(course.ids.at(i), QStringLiteral("T%1").arg(i));
        for (int i = 0; i < loans; ++i)
            table.changeStudent(QStringLiteral("T%1").arg(i), QStringLiteral("U%1").arg(i));
        for (int i = 0; i < loans; ++i)
            table.remove(course.ids.at(i));
        benchmark::DoNotOptimize(table.entries().size());
    }
    state.SetComplexityN(loans);
}
BENCHMARK(BM_LoanChanges)->RangeMultiplier(2)->Range(1000, 8000)->Unit(benchmark::kMillisecond)->Complexity();

// A small session (5 questions, 10 remotes) written by a gradebook that has met N answer
// labels in its run: the time must not grow with N.
void BM_SmallSaveAfterManyLabels(benchmark::State &state)
{
    const int labels = int(state.range(0));
    GradebookCourse course(10);
    for (int i = 0; i < labels; ++i)
        course.context.uniqueResponses.add(QStringLiteral("label %1").arg(i));
    gradebook::Lecture lecture(course.context, QStringLiteral("L2403041000"));
    for (int q = 0; q < 5; ++q) {
        gradebook::PollData *p = lecture.newPoll(QStringLiteral("Q%1|AN|8").arg(q), QStringLiteral("x"));
        for (const QString &remote : course.ids) {
            lecture.recordVote(QStringLiteral("x"), remote, 1);
            p->recordCount(QStringLiteral("x"));
        }
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(lecture.sessionText());
    state.SetComplexityN(labels);
}
BENCHMARK(BM_SmallSaveAfterManyLabels)->RangeMultiplier(4)->Range(1000, 64000)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace

BENCHMARK_MAIN();

// A whole course in the gradebook: S students answering N sessions of 15 questions (1,000 x
// 60 is a large course over a term). Opening it reads every session, builds the participant
// list and asks every grid cell and term figure through the score cache; the report run
// writes every page; the generic export writes every participant's line. Each figure must
// grow linearly in students and in sessions.
//
//   build/bench/gradebook/gradebook_bench --benchmark_filter=Open
#include "bench/gradebook/BenchRoster.h"

#include "gradebook/reports/Reports_General.h"

#include "common/roster/DaviderChecksum.h"
#include "common/session/Lecture.h"

#include "framework/core/Text.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QHash>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <map>
#include <memory>

namespace {

constexpr int kQuestions = 15;
constexpr int kUnregistered = 50;

class Registration : public session::RegistrationLookup
{
public:
    QHash<QString, QString> students;
    QHash<QString, QStringList> remotes;
    QString studentForRemote(const QString &remote) const override { return students.value(fw::caseKey(remote)); }
    QStringList remotesForStudent(const QString &student) const override { return remotes.value(fw::caseKey(student)); }
};

using Roster = gradebookbench::Roster;

QString studentID(int s) { return QStringLiteral("S%1").arg(100000 + s); }
QString remoteOf(int r) { return DaviderChecksum::normalisedRemoteID(std::int32_t(0x010000 + r * 7)); }

// A generated course folder, kept for the whole run.
struct Course
{
    QTemporaryDir dir;
    Registration registration;
    Roster roster;
    int students = 0;
    int sessions = 0;

    session::SessionContext makeContext()
    {
        session::SessionContext c;
        c.rootFolder = fw::FolderItem(dir.path());
        c.registration = &registration;
        c.settings = [](const QString &key) -> std::optional<QString> {
            if (key == QLatin1String("SessionPoints"))
                return QStringLiteral("Sum");
            if (key == QLatin1String("ParticipationPoints"))
                return QStringLiteral("1");
            return std::nullopt;
        };
        return c;
    }
};

Course &course(int students, int sessions)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Course>> made;
    std::unique_ptr<Course> &slot = made[{students, sessions}];
    if (slot)
        return *slot;
    slot = std::make_unique<Course>();
    Course &c = *slot;
    c.students = students;
    c.sessions = sessions;
    for (int s = 0; s < students; ++s) {
        c.registration.students.insert(fw::caseKey(remoteOf(s)), studentID(s));
        c.registration.remotes[fw::caseKey(studentID(s))].append(remoteOf(s));
        c.roster.ids.append(studentID(s));
    }
    session::SessionContext context = c.makeContext();
    static const char *letters[] = {"A", "B", "C", "D", "E"};
    for (int n = 0; n < sessions; ++n) {
        const QString id = QStringLiteral("L") + QDate(2024, 1, 8).addDays(n).toString(QStringLiteral("yyMMdd"))
                           + QStringLiteral("1000");
        gradebook::Lecture lecture(context, id);
        lecture.setLectureName(QStringLiteral("Lecture %1").arg(n % 20));
        lecture.participationPoints = 1;
        for (int q = 0; q < kQuestions; ++q) {
            gradebook::PollData *p = lecture.newPoll(QStringLiteral("Question %1|MC|8").arg(q + 1), QStringLiteral("B"));
            p->responsePoints.set(QStringLiteral("B"), 2.0);
            p->responsePoints.set(QStringLiteral("C"), 1.0);
            lecture.pollIndex = q;
            for (int r = 0; r < students + kUnregistered; ++r) {
                if ((r * 31 + q * 7 + n * 3) % 10 == 0)
                    continue;
                const QString answer = QString::fromLatin1(letters[(r + q + n) % 5]);
                lecture.recordVote(answer, remoteOf(r), 1.5);
                p->recordCount(answer);
            }
        }
        if (!lecture.Save())
            std::abort();
    }
    return c;
}

struct OpenCourse
{
    explicit OpenCourse(Course &c) : sessionContext(c.makeContext()), context(sessionContext), sessions(context), reports(sessions)
    {
        context.roster = &c.roster;
    }
    // Every session read, the participant list, and every grid cell and term figure.
    void open()
    {
        sessions.loadSessions();
        gradebook::ScoreCache &cache = sessions.scores();
        const int n = sessions.sessionCount(true);
        for (const QString &id : sessions.participants) {
            benchmark::DoNotOptimize(cache.termTotal(id));
            benchmark::DoNotOptimize(cache.termAverage(id));
            for (int s = 0; s < n; ++s)
                benchmark::DoNotOptimize(cache.lectureScore(id, *sessions.session(s)));
        }
        for (int s = 0; s < n; ++s)
            benchmark::DoNotOptimize(sessions.displayName(*sessions.session(s), false));
    }
    session::SessionContext sessionContext;
    gradebook::GradebookContext context;
    gradebook::Sessions sessions;
    gradebook::Reports_General reports;
};

void setCounters(benchmark::State &state, OpenCourse &open)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["score_calls"] = double(open.sessions.scores().scoreComputations);
    state.counters["participants"] = double(open.sessions.participantCount());
}

void BM_OpenCourse(benchmark::State &state)
{
    Course &c = course(int(state.range(0)), int(state.range(1)));
    std::unique_ptr<OpenCourse> last;
    for (auto _ : state) {
        auto open = std::make_unique<OpenCourse>(c);
        open->open();
        state.PauseTiming();
        last = std::move(open);
        state.ResumeTiming();
    }
    setCounters(state, *last);
}

// Reading alone: every session file and the participant list (the reader's share of the open).
void BM_LoadSessions(benchmark::State &state)
{
    Course &c = course(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        OpenCourse open(c);
        open.sessions.loadSessions();
        benchmark::DoNotOptimize(open.sessions.participantCount());
        state.PauseTiming();
        open.sessions.mLectures.clear();
        state.ResumeTiming();
    }
}

void BM_ReportRun(benchmark::State &state)
{
    Course &c = course(int(state.range(0)), int(state.range(1)));
    OpenCourse open(c);
    open.open();
    open.reports.blnLastName = open.reports.blnFirstName = open.reports.blnStudentID = true;
    QTemporaryDir out;
    for (auto _ : state) {
        const gradebook::PageSetResult result = open.reports.writePageSet(fw::FolderItem(out.path()));
        if (!result.ok)
            state.SkipWithError("a page could not be written");
    }
    setCounters(state, open);
}

void BM_GenericExport(benchmark::State &state)
{
    Course &c = course(int(state.range(0)), int(state.range(1)));
    OpenCourse open(c);
    open.open();
    QTemporaryDir out;
    gradebook::ExportChoices all;
    all.lastName = all.firstName = all.remoteID = true;
    all.aggPerformance = all.aggParticipation = true;
    all.performance = all.participation = true;
    open.context.ui.exportOptions = [all] { return std::optional<gradebook::ExportChoices>(all); };
    open.context.ui.saveFileDialog = [&out](const QString &, const QString &, const QString &, const QString &,
                                            const QString &) {
        return std::optional<fw::FolderItem>(fw::FolderItem(out.filePath(QStringLiteral("export.csv"))));
    };
    const std::vector<gradebook::Lecture *> lectures = open.sessions.lectures();
    for (auto _ : state) {
        if (!open.reports.WroteGenericExport(lectures, QString()))
            state.SkipWithError("the export failed");
    }
    setCounters(state, open);
}

void courseSizes(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"students", "sessions"});
    b->Args({500, 60})->Args({1000, 60})->Args({2000, 60})->Args({1000, 30})->Args({1000, 120});
    b->Unit(benchmark::kMillisecond)->Iterations(2);
}

BENCHMARK(BM_OpenCourse)->Apply(courseSizes);
BENCHMARK(BM_LoadSessions)->Apply(courseSizes);
BENCHMARK(BM_ReportRun)->Apply(courseSizes);
BENCHMARK(BM_GenericExport)->Apply(courseSizes);

} // namespace

BENCHMARK_MAIN();

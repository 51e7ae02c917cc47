// Opening a course in the gradebook: every session file of the course read, and every
// student scored in every session. A large course: 1,000 students, 60 sessions of 15
// questions; a term of a large class: 5,000 students, 100 sessions. Both the number of
// students and the number of sessions must cost linear time.
//
// The sizes run are students x sessions, given as
//   build/bench/session/course_bench --course_sizes=1000x60,5000x100
// (the default: the small sizes below). Run the large ones one at a time: a course of
// 5,000 x 100 is 157 MB of files. BM_OpenCourseFresh opens the course in a process of its
// own (this program, started with --open_course_folder=) and reports that process's resident
// memory once the course is open, as a gradebook that starts with the course holds it.
#include "bench/session/BenchCourse.h"
#include "bench/gradebook/BenchRoster.h"

#include "gradebook/course/Sessions.h"
#include "gradebook/summary/GradeGrid.h"

#include "common/session/Lecture.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSessionQuestions = 15;

using Roster = gradebookbench::Roster;

struct Course : sessionbench::BenchCourseOf<session::SessionContext>
{
    // The course's sessions generated in its own folder; or, given a folder, the course
    // whose sessions that folder already holds (written by a course of the same size).
    Course(int students, int sessions, const QString &folder = {})
        : BenchCourseOf(students)
    {
        for (int r = 1; r < students; r += 2)
            registration.add(ids.at(r), QStringLiteral("S") + QString::number(100000 + r));
        for (int r = 0; r < students; ++r)
            this->students.append(QStringLiteral("S") + QString::number(100000 + r));
        roster.ids = this->students;
        if (!folder.isEmpty()) {
            context.rootFolder = fw::FolderItem(folder);
            for (const QString &id : session::LectureCore::availableIDs(context))
                bytes += session::LectureCore::lectureLogsFolder(context).child(id + QStringLiteral(".csv")).length();
            return;
        }
        static const char *types[] = {"MC", "NU", "AN"};
        for (int s = 0; s < sessions; ++s) {
            gradebook::Lecture lecture(context, QStringLiteral("L2403%1").arg(100000 + s * 100 + 10));
            for (int q = 0; q < kSessionQuestions; ++q) {
                const QString type = QString::fromLatin1(types[q % 3]);
                const QString correct = q % 3 == 0 ? QStringLiteral("B") : QStringLiteral("42");
                gradebook::PollData *p =
                    lecture.newPoll(QStringLiteral("Question %1|%2|8").arg(q + 1).arg(type), correct);
                setTimes(*p, q);
                p->responsePoints.set(correct, 2.0);
                for (int r = 0; r < students; ++r) {
                    if (!answers(r + s, q))
                        continue;
                    const QString text = answer(r + s, q);
                    for (int t = 0; t < tries(r, q); ++t)
                        lecture.recordVote(text, ids.at(r), 1.25 * (t + 1) + q % 7);
                    p->recordCount(text);
                }
            }
            lecture.Save();
            bytes += lecture.dataFile().length();
        }
        context.uniqueResponses.clear();
    }

    QStringList students;
    Roster roster;
    qint64 bytes = 0;
};

// The processor time of every thread of the process so far, in milliseconds.
double processMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The bytes the heap holds in use.
double heapInUse()
{
    return double(mallinfo2().uordblks);
}

// The process's resident memory now and at its peak since the peak was last reset, in bytes.
std::pair<double, double> residentAndPeak()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    double resident = 0, peak = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            resident = std::stod(line.substr(6)) * 1024;
        else if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stod(line.substr(6)) * 1024;
    }
    return {resident, peak};
}

// The peak resident memory that a piece of work adds to the process: the heap's free room
// given back and the peak reset before it starts.
class PeakMemory
{
public:
    void start()
    {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        m_before = residentAndPeak().first;
    }
    double added() const { return residentAndPeak().second - m_before; }

private:
    double m_before = 0;
};

Course &courseOf(int students, int sessions)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Course>> made;
    auto &slot = made[{students, sessions}];
    if (!slot)
        slot = std::make_unique<Course>(students, sessions);
    return *slot;
}

// The gradebook's own open: the course's sessions loaded (the files read on the threads
// given, 0: one per processor), the participant list built, and the grade grid filled
// (every participant's term total and session scores, asked through the score cache).
void openCourse(benchmark::State &state, int threads)
{
    Course &course = courseOf(int(state.range(0)), int(state.range(1)));
    double held = 0;
    double peak = 0;
    double work = 0;
    PeakMemory memory;
    for (auto _ : state) {
        // (The measures of memory are taken, and the open course let go, outside the time.)
        state.PauseTiming();
        memory.start();
        const double before = heapInUse();
        state.ResumeTiming();
        const double started = processMilliseconds();
        auto gradebook = std::make_unique<gradebook::GradebookContext>(course.context);
        gradebook->roster = &course.roster;
        auto open = std::make_unique<gradebook::Sessions>(*gradebook);
        open->readingThreads = threads;
        gradebook::Sessions &sessions = *open;
        sessions.loadSessions();
        auto grid = std::make_unique<gradebook::GridModel>(gradebook::GradeGrid::build(sessions, false));
        work += processMilliseconds() - started;
        benchmark::DoNotOptimize(grid->rows.size());
        state.PauseTiming();
        held = heapInUse() - before;
        peak = memory.added();
        state.counters["participants"] = double(sessions.participantCount());
        state.counters["score_calls"] = double(sessions.scores().scoreComputations);
        grid.reset();
        open.reset();
        gradebook.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * course.bytes);
    state.counters["held_x_files"] = held / double(course.bytes);
    state.counters["peak_x_files"] = peak / double(course.bytes);
    // The processor time of all threads per open, which the machine's load does not stretch.
    state.counters["all_threads_ms"] = work / double(state.iterations());
    state.SetComplexityN(state.range(0) * state.range(1));
}

void BM_OpenCourseParallel(benchmark::State &state)
{
    openCourse(state, 0);
}

// The same open on one thread: its cost, which the machine's load stretches least.
void BM_OpenCourse(benchmark::State &state)
{
    openCourse(state, 1);
}

// The open course brought up to the disk when nothing changed (each return of the teacher to
// the grid): every session file and the registration table read and their digests compared.
void BM_FollowUnchangedCourse(benchmark::State &state)
{
    Course &course = courseOf(int(state.range(0)), int(state.range(1)));
    gradebook::GradebookContext gradebook(course.context);
    gradebook.roster = &course.roster;
    gradebook::Sessions sessions(gradebook);
    sessions.loadSessions();
    const QString remotes =
        session::LectureCore::lectureLogsFolder(course.context).child(QStringLiteral("RemoteID.csv")).path();
    RemoteTranslation table(RemoteTranslation::Environment{[remotes] { return remotes; }, [] { return false; }, {}, {}});
    (void)table.loadRemotes();
    for (auto _ : state) {
        if (sessions.followDisk(table))
            state.SkipWithError("the unchanged course was reloaded");
    }
    state.SetBytesProcessed(state.iterations() * course.bytes);
}

// Reading only, for the share of the open that reading takes.
void BM_ReadCourse(benchmark::State &state)
{
    Course &course = courseOf(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        for (const QString &id : session::LectureCore::availableIDs(course.context)) {
            gradebook::Lecture lecture(course.context, id);
            benchmark::DoNotOptimize(lecture.pollCount());
        }
    }
    state.SetBytesProcessed(state.iterations() * course.bytes);
}

// Yardstick: the same files' bytes split into lines and comma cells.
void BM_PlainSplitCourse(benchmark::State &state)
{
    Course &course = courseOf(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        std::size_t cells = 0;
        for (const QString &id : session::LectureCore::availableIDs(course.context)) {
            const QByteArray bytes = fw::readBytes(session::LectureCore::lectureLogsFolder(course.context)
                                                       .child(id + QStringLiteral(".csv")))
                                         .valueOr(QByteArray());
            cells += sessionbench::plainSplit(std::string_view(bytes.constData(), size_t(bytes.size())));
        }
        benchmark::DoNotOptimize(cells);
    }
    state.SetBytesProcessed(state.iterations() * course.bytes);
}

// ---- the open in a fresh process ----------------------------------------------------------

constexpr char kOpenFolderFlag[] = "--open_course_folder=";

// The child's side: the course in the folder opened as the gradebook opens it (one worker per
// processor), then its resident memory and peak written to standard output.
int openInFreshProcess(const char *folder, int students, int sessions)
{
    Course course(students, sessions, QString::fromLocal8Bit(folder));
    auto gradebook = std::make_unique<gradebook::GradebookContext>(course.context);
    gradebook->roster = &course.roster;
    gradebook::Sessions open(*gradebook);
    open.loadSessions();
    const gradebook::GridModel grid = gradebook::GradeGrid::build(open, false);
    benchmark::DoNotOptimize(grid.rows.size());
    const auto [resident, peak] = residentAndPeak();
    std::printf("%.0f %.0f %lld %d\n", resident, peak, static_cast<long long>(course.bytes), open.participantCount());
    return 0;
}

// The course opened in a process of its own, as the gradebook opens a course it starts with:
// `fresh_resident_x_files` is the resident memory of that process once the course is open,
// `fresh_peak_x_files` its peak, over the files' size.
void BM_OpenCourseFresh(benchmark::State &state)
{
    Course &course = courseOf(int(state.range(0)), int(state.range(1)));
    const std::string folder = kOpenFolderFlag + course.context.rootFolder.path().toStdString();
    const std::string size = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
    const std::string sizes = "--course_sizes=" + size;
    double resident = 0, peak = 0;
    for (auto _ : state) {
        char *argv[] = {const_cast<char *>("/proc/self/exe"), const_cast<char *>(folder.c_str()),
                        const_cast<char *>(sizes.c_str()), nullptr};
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        std::string out;
        char buffer[256];
        for (ssize_t got; spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, size_t(got));
        close(pipeEnds[0]);
        int status = 0;
        if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0
            || std::sscanf(out.c_str(), "%lf %lf", &resident, &peak) != 2) {
            state.SkipWithError("the open in a process of its own failed");
            return;
        }
    }
    state.counters["fresh_resident_MB"] = resident / 1e6;
    state.counters["fresh_resident_x_files"] = resident / double(course.bytes);
    state.counters["fresh_peak_x_files"] = peak / double(course.bytes);
}

// Students by sessions: doubling either must at most double the time.
const std::vector<std::pair<int, int>> kDefaultSizes = {{250, 60}, {500, 60}, {1000, 15}, {1000, 30}, {1000, 60}};

// "--course_sizes=1000x60,5000x100": taken out of the arguments; none or malformed: empty.
std::vector<std::pair<int, int>> takeSizes(int &argc, char **argv)
{
    static const char flag[] = "--course_sizes=";
    std::vector<std::pair<int, int>> sizes;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, sizeof flag - 1) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        const char *at = argv[i] + sizeof flag - 1;
        int students = 0, sessions = 0, used = 0;
        while (std::sscanf(at, "%dx%d%n", &students, &sessions, &used) == 2 && students > 0 && sessions > 0) {
            sizes.emplace_back(students, sessions);
            at += used;
            if (*at != ',')
                break;
            ++at;
        }
    }
    argc = kept;
    return sizes;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::pair<int, int>> sizes = takeSizes(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kOpenFolderFlag, sizeof kOpenFolderFlag - 1) == 0 && sizes.size() == 1)
            return openInFreshProcess(argv[i] + sizeof kOpenFolderFlag - 1, sizes[0].first, sizes[0].second);
    }
    const bool given = !sizes.empty();
    if (!given)
        sizes = kDefaultSizes;
    for (const auto &[students, sessions] : sizes) {
        // The yardstick and the read alone at every size given (by default at 1,000 x 60).
        if (given || (students == 1000 && sessions == 60)) {
            benchmark::RegisterBenchmark("BM_PlainSplitCourse", BM_PlainSplitCourse)
                ->Args({students, sessions})
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("BM_ReadCourse", BM_ReadCourse)
                ->Args({students, sessions})
                ->Unit(benchmark::kMillisecond);
        }
    }
    for (const auto &[students, sessions] : sizes) {
        benchmark::RegisterBenchmark("BM_OpenCourseParallel", BM_OpenCourseParallel)
            ->Args({students, sessions})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const auto &[students, sessions] : sizes) {
        benchmark::RegisterBenchmark("BM_OpenCourseFresh", BM_OpenCourseFresh)
            ->Args({students, sessions})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }
    for (const auto &[students, sessions] : sizes) {
        benchmark::RegisterBenchmark("BM_FollowUnchangedCourse", BM_FollowUnchangedCourse)
            ->Args({students, sessions})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const auto &[students, sessions] : sizes) {
        benchmark::RegisterBenchmark("BM_OpenCourse", BM_OpenCourse)
            ->Args({students, sessions})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

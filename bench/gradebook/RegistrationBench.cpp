// The unregistered IDs window over a large course: 1,000 registered students answering 60
// sessions of 15 questions, and 5,000 unregistered remotes that each answered the first
// question of two sessions. Opening the window lists the remotes with their term figures (from
// the score cache, warm as the main window's grid leaves it); a search marks every row; Delete
// Log(s) of 1,000 marked remotes is set beside a plain save of the 60 sessions in the same run.
//
//   build/bench/gradebook/gradebook_registration_bench
#include "bench/gradebook/BenchRoster.h"

#include "gradebook/course/Sessions.h"
#include "gradebook/registration/RegistrationServices.h"
#include "gradebook/registration/winAdvancedFind.h"
#include "gradebook/registration/winUnregistered.h"

#include "common/roster/DaviderChecksum.h"
#include "common/roster/RemoteTranslation.h"
#include "common/session/Lecture.h"
#include "common/session/SessionServices.h"

#include "framework/io/FileData.h"
#include "framework/ui/Controls.h"
#include "framework/ui/ModalHook.h"
#include "framework/ui/Panels.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kStudents = 1000;
constexpr int kSessions = 60;
constexpr int kQuestions = 15;
constexpr int kUnregistered = 5000;
constexpr int kDeleted = 1000;

QString studentID(int s) { return QStringLiteral("S%1").arg(100000 + s); }
QString registeredRemote(int s) { return DaviderChecksum::normalisedRemoteID(std::int32_t(0x010000 + s * 7)); }
QString strayRemote(int r) { return DaviderChecksum::normalisedRemoteID(std::int32_t(0x400000 + r * 3)); }

session::SessionContext contextAt(const QString &root, session::RegistrationLookup *registration)
{
    session::SessionContext c;
    c.rootFolder = fw::FolderItem(root);
    c.registration = registration;
    c.settings = [](const QString &key) -> std::optional<QString> {
        if (key == QLatin1String("SessionPoints"))
            return QStringLiteral("Sum");
        if (key == QLatin1String("ParticipationPoints"))
            return QStringLiteral("1");
        return std::nullopt;
    };
    return c;
}

void writeCourse(const QString &root)
{
    session::SessionContext context = contextAt(root, nullptr);
    const fw::FolderItem data = session::LectureCore::lectureLogsFolder(context);
    (void)data.createFolder(true);
    QByteArray remotes;
    for (int s = 0; s < kStudents; ++s)
        remotes += "\"" + registeredRemote(s).toUtf8() + "\",\"" + studentID(s).toUtf8() + "\"\r\n";
    if (!fw::writeBytes(data.child(QStringLiteral("RemoteID.csv")), remotes))
        std::abort();
    static const char *letters[] = {"A", "B", "C", "D", "E"};
    for (int n = 0; n < kSessions; ++n) {
        const QString id = QStringLiteral("L") + QDate(2024, 1, 8).addDays(n).toString(QStringLiteral("yyMMdd"))
                           + QStringLiteral("1000");
        gradebook::Lecture lecture(context, id);
        lecture.setLectureName(QStringLiteral("Lecture %1").arg(n));
        lecture.participationPoints = 1;
        for (int q = 0; q < kQuestions; ++q) {
            gradebook::PollData *p = lecture.newPoll(QStringLiteral("Question %1|MC|8").arg(q + 1), QStringLiteral("B"));
            p->responsePoints.set(QStringLiteral("B"), 2.0);
            lecture.pollIndex = q;
            for (int s = 0; s < kStudents; ++s) {
                const QString answer = QString::fromLatin1(letters[(s + q + n) % 5]);
                lecture.recordVote(answer, registeredRemote(s), 1.5);
                p->recordCount(answer);
            }
            if (q != 0)
                continue;
            // Each stray remote answers in sessions r % 60 and (r / 60) % 60.
            for (int r = 0; r < kUnregistered; ++r) {
                if (r % kSessions != n && (r / kSessions) % kSessions != n)
                    continue;
                lecture.recordVote(QStringLiteral("B"), strayRemote(r), 2.0);
                p->recordCount(QStringLiteral("B"));
            }
        }
        if (!lecture.Save())
            std::abort();
    }
}

// The course's files, written once for the run; each benchmark opens a copy of its own.
const QString &templateCourse()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        writeCourse(dir.path());
        return dir.path();
    }();
    return path;
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir source(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : source.entryInfoList(QDir::NoDotAndDotDot | QDir::AllEntries)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// One open course: a copy of the template with its sessions loaded and the term figures of
// every participant asked once (what the main window's grid leaves in the cache).
struct OpenCourse
{
    OpenCourse()
        : sessionContext(contextAt(copyPath(), &lookup)), context(sessionContext), sessions(context),
          table(RemoteTranslation::Environment{
              [this] {
                  return session::LectureCore::lectureLogsFolder(sessionContext).child(QStringLiteral("RemoteID.csv")).path();
              },
              [] { return false; }, [this](const QString &id) { return sessions.participants.contains(id, Qt::CaseInsensitive); },
              {}}),
          lookup(table)
    {
        for (int s = 0; s < kStudents; ++s)
            roster.ids << studentID(s);
        context.roster = &roster;
        (void)table.loadRemotes();
        sessions.loadSessions();
        for (const QString &id : sessions.participants) {
            benchmark::DoNotOptimize(sessions.scores().termTotal(id));
            benchmark::DoNotOptimize(sessions.scores().termAverage(id));
        }
        services.sessions = &sessions;
        services.table = &table;
    }
    QString copyPath()
    {
        const QString path = copy.path() + QStringLiteral("/course");
        if (!copyFolder(templateCourse(), path))
            std::abort();
        return path;
    }
    QTemporaryDir copy;
    gradebookbench::Roster roster;
    session::SessionContext sessionContext;
    gradebook::GradebookContext context;
    gradebook::Sessions sessions;
    RemoteTranslation table;
    session::RemoteTranslationLookup lookup;
    gradebook::RegistrationServices services;
};

std::unique_ptr<gradebook::winUnregistered> openWindow(OpenCourse &course)
{
    auto w = fw::ui::Window::create<gradebook::winUnregistered>(course.services);
    w->show();
    return w;
}

void BM_OpenUnregistered(benchmark::State &state)
{
    OpenCourse course;
    int rows = 0;
    for (auto _ : state) {
        auto w = openWindow(course);
        rows = w->lstRemotes->listCount();
        state.PauseTiming();
        w->close();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["remotes"] = rows;
}
BENCHMARK(BM_OpenUnregistered)->Unit(benchmark::kMillisecond)->Iterations(3);

// The search's marking pass: a minimum term total every remote reaches marks all 5,000 rows.
void BM_SearchUnregistered(benchmark::State &state)
{
    OpenCourse course;
    auto w = openWindow(course);
    w->runSearch = [](gradebook::winAdvancedFind &d) {
        d.txtQuery[4]->setText(QStringLiteral("0"));
        d.cmdSearch->push();
    };
    int marked = 0;
    for (auto _ : state) {
        w->cmdAdvanced->push();
        state.PauseTiming();
        marked = 0;
        for (int r = 0; r < w->lstRemotes->listCount(); ++r)
            marked += w->marked(r) ? 1 : 0;
        w->cmdSelectNone_Action();
        state.ResumeTiming();
    }
    state.counters["marked"] = marked;
    w->close();
}
BENCHMARK(BM_SearchUnregistered)->Unit(benchmark::kMillisecond)->Iterations(5);

// Delete Log(s) of 1,000 marked remotes (removal, save, reload, lists rebuilt), and in the same
// run the plain save of the same 60 sessions; the ratio is the figure that counts.
void BM_DeleteLogsBesideSave(benchmark::State &state)
{
    double deleteSeconds = 0, saveSeconds = 0;
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            OpenCourse plain;
            const auto t0 = std::chrono::steady_clock::now();
            plain.sessions.save();
            saveSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        OpenCourse course;
        auto w = openWindow(course);
        for (int r = 0; r < kDeleted; ++r)
            w->setMarked(r, true);
        fw::ui::ScriptedAnswers answers;
        answers.then(QStringLiteral("Yes"));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        w->cmdDeleteLogs->push();
        deleteSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        left = w->lstRemotes->listCount();
        w->close();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["remotes_left"] = left;
    state.counters["delete_ms"] = 1000.0 * deleteSeconds / double(state.iterations());
    state.counters["save_ms"] = 1000.0 * saveSeconds / double(state.iterations());
    state.counters["ratio"] = saveSeconds > 0 ? deleteSeconds / saveSeconds : 0.0;
}
BENCHMARK(BM_DeleteLogsBesideSave)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

namespace {

// Where Delete Log(s) spends its time: the removal of 1,000 remotes from every session (one
// batch), the save, and the reading again of the sessions the removal changed.
void BM_DeleteLogsSteps(benchmark::State &state)
{
    double removeSeconds = 0, saveSeconds = 0, reloadSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpenCourse course;
        QStringList stray;
        for (const QString &id : course.sessions.participants)
            if (id.startsWith(QLatin1Char('#')) && course.table.studentForRemote(id).isEmpty())
                stray << id;
        stray = stray.mid(0, kDeleted);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        course.sessions.remove(stray);
        auto t1 = std::chrono::steady_clock::now();
        course.sessions.save();
        auto t2 = std::chrono::steady_clock::now();
        course.sessions.reloadAfterRemoval();
        auto t3 = std::chrono::steady_clock::now();
        removeSeconds += std::chrono::duration<double>(t1 - t0).count();
        saveSeconds += std::chrono::duration<double>(t2 - t1).count();
        reloadSeconds += std::chrono::duration<double>(t3 - t2).count();
    }
    const double n = double(state.iterations());
    state.counters["remove_ms"] = 1000.0 * removeSeconds / n;
    state.counters["save_ms"] = 1000.0 * saveSeconds / n;
    state.counters["reload_ms"] = 1000.0 * reloadSeconds / n;
}
BENCHMARK(BM_DeleteLogsSteps)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

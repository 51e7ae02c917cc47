// Loading a course's registrations and roster, and resolving every remote.
//
// A large course: 2,000 students in the roster and 3,000 lines in "RemoteID.csv"
// (handheld remotes in every written form, web IDs, re-registrations).
#include "common/roster/DaviderChecksum.h"
#include "common/roster/RegistrationFile.h"
#include "common/roster/RemoteTranslation.h"
#include "common/roster/StudentRoster.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kStudents = 2000;
constexpr int kRegistrationLines = 3000;

struct Course {
    QTemporaryDir dir;
    QStringList remotes; // as a caller would pass them

    Course()
    {
        QByteArray roster;
        for (int i = 0; i < kStudents; ++i)
            roster += "Last" + QByteArray::number(i) + ", First " + QByteArray::number(i) + ", s" +
                      QByteArray::number(i) + "\r\n";
        write(QStringLiteral("Roster.txt"), roster);

        QByteArray registrations;
        for (int i = 0; i < kRegistrationLines; ++i) {
            const QString student = QStringLiteral("s%1").arg(i % kStudents);
            QString remote;
            if (i % 10 == 9) {
                remote = QStringLiteral("W%1").arg(i, 11, 10, QLatin1Char('0')); // a web ID
            } else {
                const int number = int((quint32(i) * 2654435761u) & 0x0FFFFFu); // first digit 0
                remote = DaviderChecksum::normalisedRemoteID(number);
                if (i % 3 == 1)
                    remote = remote.mid(1).toLower(); // without "#", lower case
            }
            remotes.append(remote);
            if (i % 2 == 0)
                registrations += "\"" + remote.toLatin1() + "\",\"" + student.toLatin1() + "\"\r\n";
            else
                registrations += remote.toLatin1() + ",\"" + student.toLatin1() + "\"\n";
        }
        write(QStringLiteral("SessionData/RemoteID.csv"), registrations);
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    RemoteTranslation table() const
    {
        return RemoteTranslation({[this] { return dir.filePath(QStringLiteral("SessionData/RemoteID.csv")); },
                                  [] { return false; }, {}, {}});
    }

    StudentRoster roster() const
    {
        return StudentRoster({[this] { return dir.path(); }, [] { return QStringLiteral("General"); }, {}, {}});
    }
};

const Course& course()
{
    static const Course c;
    return c;
}

void BM_LoadRegistrations(benchmark::State& state)
{
    const Course& c = course();
    for (auto _ : state) {
        RemoteTranslation table = c.table();
        benchmark::DoNotOptimize(table.count());
    }
    state.SetItemsProcessed(state.iterations() * kRegistrationLines);
}
BENCHMARK(BM_LoadRegistrations)->Unit(benchmark::kMillisecond);

void BM_LoadRoster(benchmark::State& state)
{
    const Course& c = course();
    for (auto _ : state) {
        StudentRoster roster = c.roster();
        benchmark::DoNotOptimize(roster.studentIDs().size());
    }
    state.SetItemsProcessed(state.iterations() * kStudents);
}
BENCHMARK(BM_LoadRoster)->Unit(benchmark::kMillisecond);

// Every remote to its student and name, and every student back to a remote.
void BM_ResolveEveryRemote(benchmark::State& state)
{
    const Course& c = course();
    RemoteTranslation table = c.table();
    StudentRoster roster = c.roster();
    (void)roster.students();
    (void)table.count();
    for (auto _ : state) {
        int named = 0;
        for (const QString& remote : c.remotes) {
            if (!roster.studentName(table.studentForRemote(remote)).isEmpty())
                ++named;
        }
        for (const QString& id : roster.studentIDs())
            benchmark::DoNotOptimize(table.remoteForStudent(id));
        if (named != kRegistrationLines)
            state.SkipWithError("a remote did not resolve");
    }
    state.SetItemsProcessed(state.iterations() * (kRegistrationLines + kStudents));
}
BENCHMARK(BM_ResolveEveryRemote)->Unit(benchmark::kMillisecond);

// The whole start: both files loaded and every remote resolved once.
void BM_LoadAndResolve(benchmark::State& state)
{
    const Course& c = course();
    for (auto _ : state) {
        RemoteTranslation table = c.table();
        StudentRoster roster = c.roster();
        int named = 0;
        for (const QString& remote : c.remotes)
            named += !roster.studentName(table.studentForRemote(remote)).isEmpty();
        benchmark::DoNotOptimize(named);
    }
}
BENCHMARK(BM_LoadAndResolve)->Unit(benchmark::kMillisecond);

// The file grammar alone, at growing sizes: the cost per line stays flat.
void BM_ParseRegistrations(benchmark::State& state)
{
    const int lines = int(state.range(0));
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("\"%1\",\"s%2\"\r\n")
                    .arg(DaviderChecksum::normalisedRemoteID(int((quint32(i) * 2654435761u) & 0xFFFFFFu)))
                    .arg(i % (lines * 2 / 3 + 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(RegistrationFile::parse(text).size());
    state.SetComplexityN(lines);
}
BENCHMARK(BM_ParseRegistrations)->RangeMultiplier(4)->Range(750, 48000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();

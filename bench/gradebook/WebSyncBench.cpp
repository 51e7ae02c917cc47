// The bulk web registration matching: 5,000 bulk records against 6,000 participants (5,000
// unregistered remotes) and a roster of 1,000 students, hashed once per run.
#include "gradebook/websync/BulkSync.h"

#include "common/roster/DaviderChecksum.h"
#include "common/session/SessionContext.h"

#include <benchmark/benchmark.h>

#include <QMap>

namespace {

// Roster held in memory. An ID that is not in the map yields empty names through the map's default
// value, so studentName returns a single space for it.
class Roster : public gradebook::CourseRoster
{
public:
    QMap<QString, QPair<QString, QString>> names; // id -> first, last
    QStringList studentIDs() override { return names.keys(); }
    QString studentName(const QString &id) override { return names.value(id).first + QLatin1Char(' ') + names.value(id).second; }
    QString studentFirstName(const QString &id) override { return names.value(id).first; }
    QString studentLastName(const QString &id) override { return names.value(id).second; }
    int type() override { return 0; }
    QString cmsName() override { return QStringLiteral("General"); }
};

// The inputs are built once outside the loop; each timed pass constructs a new matcher and runs
// all the records through it, so the matcher's setup cost is part of the figure.
void BM_BulkMatching(benchmark::State &state)
{
    session::SessionContext sessionContext;
    gradebook::GradebookContext context(sessionContext);
    Roster roster;
    QStringList participants;
    // First names repeat every 300 students while last names are unique: S0005 and S0305 are both
    // First5.
    for (int i = 0; i < 1000; ++i) {
        const QString id = QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0'));
        roster.names.insert(id, {QStringLiteral("First%1").arg(i % 300), QStringLiteral("Last%1").arg(i)});
        participants << id;
    }
    context.roster = &roster;
    QStringList records;
    // Record 1005 carries S0005, as record 5 does, so 1,000 records name just 200 different
    // students, five times each; record 7 carries X7, which is on no roster. The one argument for
    // %3 fills both name fields.
    for (int i = 0; i < 5000; ++i) {
        const QString remote = DaviderChecksum::normalisedRemoteID(std::int32_t(0x100000 + i));
        participants << remote;
        // Every fifth a student-ID match, the rest names that fit nobody.
        records << QStringLiteral("%1,%2,Nobody%3,Else%3,%4").arg(i).arg(remote.mid(1)).arg(i)
                       .arg(i % 5 == 0 ? QStringLiteral("S%1").arg(i % 1000, 4, 10, QLatin1Char('0')) : QStringLiteral("X%1").arg(i));
    }
    gradebook::BulkSync::Hooks hooks;
    int registered = 0;
    hooks.registerRemote = [&registered](const QString &, const QString &) { ++registered; };
    for (auto _ : state) {
        // Reset on each pass, so the reported counter is one pass's count and not a running sum.
        registered = 0;
        const gradebook::BulkSync::Matcher matcher(context, participants);
        for (const QString &r : records)
            (void)matcher.matchRecord(gradebook::BulkSync::recordFields(r), hooks);
        benchmark::DoNotOptimize(registered);
    }
    state.counters["registered"] = registered;
}
BENCHMARK(BM_BulkMatching)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

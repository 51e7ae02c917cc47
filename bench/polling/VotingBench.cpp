// Vote routing under load: 100,000 votes from 1,000 remotes into a running multiple-choice
// poll, handed to Voting::ProcessVote one by one (as an older base's reader does), drained
// from the session's vote queue (as the heartbeat does for newer bases), and with the course's
// registered-only filter on (a registration lookup per vote).
#include "instructor/polling/CourseRegistrations.h"
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"

#include "instructor/device/InstructorRemoteID.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// kVotes is a multiple of kRemotes, so each remote votes exactly 100 times in a run.
constexpr int kRemotes = 1000;
constexpr int kVotes = 100000;
constexpr std::int32_t kFirstRemote = 0x100000;

// Built once, so passing an answer into the timed loop constructs no string from a literal.
const QString kAnswers[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                            QStringLiteral("E")};

// One course with a running poll, built anew for each iteration so that no votes carry over. The
// lambdas capture this, so an instance must stay where it was constructed.
struct Class
{
    explicit Class(bool registeredOnly)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("SessionData")));
        context.rootFolder = fw::FolderItem(dir.path());
        settings.insert(QStringLiteral("ACCEPTUNREGISTEREDVOTES"), registeredOnly ? QStringLiteral("False") : QStringLiteral("True"));
        // A key that was never inserted gives nullopt, which keeps "not set" distinct from an
        // empty value.
        context.settings = [this](const QString &key) -> std::optional<QString> {
            const auto it = settings.constFind(key);
            return it == settings.constEnd() ? std::nullopt : std::optional<QString>(*it);
        };
        // The block also sets the lifetime of file: its destructor flushes and closes the CSV
        // before CourseRegistrations is built below. A row is the normalised remote id, then the
        // student in quotes, "s0" to "s999".
        if (registeredOnly) {
            // Every remote registered to a student for the term.
            QFile file(dir.filePath(QStringLiteral("SessionData/RemoteID.csv")));
            file.open(QIODevice::WriteOnly);
            for (int r = 0; r < kRemotes; ++r)
                file.write((DaviderChecksum::instructor::normalisedRemoteID(kFirstRemote + r) + QStringLiteral(",\"s%1\"\r\n").arg(r)).toUtf8());
        }
        registrations = std::make_unique<CourseRegistrations>(
            CourseRegistrations::Environment{[this] { return dir.path(); }, [] { return QStringLiteral("General"); }, {}, {}, {}});
        // A plain pointer; the registrations member keeps the ownership.
        context.registration = registrations.get();
        Voting::Hooks hooks;
        hooks.executableName = [] { return QStringLiteral("Vottle_k12"); };
        voting = std::make_unique<Voting>(context, hooks);
        voting->CurrentSession(true)->newPoll(QStringLiteral("Question|MC|"), QString())->start();
        context.blnPollStart = true;
    }

    // Members are destroyed in reverse order: voting first, then the registrations that context
    // points to, and the temporary folder last, so it still exists while the others are torn down.
    QTemporaryDir dir;
    QHash<QString, QString> settings;
    instructor::InstructorContext context;
    std::unique_ptr<CourseRegistrations> registrations;
    std::unique_ptr<Voting> voting;
};

void route(benchmark::State &state, bool registeredOnly)
{
    std::int64_t votes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Class course(registeredOnly);
        state.ResumeTiming();
        // The remotes take turns, and a remote's answer moves on by one each round: vote 3 is D
        // from the fourth remote, vote 1003 is E from the same one, since (1 + 1003) % 5 is 4. A
        // repeat vote therefore always changes the answer.
        for (int i = 0; i < kVotes; ++i)
            course.voting->ProcessVote(kFirstRemote + i % kRemotes, kAnswers[(i / kRemotes + i) % 5], false, 0, 0);
        votes += kVotes;
        // The raw count has to include repeat votes, as 1,000 remotes send 100,000. A smaller
        // number means some were turned away, for instance by the registered-only filter, and the
        // timing would then describe less work.
        const int recorded = course.voting->CurrentSession(false)->poll(-1)->rawVoteCount();
        if (recorded != kVotes)
            state.SkipWithError("not every vote reached the poll");
    }
    state.SetItemsProcessed(votes);
}

void BM_ProcessVote(benchmark::State &state) { route(state, false); }
void BM_ProcessVoteRegisteredOnly(benchmark::State &state) { route(state, true); }

void BM_DrainVoteQueue(benchmark::State &state)
{
    std::int64_t votes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Class course(false);
        VotingDeviceServices services(*course.voting);
        VoteQueue &queue = services.voteQueue();
        // Filled while the timer is paused, with the same remotes and answers as in route, so the
        // result can be set against the one-by-one figures.
        for (int i = 0; i < kVotes; ++i)
            queue.append(kFirstRemote + i % kRemotes, kAnswers[(i / kRemotes + i) % 5]);
        state.ResumeTiming();
        services.drainVoteQueue();
        votes += kVotes;
        benchmark::DoNotOptimize(course.voting->CurrentSession(false)->poll(-1)->uniqueVoteCount());
    }
    state.SetItemsProcessed(votes);
}

} // namespace

BENCHMARK(BM_ProcessVote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessVoteRegisteredOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrainVoteQueue)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// A web class under load, against the simulated service over loopback TLS, on virtual time:
// 2,000 web students answer and re-answer at 500 answers a second while the polling
// heartbeat turns every 5 ms (its web tick recording the pending answers, its collection
// passes fetching them); then the stop (the service's end of the poll and the last fetch),
// the save, and the saved session read back: every student's last answer must be in it.
// The same run without web answering gives the heartbeat's turn time to compare with.
//
//   BM_WebClassLoad/{seconds}/{web}   counters: answers sent, students whose last answer was
//                                     saved, turn p50/p99 (ms of wall time per turn), passes
//   BM_TimerWhileServiceSilent        a 10 ms timer on the real clock while a collection pass
//                                     waits on a service that never answers: lateness p50/p99
//                                     and how long the pass waited (its limit is goTime_Out)
#include "common/web/WebVotingConfig.h"
#include "framework/core/Clock.h"
#include "framework/crypto/SecretStore.h"
#include "instructor/polling/BaseDisplay.h"
#include "instructor/polling/PollingHeartbeat.h"
#include "instructor/polling/Voting.h"
#include "instructor/session/InstructorContext.h"
#include "instructor/session/Lecture.h"
#include "instructor/web/WebClient.h"
#include "instructor/web/WebPollFlow.h"
#include "tools/webpolling-sim/WebPollingSim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

namespace mg = modGeneralFunctions;

constexpr int kStudents = 2000;
constexpr int kAnswersPerSecond = 500;

// The simulator's sample web students: "W00000000001" and on (web IDs are 12 characters).
QString studentOf(std::int64_t i) { return QStringLiteral("W%1").arg(int(i % kStudents) + 1, 11, 10, QLatin1Char('0')); }
QString voteOf(std::int64_t i) { return QString(QLatin1Char(char('A' + (i / kStudents) % 5))); }

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[size_t(p * double(v.size() - 1))];
}

// The program's side of one web class: settings, client, session with a running poll.
struct WebClass
{
    explicit WebClass(bool web)
        : sim(testserver::sharedTestCa().ca, websim::Store::sample(kStudents))
    {
        sim.start();
        sim.writeSetup(dir.path());
        context.rootFolder = fw::FolderItem(dir.path());
        context.settings = [web](const QString &key) -> std::optional<QString> {
            if (web && key == QLatin1String("EnableWebVoting"))
                return QStringLiteral("TRUE");
            return std::nullopt;
        };
        context.RunBaseless = true;
        context.blnShowingCommandBar = true;
        context.VoteType = QStringLiteral("Multiple");
        voting = std::make_unique<Voting>(context);
        mg::WebClientContext wc;
        wc.courseSetting = [web](const QString &key) {
            return web && key == QLatin1String("EnableWebVoting") ? QStringLiteral("TRUE") : QString();
        };
        wc.courseName = [] { return QStringLiteral("Bench"); };
        wc.currentSession = [this] { return voting->CurrentSession(true); };
        wc.state = &context;
        client = std::make_unique<mg::WebClient>(
            web::WebVotingConfig(fw::FolderItem(dir.path()), web::ConfigProfile::instructor(), &store), wc, testserver::sharedTestCa().caFile);
        client->config().SaveInstructorDetails(websim::WebPollingSim::sampleTeacherEmail(), websim::WebPollingSim::sampleTeacherPassword(), true);
        mg::setClient(client.get());
        mg::StudentWebPolling.clear();
        client->collector().hooks.playAsSat = [] { return false; };
        client->collector().hooks.pollRunning = [this] { return context.blnPollStart; };
        client->collector().hooks.pollNumber = [] { return 1; };
        poll = voting->CurrentSession(true)->newPoll(QStringLiteral("Q|MC|"), QString());
        poll->start();
        context.blnPollStart = true;
        if (web) {
            mg::WsStartSession(mg::sessionPayload(QStringLiteral("Bench")));
            client->startPoll(1);
        }
    }
    ~WebClass()
    {
        mg::setClient(nullptr);
        mg::StudentWebPolling.clear();
    }

    websim::WebPollingSim sim;
    QTemporaryDir dir;
    fw::crypto::MemorySecretStore store;
    instructor::InstructorContext context;
    std::unique_ptr<Voting> voting;
    std::unique_ptr<mg::WebClient> client;
    instructor::PollData *poll = nullptr;
};

void BM_WebClassLoad(benchmark::State &state)
{
    const double seconds = double(state.range(0));
    const bool web = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        fw::ScopedVirtualClock clock;
        WebClass c(web);
        BaseDisplayQueue display(c.context, {[] { return false; }, [](const QString &, int) { return true; }, [] { return false; }});
        BaseDisplayComposer composer(c.context, display);
        PollingHeartbeat heartbeat(*c.voting, display, composer, {});
        heartbeat.hooks.hasPlayButton = [] { return true; };
        int passes = 0;
        if (web) {
            heartbeat.hooks.webAnswers = [] { return &mg::StudentWebPolling; };
            heartbeat.hooks.startWebFetch = [&] {
                if (!mg::isThreadRunning)
                    ++passes;
                c.client->collector().start();
            };
        }
        websim::Session *session = web ? c.sim.store().session(mg::WsSessionID) : nullptr;
        std::int64_t sent = 0;
        std::vector<double> turns;
        turns.reserve(size_t(seconds * 200));
        state.ResumeTiming();

        const double start = fw::microseconds();
        const double end = start + seconds * 1e6;
        QElapsedTimer wall;
        while (fw::microseconds() < end) {
            const std::int64_t due = std::int64_t((fw::microseconds() - start) / 1e6 * kAnswersPerSecond);
            for (; session && sent < due; ++sent)
                c.sim.store().answer(*session, 1, studentOf(sent), voteOf(sent));
            wall.start();
            heartbeat.UIUpdate();
            turns.push_back(double(wall.nsecsElapsed()) / 1e6);
            QCoreApplication::processEvents(QEventLoop::AllEvents); // the collection pass's turn
            clock.advance(5);
        }
        // The stop: the service ends the poll, the last fetch is recorded; then the save.
        std::optional<int> atStop;
        if (web)
            atStop = c.client->endPoll(1);
        c.context.blnPollStart = false;
        const auto lastRight = [&](const instructor::PollData *p, int &found) {
            int right = 0;
            found = 0;
            for (std::int64_t s = 0; p && s < std::min<std::int64_t>(kStudents, sent); ++s) {
                const std::int64_t last = ((sent - 1 - s) / kStudents) * kStudents + s;
                const session::VoteRecord *r = p->Participants.find(mg::webId(studentOf(s)));
                found += r ? 1 : 0;
                if (r && r->vote == voteOf(last))
                    ++right;
            }
            return right;
        };
        int liveFound = 0;
        const int liveRight = lastRight(c.poll, liveFound);
        const QString id = c.voting->CurrentSession(false)->lectureID();
        const bool written = c.voting->Close();

        state.PauseTiming();
        instructor::Lecture saved(c.context, id);
        int savedFound = 0;
        const int savedRight = lastRight(saved.poll(0), savedFound);
        state.counters["students_last_live"] = liveRight;
        state.counters["students_found_live"] = liveFound;
        state.counters["students_found_saved"] = savedFound;
        state.counters["written"] = written ? 1 : 0;
        state.counters["saved_polls"] = double(saved.polls.size());
        state.counters["answers_sent"] = double(sent);
        state.counters["students_answering"] = double(std::min<std::int64_t>(kStudents, sent));
        state.counters["students_last_saved"] = savedRight;
        state.counters["recorded_at_stop"] = atStop ? *atStop : -1;
        state.counters["passes"] = passes;
        state.counters["turn_p50_ms"] = percentile(turns, 0.5);
        state.counters["turn_p99_ms"] = percentile(turns, 0.99);
        state.counters["turn_max_ms"] = percentile(turns, 1.0);
        state.ResumeTiming();
    }
}
// {virtual seconds, web answering on}
BENCHMARK(BM_WebClassLoad)->Args({60, 1})->Args({60, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TimerWhileServiceSilent(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        WebClass c(true);
        c.sim.command(QStringLiteral("fault FetchVotesMAC=silence"));
        // Let the pass the poll start began finish first.
        for (int i = 0; i < 20000 && mg::isThreadRunning; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();

        QElapsedTimer passTime;
        passTime.start();
        c.client->collector().start();
        std::vector<double> late;
        QElapsedTimer since;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        since.start();
        qint64 expected = 10;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = since.elapsed();
            late.push_back(double(std::max<qint64>(0, now - expected)));
            expected = now + 10;
        });
        tick.start();
        double waited = -1;
        while (since.elapsed() < 8000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (waited < 0 && !mg::isThreadRunning)
                waited = double(passTime.elapsed()) / 1000.0;
            if (waited >= 0 && late.size() >= 200)
                break;
        }
        tick.stop();

        state.PauseTiming();
        state.counters["ticks"] = double(late.size());
        state.counters["late_p50_ms"] = percentile(late, 0.5);
        state.counters["late_p99_ms"] = percentile(late, 0.99);
        state.counters["pass_waited_s"] = waited;
        state.counters["limit_s"] = c.client->goTime_Out();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TimerWhileServiceSilent)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

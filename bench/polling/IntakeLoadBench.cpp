// The vote intake under the link's physical limit: the simulated newer base pushes one
// 64-byte report of 12 multiple-choice votes per 1 ms USB frame (12,000 votes/s) through the
// VottleHid plug-in's queue, the base link's reader, the session's vote queue, the polling
// heartbeat's turns and Voting::ProcessVote, into a running poll, on virtual time. Then the
// poll stops: the link's last reads and the queue's full drain.
//
// Counters: votes sent and recorded (and lost), drop messages of the link, the peak backlog
// (queued, not yet handed on), the wall time per heartbeat turn and the push-to-record latency
// (p50, p99), and the stop race: the base keeps pushing while the stop is confirmed, and every
// remote's last vote sent before the confirmation must be in the saved session.
// Arguments: seconds of virtual time pushed; whether the heartbeat reads while reports wait;
// an older base (votes wait in the base until asked for) instead of a newer one.
#include "instructor/device/DaviderExtensions.h"
#include "instructor/device/InstructorRemoteID.h"
#include "instructor/polling/BaseDisplay.h"
#include "instructor/polling/PollingHeartbeat.h"
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"

#include "common/base/LogFileUtils.h"
#include "framework/core/Clock.h"
#include "framework/plugin/PluginHost.h"
#include "plugins/vottlehid/client/VottleHidClient.h"
#include "plugins/vottlehid/sim/SimulatedBaseStation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int kRemotes = 1000;
constexpr int kVotesPerReport = 12;

basesim::SimulatedBaseStation &simulator()
{
    static auto *station = [] {
        auto *s = new basesim::SimulatedBaseStation;
        fw::plugin::PluginHost::instance().setService(QString::fromLatin1(vottlehid::kTransportService), s);
        return s;
    }();
    return *station;
}

const vottlehid::VottleHidBindings &bindings()
{
    static vottlehid::VottleHidBindings *b = [] {
        simulator();
        fw::plugin::PluginHost::instance().loadFolder(QStringLiteral(PLUGIN_DIR));
        auto *bound = new vottlehid::VottleHidBindings;
        fw::plugin::Binder binder;
        bound->bind(binder);
        return bound;
    }();
    return *b;
}

// Pushes one report of 12 votes at every virtual millisecond until the end, or until the base
// has stopped taking votes.
class Pusher : public fw::ClockListener
{
public:
    // older: the votes wait in an older base until it is asked for them (request/response).
    Pusher(double startMicro, double endMicro, bool older) : m_next(startMicro), m_end(endMicro), m_older(older) {}

    double nextDueMicroseconds() const override
    {
        return m_next < m_end ? m_next : std::numeric_limits<double>::infinity();
    }
    void clockAdvanced(fw::Clock &clock) override
    {
        while (m_next < m_end && m_next <= clock.microseconds()) {
            if (!simulator().model().votingOpen()) {
                m_end = m_next; // the base confirmed the stop: no more votes
                break;
            }
            if (m_older) {
                for (int k = 0; k < kVotesPerReport; ++k, ++m_sent)
                    simulator().model().vote(0x100000 + std::int32_t(m_sent % kRemotes),
                                             QString(QLatin1Char(char('A' + (m_sent / kRemotes) % 5))));
                m_next += 1000.0;
                continue;
            }
            QByteArray report(64, '\0');
            report[0] = 0x02;
            report[1] = 0x30;
            report[3] = char(4 + 5 * kVotesPerReport);
            for (int k = 0; k < kVotesPerReport; ++k) {
                const std::int32_t remote = 0x100000 + (m_sent % kRemotes);
                const int at = 4 + 5 * k;
                report[at] = char(0x81 + (m_sent / kRemotes) % 5);
                report[at + 1] = char((remote >> 16) & 0xFF);
                report[at + 2] = char((remote >> 8) & 0xFF);
                report[at + 3] = char(remote & 0xFF);
                ++m_sent;
            }
            simulator().injectReport(report);
            m_next += 1000.0;
        }
    }
    std::int64_t sent() const { return m_sent; }

private:
    double m_next;
    double m_end;
    bool m_older;
    std::int64_t m_sent = 0;
};

void BM_IntakeAtTheLinkLimit(benchmark::State &state)
{
    if (!bindings().available) {
        state.SkipWithError("the VottleHid plug-in did not load from " PLUGIN_DIR);
        return;
    }
    std::int64_t drops = 0;
    LogFileUtils::setObserver([&](const QString &, const QString &text, bool) {
        if (text.contains(QLatin1String("dropped")))
            ++drops;
    });
    for (auto _ : state) {
        state.PauseTiming();
        fw::ScopedVirtualClock clock;
        QTemporaryDir dir;
        const bool older = state.range(2) != 0;
        simulator().model().setGeneration(older ? basesim::Generation::Older : basesim::Generation::Newer);
        simulator().model().setFirmware(3, 1);
        simulator().replug();

        instructor::InstructorContext context;
        context.rootFolder = fw::FolderItem(dir.path());
        Voting voting(context);
        VotingDeviceServices services(voting);
        DaviderExtensions link(&bindings(), context, services);
        VTDWrapperRef base = link.DaviderBase(true);
        if (!base) {
            state.SkipWithError("no simulated base");
            break;
        }
        instructor::PollData *poll = voting.CurrentSession(true)->newPoll(QStringLiteral("Q|MC|"), QString());
        poll->start();
        const double pollStart = fw::microseconds();
        context.VoteType = QStringLiteral("Multiple");
        context.blnPollStart = true;
        context.blnShowingCommandBar = true;
        link.startedAcceptingVotes(base);

        BaseDisplayQueue display(context, {[&] { return bool(link.DaviderBase(true)); },
                                           [&](const QString &text, int line) { return link.LCDWrite(base, text, line); }});
        BaseDisplayComposer composer(context, display);
        PollingHeartbeat heartbeat(voting, display, composer, {});
        heartbeat.hooks.hasPlayButton = [] { return true; };
        heartbeat.hooks.baseConnected = [&] { return bool(link.DaviderBase(true)); };
        heartbeat.hooks.requestVotes = [&] { return link.RequestVotes(base); };
        heartbeat.hooks.readVotes = [&] { return link.ReadVotes(base); };
        heartbeat.hooks.acceptingVotes = [&] { return link.acceptingVotes(base); };
        if (state.range(1))
            heartbeat.hooks.reportsWaiting = [&] { return int(link.messagesWaiting(base)); };

        const double seconds = double(state.range(0));
        // The base goes on pushing for a second past the stop.
        const double pushStart = fw::microseconds();
        Pusher pusher(pushStart, pushStart + (seconds + 1) * 1e6, older);
        clock->addListener(&pusher);
        std::vector<double> turns;
        std::int32_t peakBacklog = 0;
        state.ResumeTiming();

        QElapsedTimer wall;
        const double end = pushStart + seconds * 1e6;
        while (fw::microseconds() < end) {
            wall.start();
            heartbeat.UIUpdate();
            turns.push_back(double(wall.nsecsElapsed()) / 1e6);
            peakBacklog = std::max(peakBacklog, voting.CurrentSession(false)->voteQueue.waiting());
            clock.advance(5); // the fade timer's next shot
        }
        // The stop, while the base goes on pushing until it confirms: the link reads the last
        // votes and drains the queue; what was sent before the confirmation must be there.
        const std::int64_t sentAtStop = pusher.sent();
        const bool stopped = link.stoppedAcceptingVotes(base);
        clock->removeListener(&pusher);
        services.drainVoteQueue();
        const std::int64_t sentBeforeConfirm = pusher.sent();

        state.PauseTiming();
        // Push-to-record latency: with nothing lost the raw log is in push order; vote i left
        // the base at its report's millisecond, and the poll stamps it in ticks.
        std::vector<double> latency;
        const std::int64_t recordedRaw = poll->rawVoteCount();
        if (recordedRaw == sentBeforeConfirm) {
            latency.reserve(size_t(recordedRaw));
            for (std::int64_t i = 0; i < recordedRaw; ++i)
                latency.push_back(poll->Time[size_t(i + 1)] * 1000.0 - (pushStart - pollStart) / 1000.0
                                  - double(i / kVotesPerReport));
            std::sort(latency.begin(), latency.end());
        }
        const auto at = [](const std::vector<double> &v, double p) {
            return v.empty() ? -1.0 : v[size_t(p * double(v.size() - 1))];
        };
        // The saved session holds every remote's last vote.
        const QString id = voting.CurrentSession(false)->lectureID();
        voting.Close();
        instructor::Lecture saved(context, id);
        int savedRight = 0;
        if (instructor::PollData *p = saved.poll(0)) {
            for (int r = 0; r < kRemotes; ++r) {
                const std::int64_t last = ((sentBeforeConfirm - 1 - r) / kRemotes) * kRemotes + r;
                const session::VoteRecord *record =
                    p->Participants.find(DaviderChecksum::instructor::normalisedRemoteID(0x100000 + r));
                const QString expected = QString(QLatin1Char(char('A' + (last / kRemotes) % 5)));
                if (record && record->vote == expected)
                    ++savedRight;
            }
        }
        std::sort(turns.begin(), turns.end());
        const auto pct = [&](double p) { return at(turns, p); };
        const std::int64_t recorded = recordedRaw;
        state.counters["stop_confirmed"] = stopped ? 1 : 0;
        state.counters["sent_after_stop_began"] = double(sentBeforeConfirm - sentAtStop);
        state.counters["saved_remotes_right"] = savedRight;
        state.counters["latency_p50_ms"] = at(latency, 0.5);
        state.counters["latency_p99_ms"] = at(latency, 0.99);
        state.counters["sent"] = double(pusher.sent());
        state.counters["recorded"] = double(recorded);
        state.counters["lost"] = double(sentBeforeConfirm - recorded);
        state.counters["drop_logs"] = double(drops);
        state.counters["peak_backlog"] = double(peakBacklog);
        state.counters["turn_p50_ms"] = pct(0.5);
        state.counters["turn_p99_ms"] = pct(0.99);
        state.counters["votes_per_s"] = benchmark::Counter(double(recorded), benchmark::Counter::kIsRate);
        state.ResumeTiming();
    }
    LogFileUtils::setObserver(nullptr);
}

} // namespace

// {seconds, back-pressure reads, older base}: the newer base with the schedule of one read
// every other turn, and reading while reports wait; the older base's request/response.
BENCHMARK(BM_IntakeAtTheLinkLimit)
    ->Args({10, 0, 0})
    ->Args({10, 1, 0})
    ->Args({60, 1, 0})
    ->Args({10, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

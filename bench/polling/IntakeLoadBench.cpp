// The vote intake under the link's physical limit: the simulated newer base pushes one
// 64-byte report of 12 multiple-choice votes per 1 ms USB frame (12,000 votes/s) through the
// VottleHid plug-in's queue, the base link's reader, the session's vote queue, the polling
// heartbeat's turns and Voting::ProcessVote, into a running poll, on virtual time. Then the
// poll stops: the link's last reads and the queue's full drain.
//
// Counters: votes sent and recorded (and lost), reports the plug-in or the link dropped, the
// peak backlog (queued, not yet handed on) and the wall time per heartbeat turn (p50, p99).
// Arguments: seconds of virtual time pushed; whether the heartbeat reads while reports wait.
#include "instructor/device/DaviderExtensions.h"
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

// Pushes one report of 12 votes at every virtual millisecond until the end.
class Pusher : public fw::ClockListener
{
public:
    Pusher(double startMicro, double endMicro) : m_next(startMicro), m_end(endMicro) {}

    double nextDueMicroseconds() const override
    {
        return m_next < m_end ? m_next : std::numeric_limits<double>::infinity();
    }
    void clockAdvanced(fw::Clock &clock) override
    {
        while (m_next < m_end && m_next <= clock.microseconds()) {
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
        simulator().model().setGeneration(basesim::Generation::Newer);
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
        Pusher pusher(fw::microseconds(), fw::microseconds() + seconds * 1e6);
        clock->addListener(&pusher);
        std::vector<double> turns;
        std::int32_t peakBacklog = 0;
        state.ResumeTiming();

        QElapsedTimer wall;
        const double end = fw::microseconds() + seconds * 1e6;
        while (fw::microseconds() < end) {
            wall.start();
            heartbeat.UIUpdate();
            turns.push_back(double(wall.nsecsElapsed()) / 1e6);
            peakBacklog = std::max(peakBacklog, voting.CurrentSession(false)->voteQueue.waiting());
            clock.advance(5); // the fade timer's next shot
        }
        // The stop: the base's last votes, then the whole queue.
        for (int i = 0; i < 200 && link.ReadVotes(base); ++i) {
        }
        services.drainVoteQueue();

        state.PauseTiming();
        clock->removeListener(&pusher);
        std::sort(turns.begin(), turns.end());
        const auto pct = [&](double p) { return turns.empty() ? 0.0 : turns[size_t(p * double(turns.size() - 1))]; };
        const std::int64_t recorded = poll->rawVoteCount();
        state.counters["sent"] = double(pusher.sent());
        state.counters["recorded"] = double(recorded);
        state.counters["lost"] = double(pusher.sent() - recorded);
        state.counters["voters"] = double(poll->uniqueVoteCount());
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

// {seconds, back-pressure reads}: the schedule of one read every other turn, and reading while
// reports wait.
BENCHMARK(BM_IntakeAtTheLinkLimit)->Args({10, 0})->Args({10, 1})->Args({60, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

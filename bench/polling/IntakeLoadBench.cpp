// The vote intake under the link's physical limit: the simulated newer base pushes one
// 64-byte report per 1 ms USB frame (12 multiple-choice votes: 12,000 votes/s) through the
// VottleHid plug-in's queue, the base link's reader, the session's vote queue, the polling
// heartbeat's turns and Voting::ProcessVote, into a running poll, on virtual time. Then the
// poll stops: the link's last reads and the queue's full drain.
//
// Counters: votes sent and recorded (and lost), drop messages of the link, the peak backlog
// (queued, not yet handed on), the wall time per heartbeat turn and the push-to-record latency
// (p50, p99), and the stop race: the base keeps pushing while the stop is confirmed, and every
// remote's last vote sent before the confirmation must be in the saved session.
// Arguments: seconds of virtual time pushed; whether the heartbeat reads while reports wait;
// the mode (Mode below).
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

#include "bench/common/BaseHeartbeat.h"
#include "bench/common/SimulatedBaseBench.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using benchbase::simulator;
using benchbase::bindings;

constexpr int kRemotes = 1000;

// What the base sends: multiple-choice records (12 to a report), numeric ones (6), short text
// ones (4), or an older base's votes waiting to be asked for.
enum Mode { MultipleChoice = 0, Older = 1, Numeric = 2, Text = 3 };

int votesPerReport(int mode)
{
    switch (mode) {
    case Numeric: return 6;
    case Text: return 4;
    default: return 12;
    }
}

QString answerOf(int mode, std::int64_t i)
{
    switch (mode) {
    case Numeric: return QString::number(10 + i % 89);
    case Text: return QStringLiteral("T") + QString::number(10 + i % 89);
    default: return QString(QLatin1Char(char('A' + (i / kRemotes) % 5)));
    }
}

// Pushes one report of 12 votes at every virtual millisecond until the end, or until the base
// has stopped taking votes.
class Pusher : public fw::ClockListener
{
public:
    Pusher(double startMicro, double endMicro, int mode) : m_next(startMicro), m_end(endMicro), m_mode(mode) {}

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
            const int perReport = votesPerReport(m_mode);
            if (m_mode == Older) {
                // The votes wait in the base until it is asked for them.
                for (int k = 0; k < perReport; ++k, ++m_sent)
                    simulator().model().vote(remoteOf(m_sent), answerOf(m_mode, m_sent));
                m_next += 1000.0;
                continue;
            }
            QByteArray report(64, '\0');
            report[0] = 0x02;
            report[1] = 0x30;
            int at = 4;
            for (int k = 0; k < perReport; ++k, ++m_sent) {
                const std::int32_t remote = remoteOf(m_sent);
                QByteArray rec;
                if (m_mode == Numeric) {
                    std::uint8_t digits[4], point;
                    basesim::encode::numeric(answerOf(m_mode, m_sent), digits, &point);
                    rec = QByteArray(10, '\0');
                    rec[0] = char(0x87);
                    for (int d = 0; d < 4; ++d)
                        rec[4 + d] = char(digits[d]);
                    rec[8] = char(point);
                    rec[9] = char(m_sequence++ & 0xFF);
                } else if (m_mode == Text) {
                    QByteArray codes;
                    basesim::encode::alphaNumeric(answerOf(m_mode, m_sent), &codes);
                    rec = QByteArray(13, '\0');
                    rec[0] = char(0x88);
                    for (int c = 0; c < 8; ++c)
                        rec[4 + c] = c < codes.size() ? codes[c] : char(0x20);
                    rec[12] = char(m_sequence++ & 0xFF);
                } else {
                    rec = QByteArray(5, '\0');
                    rec[0] = char(0x81 + (m_sent / kRemotes) % 5);
                }
                rec[1] = char((remote >> 16) & 0xFF);
                rec[2] = char((remote >> 8) & 0xFF);
                rec[3] = char(remote & 0xFF);
                report.replace(at, rec.size(), rec);
                at += int(rec.size());
            }
            report[3] = char(at);
            simulator().injectReport(report);
            m_next += 1000.0;
        }
    }
    static std::int32_t remoteOf(std::int64_t i) { return 0x100000 + std::int32_t(i % kRemotes); }
    std::int64_t sent() const { return m_sent; }

private:
    double m_next;
    double m_end;
    int m_mode;
    int m_sequence = 0;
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
        const int mode = int(state.range(2));
        simulator().model().setGeneration(mode == Older ? basesim::Generation::Older : basesim::Generation::Newer);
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
        static const char *const types[] = {"MC", "MC", "NU", "AN"};
        instructor::PollData *poll =
            voting.CurrentSession(true)->newPoll(QStringLiteral("Q|%1|").arg(QLatin1String(types[mode])), QString());
        poll->start();
        const double pollStart = fw::microseconds();
        context.VoteType = mode == Numeric ? QStringLiteral("Numeric") : mode == Text ? QStringLiteral("Alpha") : QStringLiteral("Multiple");
        context.blnPollStart = true;
        context.blnShowingCommandBar = true;
        link.startedAcceptingVotes(base);
        if (mode == Numeric)
            link.EnableNumeric(base);
        else if (mode == Text)
            link.EnableAlphaNumeric(base);

        benchbase::BaseHeartbeat wired(voting, context, link, base, state.range(1) != 0);
        PollingHeartbeat &heartbeat = wired.heartbeat;

        const double seconds = double(state.range(0));
        // The base goes on pushing for a second past the stop.
        const double pushStart = fw::microseconds();
        Pusher pusher(pushStart, pushStart + (seconds + 1) * 1e6, mode);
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
                                  - double(i / votesPerReport(mode)));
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
                    p->Participants.find(DaviderChecksum::instructor::normalisedRemoteID(Pusher::remoteOf(r)));
                if (record && record->vote == answerOf(mode, last))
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

// {seconds, back-pressure reads, mode}: the newer base's multiple-choice reports with the
// schedule of one read every other turn and with reading while reports wait; the older base's
// request/response; numeric and text reports.
BENCHMARK(BM_IntakeAtTheLinkLimit)
    ->Args({10, 0, 0})
    ->Args({10, 1, 0})
    ->Args({60, 1, 0})
    ->Args({10, 0, 1})
    ->Args({10, 1, 2})
    ->Args({10, 1, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char **argv) { return benchbase::runWithApplication(argc, argv); }

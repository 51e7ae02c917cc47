// A course's "vote" script under a class's votes, on virtual time: 300 remotes vote 1,000
// times a second through the simulated newer base (a report per 1 ms USB frame), the
// VottleHid plug-in, the base link, the session's vote queue and the polling heartbeat's
// turns (every 5 ms) into a running poll, each recorded vote raising the "vote" event. The
// course's "Scripts.plist" has a "vote" script that keeps every remote's last answer in a
// script table (the teacher consented); the same run without the script gives the heartbeat's
// turn to compare with (aim: p99 at most 1 ms above).
//
//   BM_VoteScriptUnderLoad/{seconds}/{script}   counters: votes sent and recorded (none lost),
//                                               script runs (one per recorded vote) and the
//                                               remotes whose last answer the table holds,
//                                               turn p50/p99/max (ms of wall time per turn, the
//                                               simulated base's own work left out)
#include "instructor/device/DaviderExtensions.h"
#include "instructor/device/InstructorRemoteID.h"
#include "instructor/polling/BaseDisplay.h"
#include "instructor/polling/PollingHeartbeat.h"
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"
#include "instructor/scripting/EventScripts.h"
#include "instructor/scripting/ScriptContext.h"

#include "framework/core/Clock.h"
#include "framework/plugin/PluginHost.h"
#include "plugins/vottlehid/client/VottleHidClient.h"
#include "plugins/vottlehid/sim/SimulatedBaseStation.h"

#include "bench/common/BaseHeartbeat.h"
#include "bench/common/SimulatedBaseBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using benchbase::simulator;
using benchbase::bindings;
using benchbase::percentile;

constexpr int kRemotes = 300;
constexpr std::int32_t kFirstRemote = 0x100000;

std::int32_t remoteOf(std::int64_t i) { return kFirstRemote + std::int32_t(i % kRemotes); }
char answerOf(std::int64_t i) { return char('A' + (i / kRemotes + i) % 5); }

// One vote in each 1 ms report until the end, or until the base stops taking votes.
class Class : public fw::ClockListener
{
public:
    Class(double startMicro, double endMicro) : m_next(startMicro), m_end(endMicro) {}

    double nextDueMicroseconds() const override
    {
        return m_next < m_end ? m_next : std::numeric_limits<double>::infinity();
    }
    void clockAdvanced(fw::Clock &clock) override
    {
        QElapsedTimer own;
        own.start();
        while (m_next < m_end && m_next <= clock.microseconds()) {
            if (!simulator().model().votingOpen()) {
                m_end = m_next;
                break;
            }
            const std::int32_t remote = remoteOf(sent);
            QByteArray report(64, '\0');
            report[0] = 0x02;
            report[1] = 0x30;
            report[3] = char(4 + 5);
            report[4] = char(0x81 + (answerOf(sent) - 'A'));
            report[5] = char((remote >> 16) & 0xFF);
            report[6] = char((remote >> 8) & 0xFF);
            report[7] = char(remote & 0xFF);
            simulator().injectReport(report);
            ++sent;
            m_next += 1000.0;
        }
        ownNanoseconds += own.nsecsElapsed();
    }

    std::int64_t sent = 0;
    qint64 ownNanoseconds = 0;

private:
    double m_next;
    double m_end;
};

// The course folder with its "Scripts.plist" (or none) and the program's script runner.
struct Course
{
    explicit Course(bool withScript)
    {
        QDir().mkpath(dir.filePath(QStringLiteral("SessionData")));
        if (withScript) {
            QFile f(dir.filePath(QStringLiteral("Scripts.plist")));
            f.open(QIODevice::WriteOnly);
            f.write("<plist><dict><key>vote</key><dict><key>enabled</key><true/><key>Source</key><string>"
                    "local t = table('votes')\nt[votingRemote()] = receivedVote()"
                    "</string></dict></dict></plist>");
        }
        contexts.services.courseFolder = [this] { return fw::FolderItem(dir.path()); };
        instructor::EventScripts::Services s;
        s.rootFolder = [this] { return fw::FolderItem(dir.path()); };
        s.sessionID = [] { return QStringLiteral("L2401150900"); };
        s.courseName = [] { return QStringLiteral("Bench"); };
        s.askConsent = [this](const QString &, const QStringList &, const QStringList &) {
            ++consentAsked;
            return true;
        };
        scripts = std::make_unique<instructor::EventScripts>(s, contexts);
    }

    QTemporaryDir dir;
    int consentAsked = 0;
    instructor::ScriptContexts contexts;
    std::unique_ptr<instructor::EventScripts> scripts;
};

void BM_VoteScriptUnderLoad(benchmark::State &state)
{
    if (!bindings().available) {
        state.SkipWithError("the VottleHid plug-in did not load from " PLUGIN_DIR);
        return;
    }
    const double seconds = double(state.range(0));
    const bool withScript = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        fw::ScopedVirtualClock clock;
        simulator().model().setGeneration(basesim::Generation::Newer);
        simulator().model().setFirmware(3, 1);
        simulator().replug();

        Course course(withScript);
        instructor::InstructorContext context;
        context.rootFolder = fw::FolderItem(course.dir.path());
        Voting voting(context);
        std::int64_t scriptRuns = 0;
        voting.hooks.triggerEvent = [&](const QString &event, const QStringList &properties) {
            const bool ran = course.scripts->TriggeredEvent(event, properties, 0);
            scriptRuns += ran ? 1 : 0;
            return ran;
        };
        course.contexts.services.processVote = [&voting](std::int32_t remote, const QString &vote) {
            voting.ProcessVote(remote, vote, true, 0, 0);
        };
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

        benchbase::BaseHeartbeat wired(voting, context, link, base);
        PollingHeartbeat &heartbeat = wired.heartbeat;

        const double start = fw::microseconds();
        Class votes(start, start + seconds * 1e6);
        clock->addListener(&votes);
        std::vector<double> turns;
        turns.reserve(size_t(seconds * 200));
        state.ResumeTiming();

        QElapsedTimer wall;
        const double end = start + seconds * 1e6;
        while (fw::microseconds() < end) {
            const qint64 before = votes.ownNanoseconds;
            wall.start();
            heartbeat.UIUpdate();
            turns.push_back(double(wall.nsecsElapsed() - (votes.ownNanoseconds - before)) / 1e6);
            clock.advance(5); // the fade timer's next shot
        }
        // The stop: the base's last votes read and handed on.
        link.stoppedAcceptingVotes(base);
        clock->removeListener(&votes);
        services.drainVoteQueue();

        state.PauseTiming();
        // The table holds every remote's last answer, as the poll does.
        int tableRight = 0;
        const fw::Dictionary &table = course.contexts.tables.table(QStringLiteral("votes"));
        for (int r = 0; r < kRemotes && votes.sent > 0; ++r) {
            const QString id = DaviderChecksum::instructor::normalisedRemoteID(remoteOf(r));
            const session::VoteRecord *record = poll->Participants.find(id);
            const QString inTable = table.value(fw::Variant(QString(id).remove(QLatin1Char('#')))).toText();
            if (record && !inTable.isEmpty() && inTable == record->vote)
                ++tableRight;
        }
        const std::int64_t recorded = poll->rawVoteCount();
        state.counters["votes_sent"] = double(votes.sent);
        state.counters["votes_recorded"] = double(recorded);
        state.counters["votes_lost"] = double(votes.sent - recorded);
        state.counters["script_runs"] = double(scriptRuns);
        state.counters["consent_asked"] = course.consentAsked;
        state.counters["remotes_in_table"] = tableRight;
        state.counters["turns"] = double(turns.size());
        state.counters["turn_p50_ms"] = percentile(turns, 0.5);
        state.counters["turn_p99_ms"] = percentile(turns, 0.99);
        state.counters["turn_max_ms"] = percentile(turns, 1.0);
        state.ResumeTiming();
    }
}
// {virtual seconds, the "vote" script on}
BENCHMARK(BM_VoteScriptUnderLoad)->Args({60, 1})->Args({60, 0})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return benchbase::runWithApplication(argc, argv); }

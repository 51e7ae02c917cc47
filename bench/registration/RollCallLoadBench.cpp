// Roll call of a class of 500 through the simulated base, on virtual time: every student's
// remote presses what the student sees on the page (the first letter of the student's row
// once the row shows, then the second letter once that shows) and keeps pressing until the
// row answers, the base sending the presses at its full rate (one report per 1 ms USB frame,
// 12 presses to a report). The presses go through the VottleHid plug-in, the base link, the
// session's vote queue, the command bar's register timer (TimerRegister_Action every 200 ms
// and the routing of what it read) and Voting::ProcessVote to the roll call's processVote;
// the roll call's own 200 ms blink timer turns the pages (15 s each, the default).
//
// Counters: students bound (all 500), pages shown and the roster passes they took (one pass:
// each page starts where the previous one stopped and the roll call never has to come round
// again), roster positions read, presses sent at the base and presses that reached
// processVote (equal: none lost on the way), the window's redraws for the model's changes,
// virtual seconds, the wall time of the per-second step that builds a page (FillList and the
// step around it; aim under 1 ms) and of a register tick with its routing (aim p99 under
// 5 ms; the work of the simulated class and base and a blink tick run inside it left out).
#include "instructor/device/DaviderExtensions.h"
#include "instructor/device/InstructorRemoteID.h"
#include "instructor/polling/BaseDisplay.h"
#include "instructor/polling/CourseRegistrations.h"
#include "instructor/polling/PollingHeartbeat.h"
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"
#include "instructor/registration/RollCall.h"

#include "framework/core/Clock.h"
#include "framework/core/Text.h"
#include "framework/plugin/PluginHost.h"
#include "framework/rt/Timer.h"
#include "plugins/vottlehid/client/VottleHidClient.h"
#include "plugins/vottlehid/sim/SimulatedBaseStation.h"

#include "bench/common/BaseHeartbeat.h"
#include "bench/common/SimulatedBaseBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using benchbase::simulator;
using benchbase::bindings;
using benchbase::percentile;

constexpr int kStudents = 500;
constexpr std::int32_t kFirstRemote = 0x200000;
constexpr int kVisibleRows = 5; // the page list shows five rows; the sixth opens the next page
constexpr int kPressesPerReport = 12;

QString studentOf(int i) { return QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')); }

// The class at their remotes: at every virtual millisecond each student looks at the visible
// rows of the page and, when the own row asks for a letter, presses it; the base packs the
// presses into reports of 12 (one report per frame, the rest waits for the next frame).
class Class : public fw::ClockListener
{
public:
    explicit Class(const registration::RollCallModel &model) : m_model(model)
    {
        for (int i = 0; i < kStudents; ++i) {
            m_position.insert(studentOf(i), i);
            m_remoteID << DaviderChecksum::instructor::normalisedRemoteID(kFirstRemote + i);
        }
    }

    double nextDueMicroseconds() const override { return m_next; }
    void clockAdvanced(fw::Clock &clock) override
    {
        QElapsedTimer own;
        own.start();
        while (m_next <= clock.microseconds()) {
            m_next += 1000.0;
            if (!simulator().model().votingOpen())
                continue;
            std::vector<std::pair<std::int32_t, char>> presses = wanted();
            if (presses.empty())
                continue;
            // The base takes the presses in turn: a remote whose key is held goes on sending.
            QByteArray report(64, '\0');
            report[0] = 0x02;
            report[1] = 0x30;
            int at = 4;
            for (int k = 0; k < kPressesPerReport; ++k) {
                const auto &[remote, letter] = presses[size_t(m_turn++ % presses.size())];
                QByteArray rec(5, '\0');
                rec[0] = char(0x81 + (letter - 'A'));
                rec[1] = char((remote >> 16) & 0xFF);
                rec[2] = char((remote >> 8) & 0xFF);
                rec[3] = char(remote & 0xFF);
                report.replace(at, rec.size(), rec);
                at += int(rec.size());
                ++sent;
            }
            report[3] = char(at);
            simulator().injectReport(report);
        }
        ownNanoseconds += own.nsecsElapsed();
    }

    std::int64_t sent = 0;
    // Wall time spent being the class and the base (not the program's), to leave out of ticks.
    qint64 ownNanoseconds = 0;

private:
    // What the students of the visible rows press now: the first letter of an unclaimed row,
    // the second letter once it shows on a row their remote claimed; nothing otherwise.
    std::vector<std::pair<std::int32_t, char>> wanted() const
    {
        std::vector<std::pair<std::int32_t, char>> presses;
        const std::vector<registration::RollCallRow> &rows = m_model.display();
        for (size_t r = 0; r < rows.size() && r < size_t(kVisibleRows); ++r) {
            const registration::RollCallRow &row = rows[r];
            if (!row.hasTag)
                continue;
            const qsizetype commas = row.tag.count(QLatin1Char(','));
            const auto student = m_position.constFind(row.tag.section(QLatin1Char(','), 0, 0));
            if (student == m_position.cend())
                continue;
            const std::int32_t remote = kFirstRemote + *student;
            QString letter;
            if (commas == 0)
                letter = row.cells.at(1);
            else if (commas == 2 && row.tag.endsWith(m_remoteID.at(*student)) && !row.cells.at(2).isEmpty())
                letter = row.cells.at(2);
            if (letter.size() == 1)
                presses.emplace_back(remote, letter.at(0).toLatin1());
        }
        return presses;
    }

    const registration::RollCallModel &m_model;
    QHash<QString, int> m_position;
    QStringList m_remoteID;
    double m_next = fw::microseconds() + 1000.0;
    std::uint64_t m_turn = 0;
};

void BM_RollCallOfAClass(benchmark::State &state)
{
    if (!bindings().available) {
        state.SkipWithError("the VottleHid plug-in did not load from " PLUGIN_DIR);
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fw::ScopedVirtualClock clock;
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("SessionData")));
        {
            QFile roster(dir.filePath(QStringLiteral("Roster.txt")));
            roster.open(QIODevice::WriteOnly);
            for (int i = 0; i < kStudents; ++i)
                roster.write(QStringLiteral("Given%1,Family%2,%3\r\n").arg(i).arg(i, 4, 10, QLatin1Char('0')).arg(studentOf(i)).toUtf8());
        }
        simulator().model().setGeneration(basesim::Generation::Newer);
        simulator().model().setFirmware(3, 1);
        simulator().replug();

        instructor::InstructorContext context;
        context.rootFolder = fw::FolderItem(dir.path());
        Voting voting(context);
        CourseRegistrations registrations({[&] { return dir.path(); }, [] { return QStringLiteral("General"); }, {},
                                           [&voting](const QString &remote) {
                                               const instructor::Lecture *s = voting.CurrentSession(false);
                                               return s ? s->loanRemotes.studentFor(remote) : QString();
                                           },
                                           {}});
        context.registration = &registrations;
        VotingDeviceServices services(voting);
        DaviderExtensions link(&bindings(), context, services);
        VTDWrapperRef base = link.DaviderBase(true);
        if (!base) {
            state.SkipWithError("no simulated base");
            break;
        }

        // The roll call's model with the program's registration services.
        std::int64_t rosterReads = 0;
        registration::RollCallModel::Services s;
        s.studentCount = [&] { return registrations.roster().studentCount(); };
        s.studentID = [&](int i) {
            ++rosterReads;
            return registrations.roster().studentID(i);
        };
        s.familyName = [&](const QString &id) { return registrations.roster().studentFirstName(id); };
        s.givenName = [&](const QString &id) { return registrations.roster().studentLastName(id); };
        s.remainingStudentsToRegister = [&] { return registrations.roster().remainingStudentsToRegister(registrations.remotes()); };
        s.remoteForStudent = [&](const QString &id) { return registrations.remotes().remoteForStudent(id); };
        s.studentForRemote = [&](const QString &remote) { return registrations.remotes().studentForRemote(remote); };
        s.updateRemote = [&](const QString &remote, const QString &student) { registrations.remotes().updateRemote(remote, student); };
        s.freeRemote = [&](const QString &remote) { registrations.remotes().freeRemote(remote); };
        s.setting = [](const QString &, const QString &defaultValue) { return defaultValue; };
        s.studentNamePreference = [](const QString &id) { return id; };
        s.ticks = [] { return fw::ticks(); };
        registration::RollCallModel model(s);

        std::int64_t refreshes = 0; // the window redrawn for the model's changes
        model.changed = [&] { ++refreshes; };
        std::int64_t arrived = 0;
        voting.hooks.rollCallVote = [&](int letter, const QString &remote) {
            ++arrived;
            model.processVote(letter, remote);
        };

        // The command bar's register timer: the heartbeat's base schedule and the routing.
        benchbase::BaseHeartbeat wired(voting, context, link, base);
        PollingHeartbeat &heartbeat = wired.heartbeat;

        // The command bar's "Roll Call Registration": multiple choice, an empty vote queue;
        // then the window's open sequence.
        context.VoteType = QStringLiteral("Multiple");
        link.EnableMultiplechoice(base);
        voting.CurrentSession(true)->voteQueue.reset();
        model.startCountdown();
        model.FillList();
        context.Registering = true;
        const bool accepting = link.startedAcceptingVotes(base);
        heartbeat.iter = 0;

        Class students(model);
        clock->addListener(&students);
        std::vector<double> ticks, fills;
        int pages = 1;
        std::int64_t advanced = 0; // roster positions the pages moved on
        const auto remaining = [&] { return registrations.roster().remainingStudentsToRegister(registrations.remotes()); };
        const double start = fw::microseconds();
        const double limit = start + 3600e6;
        // The two 200 ms timers of roll call on the virtual clock: they fire as it moves, also
        // inside the waits of a base read (as the event loop runs them there). What runs nested
        // in a register tick (the class, the base, a blink tick) is left out of its time.
        qint64 blinkNanoseconds = 0;
        QElapsedTimer blinkWall;
        fw::Timer tmrBlink(fw::Timer::Mode::Multiple, 200, [&] {
            const std::int32_t index = model.StudentIndex;
            const std::int32_t left = model.TimeLeft;
            blinkWall.start();
            model.tmrBlink_Action();
            const qint64 ns = blinkWall.nsecsElapsed();
            blinkNanoseconds += ns;
            if (left <= 1 && model.TimeLeft == model.TimeBetweenScreenChanges) {
                fills.push_back(double(ns) / 1e6);
                ++pages;
                advanced += (model.StudentIndex - index + kStudents) % kStudents;
            }
        });
        QElapsedTimer registerWall;
        fw::Timer TimerRegister(fw::Timer::Mode::Multiple, 200, [&] {
            const qint64 nestedBefore = students.ownNanoseconds + blinkNanoseconds;
            registerWall.start();
            heartbeat.TimerRegister_Action();
            services.drainVoteQueue();
            const qint64 nested = students.ownNanoseconds + blinkNanoseconds - nestedBefore;
            ticks.push_back(double(registerWall.nsecsElapsed() - nested) / 1e6);
        });
        // The window arms both at once. A register tick that reads an idle base waits out its
        // read (20 tries of 10 ms), so the ticks follow each other closely whatever their phase.
        tmrBlink.setEnabled(true);
        TimerRegister.setEnabled(true);
        state.ResumeTiming();

        while (remaining() != -1 && fw::microseconds() < limit)
            clock.advance(1000);
        TimerRegister.setEnabled(false);
        tmrBlink.setEnabled(false);
        const double seconds = (fw::microseconds() - start) / 1e6;
        // The presses still on their way reach processVote.
        clock->removeListener(&students);
        link.ReadVotes(base);
        services.drainVoteQueue();

        state.PauseTiming();
        int bound = 0;
        for (int i = 0; i < kStudents; ++i)
            bound += registrations.remotes().remoteForStudent(studentOf(i))
                             == DaviderChecksum::instructor::normalisedRemoteID(kFirstRemote + i)
                         ? 1
                         : 0;
        state.counters["accepting"] = accepting ? 1 : 0;
        state.counters["students_bound"] = bound;
        state.counters["pages"] = pages;
        state.counters["roster_passes"] = double(advanced) / kStudents;
        state.counters["roster_reads"] = double(rosterReads);
        state.counters["presses_sent"] = double(students.sent);
        state.counters["presses_at_processVote"] = double(arrived);
        state.counters["presses_lost"] = double(students.sent - arrived);
        state.counters["window_refreshes"] = double(refreshes);
        state.counters["virtual_s"] = seconds;
        state.counters["fill_p50_ms"] = percentile(fills, 0.5);
        state.counters["fill_max_ms"] = percentile(fills, 1.0);
        state.counters["tick_p50_ms"] = percentile(ticks, 0.5);
        state.counters["tick_p99_ms"] = percentile(ticks, 0.99);
        state.counters["tick_max_ms"] = percentile(ticks, 1.0);
        context.Registering = false;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RollCallOfAClass)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return benchbase::runWithApplication(argc, argv); }

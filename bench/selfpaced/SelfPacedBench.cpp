// The self-paced test under a full class, on the simulated base and virtual time.
//
// BM_SelfPacedClass: 300 students (a roster of 300, each with a registered remote) work through a
// 100-question test at 500 answers/s in all. The test starts as the program starts it
// (SelfPaced::Run through the handler the program installs, then the command bar's start); the
// students' answers go through the simulated base's quiz mode, the VottleHid plug-in, the base
// link, the session's vote queue, the command bar's heartbeat turns and the vote routing. The
// base is asked for its votes every 50 ms, as the command bar's base thread does, and the turns
// run on a 5 ms fade timer, inside the thread's waits as in the program. At the end the session
// is closed (saved) and read back by the instructor's and the gradebook's readers: every answer
// sent must be found there. Counters: the wall time of a heartbeat turn, p50/p99/max (a turn's
// waits run the timers that fall due, the progress window's refresh among them); with the
// progress window open (argument 1) beside the same run without it (argument 0).
//
// BM_ProgressRefresh: the progress window's refresh over that class with every question answered:
// the scorer alone (argument 0) and the window's whole refresh into its list (argument 1);
// p50/p99 per refresh.
//
// BM_RunHundredQuestions: SelfPaced::Run of a 100-question key into a new session (the polls,
// their pictures and correct answers, the base's quiz mode, the start of polling).
#include "instructor/device/DaviderExtensions.h"
#include "instructor/device/InstructorRemoteID.h"
#include "instructor/polling/CourseRegistrations.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/PollControlLink.h"
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"
#include "instructor/selfpaced/SelfPacedProgress.h"
#include "instructor/selfpaced/SelfPacedTest.h"
#include "instructor/selfpaced/winSelfPacedStatistics.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "common/base/LogFileUtils.h"
#include "common/session/Lecture.h"
#include "common/session/SelfPaced.h"
#include "framework/core/Clock.h"
#include "framework/io/FileData.h"
#include "framework/plugin/PluginHost.h"
#include "framework/rt/Timer.h"
#include "framework/ui/Controls.h"
#include "plugins/vottlehid/client/VottleHidClient.h"
#include "plugins/vottlehid/sim/SimulatedBaseStation.h"

#include "bench/common/SimulatedBaseBench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <limits>
#include <memory>
#include <vector>

namespace {

using benchbase::simulator;
using benchbase::bindings;
using benchbase::percentile;

constexpr int kStudents = 300;
constexpr int kQuestions = 100;
constexpr double kAnswersPerSecond = 500;

namespace rid = DaviderChecksum::instructor;

std::int32_t remoteOf(int student)
{
    return 0x200000 + student * 3;
}
QString studentOf(int student)
{
    return QStringLiteral("stu%1").arg(student, 3, 10, QLatin1Char('0'));
}
// The key's answer to question q (from 1), and what student s answers: right two times in three.
QString keyAnswer(int q)
{
    static const char *const words[] = {"A", "B", "C", "D", "E", "TRUE", "FALSE", "H2O", "42", "PI"};
    return QString::fromLatin1(words[q % 10]);
}
QString answerOf(int student, int q)
{
    return (student + q) % 3 == 0 ? QStringLiteral("X%1").arg(q) : keyAnswer(q);
}
// Answer i of the run: the students take turns, each starting at another question and going
// round the test, so that every student answers every question once.
void answerNumber(std::int64_t i, int *student, int *question)
{
    *student = int(i % kStudents);
    *question = int((i / kStudents + *student) % kQuestions) + 1;
}

// A course of 300 students with their remotes registered, the answer-key file of the test,
// and the program's pieces over it: the session routing, the base link on the simulated base,
// poll control (the command bar's roads and heartbeat) and the self-paced start as the program
// installs it.
struct SelfPacedCourse
{
    QTemporaryDir dir;
    instructor::InstructorContext context;
    QHash<QString, QString> settings;
    std::unique_ptr<CourseRegistrations> registrations;
    std::unique_ptr<Voting> voting;
    std::unique_ptr<VotingDeviceServices> routed;
    std::unique_ptr<DaviderExtensions> link;
    std::unique_ptr<PollControl> control;
    QString keyFile;

    // withBase: the simulated base is plugged and the link and poll control are made.
    explicit SelfPacedCourse(bool withBase)
    {
        const QString root = dir.path();
        QDir().mkpath(root + QStringLiteral("/SessionData"));
        QByteArray remotes, roster, key = "\"AKCSV\"\r\n";
        for (int s = 0; s < kStudents; ++s) {
            remotes += rid::normalisedRemoteID(remoteOf(s)).toLatin1() + ",\"" + studentOf(s).toLatin1() + "\"\r\n";
            roster += QStringLiteral("Family%1,Given%1,%2\n").arg(s).arg(studentOf(s)).toLatin1();
        }
        for (int q = 1; q <= kQuestions; ++q)
            key += QByteArray::number(q) + ',' + keyAnswer(q).toLatin1() + ",1\r\n";
        (void)fw::writeBytes(fw::FolderItem(root + QStringLiteral("/SessionData/RemoteID.csv")), remotes);
        (void)fw::writeBytes(fw::FolderItem(root + QStringLiteral("/Roster.txt")), roster);
        keyFile = root + QStringLiteral("/test.spp");
        (void)fw::writeBytes(fw::FolderItem(keyFile), key);

        context.rootFolder = fw::FolderItem(root);
        context.settings = [this](const QString &k) -> std::optional<QString> {
            for (auto it = settings.cbegin(); it != settings.cend(); ++it)
                if (it.key().compare(k, Qt::CaseInsensitive) == 0)
                    return *it;
            return std::nullopt;
        };
        context.showMessage = [](const QString &) {};
        registrations = std::make_unique<CourseRegistrations>(CourseRegistrations::Environment{
            [root] { return root; }, [] { return QStringLiteral("General"); }, [] { return false; },
            [](const QString &) { return QString(); }, [](const QString &, const QString &, const QString &) {}});
        context.registration = registrations.get();
        voting = std::make_unique<Voting>(context);
        routed = std::make_unique<VotingDeviceServices>(*voting);
        if (withBase) {
            simulator().model().faults() = basesim::Faults();
            simulator().model().setGeneration(basesim::Generation::Newer);
            simulator().model().setFirmware(3, 1);
            simulator().replug();
            link = std::make_unique<DaviderExtensions>(&bindings(), context, *routed);
            PollControl::Services s;
            bindBaseLink(s, *link);
            s.showMessage = [](const QString &) {};
            s.notice = [](const QString &) {};
            s.setSettingInMemory = [this](const QString &k, const QString &v) { settings[k] = v; };
            s.confirmEndSelfPaced = [](const QString &, const QString &) { return true; };
            control = std::make_unique<PollControl>(*voting, s);
            bindInstructorRemote(*voting, *control);
            link->DaviderBase(true);
            control->sessionOpened();
        } else {
            context.RunBaseless = true;
        }
        installRun();
    }
    ~SelfPacedCourse()
    {
        session::SelfPaced::RunHandler = nullptr;
        control.reset();
        link.reset();
    }

    // The program's start of the test (as its wiring installs it).
    void installRun()
    {
        instructor::SelfPacedRunServices s;
        s.setVoteType = [this](const QString &type) { context.VoteType = type; };
        s.runBaseless = [this] { return context.RunBaseless; };
        s.enableQuiz = [this](int questions, int) {
            context.selfPacedQuestions = questions;
            if (link)
                (void)link->EnableAlphaNumericQuiz(link->DaviderBase(true));
        };
        s.setSelfPacedRunning = [this](bool running) { context.blnSelfPacedRunning = running; };
        s.currentSession = [this] { return voting->CurrentSession(true); };
        s.answerKeyCount = [this] { return int(context.answerkey.size()); };
        s.startPolling = [this] {
            if (control)
                control->HandleStartPolling_Push();
        };
        instructor::installSelfPacedRun(std::move(s));
    }

    // Start Polling's part: the test with the key file read, no time limit.
    session::SelfPaced &prepare()
    {
        context.SelfPacedObject = std::make_unique<session::SelfPaced>();
        session::SelfPaced &test = *context.SelfPacedObject;
        (void)instructor::loadTestAnswerKey(test, fw::FolderItem(keyFile), context.answerkey);
        test.NumberofQuestions = kQuestions;
        test.TimeAsSeconds = -1;
        context.blnSelfPacedCountDown = false;
        context.answerkey.push_back(fw::FolderItem(keyFile));
        return test;
    }

    winSelfPacedStatistics::Services windowServices()
    {
        winSelfPacedStatistics::Services s;
        s.currentSession = [this] { return voting->CurrentSession(true); };
        s.test = [this]() -> const session::SelfPaced * { return context.SelfPacedObject.get(); };
        s.lookups.studentForRemote = [this](const QString &r) { return registrations->studentForRemote(r); };
        s.lookups.studentName = [this](const QString &id) { return registrations->roster().studentName(id); };
        return s;
    }

    // How many of the answers i < sent a session holds as sent (each student's answer to each
    // question it was sent for).
    template <class Session>
    static std::int64_t answersFound(Session &saved, std::int64_t sent)
    {
        std::int64_t found = 0;
        for (std::int64_t i = 0; i < sent; ++i) {
            int student, question;
            answerNumber(i, &student, &question);
            const auto *poll = saved.poll(question - 1);
            if (!poll)
                continue;
            const session::VoteRecord *record = poll->Participants.find(rid::normalisedRemoteID(remoteOf(student)));
            if (record && record->vote == answerOf(student, question))
                ++found;
        }
        return found;
    }
};

// The students: answer after answer at 500 a second, each taken by the simulated base's quiz
// mode with its question number.
class Students : public fw::ClockListener
{
public:
    Students(double start, std::int64_t total) : m_next(start), m_total(total) {}
    double nextDueMicroseconds() const override
    {
        return m_sent < m_total ? m_next : std::numeric_limits<double>::infinity();
    }
    void clockAdvanced(fw::Clock &clock) override
    {
        while (m_sent < m_total && m_next <= clock.microseconds()) {
            int student, question;
            answerNumber(m_sent, &student, &question);
            if (simulator().model().vote(remoteOf(student), answerOf(student, question), question))
                ++m_taken;
            ++m_sent;
            m_next += 1e6 / kAnswersPerSecond;
        }
    }
    std::int64_t sent() const { return m_sent; }
    std::int64_t taken() const { return m_taken; }
    bool done() const { return m_sent >= m_total; }

private:
    double m_next;
    std::int64_t m_total;
    std::int64_t m_sent = 0;
    std::int64_t m_taken = 0;
};

void BM_SelfPacedClass(benchmark::State &state)
{
    if (!bindings().available) {
        state.SkipWithError("the VottleHid plug-in did not load from " PLUGIN_DIR);
        return;
    }
    const bool withWindow = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        fw::ScopedVirtualClock clock;
        SelfPacedCourse course(true);
        course.prepare().Run();
        instructor::Lecture *session = course.voting->CurrentSession(false);
        if (!session || session->pollCount() != kQuestions || simulator().model().answerMode() != 0x6A
            || !simulator().model().votingOpen()) {
            state.SkipWithError("the test did not start on the base");
            break;
        }
        // The command bar's heartbeat on the fade timer: a turn, and the next one 5 ms after it
        // has ended (a turn's own waits run the other timers, never another turn).
        std::vector<double> turns;
        turns.reserve(40000);
        bool inTurn = false, turnInRead = false;
        std::function<void()> afterTurn;
        fw::Timer fade(fw::Timer::Mode::Off, 5);
        fade.setAction([&] {
            inTurn = true;
            turnInRead = course.link->readingVotes(); // a turn run in the base thread's wait
            QElapsedTimer t;
            t.start();
            const bool more = course.control->UIUpdate();
            turns.push_back(double(t.nsecsElapsed()) / 1e6);
            inTurn = false;
            if (afterTurn)
                std::exchange(afterTurn, nullptr)();
            if (more) {
                fade.setMode(fw::Timer::Mode::Single);
                fade.reset();
            }
        });
        fade.setMode(fw::Timer::Mode::Single);
        // The progress window as the command bar's results button opens it, refreshing on its
        // own 2-second timer; each refresh timed, and those that fell inside a turn counted.
        std::unique_ptr<winSelfPacedStatistics> window;
        std::vector<double> refreshes;
        int refreshesInTurns = 0;
        if (withWindow) {
            window = fw::ui::Window::create<winSelfPacedStatistics>(course.windowServices());
            winSelfPacedStatistics *w = window.get();
            auto refresh = [&, w] {
                QElapsedTimer t;
                t.start();
                w->ProcessDataandDisplay();
                refreshes.push_back(double(t.nsecsElapsed()) / 1e6);
                refreshesInTurns += inTurn ? 1 : 0;
            };
            // A turn's vote loop sleeps between votes without running events (a thread sleep in
            // the program); here its sleep moves the virtual clock, so a refresh falling due
            // there runs once the turn has ended, where the program's event loop would run it.
            // One falling due in the turn's own wait for the base runs at once, as it does in the
            // program.
            w->tmrUpdateStats->setAction([&, refresh] {
                if (inTurn && (turnInRead || !course.link->readingVotes()))
                    afterTurn = refresh;
                else
                    refresh();
            });
        }
        const std::int64_t total = std::int64_t(kStudents) * kQuestions;
        Students students(fw::microseconds(), total);
        clock->addListener(&students);
        state.ResumeTiming();

        // The command bar's base thread: it asks the base for its votes and reads them, then
        // sleeps 50 ms; its waits for the base run the event loop (the turns among them).
        double nextRequest = fw::microseconds();
        double quietUntil = std::numeric_limits<double>::infinity();
        while (fw::microseconds() < quietUntil) {
            if (fw::microseconds() >= nextRequest && !course.control->busy() && !course.link->readingVotes()) {
                if (const VTDWrapperRef base = course.link->DaviderBase(true); base && course.link->RequestVotes(base))
                    course.link->ReadVotes(base);
                nextRequest = fw::microseconds() + 50000.0;
            }
            clock.advance(1);
            // Two more seconds once the last answer has left, for the last requests and turns.
            if (students.done() && quietUntil == std::numeric_limits<double>::infinity())
                quietUntil = fw::microseconds() + 2e6;
        }
        clock->removeListener(&students);
        // The end of the test: the bar's close ends polling and the session (saved).
        const QString id = session->lectureID();
        std::int64_t recorded = 0;
        for (int q = 0; q < kQuestions; ++q)
            recorded += session->poll(q)->rawVoteCount();
        fade.setMode(fw::Timer::Mode::Off);
        course.control->handleClose_Push();
        if (course.voting->haveSession())
            course.voting->Close();
        window.reset();

        state.PauseTiming();
        QElapsedTimer readTime;
        readTime.start();
        instructor::Lecture saved(course.context, id);
        const double instructorReadMs = double(readTime.nsecsElapsed()) / 1e6;
        const std::int64_t found = SelfPacedCourse::answersFound(saved, students.sent());
        readTime.start();
        gradebook::Lecture gradebookSaved(course.context, id);
        const double gradebookReadMs = double(readTime.nsecsElapsed()) / 1e6;
        const std::int64_t foundByGradebook = SelfPacedCourse::answersFound(gradebookSaved, students.sent());

        state.counters["answers_sent"] = double(students.sent());
        state.counters["answers_taken_by_base"] = double(students.taken());
        state.counters["answers_recorded"] = double(recorded);
        state.counters["answers_in_saved_session"] = double(found);
        state.counters["answers_in_gradebook_read"] = double(foundByGradebook);
        state.counters["saved_polls"] = double(saved.pollCount());
        state.counters["read_instructor_ms"] = instructorReadMs;
        state.counters["read_gradebook_ms"] = gradebookReadMs;
        state.counters["turns"] = double(turns.size());
        state.counters["turn_p50_ms"] = percentile(turns, 0.5);
        state.counters["turn_p99_ms"] = percentile(turns, 0.99);
        state.counters["turn_max_ms"] = percentile(turns, 1.0);
        state.counters["refreshes"] = double(refreshes.size());
        state.counters["refreshes_in_turns"] = double(refreshesInTurns);
        state.counters["refresh_p50_ms"] = percentile(refreshes, 0.5);
        state.counters["refresh_max_ms"] = percentile(refreshes, 1.0);
        if (found != students.sent() || foundByGradebook != students.sent()) {
            state.SkipWithError("answers sent are missing from the saved session");
            break;
        }
        state.ResumeTiming();
    }
}

// The session of the run's end: every student has answered every question.
void fillClass(instructor::Lecture &session)
{
    for (int q = 1; q <= kQuestions; ++q)
        for (int s = 0; s < kStudents; ++s) {
            const QString remote = rid::normalisedRemoteID(remoteOf((s * 7 + q) % kStudents));
            session.participants.add(remote);
            session.poll(q - 1)->Participants.addFirstVote(remote, QString(), 1, 1).vote =
                answerOf((s * 7 + q) % kStudents, q);
        }
}

void BM_ProgressRefresh(benchmark::State &state)
{
    fw::ScopedVirtualClock clock;
    SelfPacedCourse course(false);
    course.prepare().Run();
    instructor::Lecture &session = *course.voting->CurrentSession(true);
    fillClass(session);
    const bool wholeWindow = state.range(0) != 0;
    std::unique_ptr<winSelfPacedStatistics> window;
    if (wholeWindow)
        window = fw::ui::Window::create<winSelfPacedStatistics>(course.windowServices());
    const winSelfPacedStatistics::Services services = course.windowServices();
    std::vector<double> times;
    std::size_t rows = 0;
    QString average;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (wholeWindow) {
            window->ProcessDataandDisplay();
        } else {
            const instructor::ProgressFigures f =
                instructor::scoreProgress(session, course.context.SelfPacedObject.get(), services.lookups);
            rows = f.rows.size();
            average = f.classAverage.value_or(QString());
            benchmark::DoNotOptimize(rows);
        }
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    if (wholeWindow) {
        rows = size_t(window->lstResults->listCount());
        average = window->txtClassAverage->text();
    }
    state.counters["rows"] = double(rows);
    state.counters["class_average"] = average.section(QLatin1Char(' '), -1).remove(QLatin1Char('%')).toDouble();
    state.counters["refresh_p50_ms"] = percentile(times, 0.5);
    state.counters["refresh_p99_ms"] = percentile(times, 0.99);
}

void BM_RunHundredQuestions(benchmark::State &state)
{
    if (!bindings().available) {
        state.SkipWithError("the VottleHid plug-in did not load from " PLUGIN_DIR);
        return;
    }
    std::vector<double> times;
    int polls = 0, pictures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fw::ScopedVirtualClock clock;
        SelfPacedCourse course(true);
        session::SelfPaced &test = course.prepare();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        test.Run();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        state.PauseTiming();
        instructor::Lecture *session = course.voting->CurrentSession(false);
        polls = session ? session->pollCount() : 0;
        pictures = int(QDir(course.dir.path() + QStringLiteral("/Images")).entryList(QDir::Files).size());
        course.control->handleClose_Push();
        state.ResumeTiming();
    }
    state.counters["polls"] = polls;
    state.counters["pictures"] = pictures;
    state.counters["run_p50_ms"] = percentile(times, 0.5);
    state.counters["run_max_ms"] = percentile(times, 1.0);
}

} // namespace

// {progress window open}
BENCHMARK(BM_SelfPacedClass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
// {0: the scorer, 1: the window's refresh into its list}
BENCHMARK(BM_ProgressRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_RunHundredQuestions)->Unit(benchmark::kMillisecond)->Iterations(10);

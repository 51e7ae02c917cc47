// A whole class run by poll control on the simulated base and the virtual clock, with no
// display: polls started and stopped by every usual road, the votes counted, the session file
// read back.
#include "instructor/device/tests/LinkFixture.h"

#include "instructor/device/InstructorRemoteID.h"
#include "instructor/polling/CourseRegistrations.h"
#include "instructor/polling/PollControl.h"
#include "instructor/polling/PollControlLink.h"
#include "instructor/polling/PollingHeartbeat.h"
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"
#include "instructor/selfpaced/SelfPacedTest.h"
#include "instructor/session/Lecture.h"

#include "common/session/SelfPaced.h"
#include "framework/io/FileData.h"
#include "framework/testing/TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTimer>

namespace {

namespace rid = DaviderChecksum::instructor;
using instructor::Lecture;
using instructor::PollData;

constexpr std::int32_t kInstructor = 0x12ABCD;

// The program's link services with the lost-base alert answered by the test.
struct AlertedServices : VotingDeviceServices {
    using VotingDeviceServices::VotingDeviceServices;
    std::function<bool()> onAlert;
    QList<AlertKind> kinds;
    bool lostBaseAlert(AlertKind kind, bool) override
    {
        kinds << kind;
        return onAlert ? onAlert() : false;
    }
    std::function<void(bool)> onLooking;
    void lookingForBase(bool shown) override
    {
        if (onLooking)
            onLooking(shown);
    }
};

class WholeClassTest : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        QDir().mkpath(dir.path() + QStringLiteral("/SessionData"));
        ASSERT_TRUE(fw::writeBytes(fw::FolderItem(dir.path() + QStringLiteral("/SessionData/RemoteID.csv")),
                                   "#00100001,\"ann\"\r\n#00100002,\"bob\"\r\n#00100003,\"cy\"\r\n")
                        .ok());
        settings[QStringLiteral("InstructorRemote")] = QStringLiteral("12ABCD74");
        settings[QStringLiteral("TimerMode")] = QStringLiteral("Down");
        settings[QStringLiteral("Timer")] = QStringLiteral("0:20");
        context.rootFolder = fw::FolderItem(dir.path());
        context.settings = [this](const QString &key) -> std::optional<QString> {
            for (auto it = settings.cbegin(); it != settings.cend(); ++it)
                if (it.key().compare(key, Qt::CaseInsensitive) == 0)
                    return *it;
            return std::nullopt;
        };
        context.showMessage = [this](const QString &text) { shown << text; };
        registrations = std::make_unique<CourseRegistrations>(CourseRegistrations::Environment{
            [this] { return dir.path(); }, [] { return QStringLiteral("General"); }, [] { return false; },
            [](const QString &) { return QString(); },
            [this](const QString &m, const QString &, const QString &) { shown << m; }});
        context.registration = registrations.get();

        Voting::Hooks hooks;
        hooks.triggerEvent = [this](const QString &event, const QStringList &) {
            calls << QStringLiteral("script ") + event;
            return false;
        };
        voting = std::make_unique<Voting>(context, hooks);
        auto services = std::make_unique<AlertedServices>(*voting);
        alerted = services.get();
        routed = std::move(services);
        link = std::make_unique<DaviderExtensions>(&bindings(), context, *routed);

        PollControl::Services s;
        bindBaseLink(s, *link);
        s.captureScreen = [this] {
            QImage picture(1280, 800, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            ++captures;
            return picture;
        };
        s.triggerEvent = [this](const QString &event) { calls << QStringLiteral("script ") + event; };
        s.showMessage = [this](const QString &text) { shown << text; };
        s.notice = [this](const QString &text) { shown << text; };
        s.popupMenu = [this](const std::vector<PollMenuItem> &) { return menuChoice; };
        s.showResults = [this](bool show, int) { calls << (show ? QStringLiteral("results") : QStringLiteral("no results")); };
        s.setSettingInMemory = [this](const QString &key, const QString &value) { settings[key] = value; };
        control = std::make_unique<PollControl>(*voting, s);
        bindInstructorRemote(*voting, *control);
        link->DaviderBase(true);
        control->sessionOpened();
        sim().clearTrace();
    }
    void TearDown() override
    {
        control.reset();
        link.reset();
        LinkTest::TearDown();
    }

    // The heartbeat runs for that long; the base is asked for votes every 100 ms of a poll.
    void run(double milliseconds)
    {
        const double end = fw::microseconds() + milliseconds * 1000.0;
        double nextRead = 0;
        while (fw::microseconds() < end) {
            if (const VTDWrapperRef base = link->DaviderBase(false);
                base && context.blnPollStart && fw::microseconds() >= nextRead) {
                link->RequestVotes(base);
                link->ReadVotes(base);
                nextRead = fw::microseconds() + 100000.0;
            }
            control->UIUpdate();
            clock->advance(5);
        }
    }
    // The next press of any start or stop button is outside the double-press guard.
    void later() { clock->advance(3000); }

    const session::VoteRecord *record(PollData *poll, std::int32_t remote)
    {
        return poll->Participants.find(rid::normalisedRemoteID(remote));
    }

    fw::testing::TempDir dir;
    instructor::InstructorContext context;
    QHash<QString, QString> settings;
    std::unique_ptr<CourseRegistrations> registrations;
    std::unique_ptr<Voting> voting;
    std::unique_ptr<VotingDeviceServices> routed;
    AlertedServices *alerted = nullptr;
    std::unique_ptr<PollControl> control;
    std::optional<QString> menuChoice;
    QStringList calls;
    QStringList shown;
    int captures = 0;
};

TEST_F(WholeClassTest, AClassPolledFromStartToEnd)
{
    // A multiple-choice poll from its typed start button, timed down from 20 s.
    control->startTyped(QStringLiteral("Multiple"));
    ASSERT_EQ(control->mode, 1);
    EXPECT_TRUE(sim().model().votingOpen());
    Lecture *session = voting->CurrentSession(false);
    ASSERT_NE(session, nullptr);
    PollData *first = session->poll(-1);
    EXPECT_EQ(first->Name, QStringLiteral("Question 1"));

    run(200);
    sim().model().vote(0x100001, "A");
    sim().model().vote(0x100002, "B");
    run(500);
    sim().model().vote(0x100001, "C"); // a re-vote
    sim().model().vote(0x100003, "D");
    sim().model().instructorPress("B"); // the results, not a vote
    run(1000);
    EXPECT_EQ(control->voteCount(), 3);
    EXPECT_EQ(calls.count(QStringLiteral("results")), 1);

    // The countdown ends the poll; the bar keeps "Polling stopped!" until the delayed restore.
    run(20000);
    EXPECT_EQ(control->mode, -1);
    EXPECT_FALSE(context.blnPollStart);
    EXPECT_FALSE(sim().model().votingOpen());
    EXPECT_TRUE(control->stopMessageShown);
    EXPECT_TRUE(control->restorePending);
    EXPECT_TRUE(control->DelayedClose());
    EXPECT_FALSE(control->stopMessageShown);
    EXPECT_FALSE(control->delayClose());

    // A numeric poll chosen in the type menu and stopped by the instructor's start/stop key;
    // a vote in the same tick as the stop counts.
    later();
    menuChoice = QStringLiteral("123");
    control->popupSingleButtonToolbar();
    EXPECT_EQ(context.VoteType, QStringLiteral("Numeric"));
    EXPECT_EQ(control->startPicture(), QStringLiteral("btn_Start_Num"));
    control->HandleStartPolling_Push();
    ASSERT_EQ(control->mode, 1);
    PollData *second = session->poll(-1);
    run(300);
    sim().model().vote(0x100002, "42");
    run(500);
    later();
    sim().model().vote(0x100003, "7");
    sim().model().instructorPress("A"); // start/stop key: code 1
    run(50);
    EXPECT_EQ(control->mode, -1);
    ASSERT_NE(record(second, 0x100002), nullptr);
    ASSERT_NE(record(second, 0x100003), nullptr) << "the vote of the stop's tick was dropped";
    EXPECT_EQ(record(second, 0x100003)->vote, QStringLiteral("7"));

    // The class ends; the session file holds both polls.
    const QString id = session->lectureID();
    EXPECT_TRUE(control->handleClose_Push());
    EXPECT_FALSE(voting->haveSession());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QStringLiteral(" | ")).toStdString();

    Lecture saved(context, id);
    ASSERT_EQ(saved.pollCount(), 2);
    PollData *p1 = saved.poll(0);
    PollData *p2 = saved.poll(1);
    EXPECT_TRUE(p1->isMultipleChoice());
    EXPECT_TRUE(p2->isNumeric());
    ASSERT_TRUE(p1->StartDate && p1->StopDate);
    EXPECT_LE(*p1->StartDate, *p1->StopDate);
    const session::VoteRecord *ann = record(p1, 0x100001);
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->firstVote, QStringLiteral("A"));
    EXPECT_EQ(ann->vote, QStringLiteral("C"));
    EXPECT_EQ(ann->nTries, 2);
    EXPECT_EQ(p1->uniqueVoteCount(), 3);
    EXPECT_EQ(record(p1, kInstructor), nullptr);
    EXPECT_EQ(p2->uniqueVoteCount(), 2);

    // A picture per question in "Images".
    EXPECT_EQ(captures, 2);
    const QStringList images = QDir(dir.path() + QStringLiteral("/Images")).entryList({QStringLiteral("*_Q*.jpg")});
    EXPECT_EQ(images.size(), 2) << images.join(QLatin1Char(' ')).toStdString();
    const QImage picture(dir.path() + QStringLiteral("/Images/") + id.toUpper() + QStringLiteral("_Q1.jpg"));
    EXPECT_EQ(picture.size(), QSize(1024, 768));

    // The base: each poll's answer mode before it accepts votes, then the stop, and the stop of
    // the class's end; the display written.
    QStringList base;
    for (const QString &c : sent())
        if (c.startsWith(QLatin1String("19")) || c == QLatin1String("11") || c == QLatin1String("12"))
            base << c;
    EXPECT_EQ(base.join(QLatin1Char(',')).toStdString(), "19 66,11,12,19 67,11,12,12");
    EXPECT_TRUE(sent().contains(QStringLiteral("13")) && sent().contains(QStringLiteral("14")));

    // The scripts, in order.
    QStringList scripts;
    for (const QString &call : calls)
        if (call == QLatin1String("script PollStart") || call == QLatin1String("script PollEnd"))
            scripts << call.mid(7);
    EXPECT_EQ(scripts.join(QLatin1Char(' ')).toStdString(), "PollStart PollEnd PollStart PollEnd");
}

// Timed polls of 0:15 whose "PollStart" script shows a box, raised as on the bar: the start's
// press is handed out by the wait of a base read, which the box holds: a heartbeat turn's read
// (the turn is held too) or the bar's base reader's (the turns go on beneath the box). The box
// closes after the poll's end or before it. Votes sent through the base before the end count, in the
// poll and the session file, with the times they were sent (within a beat of the held turn's
// clock); a vote sent after the end is refused by the base and not recorded.
TEST_F(WholeClassTest, VotesSentBeneathAPollStartBoxCountWithTheirTimesAndTheEndClosesTheBase)
{
    struct Case {
        const char *name;
        int boxClosesAtMs;
        bool inReader; // the press came in the bar's base reader's wait, not a turn's
    };
    const Case cases[] = {{"the box open over the end", 20000, false},
                          {"the box closed before the end", 10000, false},
                          {"the reader's read held, the box open over the end", 20000, true}};
    struct Sent {
        std::int32_t remote;
        QString answer;
        int atMs;
        QString reply = {};
        double atSeconds = -1;
    };
    // A beat of the held turn's clock, counted in whole ticks as the poll counts its times.
    constexpr double kBeat = PollingHeartbeat::heldTurnMs / 1000.0 + 1.0 / 60;
    settings[QStringLiteral("Timer")] = QStringLiteral("0:15");
    Lecture *session = voting->CurrentSession(true);
    std::vector<std::vector<Sent>> sentPerCase;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        later();
        std::vector<Sent> votes = {{0x555555, QStringLiteral("A"), 3000},
                                   {0x666666, QStringLiteral("B"), 7000},
                                   {0x777777, QStringLiteral("C"), 17000}};
        PollData *poll = nullptr;
        const auto pollSeconds = [&] { return poll ? double(fw::ticks() - poll->StartTicks) / 60.0 : 0.0; };
        // As the console sends them: to the base, at their time of the poll.
        const auto sendDue = [&] {
            for (Sent &v : votes)
                if (v.atSeconds < 0 && poll && pollSeconds() * 1000 >= v.atMs) {
                    v.atSeconds = pollSeconds();
                    v.reply = sim().execute(QStringLiteral("vote 0x%1 %2").arg(v.remote, 0, 16).arg(v.answer));
                }
        };
        bool heldRead = false;
        control->services.triggerEvent = [&](const QString &event) {
            calls << QStringLiteral("script ") + event;
            if (event != QLatin1String("PollStart"))
                return;
            poll = session->poll(-1);
            heldRead = link->readingVotes();
            // The box's own event loop, as the teacher leaves it open.
            while (pollSeconds() * 1000 < c.boxClosesAtMs) {
                sendDue();
                if (c.inReader)
                    control->UIUpdate(); // the bar's turns, on their timer
                clock->advance(5);
                QCoreApplication::processEvents();
            }
        };
        bool pressed = false;
        QTimer::singleShot(0, [&] {
            pressed = true;
            control->HandleStartPolling_Push();
        });
        for (int i = 0; i < 400 && !pressed; ++i) {
            if (const VTDWrapperRef base = link->DaviderBase(false); base && c.inReader) {
                link->RequestVotes(base);
                link->ReadVotes(base);
            } else {
                control->UIUpdate();
            }
            clock->advance(5);
        }
        ASSERT_TRUE(pressed);
        ASSERT_NE(poll, nullptr);
        EXPECT_TRUE(heldRead) << "the box was not raised inside a base read";
        while (pollSeconds() < 20) {
            sendDue();
            run(50);
        }
        EXPECT_EQ(control->mode, -1);
        EXPECT_FALSE(sim().model().votingOpen());
        for (const Sent &v : votes) {
            SCOPED_TRACE(v.answer.toStdString());
            const session::VoteRecord *r = record(poll, v.remote);
            if (v.atMs > 15000) {
                EXPECT_EQ(v.reply, QStringLiteral("error: voting is closed"));
                EXPECT_EQ(r, nullptr);
                continue;
            }
            EXPECT_TRUE(v.reply.startsWith(QLatin1String("ok vote"))) << v.reply.toStdString();
            EXPECT_NE(r, nullptr) << "not recorded";
            if (!r)
                continue;
            EXPECT_EQ(r->vote, v.answer);
            EXPECT_GE(r->time, v.atSeconds - 1.0 / 60);
            EXPECT_LE(r->time, v.atSeconds + kBeat) << "sent at " << v.atSeconds;
        }
        sentPerCase.push_back(votes);
    }

    // The session file holds each poll's votes with their times.
    const QString id = session->lectureID();
    EXPECT_TRUE(control->handleClose_Push());
    Lecture saved(context, id);
    ASSERT_EQ(saved.pollCount(), int(std::size(cases)));
    for (int i = 0; i < saved.pollCount(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(saved.poll(i)->uniqueVoteCount(), 2);
        for (const Sent &v : sentPerCase[std::size_t(i)]) {
            if (const session::VoteRecord *r = record(saved.poll(i), v.remote); r && v.atMs < 15000) {
                EXPECT_NEAR(r->time, v.atSeconds, kBeat) << v.answer.toStdString();
            }
        }
    }
}

} // namespace

// A base lost in the first poll: the poll stops with every vote it was given, those still in
// the queue included, and the session file holds them before the alert says it is saved.
// Retry with the base back keeps the poll stopped with its votes.
TEST_F(WholeClassTest, ALostBaseStopsTheOpenPollAndSavesItsVotesBeforeTheAlert)
{
    routed->setPollControl(control.get());
    control->startTyped(QStringLiteral("Multiple"));
    ASSERT_EQ(control->mode, 1);
    run(200);
    sim().model().vote(0x100001, "A");
    sim().model().vote(0x100002, "B");
    run(500);
    sim().model().vote(0x100003, "C");
    const VTDWrapperRef base = link->DaviderBase(false);
    ASSERT_TRUE(link->RequestVotes(base));
    ASSERT_TRUE(link->ReadVotes(base)); // queued, not yet handed on
    Lecture *session = voting->CurrentSession(false);
    PollData *poll = session->poll(-1);
    const QString id = session->lectureID();

    int alerts = 0;
    alerted->onAlert = [&] {
        ++alerts;
        EXPECT_FALSE(context.blnPollStart);
        EXPECT_FALSE(poll->running());
        Lecture saved(context, id);
        EXPECT_EQ(saved.pollCount(), 1);
        if (PollData *kept = saved.poll(0)) {
            for (std::int32_t remote : {0x100001, 0x100002, 0x100003})
                EXPECT_NE(record(kept, remote), nullptr) << remote;
        }
        sim().plug();
        return true;
    };
    sim().unplug();
    run(300);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(control->mode, -1);
    EXPECT_FALSE(context.blnPollStart);
    EXPECT_EQ(voting->CurrentSession(false)->pollCount(), 1);
    EXPECT_EQ(poll->uniqueVoteCount(), 3);
}

// A base that comes back at once (a loose plug, a hub's reset) is idle, as after power-on: under
// a poll it is a lost base, told as any loss (the poll stopped and saved first, then "Retry"), and
// no poll is ever shown running on its closed vote. A Start pressed while the search sets the base
// up again is told and leaves no poll running; after the search the next poll opens the base's
// vote at its first Start and takes its votes into the session file.
TEST_F(WholeClassTest, ABasePluggedBackAtOnceUnderAPollIsToldAndTheNextPollTakesVotes)
{
    routed->setPollControl(control.get());
    control->startTyped(QStringLiteral("Multiple"));
    ASSERT_EQ(control->mode, 1);
    run(200);
    sim().model().vote(0x100001, "A");
    run(500);
    const QString id = voting->CurrentSession(false)->lectureID();

    int alerts = 0;
    alerted->onAlert = [&] {
        ++alerts;
        EXPECT_FALSE(context.blnPollStart);
        return true;
    };
    bool pressedDuringSearch = false;
    alerted->onLooking = [&](bool shown) {
        if (!shown || pressedDuringSearch)
            return;
        pressedDuringSearch = true;
        later();
        control->startTyped(QStringLiteral("Multiple"));
        EXPECT_EQ(control->mode, -1);
        EXPECT_FALSE(context.blnPollStart);
    };
    sim().replug();
    run(300);
    EXPECT_EQ(alerts, 1);
    ASSERT_TRUE(pressedDuringSearch);
    EXPECT_TRUE(shown.contains(
        QStringLiteral("Couldn't start polling!\n\nThere was an error comunicating with the Vottle base.")));
    EXPECT_EQ(control->mode, -1);
    EXPECT_FALSE(sim().model().votingOpen());
    {
        Lecture saved(context, id);
        ASSERT_EQ(saved.pollCount(), 1);
        EXPECT_NE(record(saved.poll(0), 0x100001), nullptr);
    }

    later();
    control->startTyped(QStringLiteral("Multiple"));
    ASSERT_EQ(control->mode, 1);
    EXPECT_TRUE(sim().model().votingOpen());
    run(200);
    EXPECT_TRUE(sim().model().vote(0x100002, "B"));
    run(500);
    later();
    control->HandleStopPolling_Push();
    EXPECT_EQ(control->mode, -1);
    EXPECT_TRUE(control->handleClose_Push());
    EXPECT_EQ(alerts, 1);
    Lecture saved(context, id);
    ASSERT_EQ(saved.pollCount(), 2);
    EXPECT_NE(record(saved.poll(1), 0x100002), nullptr);
}

// A base lost during a self-paced test, met by the acquisition itself or (the base reset
// meanwhile) by the bar's AlertNoBase: the answers queued so far are in the session file and
// the test still runs when its own one-button notice is shown, once; the test then ends
// through the bar's stop, which finds no base and opens no second notice.
class SelfPacedBaseLossTest : public WholeClassTest, public testing::WithParamInterface<bool>
{
};

TEST_P(SelfPacedBaseLossTest, ShowsTheTestsNoticeAndThenEndsTheTest)
{
    const bool reset = GetParam();
    routed->setPollControl(control.get());
    control->view.showStartWindow = [this] { context.blnSelfPacedRunning = false; }; // as it opens
    context.blnSelfPacedRunning = true;
    Lecture *session = voting->CurrentSession(true);
    for (int i = 0; i < 3; ++i)
        session->newPoll(QString(), QString());
    later();
    control->HandleStartPolling_Push();
    ASSERT_TRUE(context.blnPollStart);
    session->voteQueue.append(0x100001, QStringLiteral("B^2")); // as the base reader queues it
    const QString id = session->lectureID();

    alerted->onAlert = [&] {
        EXPECT_TRUE(context.blnSelfPacedRunning);
        EXPECT_TRUE(voting->haveSession()); // over the command bar, which is still open
        Lecture saved(context, id);
        PollData *second = saved.poll(1);
        EXPECT_TRUE(second && record(second, 0x100001)) << "not saved before the notice";
        return false;
    };
    sim().unplug();
    if (reset)
        link->ResetBase();
    run(300);
    EXPECT_EQ(alerted->kinds, QList<DeviceServices::AlertKind>({DeviceServices::AlertKind::SelfPaced}));
    EXPECT_FALSE(link->quiting);
    EXPECT_TRUE(context.blnBaseIsLost);
    EXPECT_FALSE(context.blnPollStart);
    EXPECT_FALSE(voting->haveSession()); // the test ended with its class
    Lecture saved(context, id);
    ASSERT_EQ(saved.pollCount(), 3);
    ASSERT_NE(record(saved.poll(1), 0x100001), nullptr);
    EXPECT_EQ(record(saved.poll(1), 0x100001)->vote, QStringLiteral("B"));
    context.blnSelfPacedRunning = false;
}

INSTANTIATE_TEST_SUITE_P(EitherEntry, SelfPacedBaseLossTest, testing::Bool());

// A class run from a question list, ended with the close box, then a self-paced test of three
// questions without a key: the list went with its class. The test's polls are its own (no title,
// type or correct answer of the list's), the base takes the students' letters in the test's
// answer mode, and no panel comes back: neither at the test's start, when the bar's question-list
// timer comes due, nor later.
TEST_F(WholeClassTest, AQuestionListGoesWithItsClassAndASelfPacedTestAfterItKeepsItsOwnQuestions)
{
    // The program's panel, as poll control sees it: shown with the list's questions at the row
    // after the polls so far, and each row chosen handing the poll its type.
    PollControl::ListQuestion capital, pick, number;
    capital.title = QStringLiteral("Capital");
    capital.answer = QStringLiteral("A");
    pick.title = QStringLiteral("Pick");
    pick.points = {QStringLiteral("2"), QStringLiteral("1"), QString(), QString(), QString()};
    number.title = QStringLiteral("Number");
    number.type = QStringLiteral("NUMERIC");
    number.correctAnswers = {QStringLiteral("3.14")};
    number.correctPoints = {1};
    const std::vector<PollControl::ListQuestion> list = {capital, pick, number};
    int panelsShown = 0, panelsClosed = 0;
    control->services.selectPanelQuestion = [this](int row) {
        context.VoteType = control->panel.questions[std::size_t(row)].type == QLatin1String("NUMERIC")
                               ? QStringLiteral("Numeric")
                               : QStringLiteral("Multiple");
    };
    control->services.showQuestionListPanel = [&] {
        ++panelsShown;
        control->questionListPanelOpen = true;
        control->panel.questions = list;
        control->panel.shown = true;
        control->selectPanelQuestion(std::min(voting->CurrentSession(true)->pollCount(), int(list.size()) - 1));
    };
    control->services.closeQuestionListPanel = [&] {
        if (!control->questionListPanelOpen)
            return;
        ++panelsClosed;
        control->questionListPanelOpen = false;
        control->panel = {};
    };

    // The class: the bar's timer hands the chosen list over and the panel opens; two polls.
    control->chosenQuestionList = dir.path() + QStringLiteral("/QuestionList.csv");
    control->tmrQuestionInformation_Action();
    ASSERT_EQ(panelsShown, 1);
    Lecture *session = voting->CurrentSession(true);
    for (const char *answer : {"B", "A"}) {
        later();
        control->HandleStartPolling_Push();
        ASSERT_EQ(control->mode, 1);
        run(300);
        EXPECT_TRUE(sim().model().vote(0x100001, QLatin1String(answer)));
        run(300);
        later();
        control->HandleStopPolling_Push();
        ASSERT_EQ(control->mode, -1);
    }
    EXPECT_EQ(session->poll(0)->Name, QStringLiteral("Capital  "));
    EXPECT_EQ(session->poll(1)->Name, QStringLiteral("Pick  "));
    EXPECT_EQ(session->poll(1)->Points[1], 2.0);
    EXPECT_EQ(control->panel.selected, 2); // "Number" is next
    const QString classID = session->lectureID();
    EXPECT_TRUE(control->handleClose_Push());
    EXPECT_EQ(panelsClosed, 1) << "the panel stayed open after its class";

    // The self-paced test, in a later minute, started as the program starts it; the bar's
    // question-list timer comes due within the start's waits.
    clock->advance(120000);
    context.intQuestionCounter = 0; // as the start window opens
    control->sessionOpened();
    control->services.confirmEndSelfPaced = [](const QString &, const QString &) { return true; };
    control->view.showStartWindow = [this] { context.blnSelfPacedRunning = false; }; // as it opens
    context.SelfPacedObject = std::make_unique<session::SelfPaced>();
    context.SelfPacedObject->NumberofQuestions = 3;
    instructor::SelfPacedRunServices selfPaced;
    selfPaced.setVoteType = [this](const QString &type) { context.VoteType = type; };
    selfPaced.runBaseless = [] { return false; };
    selfPaced.enableQuiz = [this](int questions, int) {
        context.selfPacedQuestions = questions;
        link->EnableAlphaNumericQuiz(link->DaviderBase(true));
    };
    selfPaced.setSelfPacedRunning = [this](bool on) { context.blnSelfPacedRunning = on; };
    selfPaced.currentSession = [this] { return voting->CurrentSession(true); };
    selfPaced.answerKeyCount = [] { return 0; };
    selfPaced.startPolling = [this] {
        control->tmrQuestionInformation_Action();
        control->HandleStartPolling_Push();
    };
    selfPaced.random100 = [] { return 7; };
    later();
    instructor::runSelfPaced(*context.SelfPacedObject, selfPaced);
    ASSERT_TRUE(context.blnPollStart);
    Lecture *test = voting->CurrentSession(false);
    ASSERT_NE(test, nullptr);
    ASSERT_NE(test->lectureID(), classID);
    EXPECT_EQ(panelsShown, 1) << "the list's panel came back with the test";
    EXPECT_EQ(context.VoteType, QStringLiteral("Alpha"));
    EXPECT_NE(sim().model().answerMode(), 0x67) << "the base took the list's numeric mode";

    const std::int32_t remotes[] = {0x100001, 0x100002, 0x100003};
    const char *answers[] = {"B", "C", "A"};
    run(300);
    for (int q = 0; q < 3; ++q) {
        const QString reply = sim().execute(
            QStringLiteral("vote 0x%1 %2 %3").arg(remotes[q], 0, 16).arg(QLatin1String(answers[q])).arg(q + 1));
        EXPECT_TRUE(reply.startsWith(QLatin1String("ok vote"))) << reply.toStdString();
    }
    run(500);
    const QString id = test->lectureID();
    later();
    control->btnStopClick();
    EXPECT_FALSE(voting->haveSession());
    context.blnSelfPacedRunning = false;

    // The test's file: its three questions as the test made them, with the letters voted.
    Lecture saved(context, id);
    ASSERT_EQ(saved.pollCount(), 3);
    for (int q = 0; q < 3; ++q) {
        SCOPED_TRACE(q + 1);
        const PollData *poll = saved.poll(q);
        EXPECT_EQ(poll->Name, QStringLiteral("Question ") + QString::number(q + 1));
        EXPECT_TRUE(poll->isAlpha()) << poll->PollType.toStdString();
        EXPECT_TRUE(poll->CorrectAnswersV2.isEmpty());
        const session::VoteRecord *r = record(saved.poll(q), remotes[q]);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->vote, QLatin1String(answers[q]));
    }
    const QByteArray file =
        fw::readBytes(fw::FolderItem(dir.path() + QStringLiteral("/SessionData/") + id + QStringLiteral(".csv")))
            .valueOr(QByteArray());
    EXPECT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains("Number  ") || file.contains("|NU|") || file.contains("3.14")) << file.toStdString();
    EXPECT_EQ(panelsShown, 1);
}

// The stop button's double-press guard counts from the start press, not from the end of the
// base's opening (which takes a while on the first poll): a stop pressed well after the start
// is carried out.
TEST_F(WholeClassTest, AStopPressedAfterTheGuardStopsTheFirstPoll)
{
    const std::int32_t pressed = fw::ticks();
    control->startTyped(QStringLiteral("Multiple"));
    ASSERT_EQ(control->mode, 1);
    const std::int32_t opened = fw::ticks();
    ASSERT_GT(opened - pressed, 0) << "the opening took no time: the test shows nothing";
    run(20);
    clock->advance(std::max(0, pressed + 95 - fw::ticks()) * 1000 / 60 + 20);
    ASSERT_GE(fw::ticks() - pressed, 90);
    control->stopButton();
    EXPECT_EQ(control->mode, -1);
    EXPECT_FALSE(context.blnPollStart);
}

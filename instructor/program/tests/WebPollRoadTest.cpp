// A web class through poll control against the simulated web polling service: polls started
// and stopped from the bar, web answers collected during a poll, at its stop, after it and at
// the end of the class, and the session file read back. The service may answer the end of
// the session without its ID, and may go away in the middle of a poll.
#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"
#include "instructor/web/WebClient.h"
#include "instructor/web/WebPollFlow.h"
#include "tools/webpolling-sim/WebPollingSim.h"

#include "common/session/tests/CourseFixture.h"

#include "framework/core/Clock.h"
#include "framework/crypto/SecretStore.h"

#include <QTemporaryDir>

namespace {

namespace mg = modGeneralFunctions;
using instructor::Lecture;
using websim::WebPollingSim;

const QString kNetworkError = QStringLiteral(
    "Vottle GO Network Connection Error\n\nA network connection error occurred during polling for this question and some "
    "Vottle GO votes may have been lost. Check your connection and re-poll this question if you have students using "
    "Vottle GO.");

QString student(int n) { return QStringLiteral("W%1").arg(n, 11, 10, QLatin1Char('0')); }

class WebPollRoadTest : public sessiontest::CourseFixtureOf<instructor::InstructorContext>
{
protected:
    WebPollRoadTest() : sim(testserver::sharedTestCa().ca, websim::Store::sample(3)), voting(context) {}

    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        ASSERT_FALSE(sim.writeSetup(programFolder.path()).isEmpty());
        context.RunBaseless = true;
        settings[QStringLiteral("TimerMode")] = QStringLiteral("Up");
        settings[QStringLiteral("EnableWebVoting")] = QStringLiteral("TRUE");

        // The client as the program installs it.
        mg::WebClientContext web;
        web.courseSetting = [this](const QString &key) { return settings.value(key); };
        web.courseName = [] { return QStringLiteral("Bio"); };
        web.currentSession = [this] { return voting.CurrentSession(true); };
        web.state = &context;
        client = std::make_unique<mg::WebClient>(
            web::WebVotingConfig(fw::FolderItem(programFolder.path()), web::ConfigProfile::instructor(), &secrets), web,
            testserver::sharedTestCa().caFile);
        ASSERT_TRUE(client->config().SaveInstructorDetails(WebPollingSim::sampleTeacherEmail(),
                                                           WebPollingSim::sampleTeacherPassword(), true));
        mg::setClient(client.get());
        mg::StudentWebPolling.clear();
        mg::tempDisableGO = false;
        mg::blnPlayAsSat = false;
        context.postTotals = [this] { client->postTotals(); };
        mg::WebVoteCollector::Hooks &pass = client->collector().hooks;
        pass.pollRunning = [this] { return context.blnPollStart; };
        pass.pollNumber = [this] {
            const Lecture *s = voting.CurrentSession(false);
            return s ? s->pollIndex + 1 : 0;
        };
        pass.checkNetwork = [this] { return settings.value(QStringLiteral("CheckNetworkInPolling")) == QLatin1String("True"); };
        mg::WebLateCollector &late = client->lateCollector();
        late.pollRunning = [this] { return context.blnPollStart; };
        late.currentSession = [this] { return voting.CurrentSession(true); };
        late.finished = [this](bool changed) {
            if (Lecture *s = voting.CurrentSession(false); changed && s)
                s->save(QString(), QString());
        };

        // Poll control with the program's web services and no base.
        PollControl::Services s;
        s.showMessage = [this](const QString &text) {
            shown << text;
            clock.advance(messageSeconds * 1000); // the teacher reads it
        };
        s.webStartPoll = [](int number) { return mg::service().startPoll(number); };
        s.webEndPoll = [](int number) { return mg::service().endPoll(number); };
        s.webErrorsLogged = [] { return mg::service().strErrorLogged(); };
        s.webEndSession = [] { mg::service().endSession(); };
        control = std::make_unique<PollControl>(voting, s);
        control->sessionOpened();
        // The start window opens the web session.
        ASSERT_TRUE(mg::WsStartSession(mg::sessionPayload(QStringLiteral("Bio"))));
    }
    void TearDown() override
    {
        control.reset();
        mg::setClient(nullptr);
        mg::StudentWebPolling.clear();
        mg::WsSessionID.clear();
    }

    void start()
    {
        clock.advance(3000);
        control->HandleStartPolling_Push();
        ASSERT_EQ(control->mode, 1);
    }
    void stop()
    {
        clock.advance(3000);
        control->HandleStopPolling_Push();
        ASSERT_EQ(control->mode, -1);
    }
    void answer(int n, const QString &vote) { sim.command(QStringLiteral("answer %1 %2").arg(student(n), vote)); }
    // The web answers of the first poll in the session file as saved: "1=A 2=B" (student=vote).
    std::string saved(const QString &lectureID)
    {
        Lecture file(context, lectureID);
        QStringList out;
        for (int n = 1; n <= 3 && file.pollCount() > 0; ++n)
            if (const session::VoteRecord *r = file.poll(0)->Participants.find(QLatin1Char('#') + student(n)))
                out << QStringLiteral("%1=%2").arg(n).arg(r->vote);
        return out.join(QLatin1Char(' ')).toStdString();
    }

    fw::ScopedVirtualClock clock;
    WebPollingSim sim;
    QTemporaryDir programFolder;
    fw::crypto::MemorySecretStore secrets;
    std::unique_ptr<mg::WebClient> client;
    Voting voting;
    std::unique_ptr<PollControl> control;
    QStringList shown;
    int messageSeconds = 0;
};

// A student's first answer may come at the stop, after it (the late collection) or only at the
// end of the class (the final collection); each is in the session file, also when the service
// answers the end of the session without the session's ID (the parameter: the reply has it).
class WebAnswersReachTheFile : public WebPollRoadTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(WebAnswersReachTheFile, AtTheStopAfterItAndAtTheEndOfTheClass)
{
    const QString webSession = mg::WsSessionID;
    start();
    const QString id = voting.CurrentSession(false)->lectureID();
    answer(1, QStringLiteral("A"));
    stop(); // the stop's last fetch records it; the stop saves
    EXPECT_EQ(saved(id), "1=A");

    answer(2, QStringLiteral("B")); // after the stop
    client->lateCollector().run();
    client->lateCollector().run(); // the second and last late collection finds nothing new
    EXPECT_EQ(saved(id), "1=A 2=B");

    answer(3, QStringLiteral("C")); // only the final collection finds it
    if (!GetParam())
        sim.command(QStringLiteral("fault EndSessionMAC=noid,times:1"));
    EXPECT_TRUE(control->handleClose_Push());
    EXPECT_FALSE(sim.store().session(webSession)->open);
    EXPECT_EQ(saved(id), "1=A 2=B 3=C");
    EXPECT_TRUE(shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(EndReply, WebAnswersReachTheFile, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "WithID" : "WithoutID"; });

// The service goes away during a poll (the collection's test of the connection fails) and is
// back by the stop: the stop tells the teacher once, and the next poll's stop does not.
TEST_F(WebPollRoadTest, AServiceUnreachableDuringThePollIsToldAtItsStopOnce)
{
    settings[QStringLiteral("CheckNetworkInPolling")] = QStringLiteral("True");
    start();
    answer(1, QStringLiteral("A"));
    sim.goDown();
    client->collector().thNetvottle_Run();
    ASSERT_FALSE(client->strErrorLogged()->isEmpty());
    EXPECT_TRUE(client->strErrorLogged()->first().startsWith(QStringLiteral("Ping Error Log: ")));
    ASSERT_TRUE(sim.comeBack());
    stop();
    EXPECT_EQ(shown, QStringList({kNetworkError}));
    EXPECT_TRUE(client->strErrorLogged()->isEmpty());
    EXPECT_NE(voting.CurrentSession(false)->poll(0)->Participants.find("#" + student(1)), nullptr); // the end was confirmed

    start();
    client->collector().thNetvottle_Run();
    stop();
    EXPECT_EQ(shown.size(), 1);
}

// The service is gone from the middle of poll 1 until after its stop: the stop's end, and the
// totals of the save after it, go once the service answers again (before poll 2 opens), and the
// poll stops when Stop was pressed, not when the teacher had read the error.
TEST_F(WebPollRoadTest, WhatTheServiceMissedWhileGoneGoesWhenItIsBack)
{
    context.blnShowingCommandBar = true; // each save posts the totals
    start();
    const QString webSession = mg::WsSessionID;
    answer(1, QStringLiteral("A"));
    client->collector().thNetvottle_Run();
    sim.goDown();
    messageSeconds = 32;
    clock.advance(3000);
    const fw::Date pressed = fw::Date::now();
    control->HandleStopPolling_Push();
    ASSERT_EQ(shown, QStringList({kNetworkError}));
    Lecture *lecture = voting.CurrentSession(false);
    ASSERT_TRUE(lecture->poll(0)->StopDate);
    EXPECT_EQ(lecture->poll(0)->StopDate->totalSeconds(), pressed.totalSeconds());
    EXPECT_TRUE(client->backlog().owesEnd(webSession, 1));
    EXPECT_TRUE(client->backlog().owesTotals(webSession, 1)); // the stop's save could not post them

    ASSERT_TRUE(sim.comeBack());
    EXPECT_TRUE(sim.store().session(webSession)->polls[1].open);
    messageSeconds = 0;
    start();
    const websim::Session *onService = sim.store().session(webSession);
    EXPECT_FALSE(onService->polls[1].open);
    EXPECT_EQ(onService->currentPoll, 2);
    ASSERT_FALSE(onService->totals.isEmpty());
    EXPECT_TRUE(onService->totals.first().contains("IdX=\"1\""));
    EXPECT_TRUE(client->backlog().empty());
}

} // namespace

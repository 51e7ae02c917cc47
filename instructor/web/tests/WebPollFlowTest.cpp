#include "instructor/web/WebPollFlow.h"

#include "framework/crypto/SecretStore.h"
#include "framework/rt/Thread.h"
#include "instructor/session/tests/LectureTestSupport.h"
#include "instructor/web/WebClient.h"
#include "tools/webpolling-sim/WebPollingSim.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace mg = modGeneralFunctions;
using websim::WebPollingSim;

TEST(WebPollFlow, MergeTable)
{
    std::vector<instructor::webpolling> pending;
    // Both recorded by the heartbeat already: a changed answer loses its mark, a kept one not.
    pending.push_back({QStringLiteral("1"), 1, QStringLiteral("Ann"), QStringLiteral("A"), true});
    pending.push_back({QStringLiteral("1"), 1, QStringLiteral("Old"), QStringLiteral("B"), true});
    const QString doc = QStringLiteral(
        "  <Session ID=\"S1\">"
        "<Poll IdX=\"2\" StudentID=\"ann\" Vote=\" C \" Attempts=\"2\"/>"   // case-blind: Ann's record
        "<Poll IdX=\"2\" StudentID=\"Bob\" Vote=\"A\" Attempts=\"1\"/>"
        "<Poll IdX=\"2\" StudentID=\"Bob\" Vote=\"D\" Attempts=\"2\"/>"     // the later one wins
        "<Poll IdX=\"2\" StudentID=\"Old\" Vote=\"  \" Attempts=\"3\"/>"    // blank: kept as it was
        "<Poll IdX=\"02\" StudentID=\"Zed\" Vote=\"A\" Attempts=\"1\"/>"    // IdX compared as text
        "<Poll IdX=\"1\" StudentID=\"Cy\" Vote=\"A\" Attempts=\"1\"/>"      // another poll
        "</Session>\n");
    EXPECT_EQ(mg::mergeVotes(doc, QStringLiteral(" S1 "), 2, pending), 3);
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].RemoteID, QStringLiteral("Ann"));
    EXPECT_EQ(pending[0].Vote, QStringLiteral("C"));
    EXPECT_EQ(pending[0].nTries, QStringLiteral("2"));
    EXPECT_EQ(pending[0].QuestionIDX, 2);
    EXPECT_FALSE(pending[0].recorded);
    EXPECT_EQ(pending[1].Vote, QStringLiteral("B"));
    EXPECT_TRUE(pending[1].recorded);
    EXPECT_EQ(pending[2].RemoteID, QStringLiteral("Bob"));
    EXPECT_EQ(pending[2].Vote, QStringLiteral("D"));

    // Another session's document, or text that does not read, merges nothing.
    const QString bad[] = {QStringLiteral("<Session ID=\"S2\"><Poll IdX=\"2\" StudentID=\"X\" Vote=\"A\"/></Session>"),
                           QStringLiteral("<Session ID=\"S1' or '1'='1\"><Poll IdX=\"2\" StudentID=\"X\" Vote=\"A\"/></Session>"),
                           QStringLiteral("Error: not xml"), QString(),
                           QStringLiteral("<!DOCTYPE S [<!ENTITY a \"b\">]><Session ID=\"S1\"/>")};
    for (const QString &b : bad)
        EXPECT_EQ(mg::mergeVotes(b, QStringLiteral("S1"), 2, pending), 0) << b.toStdString();
    EXPECT_EQ(pending.size(), 3u);

    const char *ids[][2] = {{"12", "#12"}, {" #a#b ", "#ab"}, {"", "#"}};
    for (const auto &c : ids)
        EXPECT_EQ(mg::webId(QString::fromLatin1(c[0])), QString::fromLatin1(c[1]));
}

class WebClassTest : public lecturetest::LectureFixture
{
protected:
    WebClassTest() : sim(testserver::sharedTestCa().ca, websim::Store::sample(3)) {}
    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        ASSERT_FALSE(sim.writeSetup(dir.path()).isEmpty());
        mg::WebClientContext web;
        web.courseSetting = [](const QString &key) {
            return key == QLatin1String("EnableWebVoting") ? QStringLiteral("TRUE") : QString();
        };
        web.courseName = [] { return QStringLiteral("Bio"); };
        web.currentSession = [this] { return current; };
        web.state = &context;
        web.voteCounted = [this] { ++counted; };
        web.showMessage = [this](const QString &m, const QString &) { told << m; };
        client = std::make_unique<mg::WebClient>(web::WebVotingConfig(fw::FolderItem(dir.path()), web::ConfigProfile::instructor(), &store), web,
                                                 testserver::sharedTestCa().caFile);
        ASSERT_TRUE(client->config().SaveInstructorDetails(WebPollingSim::sampleTeacherEmail(), WebPollingSim::sampleTeacherPassword(), true));
        mg::setClient(client.get());
        mg::StudentWebPolling.clear();
        mg::tempDisableGO = false;
        mg::blnPlayAsSat = false;
        ASSERT_TRUE(mg::WsStartSession(mg::sessionPayload(QStringLiteral("Bio"))));
    }
    void TearDown() override
    {
        mg::setClient(nullptr);
        mg::StudentWebPolling.clear();
    }

    WebPollingSim sim;
    QTemporaryDir dir;
    fw::crypto::MemorySecretStore store;
    std::unique_ptr<mg::WebClient> client;
    int counted = 0;
    QStringList told;
};

TEST_F(WebClassTest, APollOpensCollectsAndStopsWithTheLastAnswers)
{
    instructor::Lecture &lecture = newSession();
    instructor::PollData *poll = lecture.newPoll(QStringLiteral("Q <1> & \"x\""), QString());
    ASSERT_TRUE(poll);
    context.blnPollStart = true;
    EXPECT_TRUE(client->startPoll(lecture.pollIndex + 1));
    const auto *opened = sim.store().session(mg::WsSessionID);
    ASSERT_TRUE(opened && opened->polls.contains(1));
    EXPECT_EQ(opened->polls[1].attributes.value(QStringLiteral("QuestionName")), QStringLiteral("Q <1> & \"x\""));
    EXPECT_EQ(opened->polls[1].attributes.value(QStringLiteral("AnonPoll")), QStringLiteral("FALSE"));

    // A pass during the poll fills the pending list.
    sim.command(QStringLiteral("answer W00000000001 B"));
    sim.command(QStringLiteral("answer W00000000002 C"));
    client->collector().hooks.pollRunning = [] { return true; };
    client->collector().hooks.pollNumber = [&lecture] { return lecture.pollIndex + 1; };
    client->collector().thNetvottle_Run();
    ASSERT_EQ(mg::StudentWebPolling.size(), 2u);
    EXPECT_FALSE(mg::isThreadRunning);

    // Recorded during the poll (as the heartbeat's tick does): W00000000001 only.
    lecture.recordVote(QStringLiteral("B"), mg::webId(QStringLiteral("W00000000001")), 1, -1, 0, 0);
    // A late change and a blank one arrive before the stop.
    sim.command(QStringLiteral("answer W00000000003 A"));
    sim.store().answer(*sim.store().session(mg::WsSessionID), 1, QStringLiteral("W00000000009"), QStringLiteral("  "));
    const std::optional<int> recorded = client->endPoll(1);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(*recorded, 2); // W00000000002 and W00000000003; W00000000001 unchanged, W00000000009 blank
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(poll->uniqueVoteCount(), 3);
    EXPECT_EQ(poll->Participants.find(QStringLiteral("#W00000000009")), nullptr);
    EXPECT_FALSE(sim.store().session(mg::WsSessionID)->polls[1].open);

    // A refused end: none, nothing fetched.
    sim.command(QStringLiteral("fault EndPollingMAC=nomessage,times:1"));
    EXPECT_FALSE(client->endPoll(1));
    EXPECT_EQ(mg::WsError, mg::kServerRefused);

    // The end of the session keeps the ID, and its final collection brings in an answer that
    // came after the stop.
    const QString id = mg::WsSessionID;
    sim.command(QStringLiteral("answer W00000000001 D")); // late
    QList<bool> closing;
    client->context().closingWindow = [&](bool shown) { closing << shown; };
    client->endSession();
    EXPECT_EQ(closing, (QList<bool>{true, false}));
    EXPECT_EQ(mg::WsSessionID, id);
    EXPECT_FALSE(sim.store().session(id)->open);
    EXPECT_EQ(poll->Participants.find(QStringLiteral("#W00000000001"))->vote, QStringLiteral("D"));
}

TEST_F(WebClassTest, LateAnswersAndTotals)
{
    instructor::Lecture &lecture = newSession();
    EXPECT_FALSE(mg::collectLateVotes(lecture)); // no poll yet: no fetch
    instructor::PollData *first = lecture.newPoll(QStringLiteral(" <Q1> & \"a\""), QString());
    context.blnPollStart = true;
    ASSERT_TRUE(client->startPoll(1));
    sim.command(QStringLiteral("answer W00000000001 A"));
    ASSERT_TRUE(client->endPoll(1));
    context.blnPollStart = false;

    // The collection thread's first pass after the stop hands over to the late collection.
    client->collector().hooks.pollRunning = [] { return false; };
    client->collector().thNetvottle_Run();
    EXPECT_TRUE(client->lateCollector().armed());

    // An answer that comes after the stop: recorded into its poll once; at most two collections.
    sim.store().answer(*sim.store().session(mg::WsSessionID), 1, QStringLiteral("W00000000002"), QStringLiteral("E"));
    QList<bool> finished;
    client->lateCollector().currentSession = [&lecture] { return &lecture; };
    client->lateCollector().finished = [&](bool changed) { finished << changed; };
    for (int i = 0; i < 3; ++i)
        client->lateCollector().run();
    EXPECT_EQ(finished, (QList<bool>{true, false}));
    EXPECT_EQ(first->uniqueVoteCount(), 2);

    // The totals of the current poll, its name escaped once.
    first->Counts = {0, 1, 0, 0, 0, 1};
    first->setCorrectAnswer(3);
    EXPECT_EQ(mg::totalsDocument(lecture),
              QStringLiteral("<Session ID =\"%1\"><Cd ID=\"%1\" IdX=\"1\" qName=\" &lt;Q1&gt; &amp; &quot;a&quot;\" A=\"1\" B=\"0\" C=\"0\" "
                             "D=\"0\" E=\"1\" CorrectAnswer=\"C\"/></Session>")
                  .arg(mg::WsSessionID));
    mg::postTotals(&lecture, false);
    EXPECT_TRUE(sim.store().session(mg::WsSessionID)->totals.isEmpty());
    client->postTotals();
    EXPECT_EQ(sim.store().session(mg::WsSessionID)->totals.size(), 1);
}

TEST_F(WebClassTest, TheStopWaitsOnTheMainStackWhileACollectionPassRuns)
{
    instructor::Lecture &lecture = newSession();
    lecture.newPoll(QStringLiteral("Q1"), QString());
    context.blnPollStart = true;
    client->collector().hooks.pollRunning = [] { return true; };
    client->collector().hooks.pollNumber = [] { return 1; };
    ASSERT_TRUE(client->startPoll(1)); // starts a pass on its thread
    sim.answerAll({QStringLiteral("A")});
    sim.command(QStringLiteral("fault FetchVotesMAC=delay:150"));
    for (int i = 0; i < 5; ++i) {
        client->collector().start();
        fw::sleepCurrent(20);
        sim.command(QStringLiteral("fault EndPollingMAC=delay:70"));
        EXPECT_TRUE(client->endPoll(1));
    }
}

TEST_F(WebClassTest, ASatelliteFollowsTheHost)
{
    mg::gSatInstCode = QStringLiteral("INST-2002");
    mg::gSatCourseName = QStringLiteral("Physics 101 & Lab");
    mg::SatelliteFollower follower;
    follower.tell = [this](const QString &m) { told << m; };

    EXPECT_EQ(follower.tick().state, HostPoll::State::SessionGone); // not in session
    sim.command(QStringLiteral("host"));
    EXPECT_EQ(follower.tick().state, HostPoll::State::NotPolling);
    EXPECT_FALSE(follower.sessionID().isEmpty());
    sim.command(QStringLiteral("hostpoll 1 0:45 down"));
    HostPoll p = follower.tick();
    EXPECT_EQ(p.state, HostPoll::State::Polling);
    EXPECT_EQ(p.question, 1);
    EXPECT_EQ(p.timer, QStringLiteral("0:45"));
    EXPECT_EQ(p.timerMode, QStringLiteral("Down"));
    EXPECT_TRUE(mg::WsSendSatelliteVotes(QStringLiteral("1"), follower.sessionID(), QStringLiteral("0A1B2C3D,B")));
    EXPECT_EQ(sim.store().session(follower.sessionID())->answers.size(), 1);

    // A second hosted poll, then two missed replies change nothing; the third ends the class.
    sim.command(QStringLiteral("hoststop"));
    sim.command(QStringLiteral("hostpoll 2"));
    EXPECT_EQ(follower.tick().question, 2);
    sim.command(QStringLiteral("fault InSessionMAC=status:503"));
    told.clear();
    EXPECT_EQ(follower.tick().state, HostPoll::State::Unchanged);
    EXPECT_EQ(follower.tick().state, HostPoll::State::Unchanged);
    EXPECT_EQ(follower.tick().state, HostPoll::State::SessionGone);
    EXPECT_EQ(told.size(), 1);
}

} // namespace

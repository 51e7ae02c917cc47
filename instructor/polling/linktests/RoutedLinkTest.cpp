// The base link's vote readers with the vote routing behind them: what a simulated base
// reports ends up in the current session's running poll, and the instructor's presses become
// commands.
#include "instructor/device/tests/LinkFixture.h"

#include "instructor/device/InstructorRemoteID.h"
#include "instructor/polling/BaseDisplay.h"
#include "instructor/polling/PollingHeartbeat.h"
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"

#include "framework/testing/TempDir.h"

namespace {

namespace rid = DaviderChecksum::instructor;

// The routing's services, with the lost-base alert answered "Retry" once a test says so
// ("Quit" otherwise).
struct AnsweredServices : VotingDeviceServices {
    using VotingDeviceServices::VotingDeviceServices;
    bool retry = false;
    bool lostBaseAlert(AlertKind, bool) override { return retry; }
};

class RoutedLinkTest : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        context.rootFolder = fw::FolderItem(dir.path());
        context.settings = [](const QString &key) -> std::optional<QString> {
            if (key == QLatin1String("InstructorRemote"))
                return QStringLiteral("12ABCD74");
            return std::nullopt;
        };
        Voting::Hooks hooks;
        hooks.btnDisplayHistogramClick = [this] { commands << QStringLiteral("histogram"); };
        voting = std::make_unique<Voting>(context, hooks);
        routed = std::make_unique<AnsweredServices>(*voting);
        link = std::make_unique<DaviderExtensions>(&bindings(), context, *routed);
    }
    void TearDown() override
    {
        link.reset();
        LinkTest::TearDown();
    }
    // A base of the generation accepting votes for a running multiple-choice poll.
    std::pair<VTDWrapperRef, instructor::PollData *> polling(basesim::Generation generation)
    {
        sim().model().setGeneration(generation);
        VTDWrapperRef base = initialised();
        instructor::PollData *poll = voting->CurrentSession(true)->newPoll(QStringLiteral("Q|MC|"), QString());
        poll->start();
        context.VoteType = QStringLiteral("Multiple");
        context.blnPollStart = true;
        EXPECT_TRUE(link->startedAcceptingVotes(base));
        return {base, poll};
    }
    QString voteOf(instructor::PollData *poll, std::int32_t remote)
    {
        const session::VoteRecord *record = poll->Participants.find(rid::normalisedRemoteID(remote));
        return record ? record->vote : QStringLiteral("(none)");
    }

    fw::testing::TempDir dir;
    instructor::InstructorContext context;
    std::unique_ptr<Voting> voting;
    std::unique_ptr<AnsweredServices> routed;
    QStringList commands;
};

TEST_F(RoutedLinkTest, NewerBaseVotesReachThePollThroughTheSessionQueue)
{
    auto [base, poll] = polling(basesim::Generation::Newer);
    EXPECT_EQ(context.BASEVERSION, 87); // the generation the link learnt, seen by all
    EXPECT_FALSE(context.IsOldBase());
    sim().model().vote(0x123456, "B");
    sim().model().vote(0x100001, "D");
    sim().model().instructorPress("B");
    ASSERT_TRUE(link->RequestVotes(base));
    ASSERT_TRUE(link->ReadVotes(base));
    // The instructor's press is a command at once; the students' votes wait in the queue.
    EXPECT_EQ(commands, QStringList({"histogram"}));
    EXPECT_EQ(voting->CurrentSession(false)->voteQueue.count(), 2);
    EXPECT_EQ(poll->uniqueVoteCount(), 0);
    routed->drainVoteQueue();
    EXPECT_EQ(voteOf(poll, 0x123456), QStringLiteral("B"));
    EXPECT_EQ(voteOf(poll, 0x100001), QStringLiteral("D"));
    EXPECT_EQ(voteOf(poll, 0x12ABCD), QStringLiteral("(none)"));
}

TEST_F(RoutedLinkTest, MiddleBaseVotesReachThePollAtOnce)
{
    auto [base, poll] = polling(basesim::Generation::Middle);
    sim().model().vote(0x100001, "A");
    sim().model().vote(0x100002, "C");
    ASSERT_TRUE(link->RequestVotes(base));
    ASSERT_TRUE(link->ReadVotes(base));
    EXPECT_EQ(voting->CurrentSession(false)->voteQueue.count(), 0);
    EXPECT_EQ(voteOf(poll, 0x100001), QStringLiteral("A"));
    EXPECT_EQ(voteOf(poll, 0x100002), QStringLiteral("C"));
}

// ---- the heartbeat and the register timer over the link -----------------------------------------

// A newer base's vote report of multiple-choice records, as the base pushes it.
QByteArray newerReport(const std::vector<std::pair<std::int32_t, char>> &votes)
{
    QByteArray report(64, '\0');
    report[0] = 0x02;
    report[1] = 0x30;
    report[3] = char(4 + 5 * int(votes.size()));
    int at = 4;
    for (const auto &[remote, letter] : votes) {
        report[at] = char(0x80 + (letter - 'A' + 1));
        report[at + 1] = char((remote >> 16) & 0xFF);
        report[at + 2] = char((remote >> 8) & 0xFF);
        report[at + 3] = char(remote & 0xFF);
        at += 5;
    }
    return report;
}

class HeartbeatLinkTest : public RoutedLinkTest
{
protected:
    void SetUp() override
    {
        RoutedLinkTest::SetUp();
        display = std::make_unique<BaseDisplayQueue>(
            context, BaseDisplayQueue::Link{[this] { return bool(currentBase()); },
                                            [this](const QString &text, int line) { return link->LCDWrite(currentBase(), text, line); },
                                            [this] { return link->readingVotes(); }});
        composer = std::make_unique<BaseDisplayComposer>(context, *display);
        heartbeat = std::make_unique<PollingHeartbeat>(*voting, *display, *composer, PollingHeartbeat::Hooks{});
        auto &h = heartbeat->hooks;
        h.hasPlayButton = [] { return true; };
        h.baseConnected = [this] { return bool(currentBase()); };
        h.alertNoBase = [this] { commands << QStringLiteral("alert"); };
        h.requestVotes = [this] { return link->RequestVotes(currentBase()); };
        h.readVotes = [this] { return link->ReadVotes(currentBase()); };
        h.acceptingVotes = [this] { return link->acceptingVotes(currentBase()); };
        h.reportsWaiting = [this] { return int(link->messagesWaiting(currentBase())); };
        context.blnShowingCommandBar = true;
    }
    VTDWrapperRef currentBase() { return link->DaviderBase(false); }
    void turns(int n)
    {
        for (int i = 0; i < n; ++i) {
            heartbeat->UIUpdate();
            clock->advance(5);
        }
    }

    std::unique_ptr<BaseDisplayQueue> display;
    std::unique_ptr<BaseDisplayComposer> composer;
    std::unique_ptr<PollingHeartbeat> heartbeat;
};

TEST_F(HeartbeatLinkTest, AWholePollWithARevoteAndAnUnplugReachesTheSavedSession)
{
    auto [base, poll] = polling(basesim::Generation::Newer);
    sim().injectReport(newerReport({{0x100001, 'A'}, {0x100002, 'B'}, {0x100003, 'C'}}));
    turns(4);
    EXPECT_EQ(voteOf(poll, 0x100002), QStringLiteral("B"));
    // A change of mind.
    sim().injectReport(newerReport({{0x100002, 'D'}}));
    turns(4);
    EXPECT_EQ(voteOf(poll, 0x100002), QStringLiteral("D"));

    // The base is pulled out mid-poll: the heartbeat keeps turning and its base check tells
    // the teacher; plugged back in (it comes back closed), "Retry" sets it up and the poll
    // goes on.
    sim().unplug();
    turns(3);
    EXPECT_TRUE(commands.contains(QStringLiteral("alert")));
    sim().plug();
    routed->retry = true;
    VTDWrapperRef again = link->DaviderBase(true);
    ASSERT_TRUE(again);
    ASSERT_TRUE(link->startedAcceptingVotes(again));
    sim().injectReport(newerReport({{0x100004, 'E'}}));
    turns(4);

    // The stop reads the last votes and drains the queue; the session is saved.
    sim().injectReport(newerReport({{0x100005, 'A'}}));
    ASSERT_TRUE(link->stoppedAcceptingVotes(again));
    routed->drainVoteQueue();
    const QString id = voting->CurrentSession(false)->lectureID();
    ASSERT_TRUE(voting->Close());
    instructor::Lecture saved(context, id);
    instructor::PollData *savedPoll = saved.poll(0);
    ASSERT_NE(savedPoll, nullptr);
    const QStringList expected = {"A", "D", "C", "E", "A"};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(voteOf(savedPoll, 0x100001 + r), expected.at(r)) << r;
}

// "Quit" in the lost-base alert that a turn of the bar opened (the acquisition's own alert, or
// AlertNoBase once the base was reset) ends the bar's turns: that turn goes no further and no
// next one is asked for, so the events still handed out before the program ends run no vote
// loop, base schedule or web tick of the heartbeat.
TEST_F(HeartbeatLinkTest, QuitInTheLostBaseAlertEndsTheBarsTurns)
{
    for (const bool fromAcquisition : {true, false}) {
        SCOPED_TRACE(fromAcquisition);
        link = std::make_unique<DaviderExtensions>(&bindings(), context, *routed);
        (void)polling(basesim::Generation::Newer);
        auto &h = heartbeat->hooks;
        h.baseConnected = [this] { return bool(link->DaviderBase(true)); };
        h.alertNoBase = [this] { link->AlertNoBase(true); }; // the services' alert answers "Quit"
        h.quitting = [this] { return link->quiting; };
        sim().unplug();
        if (!fromAcquisition)
            link->ResetBase();
        EXPECT_FALSE(heartbeat->UIUpdate());
        EXPECT_TRUE(link->quiting);
        EXPECT_FALSE(heartbeat->NeedsUpdate());
        sim().plug();
    }
}

TEST_F(HeartbeatLinkTest, RollCallTimerOnANewerBaseKeepsTheReportsThatWait)
{
    sim().model().setGeneration(basesim::Generation::Newer);
    VTDWrapperRef base = initialised();
    ASSERT_TRUE(link->startedAcceptingVotes(base));
    context.Registering = true;
    QStringList rollCall;
    voting->hooks.rollCallVote = [&](int letter, const QString &remote) {
        rollCall << QString::number(letter) + QLatin1Char(':') + remote;
    };
    // Presses that wait in the base's queue when the timer's request goes out.
    sim().injectReport(newerReport({{0x100001, 'B'}, {0x100002, 'E'}}));
    heartbeat->iter = 0;
    heartbeat->TimerRegister_Action(); // the request
    heartbeat->TimerRegister_Action(); // the read
    routed->drainVoteQueue();          // the heartbeat's drain
    EXPECT_EQ(rollCall, QStringList({"2:" + rid::normalisedRemoteID(0x100001), "5:" + rid::normalisedRemoteID(0x100002)}));
}

} // namespace

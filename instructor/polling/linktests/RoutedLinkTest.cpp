// The base link's vote readers with the vote routing behind them: what a simulated base
// reports ends up in the current session's running poll, and the instructor's presses become
// commands.
#include "instructor/device/tests/LinkFixture.h"

#include "instructor/device/InstructorRemoteID.h"
#include "instructor/polling/Voting.h"
#include "instructor/polling/VotingDeviceServices.h"

#include "framework/testing/TempDir.h"

namespace {

namespace rid = DaviderChecksum::instructor;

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
        routed = std::make_unique<VotingDeviceServices>(*voting);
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
        context.currentvoteprocessed = -1;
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
    std::unique_ptr<VotingDeviceServices> routed;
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
    EXPECT_EQ(voting->CurrentSession(false)->voteQueue.votecount, 2);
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
    EXPECT_EQ(voting->CurrentSession(false)->voteQueue.votecount, 0);
    EXPECT_EQ(voteOf(poll, 0x100001), QStringLiteral("A"));
    EXPECT_EQ(voteOf(poll, 0x100002), QStringLiteral("C"));
}

} // namespace

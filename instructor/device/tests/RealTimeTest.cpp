// The same link on the real clock and the real event-loop waits (short: an older base sets
// up in well under a second).
#include "LinkFixture.h"

#include <QElapsedTimer>

class RealTimeTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        clock.reset(); // back to the system clock
    }
};

TEST_F(RealTimeTest, OlderBaseVotesOnTheRealClock)
{
    sim().model().setGeneration(basesim::Generation::Older);
    QElapsedTimer elapsed;
    elapsed.start();
    VTDWrapperRef base = link->DaviderBase(true);
    ASSERT_TRUE(base);
    EXPECT_EQ(app.BASEVERSION, 0);
    app.VoteType = "Multiple";
    ASSERT_TRUE(link->startedAcceptingVotes(base));
    sim().model().vote(0x123456, "E");
    ASSERT_TRUE(link->RequestVotes(base));
    ASSERT_TRUE(link->ReadVotes(base));
    ASSERT_EQ(services.votes.size(), 1u);
    EXPECT_EQ(services.votes[0].second, "E");
    EXPECT_LT(elapsed.elapsed(), 10000);
}

// The program's one response grid: opened on first use, following "ShowGrid" at poll start
// and session save, the showing flag kept in the context, a fresh window after a close.
#include "instructor/resultwindows/ResponseGridWindow.h"

#include "instructor/session/tests/LectureTestSupport.h"

namespace {

using instructor::results::ResponseGridHost;

class GridHost : public lecturetest::LectureFixture
{
protected:
    ResponseGridHost host{context};
};

TEST_F(GridHost, OpensOnUseAndFollowsShowGrid)
{
    host.clearForPoll(); // "ShowGrid" off: nothing opens
    EXPECT_FALSE(host.isOpen());

    settings["ShowGrid"] = "True";
    context.VoteType = "Multiple";
    context.blnPollStart = true;
    host.clearForPoll();
    ASSERT_TRUE(host.isOpen());
    EXPECT_TRUE(context.blnShowingGrid);
    host.recordVote("A", "#1");
    EXPECT_EQ(host.window().grid.voteCount(), 1);
    host.resetAfterSave();
    EXPECT_EQ(host.window().grid.voteCount(), 0);

    host.window().close();
    EXPECT_FALSE(context.blnShowingGrid);
    EXPECT_FALSE(host.isOpen());
    host.recordVote("B", "#2"); // a fresh, empty window
    EXPECT_TRUE(context.blnShowingGrid);
    EXPECT_EQ(host.window().grid.ids, QStringList{"#2"});
}

} // namespace

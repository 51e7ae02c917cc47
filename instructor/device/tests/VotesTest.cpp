/*
 * Drives the base-station link against a simulated base and checks where each vote ends up. A
 * typical test opens a poll with open(), makes remotes vote in the simulator, then calls
 * RequestVotes followed by ReadVotes. On a newer base student votes land in services.voteQueue()
 * and the instructor's in services.votes; middle and older bases hand votes straight to
 * services.votes. The tests steer the link through the shared app fields, with app.BASEVERSION
 * reading 87, 50 or 0 for the three generations. Faults given to sim().execute() make the
 * simulator lose, repeat or refuse something, so the recovery paths run too.
 */
#include "LinkFixture.h"

#include "framework/rt/Timer.h"

#include <set>

namespace {
// Turns spaced hex text into a 64-byte report. "02 44 01" becomes those three bytes followed by 61
// zeros; text for more than 64 bytes would be cut.
QByteArray hex(const char *text)
{
    QByteArray r = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    r.resize(64, '\0');
    return r;
}
} // namespace

class VotesTest : public LinkTest {
protected:
    // The generation must be set before initialised(), which finds the base and learns its
    // version. The trace is cleared last, so sent() in a test lists only what follows the opening.
    VTDWrapperRef open(basesim::Generation g, const char *voteType = "Multiple")
    {
        sim().model().setGeneration(g);
        // The last pair is the XOR of the other three: 12 ^ AB ^ CD = 74. Votes from remote
        // 0x12ABCD therefore count as the instructor's.
        services.prefs["InstructorRemote"] = "12ABCD74";
        VTDWrapperRef base = initialised();
        app.VoteType = voteType;
        app.blnPollStart = true;
        EXPECT_TRUE(link->startedAcceptingVotes(base));
        sim().clearTrace();
        return base;
    }
    // One request and one read, with the pending flag checked on both sides. A failed ASSERT here
    // leaves only this helper; the calling test goes on.
    void readOnce(const VTDWrapperRef &base)
    {
        ASSERT_TRUE(link->RequestVotes(base));
        EXPECT_TRUE(link->hasRequestPending(base));
        ASSERT_TRUE(link->ReadVotes(base));
        EXPECT_FALSE(link->hasRequestPending(base));
    }
    // Copies the queue into pairs that compare with Votes. Nothing is removed, so entries from
    // earlier reads of the same test stay in front.
    std::vector<std::pair<std::int32_t, QString>> queued()
    {
        std::vector<std::pair<std::int32_t, QString>> out;
        for (const QueuedVote &v : services.voteQueue().entries())
            out.emplace_back(v.remote, v.vote);
        return out;
    }
};

using Votes = std::vector<std::pair<std::int32_t, QString>>;

TEST_F(VotesTest, NewerBaseQueuesStudentsAndHandsOnTheInstructor)
{
    VTDWrapperRef base = open(basesim::Generation::Newer);
    sim().model().vote(0x123456, "B");
    sim().model().vote(0x000000, "A"); // nobody's remote: no phantom participant
    sim().model().vote(0x222222, "L"); // "L" only while remotes are being assigned
    sim().model().instructorPress("C");
    readOnce(base);
    EXPECT_EQ(queued(), Votes({{0x123456, "B"}}));
    EXPECT_EQ(services.votes, Votes({{0x12ABCD, "C"}}));
    EXPECT_TRUE(logged("Ending on try 20"));
}

// The instructor's key 0x66 arrives as the text "66", its hex digits, while the student's letter
// is dropped because the poll is numeric.
TEST_F(VotesTest, NewerBaseNumericAndTextRecords)
{
    VTDWrapperRef base = open(basesim::Generation::Newer, "Numeric");
    sim().model().vote(0x100001, "12.34");
    sim().model().vote(0x100002, "A"); // a letter from a student during a numeric poll
    sim().model().instructorKey(0x66);
    readOnce(base);
    EXPECT_EQ(queued(), Votes({{0x100001, "12.34"}}));
    EXPECT_EQ(services.votes, Votes({{0x12ABCD, "66"}}));

    app.VoteType = "Alpha";
    // Switches the answer mode with the poll still open. The numeric vote stays at index 0 of the
    // queue, which is why three entries are expected below.
    link->EnableAlphaNumeric(base);
    sim().model().vote(0x100003, "E=MC2");
    sim().model().vote(0x100004, "A LONGER ANSWER");
    readOnce(base);
    EXPECT_EQ(queued().size(), 3u);
    EXPECT_EQ(queued()[1], std::make_pair(std::int32_t(0x100003), QString("E=MC2")));
    EXPECT_EQ(queued()[2], std::make_pair(std::int32_t(0x100004), QString("A LONGER ANSWER")));
}

TEST_F(VotesTest, SelfPacedAnswersCarryTheirQuestion)
{
    // Both self-paced values must stand before open(), because the opening chooses the base's
    // answer mode from them.
    app.blnSelfPacedRunning = true;
    app.selfPacedQuestions = 20;
    VTDWrapperRef base = open(basesim::Generation::Newer, "Alpha");
    EXPECT_EQ(sim().model().answerMode(), 0x6A);
    sim().model().vote(0x100001, "B", 7);
    readOnce(base);
    // The question number follows the answer after a caret: "B" for question 7 gives "B^7".
    EXPECT_EQ(queued(), Votes({{0x100001, "B^7"}}));
}

TEST_F(VotesTest, AWholeClassThroughTheQueue)
{
    VTDWrapperRef base = open(basesim::Generation::Newer);
    EXPECT_EQ(sim().model().randomClass(300), 300);
    // One read need not bring the whole class, so up to five are allowed.
    for (int i = 0; i < 5 && services.voteQueue().count() < 300; ++i)
        readOnce(base);
    // Counting distinct remotes keeps a vote queued twice from hiding a missing one.
    std::set<std::int32_t> remotes;
    for (const auto &v : queued())
        remotes.insert(v.first);
    EXPECT_EQ(remotes.size(), 300u);
}

TEST_F(VotesTest, QueueKeepsEveryEntryOfALargeClass)
{
    app.BASEVERSION = 87;
    VoteQueue &q = services.voteQueue();
    // Fills indexes 0 to 4350 with remotes 0x100000 to 0x1010FE. The report's remote 0x123456 lies
    // outside that range and must land at index 4351, with nothing pushed out.
    for (int i = 0; i < 4351; ++i)
        q.append(0x100000 + i, QStringLiteral("B"));
    const QByteArray report = hex("02 30 00 09 81 12 34 56 00");
    VTDWrapperRef base = initialised();
    link->ReadVotesPingPongRemoved(base, report);
    EXPECT_EQ(q.count(), 4352);
    EXPECT_EQ(q.at(4351), (QueuedVote{0x123456, "A"}));
}

TEST_F(VotesTest, NewerBaseSequenceTrace)
{
    VTDWrapperRef base = initialised();
    app.blnLogBase = true;
    // The report's 17th byte is 09. With 5 remembered here, the trace must show the step from 5 to
    // 9, and 9 must then be remembered.
    app.lastvoteSLOTaVote = 5;
    link->ReadVotesPingPongRemoved(base, hex("02 30 00 11 88 12 34 56 23 24 25 05 00 00 00 00 09"));
    EXPECT_TRUE(app.logstrings.contains("last seq num: 5 current seq num: 9"));
    EXPECT_EQ(app.lastvoteSLOTaVote, 9);
}

TEST_F(VotesTest, DrainsKeepVoteReportsAndAreBounded)
{
    VTDWrapperRef base = open(basesim::Generation::Newer);
    sim().model().burst(40); // unasked reports, waiting when the next request drains the base
    // These 300 fillers alone exceed the drain's limit of 256, so the request must stop clearing
    // and go on. The later reads take what is left, and all 40 votes must survive.
    for (int i = 0; i < 300; ++i)
        sim().injectReport(hex("02 44 01"));
    readOnce(base);
    EXPECT_TRUE(logged("clearing stopped after 256 reports"));
    for (int i = 0; i < 3; ++i)
        readOnce(base);
    EXPECT_EQ(services.voteQueue().count(), 40);
}

TEST_F(VotesTest, MiddleBaseHandsOnAtOnceAndDropsRepeatsOnly)
{
    VTDWrapperRef base = open(basesim::Generation::Middle);
    EXPECT_EQ(app.BASEVERSION, 50);
    sim().execute("fault repeat 1");
    sim().model().vote(0x100001, "A");
    sim().model().vote(0x100002, "B");
    sim().model().vote(0x100003, "C");
    readOnce(base);
    EXPECT_EQ(services.votes, Votes({{0x100001, "A"}, {0x100002, "B"}, {0x100003, "C"}}));
    EXPECT_EQ(services.voteQueue().count(), 0);
    // Two students whose slots end in the same byte are both taken.
    services.votes.clear();
    // Read as vote "A" from remote 7, with 05 as the slot's last byte. The next report has the
    // same 05 but another remote, so comparing that byte alone would lose remote 8's vote.
    sim().injectReport(hex("02 13 81 00 00 07 05"));
    sim().injectReport(hex("02 13 82 00 00 08 05"));
    sim().injectReport(hex("02 13 82 00 00 08 05")); // the same slot again: a repeat
    sim().injectReport(hex("02 13 83 00 00 00 06")); // no remote number: nobody's vote
    // The injected reports are already waiting, so they are read without a request.
    ASSERT_TRUE(link->ReadVotes(base));
    EXPECT_EQ(services.votes, Votes({{7, "A"}, {8, "B"}}));
}

TEST_F(VotesTest, MiddleBaseNumericAndText)
{
    VTDWrapperRef base = open(basesim::Generation::Middle, "Numeric");
    sim().model().vote(0x100001, "3.5");
    sim().model().instructorKey(0x66);
    readOnce(base);
    EXPECT_EQ(services.votes, Votes({{0x100001, "3.5"}, {0x12ABCD, "66"}}));
}

TEST_F(VotesTest, OlderBaseAsksAgainAfterASequenceGap)
{
    VTDWrapperRef base = open(basesim::Generation::Older);
    EXPECT_EQ(app.BASEVERSION, 0);
    for (int i = 1; i <= 20; ++i) // two reports: 14 and 6 votes
        sim().model().vote(0x100000 + i, "D");
    sim().execute("fault seqskip 1"); // the first report goes missing on the way
    readOnce(base);
    // An exact count: the lost report's 14 votes are recovered, and the 6 that did arrive are not
    // handed on twice.
    EXPECT_EQ(services.votes.size(), 20u);
    EXPECT_TRUE(logged("asking again"));
    EXPECT_EQ(link->NextVoteID, 2);
}

TEST_F(VotesTest, OlderBaseChecksumMismatchIsLoggedNotFatal)
{
    VTDWrapperRef base = open(basesim::Generation::Older);
    sim().model().vote(0x123456, "A");
    sim().execute("fault checksum 1");
    readOnce(base);
    EXPECT_TRUE(logged("Cksum doesn't match"));
    EXPECT_EQ(services.votes, Votes({{0x123456, "A"}}));
}

TEST_F(VotesTest, ClosingReadsTheLastVotesBeforeItReturns)
{
    VTDWrapperRef base = open(basesim::Generation::Newer);
    services.question = true;
    sim().model().vote(0x100001, "A");
    sim().model().vote(0x100002, "B");
    ASSERT_TRUE(link->stoppedAcceptingVotes(base));
    EXPECT_EQ(services.voteQueue().count(), 2);
    // The queue is drained before the chart is asked for, so the chart can include the last votes.
    // The test services only record the drain, which is why two entries are still queued.
    EXPECT_EQ(services.events, QStringList({"drain", "chart"}));
    EXPECT_EQ(sent(), QStringList({"12", "16", "17 01", "17 01", "17 03", "17 04"}));
    EXPECT_FALSE(link->acceptingVotes(base));
    // value(0) gives an empty string when no line matches, so a missing statistics line fails the
    // count instead of indexing out of range. The same text must appear twice.
    EXPECT_EQ(actions.count(actions.filter("Question Statistics").value(0)), 2);
    EXPECT_FALSE(sim().model().votingOpen());
}

// Closing has to keep fetching until the base holds nothing, even though a request made before the
// votes existed is still open.
TEST_F(VotesTest, ClosingFetchesALargeClassWhole)
{
    VTDWrapperRef base = open(basesim::Generation::Newer);
    ASSERT_TRUE(link->RequestVotes(base)); // the heartbeat's request is outstanding
    EXPECT_EQ(sim().model().randomClass(1000), 1000);
    ASSERT_TRUE(link->stoppedAcceptingVotes(base));
    EXPECT_EQ(services.voteQueue().count(), 1000);
    EXPECT_EQ(sim().model().pendingVotes(), 0);
}

TEST_F(VotesTest, ClosingAnOlderBaseHandsOnEveryVote)
{
    VTDWrapperRef base = open(basesim::Generation::Older);
    // At 14 votes a report, 100 votes take eight reports, so closing cannot stop after the first.
    EXPECT_EQ(sim().model().randomClass(100, "C"), 100);
    ASSERT_TRUE(link->stoppedAcceptingVotes(base));
    EXPECT_EQ(services.votes.size(), 100u);
}

TEST_F(VotesTest, ClosingABaseThatWasNeverOpened)
{
    VTDWrapperRef base = open(basesim::Generation::Newer);
    // A set that exists but lacks this base makes closing refuse before anything is sent. Without
    // a set, as after the reset below, that check does not apply.
    link->pollingBases->clear();
    link->pollingBases->emplace(nullptr, nullptr); // another base accepts votes
    EXPECT_FALSE(link->stoppedAcceptingVotes(base));
    EXPECT_TRUE(logged("Fail on 00"));
    EXPECT_TRUE(sent().isEmpty());
    link->pollingBases.reset();
    EXPECT_TRUE(link->stoppedAcceptingVotes(base)); // no set at all: the full sequence runs
}

TEST_F(VotesTest, ClosingStopsAtAFailedStop)
{
    VTDWrapperRef base = open(basesim::Generation::Newer);
    sim().execute("fault refuse 2");
    EXPECT_FALSE(link->stoppedAcceptingVotes(base));
    EXPECT_TRUE(logged("Fail on 02"));
    // A refused stop leaves the base marked as accepting votes, so its state still matches a poll
    // that was not closed.
    EXPECT_TRUE(link->acceptingVotes(base));
}

TEST_F(VotesTest, StatisticsAreAskedAgainBeforeFallingBack)
{
    VTDWrapperRef base = initialised();
    QString text = "unchanged";
    // -1 means the version is not known yet. One lost answer is made good by a second try; two
    // lost answers make the call fail and leave the text untouched.
    app.BASEVERSION = -1;
    sim().execute("fault nostats 1");
    EXPECT_TRUE(link->GotStatistics(base, text));
    EXPECT_TRUE(text.startsWith("Question Statistics: Messages="));
    EXPECT_EQ(app.BASEVERSION, 87);

    sim().model().setGeneration(basesim::Generation::Middle);
    sim().execute("fault nostats 2");
    text = "unchanged";
    EXPECT_FALSE(link->GotStatistics(base, text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(app.BASEVERSION, 87); // known: kept
    app.BASEVERSION = -1;
    sim().execute("fault nostats 2");
    EXPECT_FALSE(link->GotStatistics(base, text));
    EXPECT_EQ(app.BASEVERSION, 87);
    EXPECT_TRUE(logged("taken as the newest generation"));
    // The assumed 87 is provisional: the next answer that arrives replaces it with the middle
    // base's 50.
    EXPECT_TRUE(link->GotStatistics(base, text));
    EXPECT_EQ(app.BASEVERSION, 50);
}

TEST_F(VotesTest, FailedStatusReadKeepsThePreviousValues)
{
    services.stored["BaseFirmwareVersion"] = "9.9";
    sim().execute("fault noecho 1"); // the status request's echo carries the status
    VTDWrapperRef base = link->DaviderBase(true);
    ASSERT_TRUE(base);
    EXPECT_TRUE(logged("Error getting status"));
    EXPECT_EQ(services.stored["BaseFirmwareVersion"], "9.9");
    EXPECT_FALSE(link->lcdAck);
    // Preset to values the base does not report, so the checks below show that a successful read
    // really writes them.
    std::int32_t f1 = 7, f2 = 8;
    QString firmware = "x";
    EXPECT_TRUE(link->GotStatus(base, f1, f2, firmware));
    EXPECT_EQ(firmware, "3.1");
    EXPECT_EQ(f1, 0);
}

TEST_F(VotesTest, FirmwareNoticeOncePerRun)
{
    sim().model().setGeneration(basesim::Generation::Middle);
    // The notice must not be muffled here, or the count would stay at zero. Replugging sets the
    // base up again but must not repeat it.
    services.prefs["MuffleFirmwareMessage"] = "FALSE";
    ASSERT_TRUE(link->DaviderBase(true));
    EXPECT_EQ(services.notices.size(), 1);
    sim().replug();
    ASSERT_TRUE(link->DaviderBase(true));
    EXPECT_EQ(services.notices.size(), 1);
}

TEST_F(VotesTest, SatelliteVotesAreForwardedOncePerRead)
{
    struct Sat : TestServices {
        QStringList sentVotes;
        void sendSatelliteVotes(const QString &, const QString &, const QString &votes) override { sentVotes << votes; }
    };
    // Declared before the link, which keeps using it and so must be destroyed first.
    Sat sat;
    sat.prefs["InstructorRemote"] = "12ABCD74";
    DaviderExtensions satLink(&bindings(), app, sat);
    app.blnPlayAsSat = true;
    VTDWrapperRef base = satLink.DaviderBase(true);
    app.VoteType = "Multiple";
    ASSERT_TRUE(satLink.startedAcceptingVotes(base));
    sim().model().vote(0x12ABCD, "A");
    sim().model().vote(0x000005, "B");
    ASSERT_TRUE(satLink.RequestVotes(base));
    ASSERT_TRUE(satLink.ReadVotes(base));
    // One string covers the whole read, with votes joined by "|". Each remote carries its XOR
    // pair: 00 ^ 00 ^ 05 = 05 gives 00000505.
    EXPECT_EQ(sat.sentVotes, QStringList({"12ABCD74,A|00000505,B"}));
}

TEST_F(VotesTest, AHandedInMiddleReportIsReadOnce)
{
    struct Sat : TestServices {
        QStringList sentVotes;
        void sendSatelliteVotes(const QString &, const QString &, const QString &votes) override { sentVotes << votes; }
    };
    Sat sat;
    DaviderExtensions satLink(&bindings(), app, sat);
    sim().model().setGeneration(basesim::Generation::Middle);
    VTDWrapperRef base = satLink.DaviderBase(true);
    ASSERT_TRUE(base);
    app.VoteType = "Multiple";
    app.blnPollStart = true;
    app.blnPlayAsSat = true;
    satLink.nVotesRecorded = 0;
    // Hands the report in directly, without a request. It must be counted, routed and forwarded
    // exactly once each.
    ASSERT_TRUE(satLink.ReadVotesMiddle(base, hex("02 13 81 00 00 07 05")));
    EXPECT_EQ(sat.votes, Votes({{7, "A"}}));
    EXPECT_EQ(satLink.nVotesRecorded, 1);
    EXPECT_EQ(sat.sentVotes, QStringList({"00000707,A"}));
}

// The fiber reader's read may be under way when the teacher opens a poll (the read's waits let
// the start button run). What the base held is discarded by the opening and the new poll's
// votes come only when asked for: the read ends at the opening instead of waiting out its
// remaining attempts, and the next request brings the first votes.
TEST_F(VotesTest, AReadUnderWayEndsWhenAPollOpens)
{
    VTDWrapperRef base = initialised();
    app.VoteType = "Multiple";
    EXPECT_FALSE(link->readingVotes());
    bool readingSeen = false;
    double openedAt = 0;
    ASSERT_TRUE(link->RequestVotes(base));
    // The timer has to exist before ReadVotes, which does not return until the read ends; it fires
    // inside that call's waits.
    fw::Timer opening(fw::Timer::Mode::Single, 30, [&] {
        readingSeen = link->readingVotes();
        app.blnPollStart = true;
        EXPECT_TRUE(link->startedAcceptingVotes(base));
        openedAt = fw::microseconds();
    });
    ASSERT_TRUE(link->ReadVotes(base));
    // Without this check a read that finished before the timer fired would leave openedAt at 0 and
    // make the time limit below meaningless.
    ASSERT_GT(openedAt, 0.0) << "the poll did not open during the read";
    EXPECT_TRUE(readingSeen);
    EXPECT_FALSE(link->readingVotes());
    // The limit is in microseconds: the read must end within 15 ms of the opening.
    EXPECT_LT(fw::microseconds() - openedAt, 15000.0);

    sim().model().vote(0x123456, "B");
    ASSERT_TRUE(link->RequestVotes(base));
    ASSERT_TRUE(link->ReadVotes(base));
    EXPECT_EQ(queued(), Votes({{0x123456, "B"}}));
}

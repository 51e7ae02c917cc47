// The gradebook's poll record: building from a header, recording, counting and removing
// votes, and the poll's scoring rules.
#include "SessionTestSupport.h"

#include "framework/core/Clock.h"

#include <algorithm>
#include <vector>

using gradebook::Lecture;
using gradebook::PollData;

namespace {

// Adds nothing to CourseFixture. The separate type gives these tests their own suite name, and
// each of them takes a fresh context and settings from the base.
class PollDataTest : public sessiontest::CourseFixture
{
};

TEST_F(PollDataTest, HeaderParts)
{
    struct Case
    {
        const char *header;
        const char *name;
        const char *type;
        int sigChars;
        bool deleted;
        bool anonymous;
        bool selfPaced;
        int key;
    };
    // The first part is the trimmed name, and the others are recognised by their content in either
    // case. In the fourth row "mc", "ap", "spp" and "KEY* 7" give type MC, anonymous, self-paced
    // and key 7. Without such parts a poll is MC with 16 significant characters and key -1, and a
    // key number that can't be read, as in "key*x", also leaves -1. When two types appear, as in
    // "Q1|MC|AN", the later one stands.
    const Case cases[] = {
        {"Q3|NU|4|YY|key*2|XYZ", "Q3", "NU", 4, true, false, false, 2},
        {"Q1|MC|AN", "Q1", "AN", 16, false, false, false, -1},
        {"  Plain  ", "Plain", "MC", 16, false, false, false, -1},
        {"T|mc|16|ap|spp|KEY* 7", "T", "MC", 16, false, true, true, 7},
        {"T|key*x", "T", "MC", 16, false, false, false, -1},
    };
    for (const Case &c : cases) {
        PollData poll(context, QString::fromUtf8(c.header), QString());
        EXPECT_EQ(poll.Name, QString::fromUtf8(c.name)) << c.header;
        EXPECT_EQ(poll.qType, QString::fromUtf8(c.type)) << c.header;
        EXPECT_EQ(poll.qSigChars, c.sigChars) << c.header;
        EXPECT_EQ(poll.Deleted, c.deleted) << c.header;
        EXPECT_EQ(poll.AnonymousPolling, c.anonymous) << c.header;
        EXPECT_EQ(poll.bThisIsSelfPaced_ForReports, c.selfPaced) << c.header;
        EXPECT_EQ(poll.key, c.key) << c.header;
    }
    // "MC" registers the choice labels even when a later part changes the type.
    EXPECT_EQ(context.uniqueResponses.list().mid(0, 5),
              (QStringList{"A", "B", "C", "D", "E"}));
}

TEST_F(PollDataTest, NewPollIsEmpty)
{
    // The setting has to be in place before the poll is built, because the constructor fills
    // Points from it.
    settings.insert(QStringLiteral("PerformanceAnyChoice"), QStringLiteral("1"));
    PollData poll(context, QStringLiteral("Q"), QString());
    EXPECT_EQ(poll.rawVoteCount(), 0);
    EXPECT_EQ(poll.uniqueVoteCount(), 0);
    EXPECT_EQ(poll.iTotalVotes, 0);
    // Remote holds one entry before there is a vote. Slot 0 is a placeholder and votes start at
    // index 1, which is why other tests read Vote.at(1) and Remote.at(1).
    EXPECT_EQ(poll.Remote.size(), 1);
    EXPECT_EQ(poll.Points, (std::vector<double>{1, 1, 1, 1, 1, 1, 0}));
}

TEST_F(PollDataTest, RecordingKeepsFirstAndLatestAnswer)
{
    PollData poll(context, QStringLiteral("Q|MC"), QString());
    // Points for C are set before the votes so that the record made by the second vote can already
    // carry the score 2.
    poll.responsePoints.set(QStringLiteral("C"), 2.0);
    poll.recordVote(QStringLiteral("A"), QStringLiteral("#1"), 3.0);
    poll.recordVote(QStringLiteral("C"), QStringLiteral("#1"), 7.5);
    poll.recordVote(QStringLiteral("  "), QStringLiteral("#1"), 9.0); // blank: refused

    // Both accepted votes count as raw votes although they come from one remote. The blank third
    // one leaves no trace: the tries stay at 2 and the time at 7.5, not 9.
    EXPECT_EQ(poll.rawVoteCount(), 2);
    const session::VoteRecord *record = poll.Participants.find(QStringLiteral("#1"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nTries, 2);
    EXPECT_EQ(record->firstVote, QStringLiteral("A"));
    EXPECT_EQ(record->firstTime, 3.0);
    EXPECT_EQ(record->vote, QStringLiteral("C"));
    EXPECT_EQ(record->time, 7.5);
    EXPECT_EQ(record->score, 2.0);
    // Recording does not count.
    EXPECT_EQ(poll.iTotalVotes, 0);
    EXPECT_EQ(poll.responseCounts.count(), 0);
}

TEST_F(PollDataTest, NegativeTimeMeansNow)
{
    // The virtual clock must exist before start(), so that the start time and the vote time both
    // come from it. The 2500 ms advance then gives 2.5 seconds without any real waiting.
    fw::ScopedVirtualClock clock;
    PollData poll(context, QStringLiteral("Q"), QString());
    poll.start();
    clock.advance(2500);
    poll.recordVote(QStringLiteral("B"), QStringLiteral("#1"), -1);
    // The tolerance lets the stored time differ from 2.5 by up to a sixtieth of a second.
    EXPECT_NEAR(poll.Participants.find(QStringLiteral("#1"))->time, 2.5, 1.0 / 60);
    EXPECT_TRUE(poll.running());
    poll.stop();
    EXPECT_FALSE(poll.running());
}

TEST_F(PollDataTest, SelfPacedVersions)
{
    struct Case
    {
        const char *vote;
        const char *stored;
        // Empty when the text behind the bar is not a usable version. The stored vote then ends in
        // "|-1".
        std::optional<int> version;
    };
    // Versions up to 99 are accepted and 100 is the first one refused. Fractions, words, negative
    // and huge numbers are refused too, yet the vote itself is kept: "B|100" is stored as "B|-1"
    // with no version. Spaces around the bar are dropped, so "B | 2" becomes "B|2".
    const Case cases[] = {
        {"B | 2", "B|2", 2},
        {"B|x", "B|-1", std::nullopt},
        {"B|-1", "B|-1", std::nullopt},
        {"B|2000000000", "B|-1", std::nullopt},
        {"B|99", "B|99", 99},
        {"B|100", "B|-1", std::nullopt},
        {"B|1.5", "B|-1", std::nullopt},
    };
    for (const Case &c : cases) {
        PollData poll(context, QStringLiteral("Q"), QString());
        poll.recordVote(QString::fromUtf8(c.vote), QStringLiteral("#1"), 1);
        const session::VoteRecord *record = poll.Participants.find(QStringLiteral("#1"));
        // The poll's header says nothing of self-pacing; a vote with a bar in it is enough to set
        // this flag, even when its version is refused.
        EXPECT_TRUE(poll.bThisIsSelfPaced) << c.vote;
        // The Vote list keeps the text exactly as it arrived, while the participant's record holds
        // the tidied form.
        EXPECT_EQ(poll.Vote.at(1), QString::fromUtf8(c.vote)) << c.vote;
        EXPECT_EQ(record->vote, QString::fromUtf8(c.stored)) << c.vote;
        EXPECT_EQ(record->version, c.version) << c.vote;
    }
}

TEST_F(PollDataTest, VersionedVotePreparesTheAnswerSlotOnlyForAValidKey)
{
    // Five polls are made and only polls 3 and 4 belong to answer key 0. Poll 4 is therefore the
    // key's second question, at position 1, although its index in the lecture is 4.
    Lecture lecture(context, QStringLiteral("L1301151030"));
    for (int i = 0; i < 5; ++i)
        lecture.newPoll(i >= 3 ? QStringLiteral("Q|key*0") : QStringLiteral("Q"), QString());
    // Without a self-paced test nothing is prepared (and nothing fails).
    lecture.poll(4)->recordVote(QStringLiteral("B|2"), QStringLiteral("#1"), 1);

    lecture.SelfPacedObject = std::make_unique<session::SelfPaced>();
    lecture.SelfPacedObject->AnswerKeyFiles.emplace_back();
    lecture.poll(4)->recordVote(QStringLiteral("B|2"), QStringLiteral("#2"), 1);
    // A reference into a vector, valid only while AnswerKeyFiles is not reallocated. It is last
    // used before the next vote is recorded.
    const auto &key = lecture.SelfPacedObject->AnswerKeyFiles[0];
    // Version 2 needs the entries 0 to 2, hence three versions. The size is asserted first because
    // the next line indexes entry 2.
    ASSERT_EQ(key.Versions.size(), 3u);
    EXPECT_EQ(key.Versions[2].Answers.size(), 2u); // position 1 among the key's questions

    // A key number beyond the test's answer keys prepares nothing.
    lecture.poll(0)->key = 5;
    lecture.poll(0)->recordVote(QStringLiteral("C|1"), QStringLiteral("#3"), 1);
    EXPECT_EQ(lecture.SelfPacedObject->AnswerKeyFiles.size(), 1u);
}

TEST_F(PollDataTest, CountingShapesLabels)
{
    PollData anonymous(context, QStringLiteral("Q|AP"), QString());
    // An anonymous poll takes no counts through recordCount, so the total stays at 0.
    anonymous.recordCount(QStringLiteral("A"));
    EXPECT_EQ(anonymous.iTotalVotes, 0);

    PollData alpha(context, QStringLiteral("Q|AN|3"), QString());
    // With three significant characters "ABCDEF" is cut to "ABC" and "abcxyz" to "abc". Labels are
    // compared without regard to case, so both land on one label with count 2.
    alpha.recordCount(QStringLiteral("ABCDEF"));
    alpha.recordCount(QStringLiteral("abcxyz"));
    EXPECT_EQ(alpha.responseCounts.number(QStringLiteral("ABC")), 2);
    EXPECT_EQ(alpha.iTotalVotes, 2);
    // Counting a label also enters it in responsePoints, so the two tables share their labels.
    EXPECT_TRUE(alpha.responsePoints.contains(QStringLiteral("ABC")));

    PollData numeric(context, QStringLiteral("Q|NU"), QString());
    // The outer spaces are trimmed, and the default of 16 significant characters leaves all nine
    // digits in place.
    numeric.recordCount(QStringLiteral(" 123456789 "));
    EXPECT_EQ(numeric.responseCounts.number(QStringLiteral("123456789")), 1);
}

TEST_F(PollDataTest, CountTextsFollowTheirNumbers)
{
    // Counts go up as numbers; their texts read as the number written out, whole or not,
    // and a text set over a count replaces it.
    gradebook::LabelTable counts;
    // After three increments "1" reads "4" and "2.5" reads "5.5". "7 votes" counts from its
    // leading number to "10", and the word is gone.
    counts.set(QStringLiteral("A"), QStringLiteral("1"));
    counts.set(QStringLiteral("B"), QStringLiteral("2.5"));
    counts.set(QStringLiteral("C"), QStringLiteral("7 votes"));
    for (int i = 0; i < 3; ++i)
        for (const char *label : {"A", "B", "C"})
            counts.increment(QString::fromLatin1(label));
    EXPECT_EQ(*counts.find(QStringLiteral("a")), QStringLiteral("4"));
    // An increment after the text has been read must go on from it: A was read as "4" and now has
    // to become "5", both as number and as text.
    counts.increment(QStringLiteral("A"));
    const std::vector<std::pair<QString, QString>> expected = {
        {QStringLiteral("A"), QStringLiteral("5")}, {QStringLiteral("B"), QStringLiteral("5.5")},
        {QStringLiteral("C"), QStringLiteral("10")}};
    EXPECT_EQ(counts.entries(), expected);
    // The increment brings C to 11 just before the text "2" is set, so a leftover count would show
    // as 11 instead of 2.
    counts.increment(QStringLiteral("C"));
    counts.set(QStringLiteral("C"), QStringLiteral("2"));
    EXPECT_EQ(*counts.find(QStringLiteral("C")), QStringLiteral("2"));
    EXPECT_EQ(counts.number(QStringLiteral("C")), 2);
    // Incrementing a label that is not in the table is reported by false.
    EXPECT_FALSE(counts.increment(QStringLiteral("D")));
}

TEST_F(PollDataTest, ManyIncrementsAtOnceAreThatManyIncrements)
{
    // Whole counts, counts that are not whole (their texts written at each step), and counts
    // that pass the limit of counting by number on the way.
    const char *starts[] = {"1", "7 votes", "-3", "2.5", "0.333333333333333333", "999999998", "1e300"};
    // Each start value is raised by 1, 2 and 5, once in a single call and once step by step, and
    // the results must agree as numbers and as texts. The value 1e300 doesn't change at all, since
    // adding 1 is lost in a double.
    for (const char *start : starts) {
        for (const int times : {1, 2, 5}) {
            gradebook::LabelTable once, oneByOne;
            for (gradebook::LabelTable *table : {&once, &oneByOne}) {
                // X takes position 0, so the counted label A sits at position 1, the index given
                // to incrementAt. Comparing whole tables also shows whether X was disturbed.
                table->set(QStringLiteral("X"), QStringLiteral("4"));
                table->add(QStringLiteral("A"), QString::fromLatin1(start));
            }
            once.incrementAt(1, times);
            for (int i = 0; i < times; ++i)
                oneByOne.incrementAt(1);
            EXPECT_EQ(once.numbers(), oneByOne.numbers()) << start << " x" << times;
            EXPECT_EQ(once.entries(), oneByOne.entries()) << start << " x" << times;
        }
    }
}

TEST_F(PollDataTest, RemoveTakesBackTheLatestAnswer)
{
    PollData poll(context, QStringLiteral("Q"), QString());
    for (const char *remote : {"#1", "#2", "#1"})
        poll.recordVote(QStringLiteral("B"), QString::fromUtf8(remote), 1);
    // Two counts stand for two remotes, although three votes were recorded: the second vote of #1
    // replaces its first one as the answer to be counted.
    poll.recordCount(QStringLiteral("B"));
    poll.recordCount(QStringLiteral("B"));
    // Both raw votes of #1 go, which moves #2 up to index 1, but only one count of B is taken
    // back, for the latest answer. iTotalVotes is not lowered and stays at 2.
    poll.remove(QStringLiteral("#1"));
    EXPECT_EQ(poll.responseCounts.number(QStringLiteral("B")), 1);
    EXPECT_EQ(poll.rawVoteCount(), 1);
    EXPECT_EQ(poll.Remote.at(1), QStringLiteral("#2"));
    EXPECT_EQ(poll.iTotalVotes, 2);

    // The anonymous answer 7 leaves the counts alone.
    poll.recordVote(QStringLiteral("7"), QStringLiteral("#3"), 1);
    poll.recordCount(QStringLiteral("7"));
    poll.remove(QStringLiteral("#3"));
    EXPECT_EQ(poll.responseCounts.number(QStringLiteral("7")), 1);
    EXPECT_FALSE(poll.Participants.contains(QStringLiteral("#3")));

    // Votes are counted without regard to the label's case, and an unknown remote yields an empty
    // string.
    EXPECT_EQ(poll.voteCount(QStringLiteral("b")), 1);
    EXPECT_EQ(poll.voteForRemote(QStringLiteral("#9")), QString());
}

// The vote table against a plain list of its records: remotes found without regard to case
// through removals, re-adds, records indexed late and the growth of the index, and walked
// in the order added.
TEST(VoteTable, FindsRemotesCaseBlindThroughRemovalsAndGrowth)
{
    session::VoteTable table;
    std::vector<std::pair<QString, int>> model; // remote, tries
    // Searches anew on each call, because erasing from or adding to the vector invalidates earlier
    // iterators.
    auto modelFind = [&](const QString &remote) {
        return std::find_if(model.begin(), model.end(),
                            [&](const auto &entry) { return fw::equals(entry.first, remote); });
    };
    // Compares the whole table with the model, first the order and contents on a walk, then a
    // lookup of each remote in lower case. A failed ASSERT leaves only this lambda, so the steps
    // after it still run.
    auto check = [&](int step) {
        ASSERT_EQ(table.count(), int(model.size())) << step;
        size_t i = 0;
        for (const session::VoteRecord &record : table) {
            ASSERT_LT(i, model.size()) << step;
            EXPECT_EQ(record.remoteID, model[i].first) << step;
            EXPECT_EQ(record.nTries, model[i].second) << step;
            ++i;
        }
        for (const auto &[remote, tries] : model) {
            const session::VoteRecord *found = table.find(remote.toLower());
            ASSERT_NE(found, nullptr) << step << remote.toStdString();
            EXPECT_EQ(found->nTries, tries) << step;
        }
    };
    for (int step = 0; step < 600; ++step) {
        // 251 is prime, so 251 steps in a row give 251 different remotes before any comes back. A
        // returning remote meets a different branch choice, since 251 leaves a remainder both by 5
        // and by 7; one added at step 2, for example, is removed at step 253.
        const QString remote = QStringLiteral("#Ab%1").arg((step * 37) % 251);
        if (step % 5 == 3) {
            // Taken before the removal, because remove() must report whether the remote was there.
            // The upper-case spelling has to find the record stored as "#Ab...".
            const bool had = modelFind(remote) != model.end();
            EXPECT_EQ(table.remove(remote.toUpper()), had) << step;
            if (had)
                model.erase(modelFind(remote));
            EXPECT_FALSE(table.contains(remote)) << step;
        } else if (step % 7 == 6 && modelFind(remote) == model.end()) {
            // Indexed only when the table is next searched.
            table.addNew(fw::caseBlindKey(remote)).nTries = step;
            model.emplace_back(remote, step);
        } else {
            // Odd steps search with a prepared key and even steps with the plain string. Both must
            // find the same records and store the remote in its original spelling, which check()
            // compares exactly.
            const auto [record, added] =
                step % 2 ? table.findOrAddFirstVote(fw::caseBlindKey(remote), QStringLiteral("A"), 1, step)
                         : table.findOrAddFirstVote(remote, QStringLiteral("A"), 1, step);
            EXPECT_EQ(added, modelFind(remote) == model.end()) << step;
            if (added)
                model.emplace_back(remote, step);
            // Writes the model's number through the returned pointer. If that pointer led to
            // another remote's record, the next check would find the tries exchanged.
            record->nTries = modelFind(remote)->second;
        }
        if (step % 50 == 0)
            check(step);
    }
    check(600);
    // Squeezing must keep both the order and the lookups, so the same check is repeated under the
    // label 601.
    table.squeeze();
    check(601);
    EXPECT_EQ(table.find(QStringLiteral("#nothing")), nullptr);
}

TEST_F(PollDataTest, CorrectChoiceMovesItsPoints)
{
    settings.insert(QStringLiteral("PerformanceAnyChoice"), QStringLiteral("1"));
    settings.insert(QStringLiteral("PerformanceCorrectChoice"), QStringLiteral("2"));
    PollData poll(context, QStringLiteral("Q"), QStringLiteral("B"));
    // Any choice earns 1 and the correct one 1 + 2 = 3. With B correct, index 2 holds 3 and index
    // 0 holds 0.
    EXPECT_EQ(poll.Points, (std::vector<double>{0, 1, 3, 1, 1, 1, 0}));
    EXPECT_EQ(poll.correctAnswer(), 2);
    poll.setCorrectAnswer(4);
    // Moving the correct choice to 4 puts index 2 back to 1 and raises index 4 to 3.
    EXPECT_EQ(poll.Points, (std::vector<double>{0, 1, 1, 1, 3, 1, 0}));

    PollData two(context, QStringLiteral("Q"), QStringLiteral("A|C"));
    // Two accepted answers leave no single correct choice, so the index is 0 and the 3 points sit
    // in Points[0].
    EXPECT_EQ(two.correctAnswer(), 0);
    EXPECT_EQ(two.Points[0], 3);
    // Vote 7 still earns the single point for any choice, while 9 earns nothing.
    EXPECT_EQ(two.scoreForVote(7), 1);
    EXPECT_EQ(two.scoreForVote(9), 0);
}

TEST_F(PollDataTest, AcceptedAnswersAndPointsPerLabel)
{
    PollData poll(context, QStringLiteral("Q|AN|16"), QString());
    // The text is kept as given, but its parts are trimmed before use: "c" is registered without
    // its spaces.
    poll.setQCorrectAnswer(QStringLiteral("A| c |"));
    EXPECT_EQ(poll.qCorrectAnswer(), QStringLiteral("A| c |"));
    EXPECT_TRUE(context.uniqueResponses.contains(QStringLiteral("c")));

    EXPECT_TRUE(poll.IsCorrectAnswer(QStringLiteral(" c "), 16, QStringLiteral("AN")));
    EXPECT_FALSE(poll.IsCorrectAnswer(QStringLiteral("B"), 16, QStringLiteral("AN")));
    // With no accepted answers set, nothing is correct, not even the A that was listed before.
    poll.setQCorrectAnswer(QString());
    EXPECT_FALSE(poll.IsCorrectAnswer(QStringLiteral("A"), 16, QStringLiteral("AN")));

    poll.responsePoints.set(QStringLiteral("B"), 2.0);
    EXPECT_EQ(poll.getPointsFromVote(QStringLiteral("b")), 2);
    // This lookup ignores case but does not trim, so " B" misses the label B. IsCorrectAnswer
    // above does accept " c ".
    EXPECT_EQ(poll.getPointsFromVote(QStringLiteral(" B")), 0);

    poll.checkResponseScoreForVote(QStringLiteral("C"), 2);
    // The first points given to a label stay: the later 5 does not replace the 2.
    poll.checkResponseScoreForVote(QStringLiteral("C"), 5);
    EXPECT_EQ(poll.getPointsFromVote(QStringLiteral("C")), 2);
}

TEST_F(PollDataTest, QuestionTotals)
{
    PollData poll(context, QStringLiteral("Q|AN"), QString());
    EXPECT_EQ(poll.maximumPoints(), 0);
    // With no votes the average is 0 rather than the result of a division by zero.
    EXPECT_EQ(poll.averageScore(), 0);
    poll.responseCounts.set(QStringLiteral("A"), QStringLiteral("3"));
    poll.responseCounts.set(QStringLiteral("B"), QStringLiteral("2"));
    poll.responsePoints.set(QStringLiteral("A"), 2.0);
    for (int i = 0; i < 5; ++i)
        poll.recordVote(QStringLiteral("Z"), QString::number(i), 1);
    // The total comes from counts times points: 3 x 2 for A plus 2 x 0 for B is 6. Shared among
    // the five voters that makes 1.2. Their own answer, Z, adds nothing.
    EXPECT_EQ(poll.totalScore(), 6);
    EXPECT_DOUBLE_EQ(poll.averageScore(), 1.2);

    PollData negative(context, QStringLiteral("Q"), QString());
    negative.responsePoints.set(QStringLiteral("A"), -2.0);
    // The maximum never falls below 0, even when the only label has negative points.
    EXPECT_EQ(negative.maximumPoints(), 0);

    // A record without points is scored by its label; a remote without a record scores 0.
    EXPECT_EQ(poll.scoreFromPoints(QStringLiteral("nobody")), 0);
    EXPECT_EQ(poll.score(QStringLiteral("0")), 0);
}

TEST_F(PollDataTest, LowestNonZeroScore)
{
    PollData poll(context, QStringLiteral("Q"), QString());
    poll.responsePoints.set(QStringLiteral("A"), 3.0);
    poll.responsePoints.set(QStringLiteral("B"), 2.0);
    poll.recordVote(QStringLiteral("C"), QStringLiteral("#0"), 1);
    poll.recordVote(QStringLiteral("A"), QStringLiteral("#1"), 1);
    poll.recordVote(QStringLiteral("B"), QStringLiteral("#2"), 1);
    // The three records score 0, 3 and 2. The zero is passed over, so the lowest is 2.
    EXPECT_EQ(poll.getMinimumStudentScore(), 2);
    settings.insert(QStringLiteral("PerformanceAnyChoice"), QStringLiteral("1"));
    // The same poll answers differently once the setting changes, so the setting is read at the
    // call and not just when the poll is built.
    EXPECT_EQ(poll.getMinimumStudentScore(), 1);

    PollData zeros(context, QStringLiteral("Q"), QString());
    zeros.recordVote(QStringLiteral("C"), QStringLiteral("#0"), 1);
    EXPECT_EQ(zeros.getMinimumStudentScore(), 1);
}

TEST_F(PollDataTest, ScoresFollowPointsAtOnce)
{
    PollData poll(context, QStringLiteral("Q"), QString());
    poll.recordVote(QStringLiteral("B"), QStringLiteral("#1"), 1);
    EXPECT_EQ(poll.score(QStringLiteral("#1")), 0);
    // The score was already asked for and found to be 0. Setting points afterwards, under a label
    // in the other case, must change the next answer.
    poll.responsePoints.set(QStringLiteral("b"), 2.0);
    EXPECT_EQ(poll.score(QStringLiteral("#1")), 2);
    poll.resetScores();
    // resetScores empties the stored score. The following score() works it out again from the
    // points.
    EXPECT_FALSE(poll.Participants.find(QStringLiteral("#1"))->score.has_value());
    EXPECT_EQ(poll.score(QStringLiteral("#1")), 2);
}

TEST_F(PollDataTest, ScoringByTheAnswerKey)
{
    settings.insert(QStringLiteral("PerformanceAnyChoice"), QStringLiteral("0.5"));
    settings.insert(QStringLiteral("PerformanceCorrectChoice"), QStringLiteral("4"));
    Lecture lecture(context, QStringLiteral("L1301151030"));
    for (int i = 0; i < 5; ++i)
        lecture.newPoll(i >= 3 ? QStringLiteral("Q|key*0") : QStringLiteral("Q"), QString());
    PollData &poll = *lecture.poll(4);
    // The lecture has no self-paced test yet, so the any-choice points of 0.5 apply.
    EXPECT_EQ(poll.getPointsFromVoteSelfPaced(QStringLiteral("B"), 0), 0.5); // no test

    lecture.SelfPacedObject = std::make_unique<session::SelfPaced>();
    session::AnswerKeyFile key;
    // Creates versions 0 and 1, with rows 0 and 1 in version 1 only. Row 1 belongs to poll 4, the
    // second poll with key 0. Version 0 stays without rows, which a later expectation relies on.
    key.InitAnswer(1, 1);
    key.Versions[1].Answers[1].AnswerText = QStringLiteral("b");
    key.Versions[1].Answers[1].AnswerPoints = 3;
    lecture.SelfPacedObject->AnswerKeyFiles.push_back(key);

    // The vote is trimmed and compared without regard to case, so " B " matches "b" and earns the
    // row's 3 points.
    EXPECT_EQ(poll.getPointsFromVoteSelfPaced(QStringLiteral(" B "), 1), 3);
    EXPECT_EQ(poll.getPointsFromVoteSelfPaced(QStringLiteral("C"), 1), 0.5);
    EXPECT_EQ(poll.getPointsFromVoteSelfPaced(QStringLiteral("B"), 0), 0.5);  // empty row
    EXPECT_EQ(poll.getPointsFromVoteSelfPaced(QStringLiteral("B"), 7), 0.5);  // no version
    // The key was copied into the vector, so the stored copy has to be changed, not the local one.
    // A matching row with 0 points falls back to the correct-choice setting, which gives 4.
    lecture.SelfPacedObject->AnswerKeyFiles[0].Versions[1].Answers[1].AnswerPoints = 0;
    EXPECT_EQ(poll.getPointsFromVoteSelfPaced(QStringLiteral("B"), 1), 4);
}

TEST_F(PollDataTest, SessionVoteWithoutCurrentPollIsDropped)
{
    Lecture lecture(context, QStringLiteral("L1301151030"));
    // Without a current poll the vote is dropped entirely; its remote is not even added to the
    // participants.
    lecture.recordVote(QStringLiteral("A"), QStringLiteral("#0000A1A1"), 1);
    EXPECT_EQ(lecture.participants.count(), 0);

    lecture.newPoll(QStringLiteral("Q"), QString());
    // A remote without "#" gets one, so this vote and the next belong to one participant, who ends
    // up with two tries.
    lecture.recordVote(QStringLiteral("A"), QStringLiteral("ABCDEF123456"), 1);
    lecture.recordVote(QStringLiteral("A"), QStringLiteral("#ABCDEF123456"), 2);
    EXPECT_EQ(lecture.participants.list(), QStringList{QStringLiteral("#ABCDEF123456")});
    EXPECT_EQ(lecture.poll(0)->Participants.find(QStringLiteral("#ABCDEF123456"))->nTries, 2);
}

} // namespace

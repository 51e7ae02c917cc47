// The poll record: what its name makes of it, its correct answer and points, start and stop,
// and vote recording with the answer counts A to E.
#include "LectureTestSupport.h"

#include "common/base/MoreStringStuff.h"

#include <QTextStream>

using instructor::PollData;

namespace {

// Feeds poll records with votes and reads back their vote log, participant table and counts. Most
// tests build a PollData from a name such as "Q|MC", whose type decides which answers are taken
// and whether they reach the counts A to E, and then call recordVote. Polls reach settings,
// registrations and the current session through the fixture's context, so a setting must be
// changed before the constructor or the vote that reads it. The replay test holds two polls side
// by side, and the last test sends votes through a session that picks the poll.
class PollRecordTest : public lecturetest::LectureFixture
{
};

TEST_F(PollRecordTest, NameGivesTypeDigitsAndDefaultName)
{
    // "Q3|NU|3" gives 3 digits, but with a further part behind the number, as in "Q3|NU|3|AP",
    // they stay -1. With both AN and NU the type comes out as Alpha, and an unknown part such as
    // "XX" is cut from the name without giving a type.
    struct Case
    {
        QString name;
        QString expectName;
        QString type;
        int digits;
    } cases[] = {
        {"Q3|NU|3", "Q3", "Numeric", 3},
        {"Q3|nu|3", "Q3", "Numeric", 3},
        {"Q3|NU|3|AP", "Q3", "Numeric", -1},
        {"Both|AN|NU", "Both", "Alpha", -1},
        {"Q|MC|16", "Q", "Multiple", 16},
        {"Q|XX", "Q", "", -1},
        {"Plain", "Plain", "", -1},
    };
    for (const Case &c : cases) {
        PollData p(context, c.name, QString());
        EXPECT_EQ(p.Name, c.expectName) << c.name.toStdString();
        EXPECT_EQ(p.PollType, c.type) << c.name.toStdString();
        EXPECT_EQ(p.SignificantDigits, c.digits) << c.name.toStdString();
    }

    // The reset is needed because named polls move the counter too, so the table above has already
    // advanced it. From 0, the three nameless polls take 1, 2 and 3, and "Named" uses up 4 without
    // showing it.
    context.intQuestionCounter = 0;
    EXPECT_EQ(PollData(context, "", "").Name, QStringLiteral("Question 1"));
    EXPECT_EQ(PollData(context, "   ", "").Name, QStringLiteral("Question 2"));
    EXPECT_EQ(PollData(context, "|MC", "").Name, QStringLiteral("Question 3"));
    EXPECT_EQ(PollData(context, "Named", "").Name, QStringLiteral("Named"));
    EXPECT_EQ(context.intQuestionCounter, 4);
}

TEST_F(PollRecordTest, SettingsReadByTheConstructor)
{
    // The blanks around 200 do not keep it from being read as a number.
    settings["MaxUniqueVotesWhilePolling"] = " 200 ";
    settings["ShowCorrectAnswer"] = "true";
    PollData p(context, "Q", "");
    EXPECT_EQ(p.MaxUniqueVotesToAllowCalculations, 200);
    EXPECT_TRUE(p.showAnswer);

    // Text that is no number falls back to 1500. The second poll is built after the change because
    // these values are taken at construction.
    settings["MaxUniqueVotesWhilePolling"] = "many";
    settings["ShowCorrectAnswer"] = "no";
    PollData q(context, "Q", "");
    EXPECT_EQ(q.MaxUniqueVotesToAllowCalculations, 1500);
    EXPECT_FALSE(q.showAnswer);

    // An absent setting counts as true, unlike "no" just above.
    settings.remove("ShowCorrectAnswer");
    EXPECT_TRUE(PollData(context, "Q", "").showAnswer);
}

TEST_F(PollRecordTest, CorrectAnswerMarksPoints)
{
    // Marking an answer gives its slot these 2 points only where the slot has none.
    settings["PerformanceCorrectChoice"] = "2";
    PollData p(context, "Q|MC", "");
    EXPECT_EQ(p.maximumPoints(), 0);
    p.setCorrectAnswer(1);
    p.setCorrectAnswer(2);
    EXPECT_EQ(p.Points[1], 2); // marking another answer leaves the first its points
    EXPECT_EQ(p.Points[2], 2);
    // The 5 set by hand outlives the marking of answer 3, so the maximum becomes 5 and not 2.
    p.Points[3] = 5;
    p.setCorrectAnswer(3);
    EXPECT_EQ(p.Points[3], 5);
    EXPECT_EQ(p.maximumPoints(), 5);

    // Marking 0 withdraws the correct answer: slots 1 to 5 lose their points, those set by hand
    // included.
    p.setCorrectAnswer(0);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(p.Points[size_t(i)], 0);
    EXPECT_EQ(p.Points[0], 2); // slot 0 takes the points when it had none
    EXPECT_EQ(p.correctAnswer(), 0);

    // An anonymous poll scores no choice, so marking answer 2 even wipes the 4 points put there
    // beforehand.
    PollData anonymous(context, "Q|MC", "");
    anonymous.AnonymousPolling = true;
    anonymous.Points[2] = 4;
    anonymous.setCorrectAnswer(2);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(anonymous.Points[size_t(i)], 0);

    anonymous.setCorrectAnswer(42); // outside the slots: stored, nothing written
    EXPECT_EQ(anonymous.correctAnswer(), 42);
    EXPECT_EQ(anonymous.Points.size(), 7u);
}

TEST_F(PollRecordTest, StartAndStop)
{
    PollData p(context, "Q", "");
    EXPECT_FALSE(p.running());
    p.start();
    EXPECT_TRUE(p.running());
    clock.advance(2500);
    // A time of -1 makes the poll take the seconds since its start: 2500 ms on the virtual clock
    // give 2.5. The next -1 leaves the counting of tries to the poll.
    p.recordVote("A", "#00000001", -1, -1, 0);
    EXPECT_DOUBLE_EQ(p.Time.back(), 2.5);
    p.stop();
    EXPECT_FALSE(p.running());
    EXPECT_EQ(context.SleepTime, 20);

    // During a self-paced test a start sets every poll of the current session.
    auto &lecture = newSession();
    // Both polls belong to the session that the fixture hands out as current, which is how a start
    // on one can reach the other.
    PollData *a = lecture.newPoll("A", "");
    PollData *b = lecture.newPoll("B", "");
    a->start();
    // The minute between the two starts makes the check tell: equal dates and ticks can only mean
    // that the start of b stamped a again.
    clock.advance(60000);
    context.blnSelfPacedRunning = true;
    b->start();
    EXPECT_EQ(a->StartDate, b->StartDate);
    EXPECT_EQ(a->StartTicks, b->StartTicks);
}

// ---- vote recording -----------------------------------------------------------------------

TEST_F(PollRecordTest, RepeatedVotesKeepFirstAndCountLatestOnce)
{
    // The count follows the latest vote: B adds to slot 2, C moves the one to slot 3 and "b" moves
    // it back. The first vote and its time stay as they came, and the latest keeps its lower case.
    PollData p(context, "Q|MC", "");
    p.recordVote("B", "#00000001", 1, -1, 0);
    p.recordVote("C", "#00000001", 2, -1, 0);
    p.recordVote("b", "#00000001", 3, -1, 0);
    const auto *r = p.Participants.find("#00000001");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->firstVote, "B");
    EXPECT_EQ(r->firstTime, 1);
    EXPECT_EQ(r->vote, "b");
    EXPECT_EQ(r->nTries, 3);
    EXPECT_EQ(p.Counts, (std::vector<std::int32_t>{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(p.CountsForCharts, p.Counts);

    // "L" is taken as the latest vote but is no choice A to E, so B's count is taken back and
    // nothing is added. The log still grows to four entries.
    p.recordVote("L", "#00000001", 4, -1, 0);
    EXPECT_EQ(p.Counts[2], 0);
    EXPECT_EQ(p.Participants.find("#00000001")->vote, "L");
    EXPECT_EQ(p.rawVoteCount(), 4);
}

TEST_F(PollRecordTest, FilterOfLiveMultipleChoice)
{
    // The log takes every vote, while a live choice question makes a participant only of an answer
    // it accepts. None of these four is accepted, hence 4 raw votes and no unique one.
    PollData live(context, "Q|MC", "");
    for (const char *vote : {"F", "AP", "3", ""})
        live.recordVote(vote, "#00000001", 1, -1, 0);
    EXPECT_EQ(live.rawVoteCount(), 4);
    EXPECT_EQ(live.uniqueVoteCount(), 0);

    PollData selfPaced(context, "Q|MC", "");
    // A key of 0 marks the question as self-paced, which lifts the filter, so "F" now makes a
    // participant.
    selfPaced.key = 0;
    selfPaced.recordVote("F", "#00000001", 1, -1, 0);
    EXPECT_EQ(selfPaced.uniqueVoteCount(), 1);

    // A typed question accepts even an empty answer, and its "A" is text, not a choice, so the
    // counts stay at zero.
    PollData typed(context, "Q|AN", "");
    typed.recordVote("A", "#00000001", 1, -1, 0);
    typed.recordVote("", "#00000002", 1, -1, 0);
    EXPECT_EQ(typed.uniqueVoteCount(), 2);
    EXPECT_EQ(typed.Counts, std::vector<std::int32_t>(6, 0));
}

TEST_F(PollRecordTest, OnlyRegisteredFiltersChartCountsAndStaysConsistent)
{
    settings["OnlyRegistered"] = "no"; // anything but FALSE turns the filter on
    registration.add("#00000001", "S1");
    PollData p(context, "Q|MC", "");
    p.recordVote("A", "#00000001", 1, -1, 0);
    p.recordVote("A", "#00000002", 1, -1, 0);
    EXPECT_EQ(p.Counts[1], 2);
    EXPECT_EQ(p.CountsForCharts[1], 1);
    EXPECT_EQ(p.uniqueVoteCountOnlyRegistered(), 1);

    // The filter changes between two votes of one remote: the chart count takes back what
    // it counted, never going below zero or staying too high.
    settings["OnlyRegistered"] = "FALSE";
    // With the filter off, B of the unregistered remote enters the chart. Its earlier A was never
    // charted, so nothing is taken back for it. When C comes with the filter on again, B is taken
    // back and C is not added, which leaves only the registered remote's A.
    p.recordVote("B", "#00000002", 2, -1, 0);
    settings["OnlyRegistered"] = "TRUE";
    p.recordVote("C", "#00000002", 3, -1, 0);
    EXPECT_EQ(p.CountsForCharts, (std::vector<std::int32_t>{0, 1, 0, 0, 0, 0}));
}

TEST_F(PollRecordTest, TriesScoresAndCounts)
{
    PollData p(context, "Q|MC", "");
    p.key = 0; // a self-paced question takes any answer
    p.recordVote("C", "#00000001", 0, -1, 0);
    // A tries value other than -1 is stored as given, so one vote can stand for 7 tries.
    p.recordVote("c", "#00000002", 0, 7, 0);
    p.recordVote("3", "#00000003", 0, -1, 0);
    p.recordVote("X", "#00000004", 0, -1, 0);
    // A time of 0 is kept as a real time; it does not ask for the clock as -1 does.
    EXPECT_EQ(p.Time.back(), 0);
    EXPECT_EQ(p.Participants.find("#00000002")->nTries, 7);
    EXPECT_EQ(p.voteCount(3), 3);
    EXPECT_EQ(p.voteCount(0), 3); // C, c and X read as the number 0
    // These add a vote that is no choice, a lower-case letter, a digit and a letter behind a
    // blank, so that voteCounts, which gives all slots at once, is held to the same reading of
    // votes as voteCount.
    p.recordVote("L", "#00000005", 0, -1, 0);
    p.recordVote("e", "#00000006", 0, -1, 0);
    p.recordVote("5", "#00000007", 0, -1, 0);
    p.recordVote(" A", "#00000008", 0, -1, 0);
    const auto counts = p.voteCounts();
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(counts[size_t(n)], p.voteCount(n)) << n;

    p.setScore("#00000001", 4);
    p.setNumTries("#00000001", 9);
    p.setScore("#nobody", 4);
    EXPECT_EQ(p.score("#00000001"), 4);
    EXPECT_EQ(p.Participants.find("#00000001")->nTries, 9);
    // A reset empties the score instead of setting it to 0, so no stored score is left behind.
    p.resetScores();
    for (const auto &r : p.Participants)
        EXPECT_FALSE(r.score.has_value());
}

// A replay of a remote's answers leaves the poll as recording them one by one does, a later
// live vote included (it takes back what the replay counted).
TEST_F(PollRecordTest, ReplayedAnswersEndAsOneByOne)
{
    // One answer given a number of times in a row, all at the same time.
    struct Step
    {
        const char *vote;
        int times;
    };
    // One run of the comparison; onlyRegistered decides whether the unregistered remote under test
    // enters the chart counts.
    struct Case
    {
        const char *name;
        const char *type;
        int key;
        const char *onlyRegistered;
        const char *earlier; // a vote of the remote before the replay, or none
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"first then repeats", "Q|MC", -1, "FALSE", nullptr, {{"B", 1}, {"C", 2}}},
        {"first not a choice", "Q|MC", -1, "FALSE", nullptr, {{"X", 1}, {"a", 2}}},
        {"nothing taken", "Q|MC", -1, "FALSE", nullptr, {{"F", 1}, {"X", 3}}},
        {"earlier vote", "Q|MC", -1, "FALSE", "d", {{"B", 1}, {"L", 1}}},
        {"earlier vote, then none taken", "Q|MC", -1, "FALSE", "A", {{"X", 1}, {"F", 2}}},
        {"self-paced takes anything", "Q|MC", 0, "FALSE", nullptr, {{"X", 1}, {"c", 2}}},
        {"typed", "Q|AN|8", -1, "FALSE", "41", {{"42", 1}, {"43", 3}}},
        {"not registered", "Q|MC", -1, "TRUE", "E", {{"A", 1}, {"B", 1}}},
    };
    // The earlier vote below comes under "#0000000a", so each such case also checks that both
    // spellings lead to one participant.
    const QString remote = QStringLiteral("#0000000A");
    // Puts the log, both kinds of counts and the participants into one text, so that a single
    // comparison covers them all. An absent score or version shows as -1, which tells it from a
    // stored 0.
    auto stateOf = [&](const PollData &p) {
        QString out;
        QTextStream text(&out);
        for (int i = 0; i < p.Remote.size(); ++i)
            text << p.Remote.at(i) << '=' << p.Vote.at(i) << '@' << p.Time.at(size_t(i)) << ' ';
        for (int c = 1; c <= 5; ++c)
            text << p.Counts[size_t(c)] << '/' << p.CountsForCharts[size_t(c)] << ' ';
        for (const auto &r : p.Participants) {
            text << r.remoteID << ':' << r.firstVote << '@' << r.firstTime << ',' << r.vote << '@' << r.time << " x"
                 << r.nTries << " s" << r.score.value_or(-1) << " v" << r.version.value_or(-1);
        }
        return out;
    };
    // With points on answer 2, the scores stored with the votes differ between answers and take
    // part in the comparison.
    settings["PerformanceCorrectChoice"] = "2";
    // Another remote is registered, so the one under test is unknown whenever the filter is on.
    registration.add("#0000000B", "S1");
    for (const Case &c : cases) {
        settings["OnlyRegistered"] = c.onlyRegistered;
        PollData oneByOne(context, c.type, "");
        PollData replayed(context, c.type, "");
        for (PollData *p : {&oneByOne, &replayed}) {
            p->key = c.key;
            p->setCorrectAnswer(2);
            if (c.earlier)
                p->recordVote(c.earlier, "#0000000a", 1, -1, 0);
        }
        std::vector<PollData::Replayed> answers;
        std::vector<QString> votes;
        // The answers keep pointers into this vector. Without the reserve, a growing vector would
        // move its strings and leave the earlier pointers dangling.
        votes.reserve(c.steps.size());
        double time = 2;
        for (const Step &step : c.steps) {
            votes.emplace_back(QString::fromLatin1(step.vote));
            for (int t = 0; t < step.times; ++t)
                oneByOne.recordVote(votes.back(), remote, time, -1, 0);
            answers.push_back({&votes.back(), MoreStringStuff::VoteNumber(votes.back(),
                                                                          MoreStringStuff::VoteLabelStyle::instructor()),
                               time, step.times});
            time += 1.5;
        }
        int counted = -1;
        replayed.replayVotes(fw::caseBlindKey(remote), answers.data(), int(answers.size()), replayed.recording(),
                             counted);
        EXPECT_EQ(stateOf(replayed), stateOf(oneByOne)) << c.name;

        // A further live vote has to take back the remote's counted answer, so it brings out a
        // difference in what the replay remembered even where the states looked equal.
        for (PollData *p : {&oneByOne, &replayed})
            p->recordVote("e", remote, 9, -1, 0);
        EXPECT_EQ(stateOf(replayed), stateOf(oneByOne)) << c.name << ", then a live vote";
    }
}

TEST_F(PollRecordTest, SessionHandsVotesToTheRightPoll)
{
    auto &lecture = newSession();
    lecture.recordVote("A", "#00000001", 1, -1, 0, 0); // no poll yet: only a participant
    EXPECT_EQ(lecture.participants.count(), 1);

    lecture.newPoll("Q1|MC", "");
    // A bare web ID and one with two "#" both end up under the ID with a single "#", so the poll
    // sees one remote with two tries.
    lecture.recordVote("A", "ABCDEFGHIJKL", 1, -1, 0, 0);
    lecture.recordVote("A", "##ABCDEFGHIJKL", 1, -1, 0, 0);
    EXPECT_TRUE(lecture.participants.contains("#ABCDEFGHIJKL"));
    EXPECT_EQ(lecture.poll(0)->Participants.find("#ABCDEFGHIJKL")->nTries, 2);

    context.blnSelfPacedRunning = true;
    lecture.newPoll("Q2|MC", "");
    // During a self-paced test the fifth argument is the question number from 1, and when it is 0
    // the sixth serves instead. So 0,1 and 1,7 both reach the first poll and 2,0 the second, while
    // 0,3 points past the two polls and leaves only a participant.
    lecture.recordVote("B", "#00000002", 1, -1, 0, 3);
    lecture.recordVote("B", "#00000003", 1, -1, 0, 1);
    lecture.recordVote("B", "#00000003", 1, -1, 1, 7);
    lecture.recordVote("C", "#00000004", 1, -1, 2, 0);
    EXPECT_TRUE(lecture.participants.contains("#00000002"));
    EXPECT_EQ(lecture.poll(0)->Participants.find("#00000003")->nTries, 2);
    EXPECT_EQ(lecture.poll(0)->Participants.find("#00000003")->version, 0); // the poll is given version 0
    EXPECT_EQ(lecture.poll(1)->Participants.find("#00000004")->vote, "C");
}

} // namespace

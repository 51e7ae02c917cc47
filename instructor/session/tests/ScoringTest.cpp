// Poll scoring (choice points, accepted answers with significant characters, the numeric bin
// pass, stored scores) and session scoring (participation rule, point limit, attempts, the
// whole-number session score).
#include "LectureTestSupport.h"
#include "common/session/Lecture.h"

using instructor::PollData;
using instructor::PollingAggregates;

namespace {

class ScoringTest : public lecturetest::LectureFixture
{
};

TEST_F(ScoringTest, ChoicePoints)
{
    settings["PerformanceAnyChoice"] = "0.5";
    PollData p(context, "Q|MC", "");
    p.Points[2] = 1;
    EXPECT_EQ(p.scoreForVote(QStringLiteral("b")), 1.5);
    EXPECT_EQ(p.scoreForVote(QStringLiteral("C")), 0.5);
    EXPECT_EQ(p.scoreForVote(QStringLiteral("Z")), 0.5);
    EXPECT_EQ(p.scoreForVote(-3), 0.5); // outside the list: the any-answer points
    EXPECT_EQ(p.scoreForVote(9), 0.5);
    p.AnonymousPolling = true;
    EXPECT_EQ(p.scoreForVote(QStringLiteral("B")), 0.5);

    PollData typed(context, "Q|AN", "");
    EXPECT_EQ(typed.scoreForVote(2), 0);
}

TEST_F(ScoringTest, TypedAnswers)
{
    struct Case
    {
        const char *alphaSig; // nullptr: absent
        const char *answer;
        double expected;
    } cases[] = {
        {"3", " paRIs ", 1},
        {"3", "Pari", 1},
        {"3", "Parisian", 1},
        {"3", "Par", 0},
        {nullptr, "Parisian", 0}, // a course without the setting compares 16 characters
        {"", "Parisian", 0},
        {nullptr, "paris", 1},
    };
    settings["PerformanceCorrectChoice"] = "1";
    for (const Case &c : cases) {
        if (c.alphaSig)
            settings["AlphaSig"] = c.alphaSig;
        else
            settings.remove("AlphaSig");
        PollData p(context, "Q|AN", "");
        p.CorrectAnswersV2 = {"Paris"};
        p.CorrectAnswersV2Points = {0};
        EXPECT_EQ(p.scoreForVoteV2(c.answer), c.expected) << c.answer;
    }

    // Rome and Riga share only their first letter: never equal without the setting.
    settings.remove("AlphaSig");
    PollData cities(context, "Q|AN", "");
    cities.CorrectAnswersV2 = {"Riga"};
    cities.CorrectAnswersV2Points = {3};
    EXPECT_EQ(cities.scoreForVoteV2("Rome"), 0);
    EXPECT_EQ(cities.scoreForVoteV2("riga"), 3);

    // The first equal accepted answer decides, whatever its points.
    PollData twice(context, "Q|AN", "");
    twice.CorrectAnswersV2 = {"x", "x"};
    twice.CorrectAnswersV2Points = {0, 5};
    EXPECT_EQ(twice.scoreForVoteV2("x"), 1);

    PollData none(context, "Q|AN", "");
    settings["PerformanceAnyChoice"] = "0.25";
    EXPECT_EQ(none.scoreForVoteV2("anything"), 0.25);
}

TEST_F(ScoringTest, NumericBinPass)
{
    settings["ResultsNum"] = "categorized";
    settings["NumSig"] = "2";
    PollData p(context, "Q|NU", "");
    p.CorrectAnswersV2 = {"3"};
    p.CorrectAnswersV2Points = {2};
    PollingAggregates bin;
    bin.VoteValue = "3";
    bin.boolCorrect = true;
    bin.EquivalentVotes = {"3", "3.0"};
    p.PollingAggregatesA.push_back(bin);
    EXPECT_EQ(p.scoreForVoteV2("3.0"), 2);
    EXPECT_EQ(p.scoreForVoteV2OnlyExactMarked("3.0"), 0);
    settings["NumSig"] = "0";
    EXPECT_EQ(p.scoreForVoteV2OnlyExactMarked("3.0"), 2);
    settings["ResultsNum"] = "distributed"; // seven characters whatever NumSig says
    EXPECT_EQ(p.scoreForVoteV2OnlyExactMarked("3.0"), 0);
}

TEST_F(ScoringTest, StoredScoreWinsAndTotals)
{
    settings["PerformanceAnyChoice"] = "1";
    PollData p(context, "Q|MC", "");
    p.Points[1] = 2;
    for (const char *remote : {"#1", "#2", "#3"})
        p.recordVote("A", remote, 0, -1, 0);
    p.recordVote("B", "#4", 0, -1, 0);
    EXPECT_EQ(p.totalScore(), 10);
    EXPECT_EQ(p.averageScore(), 2.5);

    p.Points[1] = 0;
    EXPECT_EQ(p.score("#1"), 3);           // stored when the vote came
    EXPECT_EQ(p.scoreFromPoints("#1"), 1); // the present points
    EXPECT_EQ(p.score("#nobody"), 0);
}

// ---- session scoring ----------------------------------------------------------------------

TEST_F(ScoringTest, ParticipationRule)
{
    struct Case
    {
        int code;
        std::vector<int> expected; // n = 0, 1, 2, 3, 4, 10
    } cases[] = {
        {1, {0, 0, 1, 2, 3, 7}}, {2, {0, 0, 1, 1, 2, 5}}, {0, {0, 0, 1, 2, 3, 9}},
        {3, {0, 1, 2, 3, 4, 10}}, {4, {1, 1, 1, 1, 1, 1}}, {9, {0, 0, 0, 0, 0, 0}},
    };
    const int polls[] = {0, 1, 2, 3, 4, 10};
    for (const Case &c : cases) {
        settings["ParticipationRequirement"] = QString::number(c.code);
        auto &lecture = newSession();
        int made = 0;
        for (int k = 0; k < 6; ++k) {
            while (made < polls[k]) {
                lecture.newPoll("Q", "")->Deleted = (made % 2 == 1); // deleted polls count
                ++made;
            }
            EXPECT_EQ(lecture.minimumParticipation(), c.expected[size_t(k)]) << c.code << " n=" << polls[k];
        }
        lecture.setMinimumParticipation(2);
        EXPECT_EQ(lecture.minimumParticipation(), 2);
    }
    settings.remove("ParticipationRequirement");
    auto &lecture = newSession();
    for (int k = 0; k < 4; ++k)
        lecture.newPoll("Q", "");
    EXPECT_EQ(lecture.minimumParticipation(), 3); // 75% by default
}

TEST_F(ScoringTest, PointLimit)
{
    auto &lecture = newSession();
    lecture.newPoll("Q1|MC", "")->Points[1] = 1;
    lecture.newPoll("Q2|MC", "")->Points[2] = 2;
    lecture.newPoll("Q3|MC", "");
    lecture.newPoll("Q4|AN", "")->CorrectAnswersV2 = {"x"};
    EXPECT_EQ(lecture.availablePerformancePoints(), 3);
    EXPECT_EQ(lecture.performancePoints(), 3); // "Sum" by default

    settings["SessionPoints"] = "MAX";
    EXPECT_EQ(lecture.performancePoints(), 0); // no maximum set
    settings["PerformanceMaxPoints"] = "2";
    EXPECT_EQ(lecture.performancePoints(), 2);
    settings["SessionPoints"] = "other";
    EXPECT_EQ(lecture.performancePoints(), 0);
}

TEST_F(ScoringTest, AttemptsAndSessionScore)
{
    registration.add("#00000001", "S1");
    settings["ParticipationRequirement"] = "4";
    settings["ParticipationPoints"] = "1";
    auto &lecture = newSession();
    for (int i = 0; i < 5; ++i) {
        PollData *p = lecture.newPoll("Q|MC", "");
        p->Points[1] = 1.5;
        if (i < 3) {
            lecture.recordVote("A", "#00000001", 0, -1, 0, 0);
            lecture.recordVote("A", "#ABCDEFGHIJKL", 0, -1, 0, 0);
        }
    }
    EXPECT_EQ(lecture.numAttempts("S1"), 3);
    EXPECT_EQ(lecture.numAttempts("s1"), 3);
    EXPECT_EQ(lecture.numAttempts("#00000001"), 0); // the remote of a student
    EXPECT_EQ(lecture.numAttempts(""), 0);
    EXPECT_EQ(lecture.numAttempts("#ABCDEFGHIJKL"), 3);
    EXPECT_EQ(lecture.numAttempts_OLD("#00000001"), 3);
    EXPECT_EQ(lecture.numCorrect("#00000001"), 3);

    // 1.5 three times in whole-number running sums: 1, 2, 3; then participation 1.
    EXPECT_EQ(lecture.score("#ABCDEFGHIJKL"), 4);
    EXPECT_EQ(lecture.score("#00000001"), 3); // a student's remote earns no participation
    EXPECT_EQ(lecture.maxScore(), 4);
    EXPECT_EQ(lecture.sumScore(), 7);
    EXPECT_EQ(lecture.averageScore(), 3.5);
    lecture.participationPoints = 100;
    lecture.setMaximumPerformancePoints(1); // total points 101 cap 3 + 100
    EXPECT_EQ(lecture.score("#ABCDEFGHIJKL"), 101);

    auto &empty = newSession(QStringLiteral("L1103151031"));
    EXPECT_EQ(empty.averageScore(), 0);
    EXPECT_EQ(empty.maxScore(), 0);
}

} // namespace

// The instructor program has one minimum-participation rule: the gradebook's level field and
// its rule over active questions are not part of this session record.
template <class T>
concept HasGradebookParticipationRule = requires(T &lecture) {
    lecture.participationRequirement;
    lecture.minimumParticipation(false);
};
static_assert(!HasGradebookParticipationRule<instructor::Lecture>);
static_assert(HasGradebookParticipationRule<gradebook::Lecture>);

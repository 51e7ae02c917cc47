// Session scoring: attempts, correct answers, the participation rule, the performance cap
// and the session's totals.
#include "SessionTestSupport.h"

using gradebook::Lecture;
using gradebook::PollData;

namespace {

class SessionScoringTest : public sessiontest::CourseFixture
{
protected:
    // Four questions, each offering at most 2 points (answer "A" 2, "B" 0).
    std::unique_ptr<Lecture> fourQuestions()
    {
        // With every answer right this lecture is worth 4 x 2 = 8 performance points plus 2 for
        // participation, 10 in all. The expected totals in the tests below start from these
        // numbers.
        auto lecture = std::make_unique<Lecture>(context, QStringLiteral("L1301151030"));
        for (int i = 0; i < 4; ++i) {
            PollData *p = lecture->newPoll(QStringLiteral("Q") + QString::number(i + 1), QString());
            p->responsePoints.set(QStringLiteral("A"), 2.0);
            p->responsePoints.set(QStringLiteral("B"), 0.0);
        }
        // Under this setting the tests expect a minimum of 3 answers for four questions and 2 for
        // three.
        lecture->participationRequirement = 1;
        lecture->participationPoints = 2;
        return lecture;
    }
    static void vote(Lecture &lecture, int question, const QString &remote, const QString &answer)
    {
        // recordVote() takes no question number and votes in the current question, so pollIndex
        // has to be set first. It stays on that question afterwards.
        lecture.pollIndex = question;
        lecture.recordVote(answer, remote, 1);
    }
};

TEST_F(SessionScoringTest, WorkedExample)
{
    registration.add(QStringLiteral("#00000101"), QStringLiteral("S1"));
    registration.add(QStringLiteral("#00000202"), QStringLiteral("S2"));
    auto lecture = fourQuestions();
    const QString r1 = QStringLiteral("#00000101");
    const QString r2 = QStringLiteral("#00000202");
    // S1 answers A, A, A, B: four attempts, three correct, 6 points. S2 answers only the first two
    // questions, both correct, for 4 points.
    for (int q = 0; q < 4; ++q)
        vote(*lecture, q, r1, q < 3 ? QStringLiteral("A") : QStringLiteral("B"));
    vote(*lecture, 0, r2, QStringLiteral("A"));
    vote(*lecture, 1, r2, QStringLiteral("A"));

    // The cap limits what can be earned, not what is on offer: 8 points stay available,
    // performance counts for 5, and the total is 5 + 2 = 7.
    lecture->setMaximumPerformancePoints(5);
    EXPECT_EQ(lecture->availablePerformancePoints(), 8);
    EXPECT_EQ(lecture->minimumParticipation(false), 3);
    EXPECT_EQ(lecture->performancePoints(), 5);
    EXPECT_EQ(lecture->totalPoints(), 7);

    // S1's 6 points are cut to 5, and four answers meet the minimum of 3, so 5 + 2 = 7. S2 stays
    // under the cap with 4 but has only two answers and gets no participation. Each score() call
    // leaves the participation part in currentPartPoints, so read it before the next call.
    EXPECT_EQ(lecture->score(QStringLiteral("S1"), -1), 7);
    EXPECT_EQ(context.currentPartPoints, 2);
    EXPECT_EQ(lecture->score(QStringLiteral("S2"), -1), 4);
    EXPECT_EQ(context.currentPartPoints, 0);

    // A cap of -1 means no cap: the total is 8 + 2 = 10 and S1 gets 6 + 2 = 8. The sums below rely
    // on this: 8 + 4 = 12, and 12 / 2 participants = 6.
    lecture->setMaximumPerformancePoints(-1);
    EXPECT_EQ(lecture->totalPoints(), 10);
    EXPECT_EQ(lecture->score(QStringLiteral("S1"), -1), 8);

    // Registered remotes count only under their students.
    EXPECT_EQ(lecture->numAttempts(r1), 0);
    EXPECT_EQ(lecture->numAttempts(QStringLiteral("S1")), 4);
    EXPECT_EQ(lecture->numCorrect(QStringLiteral("S1")), 3);
    EXPECT_EQ(lecture->sumScore(), 12);
    EXPECT_EQ(lecture->maxScore(), 8);
    EXPECT_EQ(lecture->averageScore(), 6);
}

TEST_F(SessionScoringTest, NoAttemptGivesTheCallersValue)
{
    auto lecture = fourQuestions();
    vote(*lecture, 0, QStringLiteral("#00000303"), QStringLiteral("A"));
    // A leftover value, to show that score() resets the participation part even when it finds no
    // attempt and returns the caller's second argument.
    context.currentPartPoints = 9;
    EXPECT_EQ(lecture->score(QStringLiteral("S9"), -1), -1);
    EXPECT_EQ(context.currentPartPoints, 0);
    EXPECT_EQ(lecture->score(QStringLiteral("#00000404"), 0), 0);
    // An unregistered remote counts under its own ID.
    EXPECT_EQ(lecture->numAttempts(QStringLiteral("#00000303")), 1);
}

TEST_F(SessionScoringTest, ParticipationNeedsAnswersAndCorrectAnswers)
{
    auto lecture = fourQuestions();
    const QString r = QStringLiteral("#00000505");
    // With no minimum number of answers, only minimumCorrect can hold back the participation
    // points.
    lecture->setMinimumParticipation(0);
    lecture->minimumCorrect = 2;
    vote(*lecture, 0, r, QStringLiteral("A"));
    vote(*lecture, 1, r, QStringLiteral("B"));
    vote(*lecture, 2, r, QStringLiteral("B"));
    EXPECT_EQ(lecture->score(r, 0), 2); // one correct of the two needed
    EXPECT_EQ(context.currentPartPoints, 0);
    // The same votes now earn participation: 2 for the one correct answer plus 2.
    lecture->minimumCorrect = 0;
    EXPECT_EQ(lecture->score(r, 0), 4);
}

TEST_F(SessionScoringTest, DeletedQuestionsCountNowhere)
{
    auto lecture = fourQuestions();
    const QString r = QStringLiteral("#00000606");
    for (int q = 0; q < 4; ++q)
        vote(*lecture, q, r, QStringLiteral("A"));
    // The question keeps its place and its votes and is only flagged, so each count has to skip
    // it. What remains is 3 x 2 = 6 points plus 2 for participation, 8 in all.
    lecture->poll(3)->Deleted = true;
    EXPECT_EQ(lecture->numAttempts(r), 3);
    EXPECT_EQ(lecture->numCorrect(r), 3);
    EXPECT_EQ(lecture->availablePerformancePoints(), 6);
    EXPECT_EQ(lecture->minimumParticipation(false), 2);
    EXPECT_EQ(lecture->score(r, 0), 8);
    // An explicit minimum replaces the derived one, but passing true still returns the 2 derived
    // from the three remaining questions.
    lecture->setMinimumParticipation(3);
    EXPECT_EQ(lecture->minimumParticipation(false), 3);
    EXPECT_EQ(lecture->minimumParticipation(true), 2);
}

TEST_F(SessionScoringTest, MaxModeWithoutCapLeavesParticipationOnly)
{
    auto lecture = fourQuestions();
    const QString r = QStringLiteral("#00000707");
    for (int q = 0; q < 4; ++q)
        vote(*lecture, q, r, QStringLiteral("A"));
    // No cap has been set, and in "Max" mode performance then counts for nothing, although all
    // four answers are right. An unknown limit such as "Other" gives the same result below.
    lecture->setPointLimit(QStringLiteral("Max"));
    EXPECT_EQ(lecture->performancePoints(), 0);
    EXPECT_EQ(lecture->totalPoints(), 2);
    EXPECT_EQ(lecture->score(r, 0), 2);

    lecture->setPointLimit(QStringLiteral("Other"));
    EXPECT_EQ(lecture->performancePoints(), 0);
    EXPECT_EQ(lecture->score(r, 0), 2);
}

// Checks participantScores() against score() called once per participant, so a change to the
// scoring rules has to reach both.
TEST_F(SessionScoringTest, EveryParticipantScoredAtOnceAsOneByOne)
{
    const QString s1 = QStringLiteral("#00000101"), s2a = QStringLiteral("#00000202"), s2b = QStringLiteral("#00000303"),
                  lent = QStringLiteral("#00000404"), loose = QStringLiteral("#00000505"),
                  gone = QStringLiteral("#00000606"), other = QStringLiteral("#00000707");
    registration.add(s1, QStringLiteral("S1"));
    registration.add(s2a, QStringLiteral("S2"));
    registration.add(s2b, QStringLiteral("s2")); // the same student in another case
    registration.add(lent, QStringLiteral("S4"));
    registration.add(other, QStringLiteral("S7"));
    struct Case
    {
        const char *limit;
        double cap;
        bool selfPaced;
    };
    for (const Case &c : {Case{"Sum", -1, false}, Case{"Max", 3, false}, Case{"Max", 3, true}}) {
        auto lecture = fourQuestions();
        lecture->setPointLimit(QString::fromLatin1(c.limit));
        lecture->setMaximumPerformancePoints(c.cap);
        lecture->bSelfPacedExists = c.selfPaced;
        lecture->poll(3)->Deleted = true;
        // This remote is registered to S4 and on loan to S9, so the two sources name different
        // students.
        lecture->loanRemotes.set(lent, QStringLiteral("S9"));
        for (int q = 0; q < 4; ++q) {
            vote(*lecture, q, s1, QStringLiteral("A"));
            // The student's answers are split over two remotes, questions 1 and 3 on one and 0 and
            // 2 on the other, so they have to be joined under one student.
            vote(*lecture, q, q % 2 ? s2a : s2b, QStringLiteral("A"));
            vote(*lecture, q, lent, q < 2 ? QStringLiteral("A") : QStringLiteral("B"));
            vote(*lecture, q, gone, QStringLiteral("A"));
        }
        vote(*lecture, 0, loose, QStringLiteral("A")); // too few answers for participation
        vote(*lecture, 3, other, QStringLiteral("A")); // only in the deleted question
        // Removed after voting, so its votes were already recorded when it goes.
        lecture->remove(gone, QString());

        const std::vector<Lecture::ParticipantScore> scores = lecture->participantScores();
        // The loop below uses one index for both lists, so a difference in length has to end the
        // test first.
        ASSERT_EQ(int(scores.size()), lecture->participantCount()) << c.limit;
        for (size_t i = 0; i < scores.size(); ++i) {
            const QString &remote = lecture->participants.list().at(qsizetype(i));
            const QString student = lecture->studentForRemote(remote);
            EXPECT_EQ(scores[i].remote, remote);
            EXPECT_EQ(scores[i].student, student);
            // A value no score here produces: if score() left currentPartPoints untouched, the
            // comparison below would fail.
            context.currentPartPoints = 99;
            // A remote that has a student must be scored by the student, because its own ID has no
            // attempts.
            EXPECT_EQ(scores[i].score, lecture->score(student.isEmpty() ? remote : student, -1))
                << c.limit << c.selfPaced << remote.toStdString();
            EXPECT_EQ(scores[i].partPoints, context.currentPartPoints) << remote.toStdString();
        }
    }
}

TEST_F(SessionScoringTest, AverageOfOneRemoteAndOfNone)
{
    Lecture empty(context, QStringLiteral("L1301151030"));
    // Without participants the average is 0, not a division by zero.
    EXPECT_EQ(empty.averageScore(), 0);

    Lecture lecture(context, QStringLiteral("L1301151031"));
    lecture.participationRequirement = 7;
    PollData *p = lecture.newPoll(QStringLiteral("Q"), QString());
    p->responsePoints.set(QStringLiteral("A"), 7.5);
    lecture.recordVote(QStringLiteral("A"), QStringLiteral("#00000808"), 1);
    // With one participant the average is that participant's score, and the half point is kept.
    EXPECT_EQ(lecture.averageScore(), 7.5);
}

} // namespace

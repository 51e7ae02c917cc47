// The score cache: cached and computed requests agree, scores and participation points
// alike; absent participants, sums, term figures and reset.
#include "CourseTestSupport.h"

#include "gradebook/course/ScoreCache.h"

using gradebooktest::CourseTest;
using gradebooktest::Question;

namespace {

class ScoreCacheTest : public CourseTest
{
protected:
    // One question worth `points` for answer A; the remotes answer A, or B (0 points).
    void session(const QString &id, double points, const QMap<QString, QString> &votes, double participation = 0)
    {
        Question q;
        q.name = QStringLiteral("Q");
        q.points.insert(QStringLiteral("A"), points);
        q.points.insert(QStringLiteral("B"), 0);
        q.votes = votes;
        addSession(id, QStringLiteral("S"), {q}, participation);
    }
};

TEST_F(ScoreCacheTest, CachedRequestsAgreeWithComputedOnesAndComputeOnce)
{
    registration.add(gradebooktest::remote(1), QStringLiteral("S1"));
    session(QStringLiteral("L2403041000"), 4,
            {{gradebooktest::remote(1), QStringLiteral("A")}, {gradebooktest::remote(5), QStringLiteral("B")}}, 1);
    sessions.loadSessions();
    gradebook::Lecture &lecture = *sessions.session(0);
    gradebook::ScoreCache &cache = sessions.scores();

    struct Case
    {
        QString id;
        double score;
        double partPoints;
        bool participated;
    };
    const Case cases[] = {
        {QStringLiteral("S1"), 5, 1, true},       // 4 points and the participation point
        {QStringLiteral("s1"), 5, 1, true},       // any case
        {gradebooktest::remote(5), 1, 1, true},   // answered, 0 performance points
        {QStringLiteral("S2"), -1, 0, false},     // no attempt
        {QString(), -1, 0, false},                // empty ID
    };
    for (int round = 0; round < 2; ++round) { // computed, then cached
        for (const Case &c : cases) {
            sessionContext.currentPartPoints = 0;
            EXPECT_EQ(cache.lectureScore(c.id, lecture), c.score) << c.id.toStdString() << round;
            EXPECT_EQ(sessionContext.currentPartPoints, c.partPoints) << c.id.toStdString() << round;
            EXPECT_EQ(cache.idParticipated(c.id, lecture), c.participated) << c.id.toStdString();
        }
    }
    EXPECT_EQ(cache.scoreComputations, 3); // S1, the remote, S2; "s1" and "" computed nothing
    EXPECT_EQ(cache.lectureSum(lecture), 6);
    EXPECT_EQ(cache.lectureAverage(lecture), 3);

    // After a reset the session (its votes let go since the load) scores its two
    // participants again from one reading of its votes.
    cache.reset();
    EXPECT_EQ(cache.lectureScore(QStringLiteral("S1"), lecture), 5);
    EXPECT_EQ(cache.scoreComputations, 5);
}

TEST_F(ScoreCacheTest, TermFiguresAndSessionTotals)
{
    gradebook::ScoreCache &cache = sessions.scores();
    EXPECT_EQ(cache.termTotal(gradebooktest::remote(5)), 0);
    EXPECT_EQ(cache.termAverage(gradebooktest::remote(5)), 0);

    const QString me = gradebooktest::remote(5);
    const QString other = gradebooktest::remote(6);
    session(QStringLiteral("L2403041000"), 6, {{me, QStringLiteral("A")}});
    session(QStringLiteral("L2403051000"), 5, {{other, QStringLiteral("A")}});
    session(QStringLiteral("L2403061000"), 4, {{me, QStringLiteral("A")}});
    session(QStringLiteral("L2403071000"), 3, {{other, QStringLiteral("A")}, {me, QStringLiteral("B")}});
    EXPECT_EQ(cache.termTotal(me), 10); // loads the course on first use
    EXPECT_EQ(cache.termAverage(me), 2.5);
    EXPECT_EQ(cache.lectureScore(me, *sessions.session(3)), 0);

    const std::vector<gradebook::Lecture *> all = sessions.lectures();
    const std::vector<gradebook::Lecture *> none;
    EXPECT_EQ(gradebook::SessionTotals(cache, &all, me), 10);
    EXPECT_EQ(gradebook::SessionTotals(cache, &none, me), 0);
    EXPECT_EQ(gradebook::SessionTotals(cache, nullptr, me), 0);

    // A session without participants has no sum, and stores none.
    gradebook::Lecture empty(sessionContext, QStringLiteral("L2403081000"));
    EXPECT_EQ(cache.lectureSum(empty), 0);
    EXPECT_EQ(cache.lectureAverage(empty), 0);
}

TEST_F(ScoreCacheTest, AGridOfRequestsComputesEachScoreOnce)
{
    QMap<QString, QString> votes;
    for (int r = 0; r < 6; ++r)
        votes.insert(gradebooktest::remote(10 + r), QStringLiteral("A"));
    for (int s = 0; s < 4; ++s)
        session(QStringLiteral("L24030%1 1000").arg(s + 1).remove(QLatin1Char(' ')), 2, votes);
    sessions.loadSessions();
    gradebook::ScoreCache &cache = sessions.scores();
    EXPECT_EQ(cache.scoreComputations, 6 * 4); // every participant scored while the course loaded
    for (int pass = 0; pass < 3; ++pass) {
        for (const QString &id : sessions.participants) {
            cache.termTotal(id);
            for (int s = 0; s < sessions.sessionCount(true); ++s)
                cache.lectureScore(id, *sessions.session(s));
        }
        for (int s = 0; s < sessions.sessionCount(true); ++s)
            cache.lectureSum(*sessions.session(s));
    }
    EXPECT_EQ(cache.scoreComputations, 6 * 4);
}

} // namespace

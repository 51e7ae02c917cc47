// Uploads and roster imports under the course systems' rate limits, against the simulated
// campus's buckets: a term's scores all taken with the report right, a roster imported whole,
// and a limit that never lifts ending within the bounds with every row it kept back named.
// The limiter's waits move a clock that the buckets read, so nothing sleeps.
#include "sync/webservice/tests/CampusFixture.h"

#include "framework/rt/Thread.h"
#include "framework/ui/ModalHook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

using namespace campustest;

namespace {

constexpr int kStudents = 12;
constexpr int kSessions = 4;

class Limited : public Campus
{
protected:
    void SetUp() override
    {
        Campus::SetUp();
        QDir(dir.path()).mkpath(QStringLiteral("SessionData"));
        sim.rateLimits().nowMs = [this] { return clockMs; };
        RateLimiter &limiter = ws->http().rateLimiter();
        limiter.wait = [this](int ms) { clockMs += ms; };
        limiter.nowMs = [this] { return clockMs; };
    }

    void chooseCanvas()
    {
        choose(Canvas, QStringLiteral("cteacher@example.edu"), QString());
        state->strAdminSSOKey = QStringLiteral("canvas-token-1");
        state->gCourseID = QStringLiteral("1013");
    }
    void chooseRoad(bool canvas) { canvas ? chooseCanvas() : chooseD2L(); }
    void chooseD2L()
    {
        choose(D2L, QStringLiteral("d2lteacher"), QString());
        state->d2l_Userid = QStringLiteral("SimUser0123456789abcde");
        state->d2l_userkey = QStringLiteral("SimUserKey-_0123456789a");
        state->gCourseID = QStringLiteral("1033");
        ws->D2L_Student_RoleID = QString::number(CourseSystemSim::d2lStudentRole);
    }

    // A term: every student a score in every session (points as the course has them), and one
    // student the course does not know.
    static QString term(const QString &course)
    {
        QString doc = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><coursegradebook courseid=\"%1\">").arg(course);
        for (int s = 1; s <= kStudents + 1; ++s) {
            doc += QStringLiteral("<user id=\"%1\" usertype=\"S\">")
                       .arg(s <= kStudents ? QStringLiteral("student%1@example.edu").arg(s) : QStringLiteral("stranger"));
            for (int j = 1; j <= kSessions; ++j)
                doc += QStringLiteral("<lineitem name=\"Session %1\" pointspossible=\"%2\" type=\"Quiz\" score=\"%3\"/>")
                           .arg(j)
                           .arg(10 * j)
                           .arg(score(s, j));
            doc += QStringLiteral("</user>");
        }
        return doc + QStringLiteral("</coursegradebook>");
    }
    static int score(int student, int session) { return (student + session) % 9 + 1; }


    // Switches the system's limit on for good at the first request that writes a score.
    void limitStandsFromTheFirstWrite(bool canvas)
    {
        sim.setConsole([this, canvas](const QString &line) {
            if (canvas && line.startsWith(QLatin1String("PUT ")) && line.contains(QLatin1String("/submissions/")))
                sim.rateLimits().canvas = {true, -1, 1, 0, false};
            if (canvas && line.startsWith(QLatin1String("POST ")) && line.contains(QLatin1String("update_grades")))
                sim.rateLimits().canvas = {true, -1, 1, 0, false};
            if (!canvas && line.startsWith(QLatin1String("PUT ")) && line.contains(QLatin1String("/values/")))
                sim.rateLimits().d2l = {true, 0, 10, 60, false};
        });
    }

    bool waitShown(const QString &system) const
    {
        return windows.courses.messages.contains(
            QStringLiteral("%1 limits the requests it takes: waiting 1 s before trying again (try 2 of 6)").arg(system));
    }

    qint64 clockMs = 1'000'000;
};

// The report names the student the course does not know (once per score or once), and
// nothing else.
void expectOnlyTheStranger(const QString &report, const char *course)
{
    QString rest = report;
    rest.remove(QStringLiteral("<user id='stranger'></user>"));
    EXPECT_NE(rest, report);
    EXPECT_EQ(rest.toStdString(), QStringLiteral("<?xml version='1.0' encoding='utf-8'?> <errors courseid='%1'> "
                                                 "<Userdoesnotexisterrors></Userdoesnotexisterrors> </errors>")
                                      .arg(QLatin1String(course))
                                      .toStdString());
}

} // namespace

TEST_F(Limited, CanvasTermUploadWaitsOutTheCostBucketAndEveryScoreIsTaken)
{
    chooseCanvas();
    ASSERT_TRUE(sim.rateLimits().command(QStringLiteral("canvas limit=8 drain=1")));
    ASSERT_TRUE(post(term(QStringLiteral("1013")))) << state->strCMSError.toStdString();
    EXPECT_GT(sim.rateLimits().refusals(), 0);
    expectOnlyTheStranger(state->gTransDescrip, "1013");
    const auto held = sim.heldScores(QStringLiteral("CANVAS"), QStringLiteral("1013"));
    ASSERT_EQ(held.size(), kStudents);
    for (int s = 1; s <= kStudents; ++s) {
        const auto scores = held.value(QString::number(2000 + s));
        ASSERT_EQ(scores.size(), kSessions) << s;
        for (const coursesim::HeldScore &h : scores)
            EXPECT_EQ(h.score, score(s, h.item.mid(8).toInt())) << s << h.item.toStdString();
    }
    EXPECT_TRUE(waitShown(QStringLiteral("Canvas")));
}

TEST_F(Limited, Desire2LearnTermUploadWaitsAsRetryAfterSaysAndEveryScoreIsTaken)
{
    chooseD2L();
    ASSERT_TRUE(sim.rateLimits().command(QStringLiteral("d2l credits=150 cost=10 window=60")));
    ASSERT_TRUE(post(term(QStringLiteral("1033")))) << state->strCMSError.toStdString();
    EXPECT_GT(sim.rateLimits().refusals(), 0);
    expectOnlyTheStranger(state->gTransDescrip, "1033");
    for (int s = 1; s <= kStudents; ++s)
        for (int j = 1; j <= kSessions; ++j)
            EXPECT_EQ(sim.d2lScores.value(QStringLiteral("1033/%1/%2").arg(500 + j).arg(CourseSystemSim::d2lStudentId(s))),
                      score(s, j))
                << s << ' ' << j;
    EXPECT_TRUE(waitShown(QStringLiteral("Desire2Learn")));
}

TEST_F(Limited, RosterImportsCompleteUnderTheLimit)
{
    struct Road
    {
        bool canvas;
        const char *limit;
        const char *course;
    } roads[] = {{true, "canvas limit=2 drain=0.5", "1013"}, {false, "d2l credits=10 cost=10", "1033"}};
    for (const Road &road : roads) {
        chooseRoad(road.canvas);
        // Canvas: the class list in six pages of two, more than its bucket takes at once.
        if (road.canvas)
            sim.fault(QStringLiteral("canvas-enrollments"), coursesim::Fault{.pageSize = 2});
        sim.rateLimits().reset();
        ASSERT_TRUE(sim.rateLimits().command(QString::fromLatin1(road.limit)));
        state->Roster.clear();
        ASSERT_TRUE(import(QString::fromLatin1(road.course))) << road.limit << ": " << state->strCMSError.toStdString();
        EXPECT_GT(sim.rateLimits().refusals(), 0) << road.limit;
        ASSERT_EQ(state->Roster.size(), size_t(kStudents)) << road.limit;
        EXPECT_EQ(state->Roster.back().StudentID, QStringLiteral("student12@example.edu"));
        sim.rateLimits().command(QStringLiteral("off"));
    }
}

TEST_F(Limited, ALimitThatNeverLiftsEndsWithinTheBoundsAndNamesEveryRowNotSent)
{
    const RateLimitBounds bounds = ws->http().rateLimiter().bounds;
    struct Road
    {
        bool canvas;
        const char *course;
        const char *system;
    } roads[] = {{true, "1013", "CANVAS"}, {false, "1033", "D2L"}};
    for (const Road &road : roads) {
        chooseRoad(road.canvas);
        limitStandsFromTheFirstWrite(road.canvas);
        sim.rateLimits().reset();
        const qint64 started = clockMs;
        const bool posted = post(term(QString::fromLatin1(road.course)));
        const QString report = state->gTransDescrip;
        EXPECT_TRUE(posted) << state->strCMSError.toStdString();
        // Within one request's bound (the rest not even sent), and nothing counted as sent.
        EXPECT_LE(clockMs - started, bounds.maxRequestWaitMs) << road.system;
        EXPECT_LE(sim.rateLimits().refusals(), bounds.maxTries) << road.system;
        EXPECT_TRUE(sim.scoreLines().isEmpty()) << sim.scoreLines().join(' ').toStdString();
        if (!road.canvas) {
            for (auto it = sim.d2lScores.cbegin(); it != sim.d2lScores.cend(); ++it)
                EXPECT_FALSE(it.key().startsWith(QLatin1String("1033/"))) << it.key().toStdString();
        }
        // Every score not sent is named, with the reason: Canvas's by the session whose scores
        // go in one write, Desire2Learn's by the student whose values are read at once.
        EXPECT_TRUE(report.contains(QStringLiteral("<genericerrors>"))) << report.toStdString();
        EXPECT_TRUE(report.contains(QStringLiteral("limits the requests it takes and had not lifted the limit, so this was "
                                                   "not sent.")))
            << report.toStdString();
        if (road.canvas) {
            for (int j = 1; j <= kSessions; ++j)
                EXPECT_TRUE(report.contains(QStringLiteral("the %1 score(s) of &quot;Session %2&quot;").arg(kStudents).arg(j)))
                    << j << ' ' << report.toStdString();
        } else {
            for (int s = 1; s <= kStudents; ++s)
                EXPECT_TRUE(report.contains(CourseSystemSim::d2lStudentId(s))) << CourseSystemSim::d2lStudentId(s).toStdString();
        }
        // So is the student the course does not know: whether it does was not asked.
        EXPECT_TRUE(report.contains(QStringLiteral("stranger"))) << report.toStdString();
        sim.setConsole({});
        sim.rateLimits().command(QStringLiteral("off"));
    }
}

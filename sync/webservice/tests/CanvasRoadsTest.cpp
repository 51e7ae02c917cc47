// Canvas as it is today, end to end against the simulated campus: every request names the
// program, a course that hides login IDs comes in whole, the campus's shared token acts as
// the teacher, custom role names, and a term of scores read and written in bulk.
#include "sync/webservice/tests/CampusFixture.h"

#include "framework/net/Encoding.h"
#include "framework/rt/Thread.h"
#include "framework/ui/ModalHook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QUrlQuery>

using namespace campustest;

namespace {

// The entry the simulator's set-up adds with the campus's shared token.
constexpr int SharedCanvas = 9;
// Courses of the sample: a course of the first Canvas teacher, hers that hides login IDs,
// and the one with custom role names.
const QString course = QStringLiteral("1013");
const QString hiddenCourse = QStringLiteral("1038");
const QString customCourse = QStringLiteral("1039");

class CanvasRoads : public Campus
{
protected:
    void SetUp() override
    {
        Campus::SetUp();
        QDir(dir.path()).mkpath(QStringLiteral("SessionData"));
    }
    void chooseTeacher(const QString &login = QStringLiteral("cteacher@example.edu"), const QString &key = QStringLiteral("CKEY-1"),
                       const QString &token = QStringLiteral("canvas-token-1"))
    {
        choose(Canvas, login, key, true);
        state->strAdminSSOKey = token;
    }
    QStringList studentIds() const
    {
        QStringList out;
        for (const clsRoster &r : state->Roster)
            out << r.StudentID;
        return out;
    }
    QList<testserver::RecordedRequest> canvasRequests(const QByteArray &part = "/canvas/") const
    {
        QList<testserver::RecordedRequest> out;
        for (const auto &r : sim.requests())
            if (r.path.contains(part))
                out.append(r);
        return out;
    }
};

} // namespace

TEST_F(CanvasRoads, LoginAndRosterImportNameTheProgramInEveryRequest)
{
    chooseTeacher();
    ASSERT_TRUE(login()) << state->strCMSError.toStdString();
    ASSERT_TRUE(import(course)) << state->strCMSError.toStdString();
    EXPECT_EQ(state->Roster.size(), 12u);
    const QRegularExpression agent(QStringLiteral("^[^/ ]+/[^ ]+ \\(Linux\\)$"));
    ASSERT_FALSE(sim.requests().isEmpty());
    for (const auto &r : sim.requests()) // Canvas and the key service alike
        EXPECT_TRUE(agent.match(QString::fromLatin1(r.header("User-Agent"))).hasMatch())
            << r.path.constData() << ": " << r.header("User-Agent").constData();
}

// A course whose teacher may not see login IDs: the SIS ids stand in, and no student's own
// logins are asked for (Canvas refuses them to a teacher); a student with neither is left out
// and named, never dropped without a word.
TEST_F(CanvasRoads, HiddenLoginIdsCourseIsImportedWholeBySisIds)
{
    struct Case
    {
        const char *name;
        bool secondHasSis;
        int students;
        QString second;
    } cases[] = {
        {"SIS ids", true, 12, "S00002"},
        {"one student with neither", false, 11, "S00003"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.institution() = coursesim::Institution::sample();
        if (!c.secondHasSis)
            sim.institution().students[1].id.clear();
        sim.clearRequests();
        state->Roster.clear();
        chooseTeacher();
        ASSERT_TRUE(import(hiddenCourse)) << state->strCMSError.toStdString();
        EXPECT_EQ(int(state->Roster.size()), c.students);
        EXPECT_EQ(studentIds().value(1), c.second);
        EXPECT_TRUE(canvasRequests("/logins").isEmpty());
        EXPECT_EQ(canvasRequests().size(), 1); // the one page of enrolments
        if (c.secondHasSis) {
            EXPECT_TRUE(state->strCMSError.isEmpty()) << state->strCMSError.toStdString();
        } else {
            EXPECT_TRUE(state->strCMSError.contains(QStringLiteral("Last2, First2"))) << state->strCMSError.toStdString();
            EXPECT_EQ(ws->canvasUnidentified, QStringList{QStringLiteral("Last2, First2")});
        }
    }
}

// A login ID that is there but null identifies nobody: the SIS id stands in, as for a hidden one.
TEST_F(CanvasRoads, NullLoginIdTakesTheSisIdAsAHiddenOneDoes)
{
    sim.fault(QStringLiteral("canvas-enrollments"),
              coursesim::Fault{.body = QByteArray(R"([{"id":9003,"user_id":2003,"type":"StudentEnrollment","role":"StudentEnrollment",)"
                                                  R"("enrollment_state":"active","root_account_id":1,"user":{"id":2003,)"
                                                  R"("sortable_name":"Last3, First3","login_id":null,"sis_user_id":"S00003"}}])")});
    chooseTeacher();
    ASSERT_TRUE(import(course)) << state->strCMSError.toStdString();
    EXPECT_EQ(studentIds(), QStringList{QStringLiteral("S00003")});
}

// The campus's shared token belongs to an administrator who teaches nothing: the login acts
// as the teacher whose Security Key was typed, for the course list, the roster and the
// scores; a token that may not do so is refused with a message saying it.
TEST_F(CanvasRoads, SharedTokenListsTheTeachersCoursesAsTheTeacher)
{
    choose(SharedCanvas, QStringLiteral("cteacher@example.edu"), QStringLiteral("CKEY-1"), true);
    ASSERT_EQ(state->strAdminSSOKey, QStringLiteral("canvas-admin-token"));
    ASSERT_TRUE(login()) << state->strCMSError.toStdString();
    EXPECT_EQ(ws->canvasActingAs(), QStringLiteral("cteacher@example.edu"));
    EXPECT_TRUE(rowTexts().contains(QStringLiteral("Biology  Ecology 101"))) << rowTexts().join(u'|').toStdString();
    EXPECT_EQ(windows.courses.rows.size(), 5);
    ASSERT_TRUE(import(course)) << state->strCMSError.toStdString();
    EXPECT_EQ(state->Roster.size(), 12u);
    state->gCourseID = course;
    ASSERT_TRUE(post(uploadDocument(course, {{"student1@example.edu", {{"Session 1", "10", "6"}}}})))
        << state->strCMSError.toStdString();
    EXPECT_EQ(sim.heldScores("CANVAS", course).value("2001").value(0).score, 6);
    // Every request after the first (whose token it is) acts as the teacher.
    const auto requests = canvasRequests();
    ASSERT_GT(requests.size(), 3);
    EXPECT_EQ(requests.front().path, QByteArray("/canvas/api/v1/users/self/logins"));
    for (qsizetype i = 1; i < requests.size(); ++i)
        EXPECT_EQ(QUrlQuery(QUrl::fromPercentEncoding(requests[i].query)).queryItemValue("as_user_id"),
                  "sis_login_id:cteacher@example.edu")
            << requests[i].path.constData();

    // The shared token lets nobody in without the teacher's Security Key.
    choose(SharedCanvas, QStringLiteral("cteacher@example.edu"), QStringLiteral("CKEY-2"), true);
    EXPECT_FALSE(ws->Authenticate());
    EXPECT_EQ(state->strCMSError, ModWebService::securityKeyMessage);
    // A shared token without "Become other users".
    choose(SharedCanvas, QStringLiteral("cteacher@example.edu"), QStringLiteral("CKEY-1"), true);
    state->strAdminSSOKey = QStringLiteral("canvas-auditor-token");
    EXPECT_FALSE(ws->Authenticate());
    EXPECT_EQ(state->strCMSError, ModWebService::masqueradeRefusedMessage);
}

// A teacher's own token typed with a login ID Canvas does not know them by (an e-mail address
// where Canvas knows another login ID; an SIS id, which Canvas shows in a teacher's own logins
// only with account access) is refused saying so, naming the token's owner and what to type;
// typed so, the login goes on.
TEST_F(CanvasRoads, LoginIdNoneOfTheTokensLoginsSaysWhichToType)
{
    const struct
    {
        QString typed, token, key, owner;
    } cases[] = {
        {"carla.cortez@example.edu", "canvas-token-1", "CKEY-1", "cteacher@example.edu"},
        {"T-1002", "canvas-token-2", "CKEY-2", "cnoaccess@example.edu"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        chooseTeacher(c.typed, c.key, c.token);
        EXPECT_FALSE(ws->Authenticate());
        EXPECT_EQ(state->strCMSError, ModWebService::notTheTokensLoginMessage(c.typed, c.owner));
        EXPECT_TRUE(state->strCMSError.startsWith(QStringLiteral("The login ID \"%1\" is none of").arg(c.typed)));
        EXPECT_TRUE(state->strCMSError.contains(QStringLiteral("Please type \"%1\" as the login ID").arg(c.owner)));
        EXPECT_TRUE(ws->canvasActingAs().isEmpty());
        chooseTeacher(c.owner, c.key, c.token);
        EXPECT_TRUE(ws->Authenticate()) << state->strCMSError.toStdString();
    }
}

// Roles by type: a teacher whose role is "Lead Instructor" logs in; students of the role
// "Lab Student" are the roster; the TA, the observer and the Test Student are not.
TEST_F(CanvasRoads, CustomRoleCourseLogsInAndKeepsItsStudents)
{
    chooseTeacher(QStringLiteral("ccustom@example.edu"), QStringLiteral("CKEY-3"), QStringLiteral("canvas-token-3"));
    ASSERT_TRUE(login()) << state->strCMSError.toStdString();
    ASSERT_TRUE(import(customCourse)) << state->strCMSError.toStdString();
    ASSERT_EQ(state->Roster.size(), 12u);
    for (const clsRoster &r : state->Roster)
        EXPECT_TRUE(r.StudentID.startsWith(QStringLiteral("student"))) << r.StudentID.toStdString();
}

// A term: every score read in one paged list and written in one request per assignment,
// followed to its end; a second upload writes only the scores that changed.
TEST_F(CanvasRoads, TermUploadReadsAndWritesInBulkAndOnlyWhatChanged)
{
    constexpr int students = 250, sessions = 12;
    sim.institution().students = coursesim::Institution::sample(students).students;
    sim.institution().canvasNoLoginEvery = 0;
    sim.institution().gradeItems.clear();
    for (int s = 1; s <= sessions; ++s)
        sim.institution().gradeItems.append({QString::number(600 + s), QStringLiteral("Session %1").arg(s), 10});
    chooseTeacher();
    state->gCourseID = course;
    QList<QPair<QString, QList<QStringList>>> users;
    for (int n = 1; n <= students; ++n) {
        QList<QStringList> items;
        for (int s = 1; s <= sessions; ++s)
            items.append({QStringLiteral("Session %1").arg(s), "10", QString::number(1 + (n + s) % 9)});
        users.append({QStringLiteral("student%1@example.edu").arg(n), items});
    }
    ASSERT_TRUE(post(uploadDocument(course, users))) << state->strCMSError.toStdString();
    EXPECT_TRUE(state->gTransDescrip.isEmpty()) << state->gTransDescrip.left(400).toStdString();
    const auto held = sim.heldScores("CANVAS", course);
    ASSERT_EQ(held.size(), students);
    EXPECT_EQ(held.value("2250").size(), sessions);
    // The class list (3 pages), the assignments (1), the scores (250 students in 3 pages), 12
    // writes and their progress, each asked twice (running, then completed), and the scores
    // once more, as Canvas holds them after the jobs (3 pages).
    EXPECT_EQ(canvasRequests("/update_grades").size(), sessions);
    EXPECT_EQ(canvasRequests("/students/submissions").size(), 3 + 3);
    EXPECT_LE(canvasRequests().size(), 3 + 1 + 3 + 3 * sessions + 3);

    sim.clearRequests();
    users[4].second[2][2] = QStringLiteral("9.5");
    ASSERT_TRUE(post(uploadDocument(course, users))) << state->strCMSError.toStdString();
    const auto writes = canvasRequests("/update_grades");
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(fw::net::formDecode(writes[0].body), (fw::net::FormFields{{"grade_data[2005][posted_grade]", "9.5"}}));
}

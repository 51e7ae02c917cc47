#include "tools/coursesystem-sim/CourseSystemSim.h"
#include "tools/coursesystem-sim/tests/SimRequest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using coursesim::CourseSystemSim;
using coursesim::parseFault;

TEST(CourseSystemSim, FaultsReadFromTheirTextForm)
{
    const auto f = parseFault(QStringLiteral("canvas-courses=status:503,delay:250,pagesize:3,times:2"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->first, "canvas-courses");
    EXPECT_EQ(f->second.status, 503);
    EXPECT_EQ(f->second.delayMs, 250);
    EXPECT_EQ(f->second.pageSize, 3);
    EXPECT_EQ(f->second.times, 2);
    const auto b = parseFault(QStringLiteral("moodle-login=body:SSL_REQUIRED"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->second.body.value_or(""), "SSL_REQUIRED");
    EXPECT_TRUE(parseFault(QStringLiteral("keys=silence,cut,malformed")));
    QString error;
    EXPECT_FALSE(parseFault(QStringLiteral("no-equals"), &error));
    EXPECT_FALSE(parseFault(QStringLiteral("keys=explode"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CourseSystemSim, SetupWritesOnlyMissingFilesAndNamesEverySystem)
{
    CourseSystemSim sim;
    ASSERT_TRUE(sim.start());
    QTemporaryDir dir;
    QFile keep(QDir(dir.path()).filePath(QStringLiteral("config.xml")));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("<Config/>");
    keep.close();
    const QStringList written = sim.writeSetup(dir.path());
    ASSERT_EQ(written.size(), 2); // "config.xml" already there (names case-blind)
    QSettings ini(written.last(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Sync/KeyServiceClient")).toString(),
              QString::fromLatin1(coursesim::CourseSystemSim::sampleKeyServiceClient));
    QFile registry(written.first());
    ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
    const QByteArray text = registry.readAll();
    registry.close();
    for (const char *type : {"BB91", "Moodle", "Sakai", "Canvas", "ANGEL7.2", "BB70", "WebCtVista", "D2L"})
        EXPECT_TRUE(text.contains(QByteArray("Type=\"") + type + '"')) << type;
    EXPECT_TRUE(text.contains(sim.keyServiceUrl().toUtf8()));
    EXPECT_TRUE(sim.writeSetup(dir.path()).isEmpty());

    // A later run on another port moves its own files there; the user's "config.xml" stays.
    CourseSystemSim later;
    ASSERT_TRUE(later.start());
    ASSERT_NE(later.baseUrl(), sim.baseUrl());
    EXPECT_EQ(later.writeSetup(dir.path()), QStringList{written.first()});
    ASSERT_TRUE(registry.open(QIODevice::ReadOnly));
    const QByteArray moved = registry.readAll();
    EXPECT_TRUE(moved.contains(later.keyServiceUrl().toUtf8()));
    EXPECT_TRUE(moved.contains(later.baseUrl().toUtf8() + "/moodle/"));
    EXPECT_FALSE(moved.contains(sim.baseUrl().toUtf8()));
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), "<Config/>");
}

namespace {

using coursesim::testing::Got;
using coursesim::testing::ask;

} // namespace

// What the simulated Canvas answers as the real one does: a request without a User-Agent is
// refused (by every system); pages of 10 unless asked, 100 at most; logins of the caller, or of
// a user for an administrator only; masquerading only for a token that may; enrolments filtered by type.
TEST(CourseSystemSim, CanvasAnswersAsCanvasDoes)
{
    CourseSystemSim sim(coursesim::Institution::sample(150));
    ASSERT_TRUE(sim.start());
    const QString courses = QStringLiteral("/canvas/api/v1/courses");
    const QString course = QStringLiteral("/canvas/api/v1/courses/1013");

    const Got bare = ask(sim, courses, "canvas-token-1", "GET", {}, "");
    EXPECT_EQ(bare.status, 403);
    EXPECT_EQ(bare.json["message"].toString(),
              "You are not authorized to access this site because you have not provided a valid user agent.");
    EXPECT_EQ(ask(sim, QStringLiteral("/moodle/blocks/Vottle/rest.php/courses"), {}, "POST", "_login=x", "").status, 403);

    EXPECT_EQ(ask(sim, course + "/enrollments").json.array().size(), 10);
    EXPECT_EQ(ask(sim, course + "/enrollments?per_page=500").json.array().size(), 100);
    const Got students = ask(sim, course + "/enrollments?type[]=StudentEnrollment&per_page=100");
    EXPECT_EQ(students.json.array().size(), 100);
    EXPECT_TRUE(students.link.contains("type"));
    for (const QJsonValue e : students.json.array())
        EXPECT_EQ(e["type"].toString(), "StudentEnrollment");
    QStringList types;
    for (const QJsonValue e : ask(sim, course + "/enrollments?per_page=5").json.array())
        types << e["type"].toString();
    EXPECT_EQ(types, (QStringList{"TeacherEnrollment", "TaEnrollment", "ObserverEnrollment", "StudentViewEnrollment",
                                  "StudentEnrollment"}));

    // Logins: the caller's own without user[id] or as "self", their SIS ids only to a token
    // that reads the account; another user's only to an administrator: a teacher, even one
    // with account access, and the shared token acting as one get Canvas's 401.
    const Got own = ask(sim, "/canvas/api/v1/accounts/1/logins");
    EXPECT_EQ(own.json[0]["unique_id"].toString(), "cteacher@example.edu");
    EXPECT_EQ(own.json[0]["sis_user_id"].toString(), "T-1001");
    const Got noAccess = ask(sim, "/canvas/api/v1/users/self/logins", "canvas-token-2");
    EXPECT_EQ(noAccess.json[0]["unique_id"].toString(), "cnoaccess@example.edu");
    EXPECT_FALSE(noAccess.json[0].toObject().contains("sis_user_id"));
    EXPECT_EQ(ask(sim, "/canvas/api/v1/users/2003/logins", "canvas-admin-token").json[0]["sis_user_id"].toString(), "S00003");
    for (const auto &[path, token] : {std::pair{"/canvas/api/v1/users/2003/logins", "canvas-token-1"},
                                      {"/canvas/api/v1/accounts/1/logins?user[id]=2003", "canvas-token-1"},
                                      {"/canvas/api/v1/users/2003/logins", "canvas-token-2"},
                                      {"/canvas/api/v1/users/2003/logins?as_user_id=sis_login_id:cteacher@example.edu",
                                       "canvas-admin-token"}}) {
        const Got refused = ask(sim, QString::fromLatin1(path), token);
        EXPECT_EQ(refused.status, 401) << path << " " << token;
        EXPECT_EQ(refused.json["status"].toString(), "unauthorized") << path;
        EXPECT_EQ(refused.json["errors"][0]["message"].toString(), "user not authorized to perform that action") << path;
    }

    // The shared token: the administrator teaches nothing; acting as a teacher gives hers;
    // a token without "Become other users" is refused.
    EXPECT_TRUE(ask(sim, courses + "?enrollment_type=teacher", "canvas-admin-token").json.array().isEmpty());
    const Got as = ask(sim, courses + "?enrollment_type=teacher&as_user_id=sis_login_id:cteacher@example.edu", "canvas-admin-token");
    EXPECT_EQ(as.status, 200);
    EXPECT_FALSE(as.json.array().isEmpty());
    const Got refused = ask(sim, courses + "?as_user_id=sis_login_id:cteacher@example.edu", "canvas-auditor-token");
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.json["errors"].toString(), "Invalid as_user_id");

    // A bulk write answers a progress object, running when first asked for; the scores are
    // taken once it completes.
    const Got job = ask(sim, course + "/assignments/501/submissions/update_grades", "canvas-token-1", "POST",
                        "grade_data%5B2001%5D%5Bposted_grade%5D=7&grade_data%5B2002%5D%5Bposted_grade%5D=4");
    ASSERT_EQ(job.status, 200);
    EXPECT_EQ(job.json["workflow_state"].toString(), "queued");
    EXPECT_TRUE(sim.heldScores("CANVAS", "1013").isEmpty());
    const QString progress = QUrl(job.json["url"].toString()).path();
    EXPECT_EQ(ask(sim, progress).json["workflow_state"].toString(), "running");
    EXPECT_EQ(ask(sim, progress).json["workflow_state"].toString(), "completed");
    EXPECT_EQ(sim.heldScores("CANVAS", "1013").value("2001").value(0).score, 7);
    const Got read = ask(sim, course + "/students/submissions?student_ids[]=all&assignment_ids[]=501&per_page=100");
    EXPECT_EQ(read.json.array().size(), 100);
    EXPECT_EQ(read.json[1]["score"].toDouble(), 4);
    EXPECT_TRUE(read.json[2]["score"].isNull());
}

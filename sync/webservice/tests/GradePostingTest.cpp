// The grade posting on every road against the simulated campus: ids swapped, scores taken,
// the report and the archive, a second upload meeting the held scores, and the faults that
// must never count as grades taken.
#include "sync/webservice/tests/CampusFixture.h"
#include "sync/webservice/TransmissionReport.h"

#include "framework/core/Clock.h"
#include "framework/io/IoFault.h"
#include "framework/net/Encoding.h"
#include "framework/rt/Thread.h"
#include "framework/testing/SystemReason.h"
#include "framework/ui/ModalHook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

using namespace campustest;
using coursesim::Fault;

namespace {

class Posting : public Campus
{
protected:
    void SetUp() override
    {
        Campus::SetUp();
        QDir(dir.path()).mkpath(QStringLiteral("SessionData"));
    }
    void writeScoreFile(const QString &name = QStringLiteral("UploadFile.csv"))
    {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("scores");
        state->strScoreFileName = name;
    }
    QStringList filesIn(const QString &folder) const
    {
        return QDir(QDir(dir.path()).filePath(folder)).entryList(QDir::Files, QDir::Name);
    }
    QString read(const QString &path) const
    {
        QFile f(QDir(dir.path()).filePath(path));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The program set up for another campus (started) and logged in there as the Canvas
    // teacher of course 1013.
    void canvasTeacherAt(CourseSystemSim &campus)
    {
        campus.writeSetup(dir.path());
        settings = std::make_unique<ModXML>(fw::FolderItem(dir.path()), settings->profile());
        settings->setSecretStore(&secrets);
        remake();
        choose(Canvas, "cteacher@example.edu", "CKEY-1");
        state->strAdminSSOKey = QStringLiteral("canvas-token-1");
        state->gCourseID = QStringLiteral("1013");
    }
    QString heldText(const QString &system, const QString &course) const
    {
        QStringList out;
        const auto held = sim.heldScores(system, course);
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            for (const coursesim::HeldScore &h : *it)
                out << it.key() + u' ' + h.item + u'=' + QString::number(h.score);
        return out.join(QStringLiteral(", "));
    }
};

} // namespace

TEST_F(Posting, EveryDocumentRoadPostsSwapsIdsAndMeetsTheHeldScores)
{
    struct Road { Entry entry; const char *user; const char *secret; const char *system; const char *course; bool sso; };
    const Road roads[] = {
        {BB91, "bbteacher", "bb-pass", "BB91", "1001", false},
        {BB91, "bbteacher", "BBSSO-1", "BB91", "1002", true},
        {Moodle, "mteacher", "m-pass", "MOODLE", "1005", false},
        {Moodle, "mteacher", "MSSO-1", "MOODLE", "1006", true},
        {Sakai, "steacher", "s-pass", "SAKAI", "1009", false},
        {BB70, "bb7teacher", "bb7-pass", "BB70", "1021", false},
        {Angel, "angteacher", "a-pass", "ANGEL7.2", "1025", false},
        {WebCtVista, "vistateacher", "v-pass", "WEBCTVISTA", "1029", false},
    };
    fw::ScopedVirtualClock clock; // 2024-01-15 09:00:00
    for (const Road &road : roads) {
        SCOPED_TRACE(road.system);
        setConfig(road.sso ? QStringLiteral("ActivateSSO=\"%1\"").arg(QLatin1String(road.system)) : QString());
        choose(road.entry, road.user, road.secret, road.sso);
        state->gCourseID = road.course;
        writeScoreFile();
        // The ids as the score file gives them: case and blanks do not matter; "Q&A" and an
        // unknown id travel as they are.
        const QString first = uploadDocument(road.course, {{" STUDENT1@example.edu ", {{"Quiz", "10", "7"}, {"Q&amp;A", "5", "5"}}},
                                                           {"student2@example.edu", {{"Quiz", "10", "4"}}}});
        ASSERT_TRUE(post(first)) << state->strCMSError.toStdString();
        EXPECT_EQ(heldText(road.system, road.course), "2001 Quiz=7, 2001 Q&A=5, 2002 Quiz=4");
        EXPECT_EQ(state->gTransDescrip, "");
        EXPECT_TRUE(state->gUploadEnrolment.contains("student1@example.edu"));
        EXPECT_EQ(filesIn("Uploaded/CSV"), QStringList{"1_15_2024_9_0_0_UploadFile.csv"});
        EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("UploadFile.csv")));

        // A second upload: a lower score and an unknown student are refused, the rest taken;
        // the report is saved and held, the score file stays where it is.
        writeScoreFile();
        const QString second = uploadDocument(road.course, {{"student1@example.edu", {{"Quiz", "10", "6"}}},
                                                            {"student2@example.edu", {{"Quiz", "10", "9"}}},
                                                            {"nobody", {{"Quiz", "10", "1"}}}});
        ASSERT_TRUE(post(second)) << state->strCMSError.toStdString();
        EXPECT_EQ(heldText(road.system, road.course), "2001 Quiz=7, 2001 Q&A=5, 2002 Quiz=9");
        EXPECT_TRUE(state->gTransDescrip.contains("<SCOREUPDATEERRORS><user id='2001'")) << state->gTransDescrip.toStdString();
        EXPECT_TRUE(state->gTransDescrip.contains("<Userdoesnotexisterrors><user id='nobody'></user>"));
        EXPECT_EQ(read("Uploaded/Transmission Reports/Error_UploadFile_1_15_2024_9_0_0.Xml"), state->gTransDescrip);
        EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("UploadFile.csv")));

        // A third, clean upload in the same second: the archive takes a second name.
        const QString third = uploadDocument(road.course, {{"student2@example.edu", {{"Quiz", "10", "9"}}}});
        ASSERT_TRUE(post(third));
        EXPECT_EQ(filesIn("Uploaded/CSV"), (QStringList{"1_15_2024_9_0_0_2_UploadFile.csv", "1_15_2024_9_0_0_UploadFile.csv"}));
        QDir(QDir(dir.path()).filePath("Uploaded")).removeRecursively();
    }
}

TEST_F(Posting, AReportWhoseCopyCannotBeSavedIsShownAndTheTeacherTold)
{
    fw::ScopedVirtualClock clock; // 2024-01-15 09:00:00
    setConfig(QString());
    choose(Moodle, "mteacher", "m-pass");
    state->gCourseID = QStringLiteral("1005");
    writeScoreFile();
    const fw::ScopedIoFault noRoom(fw::FolderItem(QDir(dir.path()).filePath("Uploaded/Transmission Reports")), fw::IoFault::Write,
                                   ENOSPC);
    fw::ui::ScriptedAnswers answers;
    ASSERT_TRUE(post(uploadDocument(QStringLiteral("1005"), {{"nobody", {{"Quiz", "10", "1"}}}})));
    EXPECT_TRUE(state->gTransDescrip.contains("<Userdoesnotexisterrors><user id='nobody'></user>")); // shown all the same
    EXPECT_TRUE(filesIn("Uploaded/Transmission Reports").isEmpty());
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].title, "Pontivo");
    EXPECT_EQ(answers.shown()[0].message, "The transmission report could not be saved.");
    EXPECT_EQ(answers.shown()[0].explanation,
              QStringLiteral("Cannot write %1: %2. It is shown now, but \"View Previous Error(s)\" will not list it.")
                  .arg(QDir(dir.path()).filePath("Uploaded/Transmission Reports/Error_UploadFile_1_15_2024_9_0_0.Xml"),
                       fw::testing::systemReason(ENOSPC)));
}

TEST_F(Posting, NoAnswerAnErrorStatusOrAnUnreadableAnswerIsAFailureAndKeepsTheFile)
{
    remake(1);
    struct Case { const char *what; Entry entry; const char *user; const char *secret; const char *course; const char *route; Fault fault; };
    Fault silence;
    silence.silence = true;
    Fault emptyError;
    emptyError.status = 500;
    emptyError.body = QByteArray();
    Fault malformed;
    malformed.malformed = true;
    Fault soapFault;
    soapFault.status = 500;
    soapFault.body = QByteArray("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>Database down</faultstring>"
                                "</soap:Fault></soap:Body></soap:Envelope>");
    Fault emptyOk;
    emptyOk.body = QByteArray();
    const Case cases[] = {
        {"moodle silence", Moodle, "mteacher", "m-pass", "1005", "moodle-grades", silence},
        {"sakai 500 with an empty body", Sakai, "steacher", "s-pass", "1009", "sakai-grades", emptyError},
        {"bb91 500 with an empty body", BB91, "bbteacher", "bb-pass", "1001", "bb91-grades", emptyError},
        {"bb91 not Base64", BB91, "bbteacher", "bb-pass", "1001", "bb91-grades", malformed},
        {"middleware SOAP fault", BB70, "bb7teacher", "bb7-pass", "1021", "middleware-grades", soapFault},
        {"middleware error page", Angel, "angteacher", "a-pass", "1025", "middleware-grades", malformed},
        {"the class list silent", Sakai, "steacher", "s-pass", "1009", "sakai-roster", silence},
        {"the class list unreadable", Moodle, "mteacher", "m-pass", "1005", "moodle-roster", malformed},
        {"canvas assignments not JSON", Canvas, "cteacher@example.edu", "CKEY-1", "1013", "canvas-assignments", malformed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sim.clearFaults();
        sim.fault(QString::fromLatin1(c.route), c.fault);
        choose(c.entry, c.user, c.secret);
        if (c.entry == Canvas)
            state->strAdminSSOKey = QStringLiteral("canvas-token-1");
        state->gCourseID = c.course;
        state->gTransDescrip = QStringLiteral("before");
        writeScoreFile();
        EXPECT_FALSE(post(uploadDocument(c.course, {{"student1@example.edu", {{"Quiz", "10", "7"}}}})));
        EXPECT_TRUE(state->strCMSError.startsWith(ModWebService::postFailedLead)) << state->strCMSError.toStdString();
        EXPECT_EQ(state->gTransDescrip, "before");
        EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("UploadFile.csv")));
        EXPECT_FALSE(QDir(dir.path()).exists("Uploaded"));
    }
    // A completed 2xx exchange with an empty body is a clean Moodle upload, as before.
    sim.clearFaults();
    sim.fault(QStringLiteral("moodle-grades"), emptyOk);
    choose(Moodle, "mteacher", "m-pass");
    state->gCourseID = QStringLiteral("1005");
    EXPECT_TRUE(post(uploadDocument("1005", {{"student1@example.edu", {{"Quiz", "10", "7"}}}})));
    EXPECT_EQ(state->gTransDescrip, "");
    EXPECT_EQ(filesIn("Uploaded/CSV").size(), 1);
}

TEST_F(Posting, CanvasCreatesRaisesAndGradesItsAssignments)
{
    choose(Canvas, "cteacher@example.edu", "CKEY-1");
    state->strAdminSSOKey = QStringLiteral("canvas-token-1");
    ASSERT_TRUE(state->gURL.endsWith(u'/')); // the address ends in "/": the paths still get single slashes
    state->gCourseID = QStringLiteral("1013");
    writeScoreFile();
    // "Session 1" exists with 10 points: raised to 20. "Quiz" is created. A score of 0 is not sent.
    const QString first = uploadDocument("1013", {{"student1@example.edu", {{"Session 1", "20", "15"}, {"Quiz", "5", "4"}}},
                                                  {"student2@example.edu", {{"Quiz", "5", "0"}}},
                                                  {"stranger", {{"Quiz", "5", "2"}}}});
    ASSERT_TRUE(post(first)) << state->strCMSError.toStdString();
    EXPECT_EQ(heldText("CANVAS", "1013"), "2001 Session 1=15, 2001 Quiz=4");
    // The stranger is not enrolled: the report says so.
    EXPECT_TRUE(state->gTransDescrip.contains("<Userdoesnotexisterrors><user id='stranger'></user></Userdoesnotexisterrors>"))
        << state->gTransDescrip.toStdString();
    int created = 0;
    for (const auto &r : sim.requests()) {
        EXPECT_FALSE(r.path.contains("//")) << r.path.constData();
        if (r.method == "POST" || r.method == "PUT") {
            EXPECT_FALSE(r.body.contains("Authorization")) << r.body.constData();
            EXPECT_FALSE(r.body.contains("canvas-token")) << r.body.constData();
        }
        // Created published: Canvas takes no grade for an unpublished assignment.
        if (r.method == "POST" && r.path.endsWith("/assignments")) {
            ++created;
            EXPECT_TRUE(fw::net::formDecode(r.body).contains({QStringLiteral("assignment[published]"), QStringLiteral("true")}))
                << r.body.constData();
        }
    }
    EXPECT_EQ(created, 1);
    const QStringList details = ws->canvas_AssignmentDetails;
    EXPECT_TRUE(details.contains("Session 1|501|20")) << details.join(' ').toStdString();
    EXPECT_TRUE(details.contains("Quiz|7000|5")) << details.join(' ').toStdString();

    // A lower score than the held one and a score above the points possible are refused,
    // each naming its session.
    sim.clearRequests();
    const QString second = uploadDocument("1013", {{"student1@example.edu", {{"Quiz", "5", "3"}, {"Session 1", "20", "25"}}}});
    ASSERT_TRUE(post(second));
    EXPECT_EQ(state->gTransDescrip,
              "<?xml version='1.0' encoding='utf-8'?> <errors courseid='1013'> <Scoreupdateerrors><user id='2001' usertype='S'>"
              "<lineitem name='Quiz' pointspossible='5' type='Quiz' score='3' /></user></Scoreupdateerrors>"
              "<pointspossibleupdateerrors><user id='2001' usertype='S'><lineitem name='Session 1' pointspossible='20' type='Quiz' "
              "score='25' /></user></pointspossibleupdateerrors> </errors>");

    // Canvas asking for more points than the session offers stops the upload before any grade.
    sim.clearRequests();
    const QString third = uploadDocument("1013", {{"student2@example.edu", {{"Session 2", "5", "3"}}}});
    ASSERT_TRUE(post(third));
    EXPECT_EQ(state->gTransDescrip,
              "<?xml version='1.0' encoding='utf-8'?> <errors courseid='1013'> <pointspossibleposterrors><user id='2002' "
              "usertype='S'><lineitem name='Session 2' pointspossible='5' type='Quiz' score='3' /></user>"
              "</pointspossibleposterrors> </errors>");
    for (const auto &r : sim.requests())
        if (r.path.startsWith("/canvas/")) {
            EXPECT_EQ(r.method, "GET") << r.path.constData();
        }
}

TEST_F(Posting, CanvasWritesThatFailAreReportedNotTakenForSuccess)
{
    sim.institution().gradeItems.append({QStringLiteral("599"), QStringLiteral("Draft"), 10, false});
    choose(Canvas, "cteacher@example.edu", "CKEY-1");
    state->strAdminSSOKey = QStringLiteral("canvas-token-1");
    state->gCourseID = QStringLiteral("1014");
    ws->canvasProgressPolls = 3;
    ws->canvasProgressWaitMs = 0;
    const struct
    {
        const char *session;
        const char *route;
        Fault fault;
        const char *report;
    } cases[] = {
        {"Session 1", "canvas-bulk-write", Fault{.status = 403},
         "Canvas did not take the 1 score(s) of &quot;Session 1&quot; (error 403)."},
        {"Session 1", "canvas-progress", Fault{.body = QByteArray(R"({"id":1,"workflow_state":"failed","message":"no grader"})")},
         "Canvas stopped writing the scores of &quot;Session 1&quot; (no grader): 1 score(s) were not written, of "
         "student1@example.edu."},
        {"Session 1", "canvas-progress", Fault{.body = QByteArray(R"({"id":1,"workflow_state":"running"})")},
         "Canvas had not finished writing the 1 score(s) of &quot;Session 1&quot; when the upload stopped waiting"},
        // Canvas neither lists nor grades an unpublished assignment: the report names it.
        {"Draft", "", Fault{}, "The 1 score(s) of &quot;Draft&quot; were not sent: the assignment is not published."},
    };
    int score = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        sim.clearFaults();
        if (*c.route)
            sim.fault(QString::fromLatin1(c.route), c.fault);
        state->gTransDescrip.clear();
        ASSERT_TRUE(post(uploadDocument("1014", {{"student1@example.edu", {{c.session, "10", QString::number(score++)}}}})));
        EXPECT_TRUE(state->gTransDescrip.contains(QString::fromLatin1(c.report))) << state->gTransDescrip.toStdString();
    }

    // Scores that cannot be read: nothing is written and the upload fails with its reason.
    sim.clearFaults();
    sim.fault(QStringLiteral("canvas-bulk-read"), Fault{.malformed = true});
    sim.clearRequests();
    EXPECT_FALSE(post(uploadDocument("1014", {{"student1@example.edu", {{"Session 1", "10", "5"}}}})));
    EXPECT_TRUE(state->strCMSError.startsWith(ModWebService::postFailedLead)) << state->strCMSError.toStdString();
    for (const auto &r : sim.requests())
        EXPECT_FALSE(r.path.endsWith("/update_grades")) << r.path.constData();
}

// The Canvas decisions, one session each against an assignment of 10 points.
TEST_F(Posting, CanvasAssignmentDecisions)
{
    struct Case { const char *session; const char *points; const char *score; const char *change; bool refused; };
    const Case cases[] = {
        {"A1", "10", "5", "", false},                       // same points: nothing to change
        {" a2 ", "20", "5", "PUT assignments/702", false},  // more points (names case- and blank-blind): raised
        {"A3", "20", "0", "", false},                       // a score of 0 settles it: unchanged
        {"A4", "5", "3", "", true},                         // fewer points with a score: refused
        {"A5", "5", "0", "", false},                        // fewer points, score 0: nothing
        {"New", "5", "0", "POST assignments", false},       // no such assignment: created, even for a 0
    };
    sim.institution().gradeItems.clear();
    for (int i = 1; i <= 5; ++i)
        sim.institution().gradeItems.append({QString::number(700 + i), QStringLiteral("A%1").arg(i), 10});
    choose(Canvas, "cteacher@example.edu", "CKEY-1");
    state->strAdminSSOKey = QStringLiteral("canvas-token-1");
    state->gCourseID = QStringLiteral("1015");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.session);
        sim.clearRequests();
        state->gTransDescrip.clear();
        ASSERT_TRUE(post(uploadDocument("1015", {{"student1@example.edu", {{c.session, c.points, c.score}}}})));
        QStringList changes;
        for (const auto &r : sim.requests())
            if (r.path.contains("/assignments") && !r.path.contains("/submissions") && r.method != "GET") {
                changes << QString::fromLatin1(r.method + ' ' + r.path.mid(r.path.indexOf("assignments")));
                // Raising the points changes nothing else of the teacher's assignment.
                if (r.method == "PUT") {
                    EXPECT_EQ(fw::net::formDecode(r.body), (fw::net::FormFields{{"assignment[points_possible]", c.points}}));
                }
            }
        EXPECT_EQ(changes.join(u','), QLatin1String(c.change));
        EXPECT_EQ(state->gTransDescrip.contains("<pointspossibleposterrors>"), c.refused) << state->gTransDescrip.toStdString();
    }
}

// Canvas makes a new assignment's submission rows, and those of a student enrolled after the
// assignments, in a background job after the fact: until it has run, the scores still go to
// every student Canvas lists in the course, and only someone it does not list is "not
// enrolled".
TEST_F(Posting, CanvasScoresReachStudentsWhoseRowsAreNotMadeYet)
{
    struct Case
    {
        const char *what;
        bool newAssignments; // the course has none: the upload creates them
        bool lateStudent;    // a student enrolled after the assignments, no rows yet
    } cases[] = {
        {"a first upload creating the assignments", true, false},
        {"a student enrolled after the assignments", false, true},
        {"both", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CourseSystemSim campus(testserver::sharedTestCa().ca, coursesim::Institution::sample(4, c.newAssignments ? 0 : 2));
        campus.setCanvasJobDelayMs(-1); // the job never runs during the upload
        ASSERT_TRUE(campus.start());
        canvasTeacherAt(campus);
        QList<QPair<QString, QList<QStringList>>> users;
        for (int n = 1; n <= 4; ++n)
            users.append({QStringLiteral("student%1@example.edu").arg(n), {{"Session 1", "10", QString::number(n)}, {"Session 2", "20", "7"}}});
        if (c.lateStudent) {
            ASSERT_EQ(campus.enrolStudent({"S00005", "student5@example.edu", "First5", "Last5", "100005"}), 2005);
            users.append({QStringLiteral("student5@example.edu"), {{"Session 1", "10", "9"}}});
        }
        users.append({QStringLiteral("stranger@example.edu"), {{"Session 1", "10", "3"}}});
        ASSERT_TRUE(post(uploadDocument("1013", users))) << state->strCMSError.toStdString();
        const auto held = campus.heldScores("CANVAS", "1013");
        EXPECT_EQ(held.size(), c.lateStudent ? 5 : 4);
        EXPECT_EQ(held.value("2003").size(), 2);
        if (c.lateStudent) {
            EXPECT_EQ(held.value("2005").value(0).score, 9);
        }
        EXPECT_EQ(state->gTransDescrip.toStdString(),
                  "<?xml version='1.0' encoding='utf-8'?> <errors courseid='1013'> <Userdoesnotexisterrors>"
                  "<user id='stranger@example.edu'></user></Userdoesnotexisterrors> </errors>");
    }
}

// Canvas lists and grades only published assignments: an unpublished one among them is
// named in the report and the scores of the others are read and written.
TEST_F(Posting, CanvasUnpublishedAssignmentIsNamedAndTheOthersSent)
{
    sim.institution().gradeItems.append({QStringLiteral("599"), QStringLiteral("Draft"), 10, false});
    choose(Canvas, "cteacher@example.edu", "CKEY-1");
    state->strAdminSSOKey = QStringLiteral("canvas-token-1");
    state->gCourseID = QStringLiteral("1014");
    ASSERT_TRUE(post(uploadDocument("1014", {{"student1@example.edu", {{"Session 1", "10", "6"}, {"Draft", "10", "5"}}},
                                             {"student2@example.edu", {{"Draft", "10", "4"}, {"Session 2", "20", "8"}}}})))
        << state->strCMSError.toStdString();
    EXPECT_EQ(heldText("CANVAS", "1014"), "2001 Session 1=6, 2002 Session 2=8");
    EXPECT_EQ(state->gTransDescrip.toStdString(),
              "<?xml version='1.0' encoding='utf-8'?> <errors courseid='1014'> <genericerrors><error Message='The 2 score(s) of "
              "&quot;Draft&quot; were not sent: the assignment is not published. Publish it in Canvas, then upload again.'/>"
              "</genericerrors> </errors>");
    for (const auto &r : sim.requests())
        if (r.path.contains("/submissions") || r.path.contains("/progress")) {
            EXPECT_FALSE(r.query.contains("599")) << r.query.constData();
            EXPECT_FALSE(r.path.contains("/599/")) << r.path.constData();
        }
}

// A bulk job that Canvas ends "failed" has written what it could: the report follows what
// Canvas holds afterwards, the scores it took counting as sent.
TEST_F(Posting, CanvasFailedJobReportsWhatCanvasHoldsAfterwards)
{
    choose(Canvas, "cteacher@example.edu", "CKEY-1");
    state->strAdminSSOKey = QStringLiteral("canvas-token-1");
    state->gCourseID = QStringLiteral("1013");
    ws->canvasProgressWaitMs = 0;
    const QString document = uploadDocument("1013", {{"student1@example.edu", {{"Session 1", "10", "6"}}},
                                                     {"student2@example.edu", {{"Session 1", "10", "7"}}},
                                                     {"student3@example.edu", {{"Session 1", "10", "8"}}}});

    // Student 3 leaves the course while the job waits: Canvas writes the other two, fails
    // naming the third, and lists it no more.
    sim.addRoute(QStringLiteral("leaving"), "/canvas/api/v1/progress/", [this](const testserver::RecordedRequest &r) {
        sim.withdrawStudent(2003);
        return sim.builtIn(r);
    });
    ASSERT_TRUE(post(document)) << state->strCMSError.toStdString();
    EXPECT_EQ(heldText("CANVAS", "1013"), "2001 Session 1=6, 2002 Session 1=7");
    EXPECT_EQ(state->gTransDescrip.toStdString(), "<?xml version='1.0' encoding='utf-8'?> <errors courseid='1013'> <Userdoesnotexisterrors>"
                                    "<user id='2003'></user></Userdoesnotexisterrors> </errors>");

    // A job that fails having written nothing: every score is named as not written, by the
    // students' own ids.
    CourseSystemSim fresh(testserver::sharedTestCa().ca);
    ASSERT_TRUE(fresh.start());
    canvasTeacherAt(fresh);
    ws->canvasProgressWaitMs = 0;
    fresh.fault(QStringLiteral("canvas-progress"), Fault{.body = QByteArray(R"({"id":1,"workflow_state":"failed","message":"no grader"})")});
    ASSERT_TRUE(post(document)) << state->strCMSError.toStdString();
    EXPECT_TRUE(fresh.heldScores("CANVAS", "1013").isEmpty());
    EXPECT_EQ(state->gTransDescrip.toStdString(),
              "<?xml version='1.0' encoding='utf-8'?> <errors courseid='1013'> <genericerrors><error Message='Canvas stopped "
              "writing the scores of &quot;Session 1&quot; (no grader): 3 score(s) were not written, of student1@example.edu, "
              "student2@example.edu, student3@example.edu.'/></genericerrors> </errors>");
}

namespace {

// The Canvas teacher's upload of "Session 1" (assignment 501, 10 points) in course 1013 of a
// campus of its own with 5 students: one score per student, student1 first; the report's
// generic messages, "" for a clean upload.
class CanvasGrading : public Posting
{
protected:
    void SetUp() override
    {
        Posting::SetUp();
        fresh();
    }
    // A new campus (no score held) and the program logged in to it.
    void fresh()
    {
        campus.reset();
        campus = std::make_unique<CourseSystemSim>(testserver::sharedTestCa().ca, coursesim::Institution::sample(5, 1));
        ASSERT_TRUE(campus->start());
        canvasTeacherAt(*campus);
        ws->canvasProgressWaitMs = 0;
        ws->canvasProgressPolls = 6;
        campus->setCanvasGroups(9, {{2001, 2002}, {2003, 2004}});
    }
    std::string upload(const QStringList &scores)
    {
        QList<QPair<QString, QList<QStringList>>> users;
        for (int n = 1; n <= scores.size(); ++n)
            users.append({QStringLiteral("student%1@example.edu").arg(n), {{"Session 1", "10", scores[n - 1]}}});
        state->gTransDescrip.clear();
        if (!post(uploadDocument("1013", users)))
            return "failed: " + state->strCMSError.toStdString();
        QStringList messages;
        const QString report = state->gTransDescrip;
        for (qsizetype at = report.indexOf("Message='"); at >= 0; at = report.indexOf("Message='", at + 1))
            messages << report.mid(at + 9, report.indexOf(u'\'', at + 9) - at - 9).replace("&quot;", "\"").replace("&apos;", "'");
        if (report.contains("<Userdoesnotexisterrors>"))
            messages << QStringLiteral("(not enrolled)");
        return messages.join(u'\n').toStdString();
    }
    // What Canvas holds of "Session 1": "user=score ...".
    std::string session1() const
    {
        QStringList out;
        const auto held = campus->heldScores("CANVAS", "1013");
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            for (const coursesim::HeldScore &h : *it)
                if (h.item == u"Session 1")
                    out << it.key() + u'=' + QString::number(h.score);
        return out.join(u' ').toStdString();
    }
    void grading(const coursesim::CanvasGrading &g) { ASSERT_TRUE(campus->setCanvasGrading("1013", 501, g)); }
    // One case on a new campus: the assignment graded so, the scores uploaded, what Canvas
    // then holds and the report.
    // `console`: the simulator's console command to give first ("" none).
    struct Case
    {
        const char *what;
        coursesim::CanvasGrading grading;
        QString held, report;
        const char *console = "";
    };
    void check(const Case &c, const QStringList &scores)
    {
        SCOPED_TRACE(c.what);
        fresh();
        grading(c.grading);
        QString error;
        if (*c.console) {
            ASSERT_TRUE(campus->canvasCommand(QString::fromLatin1(c.console), &error)) << error.toStdString();
        }
        EXPECT_EQ(upload(scores), c.report.toStdString());
        EXPECT_EQ(session1(), c.held.toStdString());
    }
    // The update_grades requests sent since the last clearRequests().
    int bulkWrites() const
    {
        int n = 0;
        for (const auto &r : campus->requests())
            n += r.path.endsWith("/update_grades") ? 1 : 0;
        return n;
    }
    std::unique_ptr<CourseSystemSim> campus;
};

const QString groupWhy = QStringLiteral(
    "Canvas grades the assignment by group and would give each student's score to the whole group. Set it to grade students "
    "individually in Canvas, then upload again.");
const QString allSent = QStringLiteral("2001=3 2002=4 2003=7 2004=4.5");

} // namespace

// An assignment that Canvas grades otherwise than in points gets no score and is named: a
// group assignment graded as a group, pass/fail and not graded; the types that keep the
// number as points are sent.
TEST_F(CanvasGrading, AssignmentsThatKeepNoScoreInPointsAreNamedNotSent)
{
    const Case cases[] = {
        {"group graded as a group", {.groupCategoryId = 9}, "", "The 4 score(s) of \"Session 1\" were not sent: " + groupWhy},
        {"group graded individually", {.groupCategoryId = 9, .gradeGroupStudentsIndividually = true}, allSent, ""},
        {"pass/fail", {.gradingType = QStringLiteral("pass_fail")}, "",
         "The 4 score(s) of \"Session 1\" below full points were not sent, of student1@example.edu, student2@example.edu, "
         "student3@example.edu, student4@example.edu: the assignment is graded pass/fail in Canvas, which keeps only full points "
         "or 0."},
        {"not graded", {.gradingType = QStringLiteral("not_graded")}, "",
         "The 4 score(s) of \"Session 1\" were not sent: the assignment is not graded in Canvas, which keeps no score."},
        {"percent", {.gradingType = QStringLiteral("percent")}, allSent, ""},
        {"letter grade", {.gradingType = QStringLiteral("letter_grade")}, allSent, ""},
        {"GPA scale", {.gradingType = QStringLiteral("gpa_scale")}, allSent, ""},
    };
    for (const Case &c : cases)
        check(c, {"3", "4", "7", "4.5"});
    // Pass/fail keeps full points (as complete): those go, the others are named.
    check({"pass/fail, some at full points", {.gradingType = QStringLiteral("pass_fail")}, "2001=10 2003=10",
           "The 2 score(s) of \"Session 1\" below full points were not sent, of student2@example.edu, student4@example.edu: the "
           "assignment is graded pass/fail in Canvas, which keeps only full points or 0."},
          {"10", "4", "10", "4.5"});
}

// Canvas says up front whom a closed grading period keeps from a grade (its effective due
// dates and grading periods): those students are left out of the job and named, the others
// written by the one upload; a moderated assignment whose grades are released (Canvas tells
// it in the assignment groups list, when asked) is graded as any other; an inactive student
// is graded, as Canvas's job grades them, and a concluded one is named for what they are. A
// moderation in progress still stops the job at its first student.
TEST_F(CanvasGrading, ClosedPeriodsModerationAndEnrolmentStatesAreToldUpFront)
{
    const QString quarter1 = QStringLiteral(
        "their due date falls in the grading period \"Quarter 1\", which is closed in Canvas, and Canvas takes no grade in a "
        "closed grading period.");
    const Case cases[] = {
        {"the first student's grading period closed", {.closedFor = {2001}}, "2002=4 2003=7 2004=4.5 2005=9",
         "The 1 score(s) of \"Session 1\" were not sent, of student1@example.edu: " + quarter1},
        {"two closed, one of them last", {.closedFor = {2002, 2005}}, "2001=3 2003=7 2004=4.5",
         "The 2 score(s) of \"Session 1\" were not sent, of student2@example.edu, student5@example.edu: " + quarter1},
        {"the closed period opened again", {.closedFor = {2001}}, "2001=3 2002=4 2003=7 2004=4.5 2005=9", "", "periods 1013 31=open"},
        {"moderated, its grades released, the first student closed", {.moderatedGrading = true, .closedFor = {2001}},
         "2002=4 2003=7 2004=4.5 2005=9", "The 1 score(s) of \"Session 1\" were not sent, of student1@example.edu: " + quarter1},
        {"moderation in progress", {.moderatedGrading = true, .gradesPublished = false}, "",
         "Canvas refused the 5 score(s) of \"Session 1\": the assignment is being moderated. Release its grades in Canvas, then "
         "upload again."},
        {"an inactive student", {}, "2001=3 2002=4 2003=7 2004=4.5 2005=9", "", "enrolment 2003 inactive"},
        {"a concluded student", {}, "2001=3 2002=4 2004=4.5 2005=9",
         "The 1 score(s) of student3@example.edu were not sent: their enrolment in the course is concluded in Canvas, which "
         "grades no concluded student.",
         "enrolment 2003 concluded"},
    };
    for (const Case &c : cases)
        check(c, {"3", "4", "7", "4.5", "9"});
    // The grading periods come in pages: the closed one, for everyone, on the second.
    fresh();
    campus->fault(QStringLiteral("canvas-grading-periods"), Fault{.pageSize = 1});
    QString error;
    ASSERT_TRUE(campus->canvasCommand(QStringLiteral("periods 1013 31=open 32=closed"), &error)) << error.toStdString();
    EXPECT_EQ(upload({"3", "4"}), "The 2 score(s) of \"Session 1\" were not sent, of student1@example.edu, student2@example.edu: "
                                  "their due date falls in the grading period \"Quarter 2\", which is closed in Canvas, and Canvas "
                                  "takes no grade in a closed grading period.");
    EXPECT_EQ(session1(), "");
}

// Canvas lets an account administrator of the course's account, of one above it or of Site
// Admin grade in a closed grading period: such a teacher's closed-period scores are all held
// afterwards and not named; a plain teacher's, an administrator's of another account, and
// those of a teacher the campus's shared token acts as, are refused and named. A moderation
// in progress refuses an administrator too.
TEST_F(CanvasGrading, AnAccountAdministratorGradesInAClosedPeriod)
{
    const QString named = QStringLiteral(
        "The 2 score(s) of \"Session 1\" were not sent, of student1@example.edu, student4@example.edu: their due date falls in "
        "the grading period \"Quarter 1\", which is closed in Canvas, and Canvas takes no grade in a closed grading period.");
    const QString all = QStringLiteral("2001=3 2002=4 2003=7 2004=4.5 2005=9");
    const QString open = QStringLiteral("2002=4 2003=7 2005=9");
    struct Admin
    {
        const char *what;
        const char *accounts; // the teacher's, for the console's "admin" ("none": a plain teacher)
        bool shared;          // logged in through the campus's shared token, acting as the teacher
        QString held, report;
        coursesim::CanvasGrading grading{.closedFor = {2001, 2004}};
        int courseAccount = 3; // "Department of Biology", below "College of Science" (2)
    };
    const Admin cases[] = {
        {"an administrator of the course's account", "3", false, all, ""},
        {"an administrator of an account above the course's", "2", false, all, ""},
        {"an administrator of the root account", "1", false, all, ""},
        {"a Site Admin user", "99", false, all, ""},
        {"a plain teacher", "none", false, open, named},
        {"an administrator of another account", "4", false, open, named},
        {"an administrator of an account below the course's", "3", false, open, named, {.closedFor = {2001, 2004}}, 2},
        {"the shared token's administrator acting as a plain teacher", "none", true, open, named},
        {"the shared token acting as an administrator of the course's account", "3", true, all, ""},
        {"an administrator, the assignment being moderated", "3", false, "",
         "Canvas refused the 5 score(s) of \"Session 1\": the assignment is being moderated. Release its grades in Canvas, then "
         "upload again.",
         {.moderatedGrading = true, .gradesPublished = false, .closedFor = {2001, 2004}}},
    };
    for (const Admin &c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        grading(c.grading);
        QString error;
        ASSERT_TRUE(campus->canvasCommand(QStringLiteral("account 1013 %1").arg(c.courseAccount), &error)) << error.toStdString();
        ASSERT_TRUE(campus->canvasCommand(QStringLiteral("admin cteacher@example.edu ") + QLatin1String(c.accounts), &error))
            << error.toStdString();
        if (c.shared) {
            choose(9, QStringLiteral("cteacher@example.edu"), QStringLiteral("CKEY-1"), true); // "Canvas, shared token"
            ASSERT_TRUE(ws->Authenticate()) << state->strCMSError.toStdString();
            ASSERT_EQ(ws->canvasActingAs(), QStringLiteral("cteacher@example.edu"));
            state->gCourseID = QStringLiteral("1013");
        }
        EXPECT_EQ(upload({"3", "4", "7", "4.5", "9"}), c.report.toStdString());
        EXPECT_EQ(session1(), c.held.toStdString());
    }
    // Where Canvas's list of the teacher's accounts cannot be read, Canvas is asked in the job:
    // a plain teacher is refused there, and named as before.
    fresh();
    grading({.closedFor = {2001, 2004}});
    campus->fault(QStringLiteral("canvas-accounts"), Fault{.status = 500});
    EXPECT_EQ(upload({"3", "4", "7", "4.5", "9"}), named.toStdString());
    EXPECT_EQ(session1(), open.toStdString());
}

// A class of 60 whose first 40 students' due date falls in the closed grading period: one
// upload writes the 20 open students' scores in one job and names the 40; an upload again
// writes nothing new and says the same.
TEST_F(CanvasGrading, AClosedPeriodForMostOfAClassKeepsNoOpenStudentWaiting)
{
    campus.reset();
    campus = std::make_unique<CourseSystemSim>(testserver::sharedTestCa().ca, coursesim::Institution::sample(60, 1));
    ASSERT_TRUE(campus->start());
    canvasTeacherAt(*campus);
    ws->canvasProgressWaitMs = 0;
    coursesim::CanvasGrading closed;
    QStringList refused, open, scores;
    for (int n = 1; n <= 60; ++n) {
        scores << QString::number(n % 9 + 1);
        if (n <= 40) {
            closed.closedFor.insert(2000 + n);
            refused << QStringLiteral("student%1@example.edu").arg(n);
        } else {
            open << QStringLiteral("%1=%2").arg(2000 + n).arg(n % 9 + 1);
        }
    }
    grading(closed);
    const std::string report = "The 40 score(s) of \"Session 1\" were not sent, of " + refused.join(QStringLiteral(", ")).toStdString()
        + ": their due date falls in the grading period \"Quarter 1\", which is closed in Canvas, and Canvas takes no grade in a "
          "closed grading period.";
    campus->clearRequests();
    EXPECT_EQ(upload(scores), report);
    EXPECT_EQ(session1(), open.join(u' ').toStdString());
    EXPECT_EQ(bulkWrites(), 1);
    campus->clearRequests();
    EXPECT_EQ(upload(scores), report);
    EXPECT_EQ(session1(), open.join(u' ').toStdString());
    EXPECT_EQ(bulkWrites(), 0);
}

// Where Canvas's effective due dates cannot be read, the scores go and a stopped job is
// followed, the students after its stop sent again; jobs in a row that take nothing end
// that, and the report names the scores left as not sent, without asking for an upload
// that could not send them either.
TEST_F(CanvasGrading, StopsWithoutTheDueDatesEndAfterJobsInARowTakeNothing)
{
    grading({.closedFor = {2001, 2002, 2003}});
    campus->fault(QStringLiteral("canvas-due-dates"), Fault{.status = 500});
    ws->canvasStopRounds = 2;
    EXPECT_EQ(upload({"3", "4", "7", "4.5", "9"}),
              "Canvas refused the 2 score(s) of \"Session 1\" for student1@example.edu, student2@example.edu: the assignment is in "
              "a closed grading period for them.\n"
              "Canvas refused the scores of \"Session 1\" 2 times in a row, so the upload sent no more of them: 3 score(s) were not "
              "sent, of student3@example.edu, student4@example.edu, student5@example.edu. Please check the assignment in Canvas.");
    EXPECT_EQ(session1(), "");
    // A job that takes some does not count: the stops among open students all go on.
    fresh();
    grading({.closedFor = {2002, 2004}});
    campus->fault(QStringLiteral("canvas-due-dates"), Fault{.status = 500});
    ws->canvasStopRounds = 1;
    EXPECT_EQ(upload({"3", "4", "7", "4.5", "9"}),
              "Canvas refused the 2 score(s) of \"Session 1\" for student2@example.edu, student4@example.edu: the assignment is in "
              "a closed grading period for them.");
    EXPECT_EQ(session1(), "2001=3 2003=7 2005=9");
}

// An excused student keeps the excusal: no score is sent and the report names them.
TEST_F(CanvasGrading, ExcusedStudentsKeepTheirExcusal)
{
    campus->excuseCanvas("1013", 501, 2002);
    EXPECT_EQ(upload({"3", "4", "7"}),
              "The 1 score(s) of \"Session 1\" were not sent: Canvas holds student2@example.edu as excused.");
    EXPECT_EQ(session1(), "2001=3 2003=7");
    EXPECT_TRUE(campus->canvasExcused("1013", 501, 2002));
}

// Only a score that Canvas holds as sent counts as sent: a job that ends canceled, or that
// completes keeping other scores than those sent, is named; one that never ends too.
TEST_F(CanvasGrading, OnlyScoresCanvasHoldsAsSentCountAsSent)
{
    QString error;
    ASSERT_TRUE(campus->canvasCommand("jobs canceled", &error));
    EXPECT_EQ(upload({"3", "4"}),
              "Canvas's job writing the scores of \"Session 1\" was canceled: 2 score(s) were not written, of student1@example.edu, "
              "student2@example.edu. Upload again to send them.");
    ASSERT_TRUE(campus->canvasCommand("jobs waiting", &error));
    EXPECT_EQ(upload({"3", "4"}),
              "Canvas had not finished writing the 2 score(s) of \"Session 1\" when the upload stopped waiting: please check them "
              "in Canvas.");
    ASSERT_TRUE(campus->canvasCommand("jobs normal", &error));
    EXPECT_EQ(upload({"3", "4"}), "");
    EXPECT_EQ(session1(), "2001=3 2002=4");

    // A grading rule the upload does not read: the assignment list says nothing of pass/fail.
    fresh();
    grading({.gradingType = QStringLiteral("pass_fail")});
    campus->fault(QStringLiteral("canvas-assignments"),
                  Fault{.body = QByteArray(R"([{"id":501,"name":"Session 1","points_possible":10,"published":true}])")});
    writeScoreFile();
    EXPECT_EQ(upload({"10", "7"}),
              "Canvas did not keep the 1 score(s) of \"Session 1\" as sent, of student2@example.edu: please check them in Canvas.");
    EXPECT_EQ(session1(), "2001=10");
    EXPECT_EQ(filesIn("Uploaded/CSV").size(), 0);
}

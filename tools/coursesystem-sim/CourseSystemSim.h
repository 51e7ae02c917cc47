// A simulated campus for the sync program: one loopback server (HTTPS with a throw-away CA,
// or plain HTTP) that speaks every course system the program logs into, each under a path
// of its own, with a sample institution kept in memory.
//
//   <base>/bb91/      Blackboard 9.1 building block (webapps/mac-Vottle-bb_bb60/rest/*.jsp)
//   <base>/moodle/    Moodle plug-in (blocks/Vottle/rest.php/authenticate, .../courses)
//   <base>/sakai/     Sakai plug-in (Vottle/rest/authenticate, .../courses)
//   <base>/canvas/    Canvas REST (api/v1/courses with Link paging, accounts, logins)
//   <base>/d2l/       Desire2Learn Valence: the sign-in page "/d2l/auth/api/token" (checks x_b
//                     against x_target and x_target against the registered Trusted URL, then
//                     sends the browser to the target with x_a and x_b of the user who
//                     signed in), and the signed API: x_c and x_d checked
//                     against the sample keys and the simulator's clock (off by more than
//                     300 s: "Timestamp out of range" and its time), the versions it offers
//                     ("/d2l/api/versions/"; routes under any other version: 404), roles,
//                     enrolments paged by bookmark, class lists with each user's RoleId, user
//                     enrolments, grade objects (an update replaces the whole object; a
//                     description's RichTextInput "Type" other than "Text" or "Html" is
//                     refused with 400) and values; errors as ProblemDetails
//                     (application/problem+json)
//   <base>/middleware/Service.asmx   the middleware SOAP service (AuthenticateMAC,
//                                    GetCourseListMAC, GetEnrolementForCoursesMAC) for BB70,
//                                    ANGEL7.2 and WEBCTVISTA
//   <base>/keys/Service.asmx         the key and registration SOAP service (getInstructorKey,
//                                    getEnrolmentForStudents)
//
// Every request must name its program (a User-Agent header): without one the answer is 403
// with Canvas's document, for every system. Canvas pages are 10 items unless per_page asks
// for more, 100 at most. Canvas tokens of an administrator list no course of their own; one
// of them may act as a teacher (as_user_id=sis_login_id:<login>), the other is refused with
// "Invalid as_user_id". Canvas enrolments have their type and their role (custom role names
// in one course, a TA, an observer and the Test Student in each) and are filtered by type[];
// logins are those of the caller (accounts/:id/logins without user[id]) or of a user
// (user[id], users/:id/logins: an administrator's only, a teacher gets 401); one course hides
// login IDs. Scores are read in bulk
// (students/submissions) and written in bulk (submissions/update_grades), which answers a
// progress object; the rows, their list and the grade job as on Canvas (see "Canvas's
// background jobs" below). Canvas also answers what keeps a grade out up front: the
// effective due dates (courses/:id/effective_due_dates, by assignment and student), the
// grading periods (courses/:id/grading_periods, paged) and the assignment groups with
// grades_published when asked (courses/:id/assignment_groups); enrolments are active,
// inactive or concluded (see "how Canvas grades" below). Accounts nest (accounts/:id gives
// parent_account_id and root_account_id) and have account users: api/v1/accounts lists the
// accounts the caller is one of (none for a plain teacher), and the grade job lets such a
// user grade in a closed grading period where the course's account is theirs or below it.
//
// Class lists: every course has the teacher and the institution's students. Blackboard 9.1
// rest/getRoster.jsp, Moodle .../rest.php/students/<id>, Sakai Vottle/rest/students/<id>,
// Canvas api/v1/courses/<id>/enrollments (paged; every student with login_id, as Canvas shows
// it to a teacher who may see login IDs, unless canvasNoLoginEvery leaves some without;
// students are Canvas users 2000 + n).
//
// Every request is recorded whole (requests()); routes take scripted faults (status, delay,
// silence, malformed or cut body, a body of its own, Canvas page size), from fault() or from
// the "--fault" text form (parseFault). Later work adds routes through addRoute().
#pragma once

#include "tools/coursesystem-sim/RateLimits.h"
#include "tools/testserver/TestServer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace coursesim {

struct Teacher
{
    QString system;          // type code: "BB91", "MOODLE", "SAKAI", "CANVAS", "BB70", "ANGEL7.2", "WEBCTVISTA", "D2L"
    QString login;           // user name, or the Canvas login ID
    QString password;
    QString ssoKey;          // the teacher's own single-sign-on key, or Canvas Security Key
    QString canvasToken;     // Canvas access token
    QString sisId;           // Canvas: a second identity in the login record
    bool accountAccess = true; // Canvas: the token may read the course's account (and SIS ids)
    QString displayName;
    bool keyByLogin = true;  // Canvas: the key service knows the teacher by login ID (else by sisId only)
    QString d2lUserId{};     // Desire2Learn: the Valence user ID and key the sign-in hands out
    QString d2lUserKey{};
    // Canvas: an account administrator (reads every user's logins, teaches nothing), and one
    // whose token may act as other users (as_user_id, the "Become other users" permission).
    bool canvasAdmin = false;
    bool canvasMasquerade = false;
    // Canvas: the accounts this user is an active account user of (an administrator there,
    // whatever else they are): such a user may grade a course of that account, or of any
    // account below it, in a closed grading period; a user of Site Admin any course.
    QList<int> canvasAccountUserOf{};
};

// A Canvas account: sub-accounts name their parent (0 for a root account).
struct CanvasAccount
{
    int id = 0;
    QString name;
    int parentId = 0;
};

struct Course
{
    QString system;
    QString id;
    QString name;
    QString code;
    QString secondTitle;     // WebCT Vista's coursename
    bool published = true;
    int accountId = 1;
    QStringList teachers;    // logins; their courses
    QStringList students{};  // Canvas: logins of teachers enrolled in it as students; a course
                             // list without enrollment_type=teacher shows it to them
    // Canvas: the teachers of this course may not see login IDs (an account's permission):
    // enrolments carry no login_id, SIS ids stay visible.
    bool hideLogins = false;
    // Canvas: the role names of the course's teacher and students ("" : the base role names).
    QString teacherRole{};
    QString studentRole{};
};

struct Student
{
    QString id;
    QString login;
    QString firstName;
    QString lastName;
    QString remoteId;
};

// How Canvas grades an assignment, as its JSON tells it and its grade job follows it.
struct CanvasGrading
{
    // "points", "percent", "letter_grade", "gpa_scale" keep a number as points; "pass_fail"
    // keeps only full points or 0; "not_graded" keeps none.
    QString gradingType = QStringLiteral("points");
    // A group assignment (0: none): unless graded individually, a grade goes to every member
    // of the student's group in that category.
    qint64 groupCategoryId = 0;
    bool gradeGroupStudentsIndividually = false;
    // Moderated, and its grades not released yet: the job stops at its first student. Canvas
    // tells grades_published only where it is asked for (the assignment groups list with
    // include[]=grades_published; the assignment list never tells it).
    bool moderatedGrading = false;
    bool gradesPublished = true;
    // The students whose due date of the assignment falls in the course's first grading
    // period (an override of theirs; everyone else's falls in the last one). That period is
    // closed unless opened (setCanvasPeriodClosed): the job stops at a student whose period is
    // closed, and the effective due dates say so.
    QSet<int> closedFor{};
};

// A grading period of a Canvas course, as the grading periods list gives it.
struct CanvasPeriod
{
    qint64 id = 0;
    QString title;
    bool closed = false;
};

struct GradeItem
{
    QString id;
    QString name;
    double pointsPossible = 100;
    bool published = true;   // Canvas: an unpublished assignment takes no grades
    CanvasGrading canvas{};
};

struct Institution
{
    QString adminSharedKey = QStringLiteral("sim-shared-key");   // the campus's admin key
    QString keyServiceClient;     // the client value the key service expects; empty: any 8 bytes
    QString middlewareUser;       // Basic authentication at the middleware; empty: none asked
    QString middlewarePassword;
    QList<Teacher> teachers;
    QList<Course> courses;
    QList<Student> students;      // one roster for every course
    QList<GradeItem> gradeItems;
    int canvasNoLoginEvery = 0;   // Canvas: every n-th student's user has no login_id; 0: none
    // Canvas's accounts: the root "Sample University" (1, every course's unless moved), its
    // sub-accounts "College of Science" (2) with "Department of Biology" (3) below it and
    // "College of Arts" (4), and Site Admin (canvasSiteAdmin), which is above no account and
    // whose users Canvas lets grade everywhere.
    QList<CanvasAccount> canvasAccounts = defaultCanvasAccounts();
    static QList<CanvasAccount> defaultCanvasAccounts();
    static constexpr int canvasSiteAdmin = 99;
    const CanvasAccount *canvasAccount(int id) const;
    // The account and those above it, up to its root (a broken or circular chain ends the
    // walk); empty for an unknown account.
    QList<int> canvasAccountChain(int id) const;
    // Whether the user is an account user of that account or of one above it.
    bool canvasAccountUserAtOrAbove(const Teacher &user, int accountId) const;
    // Whether the user is an account user of the course's account, of one above it, or of
    // Site Admin (Canvas's account_membership_allows), which lets them grade there in a
    // closed grading period.
    bool canvasAccountAdminOf(const Teacher &user, const Course &course) const;
    QString d2lAppId = QStringLiteral("SimAppId0123456789abcd");   // the application the
    QString d2lAppKey = QStringLiteral("SimAppKey-_0123456789ab"); // Valence API accepts
    qint64 d2lClockSkew = 0;      // seconds the Valence server's clock is ahead of this one's
    int d2lPageSize = 100;        // Valence enrolments per page (a "d2l-enrollments" page size wins)
    // The API versions the Valence server offers per product ("lp", "le"), lowest first, as
    // "/d2l/api/versions/" lists them; a route under any other version answers 404 with a
    // ProblemDetails body. Retired versions (1.0 among them) are not offered.
    QMap<QString, QStringList> d2lVersions = defaultD2LVersions();
    static QMap<QString, QStringList> defaultD2LVersions();
    // Class-list entries carry their role ("RoleId"), as current servers send them.
    bool d2lClassListRoles = true;
    // The application's registered Trusted URL is "http://127.0.0.1:<port>/secret": the sign-in
    // sends the browser back only there ("Config.xml" names a port other than 9080).
    quint16 d2lCallbackPort = 9080;
    QString d2lTrustedUrl() const { return QStringLiteral("http://127.0.0.1:%1/secret").arg(d2lCallbackPort); }

    // The sample: teachers of every system, courses with "&", quotes, "<" and accents, one
    // unpublished course each, a Canvas teacher whose token cannot read the account, and a
    // Canvas course that the first Canvas teacher takes as a student.
    static Institution sample(int students = 12, int items = 4);
    const Teacher *teacher(const QString &system, const QString &login) const;
    QList<Course> coursesOf(const Teacher &teacher) const;
};

// A score the simulator holds: one student's score in one grade item of one course.
struct HeldScore
{
    QString item;
    double score = 0;
    double pointsPossible = 0;
};

struct Fault
{
    int status = 0;          // answer with this status (and the route's normal body unless malformed)
    int delayMs = 0;
    bool silence = false;    // never answer
    bool malformed = false;  // a body no reader takes
    bool cut = false;        // the body stops halfway and the connection closes
    std::optional<QByteArray> body = std::nullopt; // answer with this body (status 200 unless given)
    int pageSize = 0;        // Canvas: the most items a page, whatever per_page asks
    int times = -1;          // how many requests it applies to; -1: all
};

// "route=kind[:value][,kind[:value]...]", kinds: status:N, delay:MS, silence, malformed, cut,
// body:TEXT, pagesize:N, times:N. Nullopt with a message when unreadable.
std::optional<std::pair<QString, Fault>> parseFault(const QString &text, QString *error = nullptr);

class CourseSystemSim
{
public:
    explicit CourseSystemSim(Institution institution = Institution::sample());  // plain HTTP
    CourseSystemSim(const testserver::TestCa &ca, Institution institution = Institution::sample());

    bool start(quint16 port = 0) { return m_server.start(port); }
    QString baseUrl() const { return m_server.baseUrl(); }
    // The entry URL of a system ("https://127.0.0.1:P/canvas/"), by type code.
    QString systemUrl(const QString &system) const;
    QString middlewareUrl() const { return baseUrl() + QStringLiteral("/middleware/Service.asmx"); }
    QString keyServiceUrl() const { return baseUrl() + QStringLiteral("/keys/Service.asmx"); }
    static QString serviceNamespace() { return QStringLiteral("urn:coursesystem-sim:service"); }

    Institution &institution() { return m_institution; }

    // Routes: "middleware", "keys", "registration", "bb91-login", "bb91-courses",
    // "bb91-roster", "moodle-login", "moodle-courses", "moodle-roster", "sakai-login",
    // "sakai-courses", "sakai-roster", "canvas-courses", "canvas-enrollments",
    // "canvas-account", "canvas-logins", "canvas-assignments", "canvas-bulk-read"
    // (students/submissions), "canvas-bulk-write" (update_grades), "canvas-progress",
    // "canvas-due-dates" (effective_due_dates), "canvas-grading-periods",
    // "canvas-assignment-groups", "canvas-accounts" (the caller's accounts),
    // "d2l-signin", "d2l-versions", "d2l-roles", "d2l-enrollments", "d2l-classlist", "d2l-user",
    // "d2l-grades", "d2l-values",
    // "d2l" (any other Valence path).
    void fault(const QString &route, const Fault &fault) { m_faults[route] = fault; }
    void clearFaults() { m_faults.clear(); }

    // Canvas's cost bucket and Desire2Learn's credit bucket, off until switched on; they
    // answer before every route (RateLimits.h).
    RateLimits &rateLimits() { return m_rateLimits; }

    using Handler = std::function<testserver::Reply(const testserver::RecordedRequest &)>;
    // Adds (or replaces) a route: requests whose path starts with the prefix.
    void addRoute(const QString &name, const QByteArray &pathPrefix, Handler handler);
    // The answer the simulator's own routes give, as if no route had been added: an added
    // route that serves only some requests hands the others on to it.
    testserver::Reply builtIn(const testserver::RecordedRequest &request);

    const QList<testserver::RecordedRequest> &requests() const { return m_server.requests(); }
    void clearRequests() { m_server.clearRequests(); }
    // Every request's method and path, as the console shows them (never a credential).
    void setConsole(std::function<void(const QString &line)> console) { m_console = std::move(console); }

    // The client value a trial installation gives the key service (any 8 bytes, Base64).
    static constexpr const char *sampleKeyServiceClient = "c2ltY2xudDE=";
    // Writes, only where missing, "Config.xml" and "Pontivo.xml" naming this server's systems,
    // and the key service's client value in "Resources/Installation.ini"; one that an earlier
    // run wrote at another port is moved to this run's address. Returns the files written.
    QStringList writeSetup(const QString &folder) const;
    // The sample logins, one line each, for the console.
    QStringList sampleLogins() const;

    // ---- grades ----
    // The scores held for a course of a system ("BB91", "MOODLE", ...): student id -> scores,
    // in the order they were first taken. Grades posted to a course are kept, so a second
    // upload meets them: a lower score is refused (Scoreupdateerrors), a score above the
    // points possible too (pointspossibleupdateerrors), an unknown student as well
    // (Userdoesnotexisterrors). Canvas assignments: the institution's grade items, then those
    // created; paged at 100 by default. As on current Canvas, an assignment created without
    // assignment[published]=true is unpublished and its submissions refuse grades (401,
    // "unauthorized"), and a student not in the course has no submission (404).
    QMap<QString, QList<HeldScore>> heldScores(const QString &system, const QString &courseId) const;

    // ---- Canvas's background jobs and submission rows ----
    // As on Canvas, the submission rows of an assignment created through the API, and of a
    // student enrolled after the course's assignments, are made by a background job this
    // long after (negative: only when runCanvasJobs(true) is called); until then the
    // submissions list has no row for them. The sample's own assignments have their rows.
    // The submissions list (students/submissions) gives the rows that exist, or with
    // grouped=true every student with theirs, of published assignments only (an id of any
    // other: 403 "invalid assignment ids requested"). The bulk write makes a missing row; its
    // progress is queued, running when first asked for, then completed, or failed naming the
    // users it could not find (having written the others), when asked again.
    static constexpr int defaultCanvasJobDelayMs = 5000;
    void setCanvasJobDelayMs(int ms) { m_jobDelayMs = ms; }
    int canvasJobDelayMs() const { return m_jobDelayMs; }
    // Runs the jobs that are due (every waiting one with all); the console lines of those run.
    QStringList runCanvasJobs(bool all = false);
    // The jobs waiting, one line each.
    QStringList canvasJobLines() const;
    // Enrols one more student in every course (appended to the institution); the Canvas user
    // id it gets. Canvas makes its rows with the next job.
    int enrolStudent(const Student &student);
    // The student's enrolment ends (deleted): Canvas lists it no more among the course's
    // students and a grade job no longer finds it. The class lists are left as they are.
    void withdrawStudent(int canvasUserId) { m_withdrawn.insert(canvasUserId); }
    // A student's Canvas enrolment state in every course: "active" (as enrolled), "inactive"
    // (the teacher deactivated it) or "completed" (concluded). As on Canvas, the enrolments
    // list gives only active and invited enrolments unless state[] asks for others; the
    // submissions list and the effective due dates give every enrolment not deleted; the
    // grade job grades inactive students (students_visible_to with include: :inactive) and
    // does not find concluded ones (it fails naming them, having graded the others). False
    // for another state or a user who is no student.
    bool setCanvasEnrolment(int canvasUserId, const QString &state);
    QString canvasEnrolment(int canvasUserId) const;
    // Whether Canvas holds a submission row of the user in the assignment.
    bool canvasHasRow(const QString &courseId, qint64 assignmentId, int canvasUserId) const;
    // Every held score, one console line each: "SYSTEM course ID: student item=score/points".
    QStringList scoreLines() const;

    // ---- how Canvas grades ----
    // The grading of an assignment of a course (false when the course has no such
    // assignment); it applies to the jobs that run from then on.
    bool setCanvasGrading(const QString &courseId, qint64 assignmentId, const CanvasGrading &grading);
    std::optional<CanvasGrading> canvasGrading(const QString &courseId, qint64 assignmentId);
    // The groups of a group category: each list one group's Canvas user ids.
    void setCanvasGroups(qint64 categoryId, const QList<QList<int>> &groups);
    // A course's grading periods (GET courses/:id/grading_periods, paged as Canvas pages it):
    // "Quarter 1" (id 31, closed) and "Quarter 2" (id 32, open) in every course. A period's
    // close date passes, or is moved on (false when the course has no such period).
    QList<CanvasPeriod> canvasPeriods(const QString &courseId) const;
    bool setCanvasPeriodClosed(const QString &courseId, qint64 periodId, bool closed);
    // The teacher excuses the student: the row is excused with no score, until a grade job
    // grades the student again (a bulk update without "excuse" un-excuses).
    void excuseCanvas(const QString &courseId, qint64 assignmentId, int canvasUserId);
    bool canvasExcused(const QString &courseId, qint64 assignmentId, int canvasUserId) const;
    // How the grade jobs end: "" runs them as Canvas does; "canceled" (someone cancels each
    // before it runs), "queued" or "waiting_for_external_tool" (each stays so).
    void setCanvasJobEnd(const QString &state) { m_jobEnd = state; }
    // The console's and the command line's "canvas ..." text (see canvasHelp(): an
    // assignment's grading, groups, how jobs end, a student's enrolment state, a course's
    // grading periods); an
    // assignment named in quotes that the course lacks is made as the teacher's own. The
    // lines to show, or nullopt with the message.
    std::optional<QStringList> canvasCommand(const QString &text, QString *error);
    static QString canvasHelp();

    // The time-stamped key the plug-ins accept: SHA-1 of "<admin key>:<time>", "|", time.
    static QString timeStampedKey(const QString &adminKey, qint64 unixSeconds);

    // Valence: the Unix time the simulator's clock reads (null: the real one), before
    // d2lClockSkew; the students' and instructors' role ids; the scores written, by course,
    // grade object and user ("course/object/user").
    std::function<qint64()> unixSeconds;
    static constexpr int d2lStudentRole = 110;
    static constexpr int d2lInstructorRole = 109;
    QMap<QString, double> d2lScores;
    // The Valence user id of a student (by position in the institution, from 1).
    static QString d2lStudentId(int position) { return QString::number(3000 + position); }
    // A course's Valence grade object as the server holds it (empty when there is none). The
    // sample's items sit in category 41 with a description of their own.
    QJsonObject d2lGradeObject(const QString &courseId, const QString &gradeObjectId);
    static constexpr int d2lSampleCategory = 41;

private:
    struct Route
    {
        QString name;
        QByteArray prefix;
        Handler handler;
    };
    void install();
    testserver::Reply dispatch(const testserver::RecordedRequest &request);
    testserver::Reply applyFault(const QString &route, testserver::Reply reply);

    testserver::Reply middleware(const testserver::RecordedRequest &r);
    testserver::Reply keyService(const testserver::RecordedRequest &r);
    testserver::Reply bb91(const testserver::RecordedRequest &r, const QByteArray &page);
    testserver::Reply plugin(const testserver::RecordedRequest &r, const QString &system, bool courses);
    testserver::Reply canvas(const testserver::RecordedRequest &r, const QByteArray &rest, QString *route);
    testserver::Reply registration(const testserver::RecordedRequest &r);
    testserver::Reply pluginRoster(const testserver::RecordedRequest &r, const QString &system, const QString &courseId);
    testserver::Reply canvasEnrollments(const testserver::RecordedRequest &r, const Teacher &owner, const QString &courseId);
    testserver::Reply valence(const testserver::RecordedRequest &r, QString *route);
    testserver::Reply valenceSignIn(const testserver::RecordedRequest &r);
    // A Valence grade object as the server sends it (Grade.GradeObject: "Id", "Name",
    // "ShortName", "GradeType", "CategoryId", "Description" as RichText, "MaxPoints", ...).
    using D2LGradeObject = QJsonObject;
    QList<D2LGradeObject> &d2lGradeObjects(const QString &courseId);
    QMap<QString, QList<D2LGradeObject>> m_d2lGrades;
    int m_d2lNextGradeId = 9001;
    // A course of the teacher's by id, or null.
    const Course *courseOf(const Teacher &teacher, const QString &id) const;
    // The class list the plug-ins and the middleware send: the teacher, then every student
    // with the remote the campus knows. Moodle names the role userType; Sakai gives userid
    // in place of id.
    QString classListDocument(const Teacher &teacher, const Course &course, const QString &flavour) const;

    // The grade roads: nullopt when the request is not one of them.
    std::optional<testserver::Reply> grades(const testserver::RecordedRequest &r, QString *route);
    // Takes the users of an upload document; "" when every score was taken, else the errors
    // document of those refused.
    QString takeGrades(const QString &system, const QString &courseId, const QByteArray &document, bool *readable);
    testserver::Reply canvasGrades(const testserver::RecordedRequest &r, const QByteArray &rest, QString *route);
    // The Canvas user a request acts as: the token's owner, or the user it masquerades as.
    // Null with the refusal in *refused when the token is unknown or may not masquerade.
    const Teacher *canvasCaller(const testserver::RecordedRequest &r, testserver::Reply *refused) const;
    testserver::Reply canvasLogins(const testserver::RecordedRequest &r, const Teacher &caller, const QString &userId);
    testserver::Reply canvasBulkRead(const testserver::RecordedRequest &r, const Teacher &caller, const QString &courseId);
    testserver::Reply canvasProgress(const Teacher &caller, const QString &id);
    testserver::Reply canvasDueDates(const testserver::RecordedRequest &r, const Teacher &caller, const QString &courseId);
    testserver::Reply canvasGradingPeriods(const testserver::RecordedRequest &r, const Teacher &caller, const QString &courseId);
    testserver::Reply canvasAssignmentGroups(const testserver::RecordedRequest &r, const Teacher &caller, const QString &courseId);
    // The Canvas user id of a teacher (1 for the administrator).
    int canvasUserId(const Teacher &t) const;
    struct CanvasProgress
    {
        QString course;
        QString assignment;
        qint64 assignmentId = 0;
        QList<QPair<QString, double>> grades; // (student id, score) in the order sent
        QString state = QStringLiteral("queued");
        QString message{};
        int caller = 0;
        QString graderLogin{}; // the user the job grades as (the token's, or the one it acts as)
    };
    QMap<qint64, CanvasProgress> m_progress;
    qint64 m_nextProgress = 100;
    // The grade job: every student it finds takes the score (a missing row made); it fails
    // naming the others.
    void runGradeJob(CanvasProgress &job);
    // The submission rows of a course: by id (the order Canvas lists them in) and by
    // (assignment, user).
    struct CanvasRows
    {
        std::map<qint64, QPair<qint64, int>> byId;
        QHash<QPair<qint64, int>, qint64> ids;
    };
    QMap<QString, CanvasRows> m_rows;
    qint64 m_nextRow = 800000;
    void makeRow(const QString &courseId, qint64 assignmentId, int canvasUserId);
    // A job making rows: of one assignment for every student (user 0), or of one student for
    // every assignment of every course (assignment 0).
    struct CanvasJob
    {
        qint64 queuedMs = 0;
        QString course;
        qint64 assignment = 0;
        int user = 0;
    };
    QList<CanvasJob> m_jobs;
    int m_jobDelayMs = defaultCanvasJobDelayMs;
    QElapsedTimer m_jobClock;
    qint64 jobClockMs();
    QSet<int> m_awaitingRows;  // students enrolled later whose job has not run
    QSet<int> m_withdrawn;
    QHash<int, QString> m_enrolment; // user -> "inactive" or "completed" (else active)
    QMap<QString, QList<CanvasPeriod>> m_periods; // course -> its periods, once one changed
    // The grading period a student's due date of an assignment falls in.
    CanvasPeriod periodOf(const QString &courseId, const CanvasGrading &g, int user) const;
    // The Canvas user ids of the course's students, in id order.
    QList<int> canvasStudents() const;
    bool enrolled(const QString &studentId) const;
    void showScores(const QString &system, const QString &courseId, const QString &student);

    struct CanvasAssignment
    {
        qint64 id = 0;
        QString name;
        double pointsPossible = 0;
        bool published = true; // created ones only with assignment[published]=true
        QString description{};
        CanvasGrading grading{};
    };
    QMap<QString, QList<CanvasAssignment>> m_assignments; // course -> assignments
    qint64 m_nextAssignment = 7000;
    // The course's assignments, the sample's first (with their rows) when it has none yet.
    QList<CanvasAssignment> &canvasAssignments(const QString &courseId);
    // An assignment as Canvas serialises it to a teacher (grades_published only when asked).
    QJsonObject canvasAssignmentJson(const QString &courseId, const CanvasAssignment &a, bool gradesPublished = false) const;
    QMap<QString, QMap<QString, QList<HeldScore>>> m_scores; // "SYSTEM|course" -> student -> scores
    QHash<qint64, QHash<int, int>> m_groups;                 // category -> user -> group
    QSet<QString> m_excused;                                 // "course|assignment|user"
    QString m_jobEnd;
    int m_nextErrorReport = 4100;
    // A student's score in a Canvas assignment: set, or cleared (no score).
    void holdCanvasScore(const QString &courseId, const CanvasAssignment &a, int user, std::optional<double> score);

    testserver::TestServer m_server;
    Institution m_institution;
    QList<Route> m_routes;
    QMap<QString, Fault> m_faults;
    std::function<void(const QString &)> m_console;
    RateLimits m_rateLimits;
};

} // namespace coursesim

// The simulated Canvas's submissions as the real one keeps them: rows made by a background
// job after an assignment is created or a student enrolled late, the submissions list with
// and without grouped, its published-only scope, and the bulk grade job with its progress.
#include "tools/coursesystem-sim/CourseSystemSim.h"
#include "tools/coursesystem-sim/tests/SimRequest.h"


#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <gtest/gtest.h>

using coursesim::CourseSystemSim;

namespace {

using Answer = coursesim::testing::Got;

// A request of the teacher's token; a path without "/" is the sample course's.
Answer canvas(CourseSystemSim &sim, const QString &path, const QByteArray &method = "GET", const QByteArray &form = {})
{
    return coursesim::testing::ask(sim, path.startsWith(u'/') ? path : QStringLiteral("/canvas/api/v1/courses/1013/") + path,
                                   "canvas-token-1", method, form);
}

// "user:assignment" of each submission of a flat list, or of each student's of a grouped one
// ("user:" for a student listed without any).
QStringList rowsOf(const Answer &a)
{
    QStringList out;
    for (const QJsonValue v : a.json.array()) {
        if (!v["submissions"].isArray()) {
            out << QStringLiteral("%1:%2").arg(v["user_id"].toInt()).arg(v["assignment_id"].toInteger());
            continue;
        }
        const QJsonArray mine = v["submissions"].toArray();
        if (mine.isEmpty())
            out << QStringLiteral("%1:").arg(v["user_id"].toInt());
        for (const QJsonValue s : mine)
            out << QStringLiteral("%1:%2").arg(v["user_id"].toInt()).arg(s["assignment_id"].toInteger());
    }
    return out;
}

} // namespace

TEST(CanvasSubmissions, RowsComeFromTheJobAndGroupedListsEveryStudent)
{
    coursesim::Institution campus = coursesim::Institution::sample(3, 1); // assignment 501, its rows there
    campus.gradeItems.append({QStringLiteral("599"), QStringLiteral("Draft"), 10, false});
    CourseSystemSim sim(campus);
    sim.setCanvasJobDelayMs(-1);
    ASSERT_TRUE(sim.start());
    const Answer created = canvas(sim, "assignments", "POST", "assignment%5Bname%5D=Quiz&assignment%5Bpoints_possible%5D=5"
                                                              "&assignment%5Bpublished%5D=true");
    ASSERT_EQ(created.status, 201);
    const QString quiz = QString::number(created.json["id"].toInteger());
    const int late = sim.enrolStudent({QStringLiteral("S00004"), QStringLiteral("student4@example.edu"), "First4", "Last4", "100004"});
    ASSERT_EQ(late, 2004);

    // Before the jobs: the new assignment has no row, nor the late student; grouped still
    // lists every student.
    const QString both = "students/submissions?student_ids[]=all&assignment_ids[]=501&assignment_ids[]=" + quiz;
    EXPECT_EQ(rowsOf(canvas(sim, both)), (QStringList{"2001:501", "2002:501", "2003:501"}));
    EXPECT_EQ(rowsOf(canvas(sim, both + "&grouped=true")), (QStringList{"2001:501", "2002:501", "2003:501", "2004:"}));
    // Without student_ids[] a teacher has none of her own.
    EXPECT_TRUE(canvas(sim, "students/submissions?grouped=true").json.array().isEmpty());

    EXPECT_EQ(sim.runCanvasJobs(true).size(), 2);
    EXPECT_EQ(rowsOf(canvas(sim, both + "&grouped=1")),
              (QStringList{"2001:501", "2001:" + quiz, "2002:501", "2002:" + quiz, "2003:501", "2003:" + quiz, "2004:501",
                           "2004:" + quiz}));

    // Only published assignments: an unpublished id among them refuses the whole answer.
    const Answer draft = canvas(sim, "students/submissions?student_ids[]=all&grouped=true&assignment_ids[]=501&assignment_ids[]=599");
    EXPECT_EQ(draft.status, 403);
    EXPECT_EQ(draft.json.object(), (QJsonObject{{"error", "invalid assignment ids requested"}}));
    EXPECT_EQ(canvas(sim, "students/submissions?student_ids[]=all&assignment_ids[]=12345").status, 403);
    // Without assignment_ids[], every published one.
    EXPECT_EQ(rowsOf(canvas(sim, "students/submissions?student_ids[]=all&per_page=100")).size(), 8);

    // Grouped pages by student (numbered, with a last page); flat ones by bookmark.
    const Answer firstTwo = canvas(sim, both + "&grouped=true&per_page=2");
    EXPECT_EQ(firstTwo.json.array().size(), 2);
    EXPECT_TRUE(firstTwo.link.contains("page=2&per_page=2")) << firstTwo.link.constData();
    EXPECT_TRUE(firstTwo.link.contains("rel=\"last\"")) << firstTwo.link.constData();
    const Answer flat = canvas(sim, both + "&per_page=3");
    EXPECT_TRUE(flat.link.contains("page=bookmark:")) << flat.link.constData();
    EXPECT_FALSE(flat.link.contains("rel=\"last\"")) << flat.link.constData();

    // With no delay the job has run by the next request.
    sim.setCanvasJobDelayMs(0);
    const QString next = QString::number(canvas(sim, "assignments", "POST", "assignment%5Bname%5D=Next&assignment%5Bpublished%5D=true")
                                             .json["id"]
                                             .toInteger());
    EXPECT_EQ(rowsOf(canvas(sim, "students/submissions?student_ids[]=all&assignment_ids[]=" + next)).size(), 4);
}

TEST(CanvasSubmissions, BulkJobWritesWhomItFindsAndFailsNamingTheOthers)
{
    CourseSystemSim sim(coursesim::Institution::sample(3, 1));
    sim.setCanvasJobDelayMs(-1);
    ASSERT_TRUE(sim.start());
    const qint64 quiz = canvas(sim, "assignments", "POST", "assignment%5Bname%5D=Quiz&assignment%5Bpoints_possible%5D=5"
                                                           "&assignment%5Bpublished%5D=true")
                            .json["id"]
                            .toInteger();
    sim.withdrawStudent(2003);
    // Students without a row (the job has not run), one who left and one never enrolled.
    const Answer job = canvas(sim, QStringLiteral("assignments/%1/submissions/update_grades").arg(quiz), "POST",
                              "grade_data%5B2001%5D%5Bposted_grade%5D=4&grade_data%5B2099%5D%5Bposted_grade%5D=1"
                              "&grade_data%5B2002%5D%5Bposted_grade%5D=3&grade_data%5B2003%5D%5Bposted_grade%5D=2");
    ASSERT_EQ(job.status, 200);
    EXPECT_EQ(job.json["workflow_state"].toString(), "queued");
    const QString progress = QUrl(job.json["url"].toString()).path();
    EXPECT_EQ(canvas(sim, progress).json["workflow_state"].toString(), "running");
    EXPECT_TRUE(sim.heldScores("CANVAS", "1013").isEmpty());
    const Answer done = canvas(sim, progress);
    EXPECT_EQ(done.json["workflow_state"].toString(), "failed");
    EXPECT_EQ(done.json["message"].toString(), "Couldn't find User(s) with API ids '2099', '2003'");
    const auto held = sim.heldScores("CANVAS", "1013");
    EXPECT_EQ(held.keys(), (QStringList{"2001", "2002"}));
    EXPECT_EQ(held.value("2002").value(0).score, 3);
    EXPECT_TRUE(sim.canvasHasRow("1013", quiz, 2001));
    EXPECT_FALSE(sim.canvasHasRow("1013", quiz, 2003));
    // The rows the job made are listed; the student who left is not.
    EXPECT_EQ(rowsOf(canvas(sim, QStringLiteral("students/submissions?student_ids[]=all&grouped=true&assignment_ids[]=%1").arg(quiz))),
              (QStringList{QStringLiteral("2001:%1").arg(quiz), QStringLiteral("2002:%1").arg(quiz)}));

    // All found: completed, and a later job takes the new score.
    const Answer again = canvas(sim, QStringLiteral("assignments/%1/submissions/update_grades").arg(quiz), "POST",
                                "grade_data%5B2001%5D%5Bposted_grade%5D=5");
    const QString second = QUrl(again.json["url"].toString()).path();
    canvas(sim, second);
    EXPECT_EQ(canvas(sim, second).json["workflow_state"].toString(), "completed");
    EXPECT_EQ(sim.heldScores("CANVAS", "1013").value("2001").value(0).score, 5);
    // An unpublished assignment takes no grades.
    sim.institution().gradeItems.append({QStringLiteral("599"), QStringLiteral("Draft"), 10, false});
    CourseSystemSim drafts(sim.institution());
    ASSERT_TRUE(drafts.start());
    EXPECT_EQ(canvas(drafts, "assignments/599/submissions/update_grades", "POST", "grade_data%5B2001%5D%5Bposted_grade%5D=5").status, 401);
}

namespace {

// A bulk write of "user=score" pairs to assignment 501 of the sample course, followed to its
// end (or the fourth progress answer): the last progress answer.
Answer gradeJob(CourseSystemSim &sim, const QList<QPair<int, QString>> &grades)
{
    QByteArray form;
    for (const auto &[user, grade] : grades)
        form += (form.isEmpty() ? "" : "&") + QByteArray("grade_data%5B") + QByteArray::number(user) + "%5D%5Bposted_grade%5D="
                + grade.toLatin1();
    const Answer job = canvas(sim, "assignments/501/submissions/update_grades", "POST", form);
    const QString progress = QUrl(job.json["url"].toString()).path();
    Answer now = job;
    for (int i = 0; i < 4 && !QStringList{"completed", "failed", "canceled"}.contains(now.json["workflow_state"].toString()); ++i)
        now = canvas(sim, progress);
    return now;
}

QString held501(const CourseSystemSim &sim)
{
    QStringList out;
    const auto held = sim.heldScores("CANVAS", "1013");
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        for (const coursesim::HeldScore &h : *it)
            out << it.key() + u'=' + QString::number(h.score);
    return out.join(u' ');
}

} // namespace

// The grade job grades each student as Canvas's does: through the grading type, to the whole
// group of a group assignment graded as a group, and stopping, failed, at the first student
// whose grade may not change.
TEST(CanvasSubmissions, GradeJobGradesAsTheAssignmentIsSetUp)
{
    struct Case
    {
        const char *what;
        coursesim::CanvasGrading grading;
        const char *held;
        const char *state;
    };
    const Case cases[] = {
        {"points", {}, "2001=3 2002=10 2003=0 2004=4.5", "completed"},
        {"letter grade: the number as points", {.gradingType = QStringLiteral("letter_grade")}, "2001=3 2002=10 2003=0 2004=4.5", "completed"},
        {"pass/fail keeps full points or 0", {.gradingType = QStringLiteral("pass_fail")}, "2002=10 2003=0", "completed"},
        {"not graded keeps none", {.gradingType = QStringLiteral("not_graded")}, "", "completed"},
        {"graded as a group: the last of each group wins", {.groupCategoryId = 9}, "2001=10 2002=10 2003=4.5 2004=4.5", "completed"},
        {"group graded individually", {.groupCategoryId = 9, .gradeGroupStudentsIndividually = true},
         "2001=3 2002=10 2003=0 2004=4.5", "completed"},
        {"closed for the second student: the job stops there", {.closedFor = {2002}}, "2001=3", "failed"},
        {"moderation in progress: stops at the first", {.moderatedGrading = true, .gradesPublished = false}, "", "failed"},
        {"moderated, grades released", {.moderatedGrading = true}, "2001=3 2002=10 2003=0 2004=4.5", "completed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CourseSystemSim sim(coursesim::Institution::sample(4, 1));
        ASSERT_TRUE(sim.start());
        sim.setCanvasGroups(9, {{2001, 2002}, {2003, 2004}});
        ASSERT_TRUE(sim.setCanvasGrading("1013", 501, c.grading));
        const Answer end = gradeJob(sim, {{2001, "3"}, {2002, "10"}, {2003, "0"}, {2004, "4.5"}});
        EXPECT_EQ(end.json["workflow_state"].toString(), c.state);
        EXPECT_EQ(held501(sim), c.held);
        if (QLatin1String(c.state) == "failed") {
            EXPECT_TRUE(end.json["message"].toString().startsWith("Unexpected error, ID: ")) << end.json["message"].toString().toStdString();
        }
    }
}

// The assignment's grading fields and the excused rows as Canvas serialises them, an
// excusal a bulk update clears, and jobs that are canceled or never get their turn.
TEST(CanvasSubmissions, GradingFieldsExcusedRowsAndJobsThatDoNotRun)
{
    CourseSystemSim sim(coursesim::Institution::sample(3, 1));
    ASSERT_TRUE(sim.start());
    QString error;
    ASSERT_TRUE(sim.canvasCommand("1013 501 grading=percent group=9 moderated=on closed=2003 excuse=2002", &error)) << error.toStdString();
    const QJsonObject a = canvas(sim, "assignments").json.array().at(0).toObject();
    EXPECT_EQ(a["grading_type"], "percent");
    EXPECT_EQ(a["group_category_id"].toInteger(), 9);
    EXPECT_EQ(a["grade_group_students_individually"], false);
    EXPECT_EQ(a["moderated_grading"], true);
    EXPECT_EQ(a["in_closed_grading_period"], true);
    EXPECT_FALSE(sim.canvasCommand("1013 501 grading", &error));
    EXPECT_FALSE(sim.canvasCommand("1013 999 grading=points", &error));
    ASSERT_TRUE(sim.canvasCommand("1013 501 grading=points group=none moderated=off closed=none", &error));
    EXPECT_EQ(canvas(sim, "assignments").json.array().at(0)["group_category_id"], QJsonValue());
    // By name: the teacher's own assignment, made where the course has none, its rows there.
    ASSERT_TRUE(sim.canvasCommand("1013 \"Chapter 1 Quiz\" points=5 grading=pass_fail", &error)) << error.toStdString();
    ASSERT_TRUE(sim.canvasCommand("1013 \"chapter 1 quiz\" closed=2001", &error));
    const QJsonObject quiz = canvas(sim, "assignments").json.array().at(1).toObject();
    EXPECT_EQ(quiz["name"], "Chapter 1 Quiz");
    EXPECT_EQ(quiz["points_possible"], 5);
    EXPECT_EQ(quiz["grading_type"], "pass_fail");
    EXPECT_EQ(quiz["in_closed_grading_period"], true);
    EXPECT_TRUE(sim.canvasHasRow("1013", quiz["id"].toInteger(), 2003));

    const auto row = [&sim](int user) {
        for (const QJsonValue v : canvas(sim, "students/submissions?student_ids[]=all&grouped=true&assignment_ids[]=501").json.array())
            if (v["user_id"].toInt() == user)
                return v["submissions"][0].toObject();
        return QJsonObject();
    };
    EXPECT_EQ(row(2002)["excused"], true);
    EXPECT_EQ(row(2002)["score"], QJsonValue());
    EXPECT_EQ(row(2001)["excused"], false);
    // A bulk update without "excuse" un-excuses.
    EXPECT_EQ(gradeJob(sim, {{2002, "6"}}).json["workflow_state"], "completed");
    EXPECT_EQ(row(2002)["excused"], false);
    EXPECT_EQ(row(2002)["entered_score"], 6);

    struct Case { const char *command, *state; };
    for (const Case &c : {Case{"jobs canceled", "canceled"}, Case{"jobs queued", "queued"}, Case{"jobs waiting", "waiting_for_external_tool"}}) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(sim.canvasCommand(c.command, &error));
        EXPECT_EQ(gradeJob(sim, {{2001, "9"}}).json["workflow_state"], c.state);
        EXPECT_EQ(row(2001)["score"], QJsonValue());
    }
}

// What Canvas answers up front about an assignment's grading: the effective due dates (by
// assignment, by student, unpaged, every enrolment not deleted), the grading periods (paged,
// in an object), grades_published only in the assignment groups list and only when asked;
// and the enrolment states: listed only when state[] asks, inactive students graded by the
// job, concluded ones not found. Each set from the console's text.
TEST(CanvasSubmissions, DueDatesGradingPeriodsReleasesAndEnrolmentStates)
{
    CourseSystemSim sim(coursesim::Institution::sample(4, 1));
    ASSERT_TRUE(sim.start());
    QString error;
    ASSERT_TRUE(sim.canvasCommand("1013 501 closed=2002 moderated=on released=on", &error)) << error.toStdString();
    ASSERT_TRUE(sim.canvasCommand("enrolment 2003 inactive", &error)) << error.toStdString();
    const auto lines = sim.canvasCommand("enrolment 2004 concluded", &error);
    ASSERT_TRUE(lines) << error.toStdString();
    EXPECT_EQ(lines->value(0), "Canvas enrolment of 2004: concluded (enrollment_state \"completed\")");
    EXPECT_FALSE(sim.canvasCommand("enrolment 2004 gone", &error));
    EXPECT_FALSE(sim.canvasCommand("enrolment 2099 inactive", &error));

    // The due dates: student 2002's falls in the closed first period, everyone else's in the
    // open last one; the inactive and the concluded student are there too.
    const QJsonObject dates = canvas(sim, "effective_due_dates?assignment_ids[]=501").json.object();
    EXPECT_EQ(dates.keys(), QStringList{"501"});
    const QJsonObject of501 = dates["501"].toObject();
    EXPECT_EQ(of501.keys(), (QStringList{"2001", "2002", "2003", "2004"}));
    EXPECT_EQ(of501["2002"].toObject(), (QJsonObject{{"due_at", "2025-10-10T05:59:00Z"}, {"grading_period_id", 31},
                                                     {"in_closed_grading_period", true}}));
    EXPECT_EQ(of501["2001"]["grading_period_id"].toInt(), 32);
    EXPECT_EQ(of501["2001"]["in_closed_grading_period"], false);
    EXPECT_TRUE(canvas(sim, "effective_due_dates?assignment_ids[]=777").json.object().isEmpty());

    // The grading periods: paged, 10 unless per_page asks, the list in "grading_periods".
    const Answer periods = canvas(sim, "grading_periods?per_page=1");
    ASSERT_EQ(periods.status, 200);
    const QJsonArray first = periods.json["grading_periods"].toArray();
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0]["title"], "Quarter 1");
    EXPECT_EQ(first[0]["is_closed"], true);
    EXPECT_TRUE(periods.link.contains("page=2&per_page=1")) << periods.link.constData();
    EXPECT_EQ(canvas(sim, "grading_periods?page=2&per_page=1").json["grading_periods"][0]["is_closed"], false);

    // grades_published: never in the assignment list, in the groups list only when asked.
    EXPECT_FALSE(canvas(sim, "assignments?include[]=grades_published").json[0].toObject().contains("grades_published"));
    const auto groupsOf = [&sim](const QString &query) { return canvas(sim, "assignment_groups?" + query).json[0].toObject(); };
    EXPECT_FALSE(groupsOf("").contains("assignments"));
    EXPECT_FALSE(groupsOf("include[]=assignments")["assignments"][0].toObject().contains("grades_published"));
    EXPECT_EQ(groupsOf("include[]=assignments&include[]=grades_published&assignment_ids[]=501")["assignments"][0]["grades_published"], true);
    ASSERT_TRUE(sim.canvasCommand("1013 501 released=off", &error));
    EXPECT_EQ(groupsOf("include[]=assignments&include[]=grades_published")["assignments"][0]["grades_published"], false);
    ASSERT_TRUE(sim.canvasCommand("1013 501 released=on", &error));

    // The class list: the active and invited only, unless state[] asks for more.
    const auto states = [&sim](const QString &query) {
        QStringList out;
        for (const QJsonValue e : canvas(sim, "enrollments?type[]=StudentEnrollment&per_page=100" + query).json.array())
            out << QStringLiteral("%1:%2").arg(e["user_id"].toInt()).arg(e["enrollment_state"].toString());
        return out;
    };
    EXPECT_EQ(states(""), (QStringList{"2001:active", "2002:active"}));
    EXPECT_EQ(states("&state[]=active&state[]=inactive&state[]=completed"),
              (QStringList{"2001:active", "2002:active", "2003:inactive", "2004:completed"}));

    // The job stops at the closed student; with the period open again, it grades the
    // inactive student and fails at the end naming the concluded one.
    EXPECT_EQ(gradeJob(sim, {{2002, "5"}, {2001, "3"}}).json["workflow_state"], "failed");
    EXPECT_EQ(held501(sim), "");
    const auto opened = sim.canvasCommand("periods 1013 31=open", &error);
    ASSERT_TRUE(opened) << error.toStdString();
    EXPECT_EQ(*opened, (QStringList{"Canvas course 1013, grading period 31 \"Quarter 1\": open",
                                    "Canvas course 1013, grading period 32 \"Quarter 2\": open"}));
    EXPECT_FALSE(sim.canvasCommand("periods 1013 99=open", &error));
    EXPECT_FALSE(sim.canvasCommand("periods 4242", &error));
    EXPECT_EQ(canvas(sim, "assignments").json[0]["in_closed_grading_period"], false);
    const Answer end = gradeJob(sim, {{2002, "5"}, {2004, "2"}, {2003, "4"}});
    EXPECT_EQ(end.json["workflow_state"], "failed");
    EXPECT_EQ(end.json["message"], "Couldn't find User(s) with API ids '2004'");
    EXPECT_EQ(held501(sim), "2002=5 2003=4");
    // The submissions list lists every enrolment not deleted.
    EXPECT_EQ(rowsOf(canvas(sim, "students/submissions?student_ids[]=all&grouped=true&assignment_ids[]=501")),
              (QStringList{"2001:501", "2002:501", "2003:501", "2004:501"}));
}

// Canvas's accounts nest: an account gives its parent and its root, and is read by a token
// with account access or by an account user of it or of one above it; the accounts list
// gives the caller's own (none for a plain teacher). The console sets who is an account user
// where, and whose account a course is.
TEST(CanvasSubmissions, AccountsNestAndListTheirUsersOwn)
{
    CourseSystemSim sim(coursesim::Institution::sample(3, 1));
    ASSERT_TRUE(sim.start());
    EXPECT_EQ(canvas(sim, "/canvas/api/v1/accounts").json.array().size(), 0);
    const Answer root = canvas(sim, "/canvas/api/v1/accounts/1");
    EXPECT_TRUE(root.json["root_account_id"].isNull());
    EXPECT_TRUE(root.json["parent_account_id"].isNull());

    QString error;
    ASSERT_TRUE(sim.canvasCommand("admin cnoaccess@example.edu 2", &error)) << error.toStdString();
    const auto lines = sim.canvasCommand("account 1013 3", &error);
    ASSERT_TRUE(lines) << error.toStdString();
    EXPECT_TRUE(lines->contains("Canvas account 3 \"Department of Biology\" (below 2 \"College of Science\"): account users "
                                "none; courses 1013"))
        << lines->join(u'\n').toStdString();
    const Answer mine = coursesim::testing::ask(sim, "/canvas/api/v1/accounts", "canvas-token-2");
    ASSERT_EQ(mine.json.array().size(), 1);
    EXPECT_EQ(mine.json[0]["id"].toInt(), 2);
    EXPECT_EQ(mine.json[0]["parent_account_id"].toInt(), 1);
    EXPECT_EQ(mine.json[0]["root_account_id"].toInt(), 1);
    // A token without account access reads only the accounts its user is an account user of
    // and those below them.
    const Answer below = coursesim::testing::ask(sim, "/canvas/api/v1/accounts/3", "canvas-token-2");
    EXPECT_EQ(below.status, 200);
    EXPECT_EQ(below.json["parent_account_id"].toInt(), 2);
    EXPECT_EQ(coursesim::testing::ask(sim, "/canvas/api/v1/accounts/4", "canvas-token-2").status, 401);
    EXPECT_EQ(coursesim::testing::ask(sim, "/canvas/api/v1/accounts/1", "canvas-token-2").status, 401);
    EXPECT_EQ(canvas(sim, "/canvas/api/v1/accounts/42").status, 404);

    for (const char *wrong : {"admin nobody@example.edu 1", "admin cteacher@example.edu 42", "admin cteacher@example.edu",
                              "account 1013 42", "account 9999 1"})
        EXPECT_FALSE(sim.canvasCommand(wrong, &error)) << wrong;
}

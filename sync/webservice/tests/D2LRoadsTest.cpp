// The Desire2Learn roads against the simulated campus: login with kept values and through the
// browser, the students' role, the course list, Import Roster and the grade posting.
#include "CampusFixture.h"

#include "sync/webservice/AnswerReading.h"
#include "sync/webservice/D2LClient.h"

#include "framework/net/HttpClient.h"
#include "framework/rt/Launch.h"
#include "framework/ui/ModalHook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

using namespace campustest;
using coursesim::Fault;

namespace {

// The simulator's sign-in hands this pair back, and
// BrowserLoginSignsInAtTheServerAndComesBackToTheCallbackOnce compares the state and the stored
// settings with it. The two must therefore stay equal to what the simulator gives out.
const QString kUserId = QStringLiteral("SimUser0123456789abcde");
const QString kUserKey = QStringLiteral("SimUserKey-_0123456789a");
// The simulated teacher's courses: three published, one draft.
const QString kCourse = QStringLiteral("1033");

// Runs the event loop in slices of up to 10 ms until the condition holds or the time is up. It
// does not tell which of the two ended the wait, so a caller has to check the outcome itself
// afterwards.
void spinUntil(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Adds the Desire2Learn choices and shortcuts to the campus fixture. The import and post declared
// here hide any members of the same names in Campus, so the tests below get these.
class D2LCampus : public Campus
{
protected:
    // With kept true, the user ID and key are put straight into the state, as if an earlier login
    // had left them, and no browser is needed. With false, both are emptied, which also wipes what
    // a previous round of a loop left there and forces the browser login.
    void chooseD2L(bool kept = true)
    {
        choose(D2L, QStringLiteral("d2lteacher"), QString());
        state->d2l_Userid = kept ? kUserId : QString();
        state->d2l_userkey = kept ? kUserKey : QString();
    }
    // Matches any part of the path, so a short piece such as "/values/" catches reads and writes
    // alike. The count covers what the simulator has recorded since the last clearRequests().
    QList<testserver::RecordedRequest> requestsTo(const QByteArray &pathPart) const
    {
        QList<testserver::RecordedRequest> out;
        for (const auto &r : sim.requests())
            if (r.path.contains(pathPart))
                out.append(r);
        return out;
    }
    // Starts the browser login; the address the browser was sent to.
    QUrl loginInTheBrowser()
    {
        // Stays empty when the program opens no browser, which is why a caller can test the result
        // with isValid().
        QUrl opened;
        const fw::OpenUrlHook previous = fw::setOpenUrlHook([&](const QUrl &url) {
            opened = url;
            return true;
        });
        EXPECT_FALSE(ws->Authenticate()); // the login goes on when the browser comes back
        // The hook holds a reference to the local variable above, so it has to be taken out before
        // this method returns.
        fw::setOpenUrlHook(previous);
        return opened;
    }
    // Calls the roster download directly, without a login before it. The two answers are queued
    // beforehand for message boxes the download may raise, since nobody is there to press OK.
    bool import(const QString &course)
    {
        fw::ui::ScriptedAnswers answers;
        answers.then("OK").then("OK");
        return ws->GetEnrolment(course);
    }
    // Hands the document to the client directly instead of through ws->PostGrades, so the users in
    // it must already carry Desire2Learn ids such as 3001, not logins. The result is "True" when
    // there is nothing to report, otherwise the report in XML.
    QString post(const QString &document)
    {
        D2LClient client(*ws);
        client.setD2L_Variables();
        fw::ui::ScriptedAnswers answers;
        answers.then("OK").then("OK").then("OK");
        const QString result = client.postGrades_D2L(document);
        // Replaced by each upload that returns. When postGrades_D2L throws, this line is not
        // reached and the boxes of the upload before it remain.
        shown = answers.shown();
        return result;
    }
    std::vector<fw::ui::ScriptedAnswers::Shown> shown;
};

// The course id is written out here and has to agree with kCourse, which the tests set as the
// current course. The students go in as they are, already in XML.
QString upload(const QString &students)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><coursegradebook courseid=\"1033\">") + students
        + QStringLiteral("</coursegradebook>");
}

QString student(const QString &id, const QString &name, const QString &pp, const QString &score)
{
    // The values are not escaped: a caller with a quote or an ampersand in a name writes the
    // entity itself. Giving all four to one arg() call fills them in a single pass, so a percent
    // sign inside a value is not taken for a place marker.
    return QStringLiteral("<user id=\"%1\" usertype=\"S\"><lineitem name=\"%2\" pointspossible=\"%3\" type=\"\" score=\"%4\"/></user>")
        .arg(id, name, pp, score);
}

} // namespace

TEST_F(D2LCampus, KeptLoginListsActiveCourseOfferingsOverEveryPageAfterFollowingTheServersClock)
{
    chooseD2L();
    // Both obstacles are set before the login: a server clock that is off by 600, and pages of
    // two, which split the five enrolments into 2 + 2 + 1. One draft and one semester among the
    // five leave three rows.
    sim.institution().d2lClockSkew = 600;
    sim.fault(QStringLiteral("d2l-enrollments"), Fault{.pageSize = 2});
    EXPECT_FALSE(ws->Authenticate()); // the login completes inside, as the course list
    EXPECT_TRUE(state->strCMSError.isEmpty()) << state->strCMSError.toStdString();
    EXPECT_EQ(ws->D2L_Student_RoleID, QStringLiteral("110"));
    EXPECT_EQ(ws->D2L_Instructor_RoleID, QStringLiteral("109"));
    ASSERT_EQ(windows.courses.rows.size(), 3); // not the draft, not the semester
    EXPECT_EQ(windows.courses.rows[0].second, QStringLiteral("1033"));
    EXPECT_TRUE(rowTexts().contains(QStringLiteral("Biology && Ecology 101")));
    EXPECT_TRUE(rowTexts().contains(QStringLiteral("Chemistry \"Honors\" <Lab>")));
    EXPECT_EQ(windows.courses.filled, 1);
    EXPECT_TRUE(windows.login.closed);
    // Five enrolments in pages of two: the first and two more, by bookmark.
    const auto pages = requestsTo("/myenrollments/");
    ASSERT_EQ(pages.size(), 3);
    EXPECT_TRUE(pages.last().query.endsWith("&Bookmark=4"));
    // The role once known is not asked for again.
    sim.clearRequests();
    // The rows and the recorded requests both start from nothing, so the check below sees the
    // second listing alone and not the role request of the login.
    windows.courses.rows.clear();
    EXPECT_TRUE(ws->GetCourses(QString()));
    EXPECT_TRUE(requestsTo("/roles/").isEmpty());
}

TEST_F(D2LCampus, TheLoginAsksTheServersVersionsAndSignsEveryRouteUnderTheHighestThatFits)
{
    // Each case gives the versions the server offers for the two parts of its interface and the
    // one expected to be used for each. A null pointer marks the case in which the login must stop
    // after the version request.
    const struct {
        QStringList lp, le;
        const char *lpUsed, *leUsed;
    } cases[] = {
        {coursesim::Institution::defaultD2LVersions().value("lp"), coursesim::Institution::defaultD2LVersions().value("le"),
         "1.53", "1.92"},                                    // newer ones than the program knows are passed over
        {{"1.0"}, {"1.0", "1.5"}, "1.0", "1.5"},             // a server that still offers the first version
        {{"2.0", "2.1"}, {"1.80"}, nullptr, nullptr},        // none the program knows: said so, nothing more asked
    };
    for (const auto &c : cases) {
        sim.institution().d2lVersions = {{"lp", c.lp}, {"le", c.le}};
        // Every case gets a new web service, so that no version or role found in the case before
        // can stand in for one that should be asked for now.
        ws = nullptr;
        remake();
        chooseD2L();
        ws->D2L_Student_RoleID.clear();
        windows.courses.rows.clear();
        sim.clearRequests();
        (void)ws->Authenticate();
        ASSERT_EQ(requestsTo("/d2l/api/versions/").size(), 1);
        if (!c.lpUsed) {
            EXPECT_TRUE(state->strCMSError.contains(QStringLiteral("lp 2.0, 2.1"))) << state->strCMSError.toStdString();
            EXPECT_TRUE(state->strCMSError.contains(QStringLiteral("lp 1.0 to 1.53"))) << state->strCMSError.toStdString();
            // The version request itself is the single one: without a version in common no role or
            // course request may follow.
            EXPECT_EQ(sim.requests().size(), 1);
            continue;
        }
        EXPECT_TRUE(state->strCMSError.isEmpty()) << state->strCMSError.toStdString();
        EXPECT_EQ(windows.courses.rows.size(), 3);
        // The roles once, the enrolments, each under the version chosen.
        EXPECT_EQ(requestsTo("/roles/").size(), 1);
        for (const auto &r : sim.requests()) {
            if (r.path.startsWith("/d2l/api/lp/")) {
                EXPECT_TRUE(r.path.startsWith("/d2l/api/lp/" + QByteArray(c.lpUsed) + '/')) << r.path.constData();
            }
        }
        // The login's role and enrolment requests go under lp, so the choice for le shows only in
        // a class list request. An import is made for that purpose.
        state->gCourseID = kCourse;
        ASSERT_TRUE(import(kCourse)) << state->strCMSError.toStdString();
        EXPECT_EQ(requestsTo("/d2l/api/le/" + QByteArray(c.leUsed) + "/1033/classlist/").size(), 1);
    }
}

// Acts as the browser: the sign-in page, the form, the way back to the callback; the address
// of the way back.
QString signInAsBrowser(const QUrl &opened, const QString &baseUrl, const QString &caFile, fw::net::HttpResponse *page)
{
    // Goes through three requests in order: the sign-in page, the form with the user's name and
    // password, and the callback address. The last one is what lets the waiting login go on, so a
    // test must have its scripted answers and its hooks ready before calling this.
    fw::net::HttpClient browser;
    browser.setCaFile(caFile);
    fw::net::HttpRequest get;
    get.url = QString::fromUtf8(opened.toEncoded());
    EXPECT_EQ(browser.sendAndWait(get).status, 200);
    // The values are taken fully decoded because formEncode encodes them again for the form.
    // Passing them on still encoded would encode them twice, and the server would get a different
    // x_target and different keys.
    const QUrlQuery q(opened);
    fw::net::HttpRequest form = fw::net::HttpRequest::formPost(
        baseUrl + QStringLiteral("/d2l/auth/api/token"),
        fw::net::formEncode({{QStringLiteral("x_a"), q.queryItemValue(QStringLiteral("x_a"), QUrl::FullyDecoded)},
                             {QStringLiteral("x_b"), q.queryItemValue(QStringLiteral("x_b"), QUrl::FullyDecoded)},
                             {QStringLiteral("x_target"), q.queryItemValue(QStringLiteral("x_target"), QUrl::FullyDecoded)},
                             {QStringLiteral("user"), QStringLiteral("d2lteacher")},
                             {QStringLiteral("password"), QStringLiteral("d-pass")}}));
    form.carriesCredential = true;
    // Keeps the client from following the 302 on its own. The Location header can then be read and
    // compared, and the callback is requested as a separate step whose answer the caller gets in
    // page.
    form.maxRedirects = 0;
    const fw::net::HttpResponse signedIn = browser.sendAndWait(form);
    EXPECT_EQ(signedIn.status, 302);
    const QString callback = QString::fromUtf8(signedIn.header("Location"));
    fw::net::HttpRequest back;
    back.url = callback;
    *page = browser.sendAndWait(back);
    return callback;
}

TEST_F(D2LCampus, BrowserLoginSignsInAtTheServerAndComesBackToTheCallbackOnce)
{
    // The store has its prompt cancelled, answers not at all, or takes the user ID and key.
    const struct {
        // The case that succeeds stands last on purpose of order: the failing ones expect to find
        // no stored user ID, and a value kept by an earlier round could still be in the settings.
        bool available, cancels;
        QString told;
    } stores[] = {{true, true,
                   QStringLiteral("Your Desire2Learn user ID and key could not be kept on this computer (the secret store's "
                                  "prompt was cancelled): you will be asked to log in through the browser again next time.")},
                  {false, false,
                   QStringLiteral("Your Desire2Learn user ID and key could not be kept on this computer (no secret store "
                                  "answered): you will be asked to log in through the browser again next time.")},
                  {true, false, {}}};
    for (const auto &store : stores) {
        // An empty text means that the user is told nothing, which is expected just when the store
        // takes the values. The same field therefore decides which set of checks runs below.
        const bool storeAnswers = store.told.isEmpty();
        SCOPED_TRACE(store.told.toStdString());
        secrets.setAvailable(store.available);
        secrets.setCancelsPrompts(store.cancels);
        chooseD2L(false);
        windows.courses.rows.clear();
        // The wait further down ends as soon as this count is above zero. A count left from the
        // round before would end it at once, before the new login had filled the list.
        windows.courses.filled = 0;
        windows.login.saveLogin = true;
        const QUrl opened = loginInTheBrowser();
        ASSERT_TRUE(opened.isValid());
        EXPECT_EQ(opened.path(), QStringLiteral("/d2l/auth/api/token"));
        EXPECT_TRUE(windows.courses.rows.isEmpty()); // nothing until the browser comes back

        // Queued before the browser comes back, because the box about the store appears while the
        // login is being completed. In the round where the store takes the values the answer stays
        // unused, and the check below makes sure that no box was shown.
        fw::ui::ScriptedAnswers answers;
        answers.then("OK");
        fw::net::HttpResponse page;
        const QString callback = signInAsBrowser(opened, sim.baseUrl(), caFile, &page);
        // Back to the registered address itself, with the user's values only.
        EXPECT_TRUE(callback.startsWith(sim.institution().d2lTrustedUrl() + QStringLiteral("?x_a="))) << callback.toStdString();
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(page.body.endsWith("window.close()</script>"));
        // The browser's page and the course list are separate results of the callback, so a
        // finished page does not yet mean a filled list. The state is checked after this wait.
        spinUntil([&] { return windows.courses.filled > 0; });
        EXPECT_EQ(state->d2l_Userid, kUserId);
        EXPECT_EQ(state->d2l_userkey, kUserKey);
        EXPECT_EQ(windows.courses.rows.size(), 3);
        if (storeAnswers) {
            EXPECT_EQ(settings->fetch_D2L_Userid(QString::number(D2L)), kUserId); // kept, as asked
            EXPECT_EQ(settings->fetch_D2L_Userkey(QString::number(D2L)), kUserKey);
            EXPECT_TRUE(answers.shown().empty());
        } else {
            // Not kept, and told so; the login goes on.
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].message, QStringLiteral("Your login could not be saved."));
            EXPECT_EQ(answers.shown()[0].explanation, store.told);
            EXPECT_EQ(settings->fetch_D2L_Userid(QString::number(D2L)), QString());
        }
        // The same way back again is not a login.
        fw::net::HttpClient again;
        fw::net::HttpRequest back;
        back.url = callback;
        EXPECT_NE(again.sendAndWait(back).status, 200);
    }
}

TEST_F(D2LCampus, TheSignInRefusesAReturnAddressOtherThanTheTrustedOne)
{
    // The server trusts another port than the one "Config.xml" names.
    const quint16 configured = sim.institution().d2lCallbackPort;
    // Moves to the neighbouring port, except at 65535, where adding one would wrap to 0 in a
    // quint16; 1024 is taken there. For example, 50000 becomes 50001. The program still sends the
    // configured port, as the next check shows.
    sim.institution().d2lCallbackPort = quint16(configured == 65535 ? 1024 : configured + 1);
    chooseD2L(false);
    const QUrl opened = loginInTheBrowser();
    EXPECT_EQ(QUrlQuery(opened).queryItemValue(QStringLiteral("x_target"), QUrl::FullyDecoded),
              QStringLiteral("http://127.0.0.1:%1/secret").arg(configured));
    fw::net::HttpClient browser;
    browser.setCaFile(caFile);
    fw::net::HttpRequest get;
    get.url = QString::fromUtf8(opened.toEncoded());
    const fw::net::HttpResponse page = browser.sendAndWait(get);
    // The refusal comes with the sign-in page itself, before a name or password could be entered.
    EXPECT_EQ(page.status, 403);
    EXPECT_TRUE(page.body.contains("'x_target' value does not match")) << page.body.constData();
}

TEST_F(D2LCampus, ABrowserThatCannotBeOpenedGivesTheAddressToOpenByHand)
{
    chooseD2L(false);
    // A hook that returns false stands for a system that could not open the browser. The program
    // then has to show the address in a box, and the queued OK closes it.
    const fw::OpenUrlHook previous = fw::setOpenUrlHook([](const QUrl &) { return false; });
    fw::ui::ScriptedAnswers answers;
    answers.then("OK");
    (void)ws->Authenticate();
    fw::setOpenUrlHook(previous);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_TRUE(answers.shown()[0].explanation.contains(sim.baseUrl() + QStringLiteral("/d2l/auth/api/token?x_a=")));
}

TEST_F(D2LCampus, WithoutTheApplicationsIdAndKeyNothingIsSentAndTheLoginSaysWhy)
{
    setConfig({}); // a "Config.xml" without D2L_appID and D2L_appKey, and no installation default
    chooseD2L(false);
    int opened = 0;
    // The comma expression counts the call and reports success. The count of 0 below therefore
    // shows that no opening was attempted, not that an attempt failed.
    const fw::OpenUrlHook previous = fw::setOpenUrlHook([&](const QUrl &) { return ++opened, true; });
    EXPECT_FALSE(ws->Authenticate());
    fw::setOpenUrlHook(previous);
    EXPECT_EQ(state->strCMSError, D2LClient::applicationMissingMessage);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(sim.requests().isEmpty());
}

TEST_F(D2LCampus, RefusedOrUnreadableRoleListsLeaveTheRoleUnknown)
{
    struct Case { const char *body; int status; const char *role; };
    // The name is compared as a whole and without regard to case: "student" is found, " Student"
    // with its leading blank is not. A list that arrives with status 500 is not used even though
    // it reads well, and "Forbidden" inside a role's name does not make a good answer a refusal.
    const Case cases[] = {
        {"[{\"Identifier\":\"7\",\"DisplayName\":\"Forbidden Arts\"},{\"Identifier\":\"8\",\"DisplayName\":\"student\"}]", 200, "8"},
        {"Forbidden", 403, ""},
        {"[{\"Identifier\":\"8\",\"DisplayName\":\"Student\"}]", 500, ""},
        {"<html>Sign in</html>", 200, ""},
        {"[{\"Identifier\":\"8\",\"DisplayName\":\" Student\"}]", 200, ""},
    };
    for (const Case &c : cases) {
        chooseD2L();
        // Emptied in every round, since the first case finds role 8 and that value would otherwise
        // still stand when the later cases expect none.
        ws->D2L_Student_RoleID.clear();
        sim.fault(QStringLiteral("d2l-roles"), Fault{.status = c.status, .body = QByteArray(c.body)});
        D2LClient client(*ws);
        client.getRoles_D2L();
        EXPECT_EQ(ws->D2L_Student_RoleID, QLatin1String(c.role)) << c.body;
    }
}

TEST_F(D2LCampus, ARepeatedBookmarkEndsTheCourseListWithAMessage)
{
    chooseD2L();
    // Every page names bookmark 7 and promises more. The first request carries no bookmark, the
    // second asks for 7 and is given 7 again, and there the list has to end. Without that check it
    // would go on for ever, hence the count of exactly two requests.
    sim.fault(QStringLiteral("d2l-enrollments"),
              Fault{.body = QByteArray("{\"PagingInfo\":{\"Bookmark\":\"7\",\"HasMoreItems\":true},\"Items\":[]}")});
    EXPECT_FALSE(ws->GetCourses(QString()));
    EXPECT_EQ(state->strCMSError, D2LClient::repeatedPageMessage);
    EXPECT_EQ(requestsTo("/myenrollments/").size(), 2);
}

TEST_F(D2LCampus, ImportRosterKeepsStudentsByRoleAndFillsTheirRemotes)
{
    chooseD2L();
    ws->D2L_Student_RoleID = QStringLiteral("110");
    state->gCourseID = kCourse;
    // The blanks around the course id are part of the test: the import must still reach course
    // 1033.
    ASSERT_TRUE(import(QStringLiteral(" 1033 "))) << state->strCMSError.toStdString();
    ASSERT_EQ(state->Roster.size(), 12u); // the teacher is left out by role
    EXPECT_EQ(state->Roster[0].StudentID, QStringLiteral("student1@example.edu"));
    EXPECT_EQ(state->Roster[0].FirstName, QStringLiteral("First1"));
    EXPECT_EQ(state->Roster[0].LastName, QStringLiteral("OBrien-Zoë"));
    // The roster keeps the login as StudentID and the Desire2Learn id here. The upload needs the
    // second one, since scores are written by that id.
    EXPECT_EQ(state->Roster[0].AlternateStudentID, QStringLiteral("3001"));
    EXPECT_EQ(state->Roster[0].RemoteID, sim.institution().students[0].remoteId);
    // The class list names each user's role: the versions, the class list and one
    // registration page, nothing per user.
    EXPECT_EQ(requestsTo("/enrollments/orgUnits/1033/users/").size(), 0);
    EXPECT_EQ(requestsTo("/keys/").size(), 1);
    EXPECT_EQ(sim.requests().size(), 3);

    // A server whose class list has no roles is asked per user.
    sim.institution().d2lClassListRoles = false;
    sim.clearRequests();
    state->Roster.clear();
    ASSERT_TRUE(import(kCourse)) << state->strCMSError.toStdString();
    EXPECT_EQ(state->Roster.size(), 12u);
    // Twelve students and the teacher make 13: the role is not known until the enrolment is read,
    // so the teacher costs a request too.
    EXPECT_EQ(requestsTo("/enrollments/orgUnits/1033/users/").size(), 13);

    // A user whose enrolment cannot be read ends the download: no teacher becomes a student.
    sim.fault(QStringLiteral("d2l-user"), Fault{.status = 500, .times = 1});
    state->Roster.clear();
    EXPECT_FALSE(import(kCourse));
    EXPECT_TRUE(state->strCMSError.contains(QStringLiteral("status 500"))) << state->strCMSError.toStdString();
    EXPECT_TRUE(state->Roster.empty());
    // So does a class list that is not one.
    sim.fault(QStringLiteral("d2l-classlist"), Fault{.body = QByteArray("<html>maintenance</html>")});
    EXPECT_FALSE(import(kCourse));
    EXPECT_FALSE(state->strCMSError.isEmpty());
    // A refusal in ProblemDetails form is named by what it says.
    sim.fault(QStringLiteral("d2l-classlist"),
              Fault{.status = 403, .body = QByteArray(R"({"type":"about:blank","title":"Forbidden","status":403,)"
                                                      R"("detail":"Not authorized to view the classlist."})")});
    EXPECT_FALSE(import(kCourse));
    EXPECT_TRUE(state->strCMSError.endsWith(QStringLiteral("(status 403): Not authorized to view the classlist.")))
        << state->strCMSError.toStdString();
}

TEST_F(D2LCampus, RegistrationsAreAskedFiftyUsersAtATime)
{
    // The number of requests is the number of users divided by fifty, rounded up: 50 users need 1,
    // 51 need 2, 100 still need 2 and 120 need 3. The cases at 50 and 100 catch an additional
    // empty request, the one at 51 a forgotten remainder.
    const struct { int students; int requests; } cases[] = {{50, 1}, {51, 2}, {100, 2}, {120, 3}};
    for (const auto &c : cases) {
        // Students are taken from a sample of the wanted size and the last is removed further
        // down, because the teacher is in the class list as well. For 51 that gives 50 students
        // and the teacher.
        sim.institution().students = coursesim::Institution::sample(c.students).students;
        chooseD2L();
        ws->D2L_Student_RoleID.clear(); // no role: every user, teacher included
        sim.institution().students.removeLast(); // with the teacher, c.students users
        sim.clearRequests();
        ASSERT_TRUE(import(kCourse)) << c.students;
        EXPECT_EQ(requestsTo("/keys/").size(), c.requests) << c.students;
        EXPECT_EQ(state->Roster.size(), size_t(c.students));
    }
}

TEST_F(D2LCampus, GradesAreWrittenOnlyWhereTheyRaiseARecordedScoreWithinTheMaximum)
{
    chooseD2L();
    state->gCourseID = kCourse;
    // The keys of this table are course, grade item and user, joined by slashes. The entry is a
    // score the server holds before the upload begins.
    sim.d2lScores.insert(QStringLiteral("1033/502/3002"), 8); // Session 2 (max 20): student 2 has 8
    // One student per outcome: 3001 has no score yet and gets 12, with the item found despite its
    // small letters; 3002 offers 7 against a recorded 8; 3003 offers 25 where 20 is the most;
    // S00099 is not in the course; 3004 names an item that must first be created; 3005 has 0,
    // which is not written.
    const QString doc = upload(student("3001", "session 2", "20", "12") + student("3002", "Session 2", "20", "7")
                               + student("3003", "Session 2", "20", "25") + student("S00099", "Session 2", "20", "5")
                               + student("3004", "New &quot;quiz&quot; O'Neil &amp; co", "15", "9.5") + student("3005", "Session 1", "10", "0"));
    const QString result = post(doc);
    // Parsed as a check of its own: the report has to be well-formed XML, whatever the searches
    // for single pieces of it below may find.
    const auto report = fw::xml::Document::parse(result.toUtf8());
    ASSERT_TRUE(report.has_value()) << result.toStdString();
    EXPECT_EQ(sim.d2lScores.value(QStringLiteral("1033/502/3001")), 12);
    EXPECT_EQ(sim.d2lScores.value(QStringLiteral("1033/502/3002")), 8); // never lowered
    EXPECT_FALSE(sim.d2lScores.contains(QStringLiteral("1033/502/3003")));
    EXPECT_FALSE(sim.d2lScores.contains(QStringLiteral("1033/501/3005")));
    EXPECT_EQ(sim.d2lScores.value(QStringLiteral("1033/9001/3004")), 9.5); // a new grade item
    // The report repeats the refused 7, not the recorded 8, and gives the type as 'Quiz' although
    // the upload left it empty.
    EXPECT_TRUE(result.contains(QStringLiteral("<Scoreupdateerrors><user id='3002' usertype='S'><lineitem name='Session 2' "
                                               "pointspossible='20' type='Quiz' score='7' /></user></Scoreupdateerrors>")));
    EXPECT_TRUE(result.contains(QStringLiteral("<pointspossibleupdateerrors><user id='3003'")));
    EXPECT_TRUE(result.contains(QStringLiteral("<Userdoesnotexisterrors><user id='S00099'></user></Userdoesnotexisterrors>")));
    EXPECT_TRUE(shown.empty());
}

TEST_F(D2LCampus, PointsBelowAMaximumOrNotADecimalHoldEveryScoreBack)
{
    chooseD2L();
    state->gCourseID = kCourse;
    // Session 2 has a maximum of 20, so 5 would lower it. The other three are not plain decimals:
    // an exponent, a comma and a sign.
    const struct { const char *pp; } cases[] = {{"5"}, {"1e3"}, {"10,5"}, {"-4"}};
    for (const auto &c : cases) {
        sim.clearRequests();
        const QString result = post(upload(student("3001", "Session 1", "10", "4") + student("3002", "Session 2", c.pp, "3")));
        EXPECT_TRUE(result.contains(QStringLiteral("<pointspossibleposterrors><user id='3002'"))) << c.pp;
        // Student 3001's line is in order, yet it is held back with the other. The path piece
        // covers reads as well, so the points possible are checked before any score is even looked
        // at.
        EXPECT_TRUE(requestsTo("/values/").isEmpty()) << c.pp; // no score of the upload
    }
    // Higher points possible raise the grade item once, then the scores go in.
    sim.clearRequests();
    // The item allows 10 points and both scores are above that, so the new maximum of 30 must be
    // in place before they are written. Capitals and a trailing blank still mean the same item,
    // which is why two students lead to one raise.
    EXPECT_EQ(post(upload(student("3001", "Session 1", "30", "25") + student("3002", "SESSION 1 ", "30", "21"))),
              QStringLiteral("True"));
    int raises = 0;
    // Paths of single scores also contain the item's address, so they are excluded by "/values/".
    // What remains with PUT is a write to the item itself, and each adds one to the count.
    for (const auto &r : requestsTo("/grades/501"))
        raises += r.method == "PUT" && !r.path.contains("/values/");
    EXPECT_EQ(raises, 1);
    EXPECT_EQ(sim.d2lScores.value(QStringLiteral("1033/501/3002")), 21);
}

TEST_F(D2LCampus, RefusedCreationsAndWritesAreReportedNotCountedAsDone)
{
    chooseD2L();
    state->gCourseID = kCourse;
    sim.fault(QStringLiteral("d2l-values"), Fault{.status = 500});
    QString result = post(upload(student("3001", "Session 1", "10", "4")));
    EXPECT_TRUE(result.contains(QStringLiteral("<genericerrors><error Message=")));
    EXPECT_FALSE(sim.d2lScores.contains(QStringLiteral("1033/501/3001")));
    // The fault on the values would otherwise still be in force and could hide the reason why the
    // next upload writes nothing.
    sim.clearFaults();

    // A creation the server refuses: its message shown, no score written, the report says so.
    sim.clearRequests();
    // The second item's name is two blanks, so the server refuses to create it. The first item
    // exists and its score is fine, but it must not be written either.
    result = post(upload(student("3001", "Session 1", "10", "4") + student("3001", "  ", "10", "4")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, QStringLiteral("Error Uploading Grades"));
    EXPECT_TRUE(shown[0].explanation.contains(QStringLiteral("'The grade object's name is empty.'")));
    // The box above shows the server's sentence as it came; in the report the apostrophe is gone
    // from it.
    EXPECT_TRUE(result.contains(QStringLiteral("The grade objects name is empty.")));
    EXPECT_TRUE(requestsTo("/values/").isEmpty());

    // A grade list that does not come ends the upload before anything is written.
    sim.fault(QStringLiteral("d2l-grades"), Fault{.status = 403, .body = QByteArray("Forbidden")});
    sim.clearRequests();
    // The failure leaves as an exception and not as a report, so a caller of postGrades_D2L has to
    // be ready for both.
    EXPECT_THROW(post(upload(student("3001", "Session 1", "10", "4"))), pontivo::answers::NotExpected);
    EXPECT_EQ(sim.requests().size(), 2); // the versions and the grade items
}

TEST_F(D2LCampus, GradeItemsAndRecordedScoresReadAsTheUploadComparesThem)
{
    chooseD2L();
    state->gCourseID = kCourse;
    // The list covers the odd forms of a maximum: 10.0, none at all, 12.5 and null. It also gives
    // Id 1 twice, the second time with another name and maximum.
    sim.fault(QStringLiteral("d2l-grades"),
              Fault{.body = QByteArray(R"([{"Id":1,"Name":" A ","MaxPoints":10.0},{"Id":2,"Name":"B"},)"
                                       R"({"Id":3,"Name":"C","MaxPoints":12.5},{"Id":4,"Name":"D","MaxPoints":null},)"
                                       R"({"Id":1,"Name":"E","MaxPoints":3}])")});
    D2LClient client(*ws);
    const auto grades = client.getExistingGrades_D2L();
    // Each entry is the id with name and maximum joined by a bar. The later entry for Id 1
    // replaces the first, a missing maximum counts as 100, and a null one stays empty. Whole
    // numbers lose their decimals.
    const std::vector<std::pair<QString, QString>> expected{
        {"1", "E|3"}, {"2", "B|100"}, {"3", "C|12.5"}, {"4", "D|"}};
    EXPECT_EQ(grades, expected);

    // The first score other than zero under the name wins: 0 then 7 gives 7, while 5 then 8 gives
    // 5. Names are matched without regard to case or outer blanks. The result 0 also stands for an
    // empty answer, a null score or another item's name, so it cannot be told from a recorded
    // zero.
    const struct { const char *values; double score; } cases[] = {
        {"", 0},
        {"  \r\n", 0},
        {"[]", 0},
        {R"([{"GradeObjectName":"  QUIZ 1 ","PointsNumerator":0},{"GradeObjectName":"quiz 1","PointsNumerator":7}])", 7},
        {R"([{"GradeObjectName":"Quiz 1","PointsNumerator":5},{"GradeObjectName":"Quiz 1","PointsNumerator":8}])", 5},
        {R"([{"GradeObjectName":"Quiz 1","PointsNumerator":null}])", 0},
        {R"([{"GradeObjectName":"Quiz 1","PointsNumerator":0.5}])", 0.5},
        {R"([{"GradeObjectName":"Quiz 2","PointsNumerator":9}])", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(D2LClient::getExistingScore_D2L(QString::fromUtf8(c.values), QStringLiteral("quiz 1")), c.score) << c.values;
}

TEST_F(D2LCampus, ClassListUsersBecomeRosterUsersWithNamesFromTheirDisplayNames)
{
    chooseD2L();
    ws->D2L_Student_RoleID.clear();
    state->gCourseID = kCourse;
    state->gURL = QStringLiteral("https://lms.example.edu");
    D2LClient client(*ws);
    // Two words or three give the first and the last, so the middle one is lost; with four, the
    // first two become the first name. The login is read from "Username" or "username". The
    // apostrophe goes from O'Lee but stays in the single word Solo'Name.
    const QString roster = client.convert_ToRosterXML(QStringLiteral(
        R"([{"Identifier":"1","DisplayName":"Solo'Name","username":null},)"
        R"({"Identifier":"2","DisplayName":"Mary Ann Lee","Username":"mlee"},)"
        R"({"Identifier":"3","DisplayName":"Mary Ann de O'Lee","username":"m<3\"&"},)"
        R"({"Identifier":"4","DisplayName":"Ann  Lee","username":"al"},)"
        R"({"DisplayName":"No Id"}])"));
    // A name of one word serves as both first and last name, and a null login makes the Identifier
    // the uniqueid.
    EXPECT_TRUE(roster.startsWith(
        QStringLiteral("<courseenrollment courseid=\"1033\" URL=\"https://lms.example.edu\"><user id=\"1\" usertype=\"S\" "
                       "firstname=\"Solo'Name\" lastname=\"Solo'Name\" emailid=\"\" uniqueid=\"1\" source=\"Desire2Learn\" "
                       "clickerid=\"\" whenadded=\"\" />")))
        << roster.toStdString();
    // Read back through the parser so that the login with a less-than sign, a quote and an
    // ampersand is compared after unescaping: it must survive the round trip unchanged.
    const auto doc = fw::xml::Document::parse(roster.toUtf8());
    ASSERT_TRUE(doc.has_value());
    const auto users = doc->root()->elements();
    ASSERT_EQ(users.size(), 4u); // the user without an id is passed over
    const auto names = [&](size_t i) {
        return users[i]->attribute(QStringLiteral("firstname")) + u'|' + users[i]->attribute(QStringLiteral("lastname")) + u'|'
            + users[i]->attribute(QStringLiteral("uniqueid"));
    };
    EXPECT_EQ(names(1), QStringLiteral("Mary|Lee|mlee"));
    EXPECT_EQ(names(2), QStringLiteral("Mary Ann|OLee|m<3\"&"));
    EXPECT_EQ(names(3), QStringLiteral("Ann|Lee|al")); // two blanks: an empty middle word
    // An empty class list gives an empty text, not a courseenrollment element without users.
    EXPECT_TRUE(client.convert_ToRosterXML(QStringLiteral("[]")).isEmpty());
}

TEST_F(D2LCampus, UploadSwapsLoginsForDesire2LearnIdsAndReportsStudentsTheCourseDoesNotKnow)
{
    chooseD2L();
    ws->D2L_Student_RoleID = QStringLiteral("110");
    state->gCourseID = kCourse;
    fw::ui::ScriptedAnswers answers;
    answers.then("OK").then("OK");
    // Goes through the web service, where logins are replaced by ids, unlike the post helper.
    // "Student1" is found although the roster writes it small. The call succeeds even with one
    // unknown student, so that student shows up just in the report checked below.
    ASSERT_TRUE(ws->PostGrades(upload(student("Student1@example.edu", "Session 1", "10", "6")
                                      + student("nobody@example.edu", "Session 1", "10", "4"))))
        << state->strCMSError.toStdString();
    EXPECT_EQ(sim.d2lScores.value(QStringLiteral("1033/501/3001")), 6);
    EXPECT_TRUE(state->gTransDescrip.contains(
        QStringLiteral("<Userdoesnotexisterrors><user id='nobody@example.edu'></user></Userdoesnotexisterrors>")))
        << state->gTransDescrip.toStdString();
}

TEST_F(D2LCampus, RaisingAGradeItemsPointsWritesBackTheWholeItemWithOnlyItsMaximumChanged)
{
    chooseD2L();
    state->gCourseID = kCourse;
    const QJsonObject before = sim.d2lGradeObject(kCourse, QStringLiteral("501"));
    ASSERT_EQ(before.value("CategoryId").toInt(), CourseSystemSim::d2lSampleCategory);
    EXPECT_EQ(post(upload(student("3001", "SESSION 1", "30", "25"))), QStringLiteral("True"));
    QJsonObject after = sim.d2lGradeObject(kCourse, QStringLiteral("501"));
    EXPECT_EQ(after.value("MaxPoints").toDouble(), 30);
    // The old maximum is put back into the copy so that the whole objects can be compared. Any
    // other field the write changed or lost makes them differ, including the name, which the
    // upload spells in capitals.
    after.insert("MaxPoints", before.value("MaxPoints"));
    EXPECT_EQ(after, before); // its category, short name, description and name as they were
    EXPECT_EQ(sim.d2lScores.value(QStringLiteral("1033/501/3001")), 25);
}

// A RichTextInput's "Type" is "Text" or "Html": the description of a new grade item goes as
// text, and the server refuses any other word for it.
TEST_F(D2LCampus, ANewGradeItemsDescriptionIsARichTextInputTheServerTakes)
{
    chooseD2L();
    state->gCourseID = kCourse;
    EXPECT_EQ(post(upload(student("3001", "Session 9", "10", "4"))), QStringLiteral("True"));
    EXPECT_EQ(sim.d2lScores.value(QStringLiteral("1033/9001/3001")), 4);
    EXPECT_EQ(sim.d2lGradeObject(kCourse, QStringLiteral("9001")).value("Description").toObject(),
              (QJsonObject{{"Text", "Vottle polling scores"}, {"Html", "Vottle polling scores"}}));

    D2LClient client(*ws);
    client.setD2L_Variables();
    D2LValence::SDK &sdk = *client.D2L();
    // The SDK is called directly here, without the login or upload that would pick a version, so
    // the version is chosen by hand from the server's own list before the first request.
    sdk.LEVersion = D2LValence::SDK::chooseVersion(QStringLiteral("le"), sim.institution().d2lVersions.value("le"));
    const struct {
        const char *type;
        int status;
    } cases[] = {{"Text", 200}, {"Html", 200}, {"text", 400}, {"HTML", 400}, {"Markdown", 400}};
    for (const auto &c : cases) {
        // The marker stands twice, so arg() puts the type into the name as well and each case
        // creates an item of its own. The server minds the case of the word: "Text" is taken and
        // "text" is refused.
        const QString body = QStringLiteral(R"({"MaxPoints": 10, "Name": "Item %1", "GradeType": "Numeric", )"
                                            R"("Description": {"Content": "x", "Type": "%1"}})")
                                 .arg(QLatin1String(c.type));
        const D2LValence::Answer a = sdk.AddGradeObject(body, kCourse, kUserId, kUserKey);
        EXPECT_EQ(a.status, c.status) << c.type << " " << a.text.toStdString();
    }
}

TEST_F(D2LCampus, AStudentsGradeValuesAreReadOnceAndOnlyChangedScoresAreWritten)
{
    chooseD2L();
    state->gCourseID = kCourse;
    sim.d2lScores.insert(QStringLiteral("1033/502/3001"), 8);  // as in the upload: not written again
    sim.d2lScores.insert(QStringLiteral("1033/503/3002"), 30); // higher than the upload's: refused
    // Builds one user with the same three sessions and their fixed maxima of 10, 20 and 30, so
    // that the scores are all that varies between students.
    const auto three = [](const QString &id, const char *a, const char *b, const char *c) {
        return QStringLiteral("<user id=\"%1\" usertype=\"S\"><lineitem name=\"Session 1\" pointspossible=\"10\" score=\"%2\"/>"
                              "<lineitem name=\"Session 2\" pointspossible=\"20\" score=\"%3\"/>"
                              "<lineitem name=\"Session 3\" pointspossible=\"30\" score=\"%4\"/></user>")
            .arg(id, QLatin1String(a), QLatin1String(b), QLatin1String(c));
    };
    // For 3001, 5 and 9 are new and 8 is already there, so two are written. For 3002, 0 is
    // skipped, 7 is new and 20 is below the recorded 30, so one is written. 3003 has nothing but
    // zeros and is not even read.
    const QString result = post(upload(three("3001", "5", "8", "9") + three("3002", "0", "7", "20") + three("3003", "0", "0", "0")));
    int reads = 0, writes = 0;
    for (const auto &r : sim.requests()) {
        reads += r.method == "GET" && r.path.contains("/grades/values/");
        writes += r.method == "PUT" && r.path.contains("/values/");
    }
    EXPECT_EQ(reads, 2);  // one per student with a score, whatever the sessions
    EXPECT_EQ(writes, 3); // 3001: Session 1 and 3; 3002: Session 2
    EXPECT_EQ(sim.d2lScores.value(QStringLiteral("1033/501/3001")), 5);
    EXPECT_EQ(sim.d2lScores.value(QStringLiteral("1033/503/3001")), 9);
    EXPECT_EQ(sim.d2lScores.value(QStringLiteral("1033/502/3002")), 7);
    EXPECT_EQ(sim.d2lScores.value(QStringLiteral("1033/503/3002")), 30);
    EXPECT_TRUE(result.contains(QStringLiteral("<Scoreupdateerrors><user id='3002'"))) << result.toStdString();
}

TEST_F(D2LCampus, ClassListEntriesWithoutAUsableIdentifierAreNamedNotImported)
{
    chooseD2L();
    ws->D2L_Student_RoleID = QStringLiteral("110");
    state->gCourseID = kCourse;
    // One good entry stands among four whose id cannot be used: null characters, a blank, none at
    // all, and one with a less-than sign in it. All have the student's role, so the id alone
    // decides who is left out.
    sim.fault(QStringLiteral("d2l-classlist"),
              Fault{.body = QByteArray(R"([{"Identifier":"3001","DisplayName":"Ann Lee","Username":"alee","RoleId":110},)"
                                       R"({"Identifier":"\u0000\u0000","DisplayName":"Nul Bytes","Username":"nul","RoleId":110},)"
                                       R"({"Identifier":" ","DisplayName":"Blank Id","RoleId":110},)"
                                       R"({"DisplayName":"No Id","RoleId":110},)"
                                       R"({"Identifier":"12<x","DisplayName":"Odd Id","RoleId":110}])")});
    fw::ui::ScriptedAnswers answers;
    answers.then("OK").then("OK");
    ASSERT_TRUE(ws->GetEnrolment(kCourse)) << state->strCMSError.toStdString();
    ASSERT_EQ(state->Roster.size(), 1u);
    EXPECT_EQ(state->Roster[0].AlternateStudentID, QStringLiteral("3001"));
    // All boxes are joined into one text, so the check does not depend on how the names are spread
    // over them.
    QString said;
    for (const auto &shown : answers.shown())
        said += shown.message + u' ' + shown.explanation;
    for (const char *name : {"Nul Bytes", "Blank Id", "No Id", "Odd Id"})
        EXPECT_TRUE(said.contains(QLatin1String(name))) << name << " in " << said.toStdString();

    // Nobody usable at all: the download says who was left out, and saves nothing.
    sim.fault(QStringLiteral("d2l-classlist"), Fault{.body = QByteArray(R"([{"Identifier":"\u0000","DisplayName":"Nul Bytes"}])")});
    state->Roster.clear();
    // With nobody left to import, the download fails and the names go into the error text, where
    // the partly usable list above succeeded and told them in a box.
    EXPECT_FALSE(ws->GetEnrolment(kCourse));
    EXPECT_TRUE(state->strCMSError.contains(QStringLiteral("Nul Bytes"))) << state->strCMSError.toStdString();
    EXPECT_TRUE(state->Roster.empty());
}

TEST_F(D2LCampus, TheBoxGivingTheLoginAddressClosesWhenTheBrowserLoginComesBack)
{
    chooseD2L(false);
    const fw::OpenUrlHook previous = fw::setOpenUrlHook([](const QUrl &) { return false; });
    bool closedByTheProgram = false;
    fw::ui::ScriptedAnswers answers;
    // This answer is a function that runs while the box is open, so the whole sign-in can happen
    // inside it. It gives no answer itself; the box has to be closed by the program.
    answers.then([&](fw::ui::ModalRun &run) {
        // The user opens the address by hand and signs in while the box is up.
        const QString explanation = run.explanation;
        // The address is taken from where the server's base address begins up to the end of the
        // text, so the explanation has to end with it.
        const QString address = explanation.mid(explanation.indexOf(sim.baseUrl()));
        fw::net::HttpResponse page;
        (void)signInAsBrowser(QUrl(address.trimmed()), sim.baseUrl(), caFile, &page);
        // Waits for both the filled course list and the closed box, as either may come first. If
        // the box stays open the wait runs out, and the value stored next is false.
        spinUntil([&] { return windows.courses.filled > 0 && run.answered(); });
        closedByTheProgram = run.answered();
    });
    (void)ws->Authenticate();
    fw::setOpenUrlHook(previous);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].message, QStringLiteral("The web browser could not be opened."));
    EXPECT_EQ(windows.courses.filled, 1);
    EXPECT_TRUE(closedByTheProgram);
}

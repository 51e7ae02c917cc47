/*
 * Drives ModWebService against simulated course systems and checks both what the user would see
 * and what went over the wire. A test picks a system and credentials with choose(), then runs
 * Authenticate() and GetCourses(), directly or through login(). Results land in shared fixture
 * state: course rows in windows.courses.rows, failure text in state->strCMSError and traffic in
 * sim.requests(). Because that state and the simulator's faults last through a test, rows,
 * requests and faults are cleared between attempts where a leftover could satisfy a check.
 * Settings that override a choice, such as gURL or the Canvas token, are assigned after choose().
 */
#include "sync/webservice/ModWebService.h"
#include "sync/webservice/tests/CampusFixture.h"

#include "tools/coursesystem-sim/AdminRoutes.h"
#include "tools/coursesystem-sim/CourseSystemSim.h"

#include "framework/crypto/SecretStore.h"
#include "framework/net/Encoding.h"
#include "framework/rt/Thread.h"

#include <QCoreApplication>
#include <QMap>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pontivo;
using coursesim::CourseSystemSim;
using coursesim::Fault;
using namespace campustest;

namespace {


// The method element's name and its parameters (local name, text) in order.
QList<QPair<QString, QString>> soapParameters(const QByteArray &body, QString *method)
{
    // Depth 1 is the envelope, 2 the body, 3 the method and 4 a parameter. Broken XML, or a
    // parameter with a child element, puts the reader in an error state, which also ends the loop;
    // the pairs read so far are returned, and method stays untouched if depth 3 was never reached.
    QList<QPair<QString, QString>> out;
    QXmlStreamReader r(body);
    int depth = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (++depth == 3) {
                *method = r.name().toString();
            } else if (depth == 4) {
                // readElementText() consumes the parameter's end tag, so the EndElement branch
                // never sees it and the depth must be lowered here. Otherwise the next parameter
                // would count as depth 5 and be missed.
                out.append({r.name().toString(), r.readElementText()});
                --depth;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return out;
}

// The text may hold MIME line breaks, as the long password in the middleware test does.
QString unb64(const QString &text)
{
    return QString::fromUtf8(fw::net::base64Decode(text.toLatin1()));
}

} // namespace

TEST_F(Campus, EachSystemLogsInWithItsPasswordAndListsItsCourses)
{
    setConfig(QStringLiteral("ShowPublishedCoursesOnly=\"TRUE\" WebCT=\"SC\""));
    const struct
    {
        int key;
        const char *user, *password;
        int rows; // the unpublished course is dropped for Moodle and Sakai only
        // Rows hold display text in which an ampersand is doubled, so && here stands for a single
        // & in the course name.
        const char *firstRow;
    } cases[] = {
        {BB91, "bbteacher", "bb-pass", 4, "Biology && Ecology 101"},
        {Moodle, "mteacher", "m-pass", 3, "Biology && Ecology 101"},
        {Sakai, "steacher", "s-pass", 3, "Biology && Ecology 101"},
        {Angel, "angteacher", "a-pass", 4, "Biology && Ecology 101"},
        {BB70, "bb7teacher", "bb7-pass", 4, "Biology && Ecology 101"},
        {WebCtVista, "vistateacher", "v-pass", 4, "Biology && Ecology 101 - Sec 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        // Without this, the rows of the previous system could satisfy the checks for this one.
        windows.courses.rows.clear();
        choose(c.key, c.user, c.password);
        ASSERT_TRUE(login()) << state->strCMSError.toStdString();
        EXPECT_TRUE(state->strCMSError.isEmpty());
        // Fatal on purpose: the calls to first() below need at least one row.
        ASSERT_EQ(windows.courses.rows.size(), c.rows);
        EXPECT_EQ(rowTexts().first(), c.firstRow);
        EXPECT_TRUE(rowTexts().contains(c.key == WebCtVista ? "Chemistry \"Honors\" <Lab> - Sec 2" : "Chemistry \"Honors\" <Lab>"));
        // The second half of a row is the course id.
        EXPECT_FALSE(windows.courses.rows.first().second.isEmpty());

        // The refusal comes right after a successful login with the same user, so an earlier
        // success must not carry over to the new password.
        choose(c.key, c.user, "wrong");
        EXPECT_FALSE(ws->Authenticate());
    }
    // The messages the systems' refusals give.
    choose(Moodle, "mteacher", "wrong");
    // The loop has already checked that a wrong password returns false; from here on only the
    // wording matters, which differs between systems.
    ws->Authenticate();
    EXPECT_EQ(state->strCMSError, "The login credentials entered are not valid. Please check your entries and try again.");
    choose(Sakai, "steacher", "wrong");
    ws->Authenticate();
    EXPECT_EQ(state->strCMSError, "There was an error with your username/password combination. Please try again.");
    choose(Angel, "angteacher", "wrong");
    ws->Authenticate();
    EXPECT_EQ(state->strCMSError, "Invalid user name or password.");
    // Authenticate() has accepted bb-pass, yet GetCourses("wrong") must fail: the list call is
    // judged by the password in its own argument, not by the login before it.
    choose(BB91, "bbteacher", "bb-pass");
    ASSERT_TRUE(ws->Authenticate());
    EXPECT_FALSE(ws->GetCourses("wrong"));
    EXPECT_EQ(state->strCMSError, "Invalid user name or password.");
}

TEST_F(Campus, SingleSignOnSendsTheKeysAndNeverTheAdminKey)
{
    setConfig(QStringLiteral("ActivateSSO=\"BB91,Moodle,Sakai\""));
    // With the last argument true, the third one is the teacher's security key instead of a
    // password.
    choose(BB91, "bbteacher", "BBSSO-1", true);
    ASSERT_TRUE(login()) << state->strCMSError.toStdString();
    EXPECT_EQ(sim.requests().first().path, "/bb91/webapps/mac-Vottle-bb_bb60/rest/getUser.jsp");
    for (int key : {Moodle, Sakai}) {
        // Drops the requests of the previous system, so that the count of two below covers this
        // login alone: the login itself and the course list.
        sim.clearRequests();
        choose(key, key == Moodle ? "mteacher" : "steacher", key == Moodle ? "MSSO-1" : "SSSO-1", true);
        ASSERT_TRUE(login()) << state->strCMSError.toStdString();
        ASSERT_EQ(sim.requests().size(), 2);
        for (const auto &r : sim.requests()) {
            const auto form = fw::net::formDecode(r.body);
            // The form is checked by position: exactly four fields, with _key first.
            ASSERT_EQ(form.size(), 4);
            EXPECT_EQ(form[0].first, "_key");
            // Forty lower-case hex digits, a bar and a decimal time stamp. With a ten-digit time
            // that makes 40 + 1 + 10 = 51 characters, the length the helper test at the end
            // expects.
            EXPECT_TRUE(QRegularExpression("^[0-9a-f]{40}\\|[0-9]+$").match(form[0].second).hasMatch()) << form[0].second.toStdString();
            // The shared key itself must not appear in any field of the body, only the value in
            // _key.
            EXPECT_FALSE(r.body.contains("sim-shared-key"));
        }
    }
    choose(Moodle, "mteacher", "WRONG", true);
    EXPECT_FALSE(ws->Authenticate());
    EXPECT_EQ(state->strCMSError, "There was an error with your username/security key combination. Please try again.");
}

TEST_F(Campus, MiddlewareEnvelopesCarryBase64ParametersInOrderWithBasicAuthentication)
{
    sim.institution().middlewareUser = QStringLiteral("svc");
    // The colon in the password is deliberate. Basic authentication splits at the first colon, so
    // svc:p:w still means user svc with password p:w.
    sim.institution().middlewarePassword = QStringLiteral("p:w");
    QString registry;
    {
        QFile f(QDir(dir.path()).filePath(QStringLiteral("Pontivo.xml")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        registry = QString::fromUtf8(f.readAll());
    }
    // The registry holds the name and password in Base64, and they must match those given to the
    // simulator above. The blanks around true check that the flag is trimmed before it is
    // compared. If the searched text is not found, replace() changes nothing without complaint,
    // and the login below fails for lack of the header.
    registry.replace(QStringLiteral("AuthUser=\"\" AuthPwd=\"\" AuthFlag=\"False\""),
                     QStringLiteral("AuthUser=\"c3Zj\" AuthPwd=\"cDp3\" AuthFlag=\" true \""));
    {
        // The block ends the file's life, which flushes and closes it, so the whole text is on
        // disk before the login.
        QFile f(QDir(dir.path()).filePath(QStringLiteral("Pontivo.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(registry.toUtf8());
    }
    // Sixty characters become 80 in Base64, more than the 76 of one MIME line, so the encoded
    // password has to be broken across lines.
    const QString longPassword = QString(60, u'p');
    sim.institution().teachers[6].password = longPassword; // the ANGEL teacher
    // Blanks around the user name and after the password must be trimmed: the decoded parameters
    // are compared with the bare values below.
    choose(Angel, " angteacher ", longPassword + u' ');
    ASSERT_TRUE(ws->Authenticate()) << state->strCMSError.toStdString();
    ASSERT_TRUE(ws->GetCourses(longPassword));
    ASSERT_EQ(sim.requests().size(), 2);
    const QStringList methods{"AuthenticateMAC", "GetCourseListMAC"};
    // Both calls carry the same four parameters in the same order; only the method name differs.
    for (int i = 0; i < 2; ++i) {
        const auto &r = sim.requests()[i];
        EXPECT_EQ(r.header("Authorization"), "Basic " + fw::net::base64Encode("svc:p:w"));
        QString method;
        const auto params = soapParameters(r.body, &method);
        EXPECT_EQ(method, methods[i]);
        ASSERT_EQ(params.size(), 4);
        EXPECT_EQ(params[0].first, "sUserName");
        EXPECT_EQ(params[1].first, "sPassword");
        EXPECT_EQ(params[2].first, "sLMSType");
        EXPECT_EQ(params[3].first, "sLMSURL");
        EXPECT_EQ(unb64(params[0].second), "angteacher");
        EXPECT_EQ(unb64(params[1].second), longPassword);
        EXPECT_TRUE(params[1].second.contains(u'\n')); // MIME lines of 76
        EXPECT_EQ(unb64(params[2].second), "ANGEL7.2");
        EXPECT_EQ(unb64(params[3].second), sim.systemUrl("ANGEL7.2"));
    }
    // Without the header the service refuses: an answer that is no envelope.
    sim.institution().middlewarePassword = QStringLiteral("other");
    EXPECT_FALSE(ws->Authenticate());
    EXPECT_FALSE(state->strCMSError.isEmpty());
}

TEST_F(Campus, CanvasReadsEveryPageAndChecksTheSecurityKey)
{
    // Three courses to a page, while five rows are expected, so the list cannot be complete
    // without following the link to a second page.
    sim.fault("canvas-courses", Fault{.pageSize = 3});
    // The key is stored as CKEY-1. Lower case and a trailing blank must both be accepted.
    choose(Canvas, "cteacher@example.edu", "ckey-1 ");
    state->strAdminSSOKey = QStringLiteral("canvas-token-1");
    ASSERT_TRUE(ws->Authenticate()) << state->strCMSError.toStdString();
    // Empty means the key service knew the teacher by login ID, so no other identifier had to take
    // its place.
    EXPECT_TRUE(state->strUseThisLoginKeyInstead.isEmpty());
    ASSERT_TRUE(ws->GetCourses("ckey-1"));
    ASSERT_EQ(windows.courses.rows.size(), 5);
    EXPECT_TRUE(rowTexts().contains("Biology  Ecology 101"));      // "&" dropped from Canvas names
    EXPECT_TRUE(rowTexts().contains("Chemistry \"Honors\" <Lab>")); // encoded in the document
    EXPECT_TRUE(ws->strCourseList.contains("name=\"Chemistry &quot;Honors&quot; &lt;Lab&gt;\""));
    // Set once any request asks for page 2. Without it the loop would pass even if only first
    // pages were fetched.
    bool sawPage2 = false;
    for (const auto &r : sim.requests()) {
        if (!r.path.startsWith("/canvas/"))
            continue; // the key service
        EXPECT_EQ(r.header("Authorization"), "Bearer canvas-token-1");
        // Canvas reads the enrolment type from the query only; every list asks for Canvas's
        // largest page; the teacher's own token acts as nobody else.
        const QUrlQuery query(QString::fromLatin1(r.query));
        if (r.path == "/canvas/api/v1/courses") {
            EXPECT_EQ(query.queryItemValue("enrollment_type"), "teacher");
        }
        // Requests under the account are exempt from the page size rule, except the logins list.
        if (!r.path.startsWith("/canvas/api/v1/accounts/1") || r.path.endsWith("/logins")) {
            EXPECT_TRUE(query.hasQueryItem("per_page")) << r.path.constData();
            // A request with a page parameter is a follow-up, whose size need not be 100; here the
            // simulator serves three at a time. Only first requests are held to 100.
            if (!query.hasQueryItem("page")) {
                EXPECT_EQ(query.queryItemValue("per_page"), "100") << r.path.constData();
            }
        }
        EXPECT_FALSE(query.hasQueryItem("as_user_id"));
        sawPage2 = sawPage2 || QUrlQuery(QString::fromLatin1(r.query)).queryItemValue("page") == "2";
    }
    EXPECT_TRUE(sawPage2);
    EXPECT_FALSE(rowTexts().contains("Teaching Seminar (taken as a student)")); // a course she takes, not teaches

    // A wrong Security Key; then a teacher the key service knows by SIS id only: the login
    // record of this login ID (not the account's first record) gives the member's name.
    choose(Canvas, "cteacher@example.edu", "nope");
    state->strAdminSSOKey = QStringLiteral("canvas-token-1");
    EXPECT_FALSE(ws->Authenticate());
    EXPECT_EQ(state->strCMSError, ModWebService::securityKeyMessage);
    // Chosen by index, so this relies on the order of the simulator's teachers. The key service no
    // longer finds this one by login ID.
    sim.institution().teachers[3].keyByLogin = false;
    choose(Canvas, "cteacher@example.edu", "CKEY-1");
    state->strAdminSSOKey = QStringLiteral("canvas-token-1");
    ASSERT_TRUE(ws->Authenticate()) << state->strCMSError.toStdString();
    // Records which identifier replaced the login ID in the successful key check.
    EXPECT_EQ(state->strUseThisLoginKeyInstead, "sis_user_id");
}

TEST_F(Campus, CanvasTokenWithoutAccountAccessStillNeedsTheSecurityKey)
{
    choose(Canvas, "cnoaccess@example.edu", "CKEY-2");
    state->strAdminSSOKey = QStringLiteral("canvas-token-2");
    // Lack of account access does not fail the login, but neither does it skip the key check, as
    // the next attempt with another teacher's key shows.
    EXPECT_TRUE(ws->Authenticate()) << state->strCMSError.toStdString();
    choose(Canvas, "cnoaccess@example.edu", "CKEY-1"); // another teacher's key
    state->strAdminSSOKey = QStringLiteral("canvas-token-2");
    EXPECT_FALSE(ws->Authenticate());
    EXPECT_EQ(state->strCMSError, ModWebService::securityKeyMessage);

    // The teacher and key are a valid pair, so the unknown token is the only reason left for the
    // refusal.
    choose(Canvas, "cteacher@example.edu", "CKEY-1");
    state->strAdminSSOKey = QStringLiteral("not-a-token");
    EXPECT_FALSE(ws->Authenticate());
    // Canvas's answer to a token it does not know: {"errors":[{"message":"Invalid access token."}]}.
    EXPECT_EQ(state->strCMSError,
              ModWebService::tokenMessage + "\r\r" + ModWebService::serverTextLead + "Invalid access token.");
}

TEST_F(Campus, EverySampleLoginTheSimulatorPrintsLogsIn)
{
    coursesim::installAdminRoutes(sim); // as the simulator program runs
    const QStringList printed = sim.sampleLogins();
    // Translates the simulator's system names to the keys choose() takes. A teacher on a system
    // absent from this map stops the test at the ASSERT below, so a new system needs an entry
    // here.
    const QMap<QString, int> entries{{"BB91", BB91}, {"MOODLE", Moodle}, {"SAKAI", Sakai}, {"CANVAS", Canvas},
                                     {"ANGEL7.2", Angel}, {"BB70", BB70}, {"WEBCTVISTA", WebCtVista}};
    int tried = 0;
    for (const coursesim::Teacher &t : sim.institution().teachers) {
        if (t.canvasAdmin)
            continue; // their token is the shared entry's (the shared-token roads)
        SCOPED_TRACE((t.system + u' ' + t.login).toStdString());
        // Comes before the D2L skip, so those logins must be printed too even though they are not
        // tried here.
        EXPECT_TRUE(std::any_of(printed.begin(), printed.end(), [&](const QString &line) {
            return line.startsWith(t.system + u':') && line.contains(t.login);
        }));
        if (t.system == u"D2L")
            continue; // signs in on the server's page in the browser (the Desire2Learn roads)
        ASSERT_TRUE(entries.contains(t.system));
        const bool canvas = t.system == u"CANVAS";
        // For Canvas the security key takes the password's place, and the teacher's token is set
        // separately.
        choose(entries.value(t.system), t.login, canvas ? t.ssoKey : t.password);
        if (canvas)
            state->strAdminSSOKey = t.canvasToken;
        windows.courses.rows.clear();
        EXPECT_TRUE(login()) << state->strCMSError.toStdString(); // logged in, with courses listed
        EXPECT_FALSE(windows.courses.rows.isEmpty());
        ++tried;
    }
    // Keeps the test from passing when the loop skips nearly everyone or the teacher list is
    // empty.
    EXPECT_GE(tried, 14);
}

TEST_F(Campus, SilenceEndsWithTheTimeOutAndNeverCountsAsALogin)
{
    remake(1);
    Fault silent;
    silent.silence = true;
    // One silent route lies behind the middleware and one is a direct login, because the two
    // report a time-out with different messages.
    sim.fault("middleware", silent);
    sim.fault("moodle-login", silent);
    bool done = false;
    // Both start as true, so a call that never ran cannot be mistaken for a refused login.
    bool middleware = true, moodle = true;
    QString middlewareMessage, moodleMessage;
    // The logins block until they time out, so they run on a worker while this thread keeps
    // processing events and limits the wait to 15 seconds.
    fw::Thread thread([&] {
        choose(Angel, "angteacher", "a-pass");
        middleware = ws->Authenticate();
        // Copied at once, because the Moodle login that follows reports through the same field.
        middlewareMessage = state->strCMSError;
        choose(Moodle, "mteacher", "m-pass");
        moodle = ws->Authenticate();
        moodleMessage = state->strCMSError;
        done = true;
    });
    thread.run();
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(done);
    EXPECT_FALSE(middleware);
    EXPECT_EQ(middlewareMessage, ModWebService::webServiceMessage);
    EXPECT_FALSE(moodle);
    EXPECT_EQ(moodleMessage, ModWebService::timeOutMessage);
}

TEST_F(Campus, MoodleSecureRetryIsBounded)
{
    setConfig(QStringLiteral("ActivateSSO=\"Moodle\""));
    // The server's answer asks for a secure connection on every attempt, so a retry without a
    // bound would loop for good.
    sim.fault("moodle-login", Fault{.body = QByteArray("SSL_REQUIRED")});
    choose(Moodle, "mteacher", "MSSO-1", true);
    EXPECT_FALSE(ws->Authenticate());
    EXPECT_EQ(sim.requests().size(), 1); // already https: no second try
    EXPECT_FALSE(state->strCMSError.isEmpty());
}

TEST_F(Campus, CredentialsNeverGoToAPlainHttpAddress)
{
    choose(BB91, "bbteacher", "bb-pass");
    // Set after choose() so that it replaces the address of the chosen system.
    state->gURL = QStringLiteral("http://lms.example.invalid/");
    EXPECT_FALSE(ws->Authenticate());
    EXPECT_EQ(state->strCMSError, ModWebService::insecureMessage);
    // GetCourses() makes the check itself and does not depend on Authenticate() having refused
    // first.
    EXPECT_FALSE(ws->GetCourses("bb-pass"));
    EXPECT_EQ(state->strCMSError, ModWebService::insecureMessage);
    EXPECT_TRUE(sim.requests().isEmpty());
}

TEST_F(Campus, BadAnswersEndInFalseWithAMessageAndLeaveThePopupAlone)
{
    // A marker row. Each failing call must leave it in place, which shows the popup is not emptied
    // before the new list has proved good.
    windows.courses.rows = {{"kept", "1"}};
    const auto malformed = Fault{.malformed = true};
    // A well-formed fault envelope sent with status 500, the status SOAP 1.1 uses for faults over
    // HTTP.
    const auto soapFault = Fault{.status = 500, .body = QByteArray(
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault><faultcode>s:Server</faultcode>"
        "<faultstring>Database down</faultstring></s:Fault></s:Body></s:Envelope>")};
    // Two different courses share id 7; the list must be refused as a whole, not cut down to one
    // of them.
    const auto dupIds = Fault{.body = QByteArray("[{\"id\":7,\"name\":\"A\"},{\"id\":7,\"name\":\"B\"}]")};
    // 100000 opening brackets and none closed, aimed at the parser's nesting depth.
    const auto bomb = Fault{.body = QByteArray(100000, '[')};
    const auto cut = Fault{.cut = true};
    // Valid JSON for an empty array, padded with 100 * 1024 * 1024 blanks, so it is the size and
    // not the syntax that is out of the ordinary.
    const auto huge = Fault{.body = "[" + QByteArray(100 * 1024 * 1024, ' ') + "]"};
    const struct
    {
        const char *name;
        int key;
        const char *route;
        Fault fault;
        // Tells whether Authenticate() or GetCourses() meets the fault. Canvas reads its course
        // route during login as well, so malformed JSON there already fails Authenticate().
        bool atLogin;
    } cases[] = {
        {"malformed XML course list (BB91)", BB91, "bb91-courses", malformed, false},
        {"malformed XML course list (Moodle)", Moodle, "moodle-courses", malformed, false},
        {"malformed JSON (Canvas)", Canvas, "canvas-courses", malformed, true},
        {"SOAP fault", Angel, "middleware", soapFault, true},
        {"duplicate course ids", Canvas, "canvas-courses", dupIds, false},
        {"nesting bomb", Canvas, "canvas-courses", bomb, true},
        {"cut body", Sakai, "sakai-courses", cut, false},
        {"100 MB body", Canvas, "canvas-courses", huge, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the login below, or the fault of the previous case would still be
        // active and break the setup.
        sim.clearFaults();
        const QString key = QString::number(c.key);
        const QString user = c.key == BB91 ? "bbteacher" : c.key == Moodle ? "mteacher" : c.key == Sakai ? "steacher"
                           : c.key == Angel ? "angteacher" : "cteacher@example.edu";
        const QString secret = c.key == BB91 ? "bb-pass" : c.key == Moodle ? "m-pass" : c.key == Sakai ? "s-pass"
                             : c.key == Angel ? "a-pass" : "CKEY-1";
        choose(c.key, user, secret);
        if (c.key == Canvas)
            state->strAdminSSOKey = QStringLiteral("canvas-token-1");
        if (!c.atLogin) {
            // The setup login runs before the fault is installed, so the failure checked
            // afterwards belongs to GetCourses() alone.
            ASSERT_TRUE(ws->Authenticate()) << state->strCMSError.toStdString();
        }
        sim.fault(c.route, c.fault);
        const bool ok = c.atLogin ? ws->Authenticate() : ws->GetCourses(secret);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(state->strCMSError.trimmed().isEmpty());
        ASSERT_EQ(windows.courses.rows.size(), 1);
        EXPECT_EQ(windows.courses.rows.first().first, "kept");
    }
}

TEST_F(Campus, FillCoursesSortsDecodesAndFilters)
{
    // The expected order matches comparing name and id joined by a bar: after "Biology", the blank
    // of "Biology 101" sorts before the bar of "Biology|7", and "Same|10" before "Same|9" because
    // 1 sorts before 9.
    const struct
    {
        const char *name;
        int key;
        const char *config;
        // Only the inner elements; the loop adds the root. &amp;quot; is read by the XML parser as
        // &quot; and then decoded a second time to a quotation mark. Under the Sakai filter only a
        // published value of TRUE passes, regardless of case and blanks, while a missing or empty
        // one drops the course.
        QByteArray courses;
        QStringList rows;  // "text|tag"
    } cases[] = {
        {"prefix sorts after the longer name", BB91, "", "<course name=\"Biology\" id=\"7\"/><course name=\"Biology 101\" id=\"3\"/>",
         {"Biology 101|3", "Biology|7"}},
        {"equal names: ids as text", BB91, "", "<course name=\"Same\" id=\"9\"/><course name=\"Same\" id=\"10\"/>",
         {"Same|10", "Same|9"}},
        {"ampersand doubled, blanks trimmed", BB91, "", "<course name=\"  A &amp; B \" id=\" 4 \"/>", {"A && B|4"}},
        {"entities decoded once more", BB91, "", "<course name=\"x &amp;quot;y&amp;quot;\" id=\"1\"/>", {"x \"y\"|1"}},
        {"bar in the name", BB91, "", "<course name=\"a|b\" id=\"1|2\"/>", {"a|b|1|2"}},
        {"other element names, comments skipped", BB91, "", "<x name=\"B\" id=\"2\"/><!-- c --><y name=\"A\" id=\"1\"/>",
         {"A|1", "B|2"}},
        {"missing attributes", BB91, "", "<course/>", {"|"}},
        {"Sakai published filter", Sakai, "ShowPublishedCoursesOnly=\"TRUE\"",
         "<course name=\"A\" id=\"1\" published=\" true \"/><course name=\"B\" id=\"2\" published=\"FALSE\"/>"
         "<course name=\"C\" id=\"3\"/><course name=\"D\" id=\"4\" published=\"\"/>",
         {"A|1"}},
        {"Sakai with the option off", Sakai, "ShowPublishedCoursesOnly=\"FALSE\"",
         "<course name=\"B\" id=\"2\" published=\"FALSE\"/>", {"B|2"}},
        {"Moodle never filtered here", Moodle, "ShowPublishedCoursesOnly=\"TRUE\"",
         "<course name=\"B\" id=\"2\" published=\"FALSE\"/>", {"B|2"}},
        {"WebCT Vista CS", WebCtVista, "WebCT=\"CS\"", "<course name=\"Sec 1\" coursename=\"Chemistry\" id=\"5\"/>",
         {"Chemistry - Sec 1|5"}},
        {"empty list", BB91, "", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setConfig(QString::fromLatin1(c.config));
        // FillCourses() chooses its filter and naming by this id, so no login is needed here.
        state->CmsID = QString::number(c.key);
        // A successful call must replace the old row, even when the new list is empty.
        windows.courses.rows = {{"old", "0"}};
        // An empty but well-formed list counts as success, unlike the empty text tried after the
        // loop.
        ASSERT_TRUE(ws->FillCourses("<coursemembership username=\"u\">" + QString::fromUtf8(c.courses) + "</coursemembership>"));
        QStringList got;
        for (const auto &r : windows.courses.rows)
            got.append(r.first + u'|' + r.second);
        EXPECT_EQ(got, c.rows);
    }
    // Cut-off XML and empty text both return false and must leave the old row standing.
    windows.courses.rows = {{"old", "0"}};
    EXPECT_FALSE(ws->FillCourses("<coursemembership><course name=\"x\""));
    EXPECT_FALSE(ws->FillCourses(""));
    EXPECT_EQ(windows.courses.rows.size(), 1);
}

TEST(ModWebServiceHelpers, GetResultAndTheTimeStampedKey)
{
    EXPECT_EQ(ModWebService::GetResult("  "), "");
    // The element's text comes back as it is, still in Base64. Blank input, a child element or
    // broken XML gives an empty string.
    EXPECT_EQ(ModWebService::GetResult("<R>QUJD</R>"), "QUJD");
    EXPECT_EQ(ModWebService::GetResult("<R><x/>t</R>"), "");
    EXPECT_EQ(ModWebService::GetResult("<R>broken"), "");
    EXPECT_EQ(CourseSystemSim::timeStampedKey("k", 1700000000).size(), 40 + 1 + 10);
}

namespace {

// Stands in for the Desire2Learn client: it returns canned answers and counts the calls that show
// which road the service took.
struct FakeValence : ValenceClient
{
    QString answer;
    QString xml;
    int browserLogins = 0;
    int setups = 0;
    void makeRequest() override { ++browserLogins; }
    void setD2L_Variables() override { ++setups; }
    void getRoles_D2L() override {}
    // Ignores its arguments; the test sets the raw reply, which may be an error text or JSON.
    QString MyEnrollments(const QString &, const QString &) override { return answer; }
    // Ignores the parsed reply, so the rows depend on xml alone and not on the items in answer.
    QString convert_ToCourseXml(const fw::Dictionary &) override { return xml; }
};

} // namespace

TEST_F(Campus, DesireToLearnGoesThroughTheValenceSeam)
{
    FakeValence valence;
    WebServiceLinks links;
    links.state = state.get();
    links.settings = settings.get();
    links.windows = &windows;
    links.valence = &valence;
    // Replaces the fixture's service, since the client is handed over at construction.
    ws = std::make_unique<ModWebService>(links);
    // No user or password: this system is identified by d2l_Userid and d2l_userkey below.
    choose(D2L, "", "");

    state->d2l_Userid = QStringLiteral("u1");
    state->d2l_userkey = QStringLiteral("  ");
    EXPECT_FALSE(ws->Authenticate());
    EXPECT_EQ(valence.browserLogins, 1); // a blank key: the browser login

    state->d2l_userkey = QStringLiteral("k1");
    valence.answer = QStringLiteral("invalid TOKEN: refused");
    EXPECT_FALSE(ws->Authenticate()); // always false; judged by the message
    // One setup after two attempts: the attempt with the blank key went to the browser without
    // reaching it.
    EXPECT_EQ(valence.setups, 1);
    EXPECT_EQ(state->strCMSError, "invalid TOKEN: refused");

    valence.answer = QStringLiteral("Too many clock skew errors");
    EXPECT_FALSE(ws->GetCourses({}));
    EXPECT_FALSE(state->strCMSError.isEmpty());

    // A valid reply without items, while xml is still empty, so the user is told that there are no
    // courses.
    valence.answer = QStringLiteral("{\"PagingInfo\":{\"HasMoreItems\":false},\"Items\":[]}");
    EXPECT_FALSE(ws->GetCourses({}));
    EXPECT_EQ(state->strCMSError, ModWebService::noCoursesMessage);
    // None of the failures so far may have closed the login window.
    EXPECT_FALSE(windows.login.closed);

    // The reply still lists no items; the single course comes from the canned conversion.
    valence.xml = QStringLiteral("<coursemembership username=\"Desire2Learn\"><course id=\"9\" name=\"A &amp; B\" code=\"\" usertype=\"I\"/></coursemembership>");
    // Ticked just before the first success, after which the choice must be found in the settings
    // and the window closed.
    windows.login.autoLogin = true;
    EXPECT_TRUE(ws->GetCourses({}));
    EXPECT_TRUE(state->strCMSError.isEmpty());
    EXPECT_TRUE(windows.login.closed);
    EXPECT_TRUE(settings->FetchAutoLogin());
    ASSERT_EQ(windows.courses.rows.size(), 1);
    EXPECT_EQ(windows.courses.rows.first().first, "A && B");
}

TEST_F(Campus, OnlyTheGivenCaIsTrusted)
{
    // A second authority the service has not been given, with a working server behind it, so only
    // the certificate can be the cause of failure.
    testserver::TestCa other(QStringLiteral("Another CA"));
    CourseSystemSim elsewhere(other);
    ASSERT_TRUE(elsewhere.start());
    choose(BB91, "bbteacher", "bb-pass");
    state->gURL = elsewhere.systemUrl("BB91");
    EXPECT_FALSE(ws->Authenticate());
    EXPECT_EQ(state->strCMSError, ModWebService::tlsMessage);
    EXPECT_TRUE(elsewhere.requests().isEmpty()); // the handshake failed: nothing was sent

    // The CA file gone (the simulated campus stopped): named, not blamed on the server.
    caFile = dir.path() + QStringLiteral("/gone/test-ca.pem");
    // Builds the service again after caFile has changed; the order matters, as the new path has to
    // be in place first.
    remake();
    choose(BB91, "bbteacher", "bb-pass");
    sim.clearRequests();
    EXPECT_FALSE(ws->Authenticate());
    // The message carries the path in quotation marks, so the user can see which file is meant.
    EXPECT_EQ(state->strCMSError, ModWebService::tlsMessageFor(caFile));
    EXPECT_TRUE(state->strCMSError.contains(u'"' + caFile + u'"'));
    EXPECT_TRUE(sim.requests().isEmpty());
}

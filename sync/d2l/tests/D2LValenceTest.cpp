#include "sync/d2l/D2LValence.h"

#include "framework/core/Clock.h"
#include "framework/net/Encoding.h"
#include "tools/testserver/TestServer.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <gtest/gtest.h>

using D2LValence::Answer;
using D2LValence::SDK;
using testserver::RecordedRequest;
using testserver::Reply;
using testserver::TestServer;

namespace {

const QString kAppId = QStringLiteral("G9nUpvbZQyiPrk3um2YAkQ");
const QString kAppKey = QStringLiteral("ybZu7fm_JKJTFwKEHfoZ7Q");
const QString kUserId = QStringLiteral("sVxZ9tj3LvTPXRxTxAa8Td");
const QString kUserKey = QStringLiteral("Mk9h3UR8fQe9Ts4kS3vI8q");

struct Fixture
{
    TestServer server;
    SDK sdk;
    qint64 now = 1700000000;
    QString course = QStringLiteral("123");

    Fixture()
    {
        EXPECT_TRUE(server.start());
        sdk.setServer(server.baseUrl());
        sdk.appID = kAppId;
        sdk.appKey = kAppKey;
        sdk.unixSeconds = [this] { return now; };
        sdk.current = [this] { return D2LValence::CurrentLogin{kUserId, kUserKey, course}; };
        server.setHandler([](const RecordedRequest &) { return Reply::text(200, "[]"); });
    }
    QUrlQuery query(int i = 0) const { return QUrlQuery(QString::fromLatin1(server.requests().at(i).query)); }
};

} // namespace

TEST(D2LValence, HashBase64IsHmacSha256InUnpaddedBase64Url)
{
    // RFC 4231, test case 2.
    EXPECT_EQ(SDK::HashBase64(QStringLiteral("Jefe"), QStringLiteral("what do ya want for nothing?")),
              QStringLiteral("W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM"));
    EXPECT_EQ(SDK::HashBase64(QString(), QString()), QStringLiteral("thNnmggU2ex3L5XXeMNfxf8Wl8STcVZTxscSFEKSxa0"));
    static const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    for (const QString &key : {QStringLiteral("k"), QStringLiteral("ключ"), QString(200, QLatin1Char('x'))})
        for (int i = 0; i < 64; ++i)
            EXPECT_TRUE(alphabet.match(SDK::HashBase64(key, QString::number(i) + QStringLiteral("?&="))).hasMatch());
}

TEST(D2LValence, SigningMatchesTheValenceClientLibrariesPublishedVector)
{
    // The vector of the public client libraries' own tests: application key "TestAppKey" over
    // "GET&/d2l/api/lp/1.0/organization/info&1318600982".
    const QString published = QStringLiteral("Ow-WGtpYff6kZBVTb4P-DYOMk43FdVVp8HtiS3nGnfY");
    EXPECT_EQ(SDK::HashBase64(QStringLiteral("TestAppKey"), QStringLiteral("GET&/d2l/api/lp/1.0/organization/info&1318600982")),
              published);
    // And the signed request builds that base string: method, path, stamp.
    SDK sdk;
    sdk.setServer(QStringLiteral("https://lms.school.edu/"));
    sdk.appID = kAppId;
    sdk.appKey = QStringLiteral("TestAppKey");
    sdk.unixSeconds = [] { return qint64(1318600982); };
    const QUrlQuery q(QUrl(sdk.CreateAuthenticatedURL(QStringLiteral("GET"), QStringLiteral("/d2l/api/lp/1.0/organization/info"),
                                                      {}, kUserId, kUserKey)));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("x_c")), published);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("x_t")), QStringLiteral("1318600982"));
}

TEST(D2LValence, AddressesAreSignedByteForByte)
{
    SDK sdk;
    sdk.setServer(QStringLiteral("https://lms.school.edu/"));
    sdk.appID = kAppId;
    sdk.appKey = kAppKey;
    sdk.unixSeconds = [] { return qint64(1700000000); };
    EXPECT_EQ(sdk.CreateAuthenticatedURL(QStringLiteral("get"), QStringLiteral("/d2l/api/LP/1.0/roles/"),
                                         {{QStringLiteral("Bookmark"), QStringLiteral("a&b= c")}}, kUserId, kUserKey),
              QStringLiteral("https://lms.school.edu:443/d2l/api/LP/1.0/roles/?x_a=") + kAppId + "&x_b=" + kUserId
                  + "&x_c=3TirJh7KdouOJrggLn6f8KjrQWYYpU5hKW8s6yh9rTo&x_d=Wowvvzbib-oFty-C4rsrH8FSGk-qpk0S5hB67XCsxEo"
                    "&x_t=1700000000&Bookmark=a%26b%3D%20c");
    sdk.setServer(QStringLiteral("http://127.0.0.1:5000"));
    EXPECT_EQ(sdk.CreateURLForAuthentication(QStringLiteral("http://127.0.0.1:5000/secret?state=ab")),
              QStringLiteral("http://127.0.0.1:5000/d2l/auth/api/token?x_a=") + kAppId
                  + "&x_b=Id1W2dd3_kqL0ppTxr2LToT6ZYDAw3CI92PbnIaRNQ4"
                    "&x_target=http%3A%2F%2F127.0.0.1%3A5000%2Fsecret%3Fstate%3Dab");
}

TEST(D2LValence, StampsFollowTheProgramsClock)
{
    fw::ScopedVirtualClock clock;
    SDK sdk;
    const qint64 start = fw::unixSecondsNow();
    EXPECT_EQ(sdk.GetAdjustedTime(), start);
    clock.advance(90 * 1000);
    sdk.timeSkew = -30;
    EXPECT_EQ(sdk.GetAdjustedTime(), start + 60);
    EXPECT_TRUE(sdk.CreateAuthenticatedURL(QStringLiteral("GET"), QStringLiteral("/p"), {}, kUserId, kUserKey)
                    .endsWith(QStringLiteral("&x_t=") + QString::number(start + 60)));
}

TEST(D2LValence, ServerComesFromTheAddressParsed)
{
    struct Case { const char *address, *scheme, *host; int port; };
    const Case cases[] = {
        {"https://httpd.school.edu/", "https", "httpd.school.edu", 443},
        {"HTTPS://Lms.School.edu", "https", "lms.school.edu", 443},
        {"http://lms.school.edu:8080/d2l/home", "http", "lms.school.edu", 8080},
        {"lms.school.edu", "http", "lms.school.edu", 80},
        {"", "http", "", 80},
    };
    for (const Case &c : cases) {
        SDK sdk;
        sdk.setServer(QString::fromLatin1(c.address));
        EXPECT_EQ(sdk.scheme, QLatin1String(c.scheme)) << c.address;
        EXPECT_EQ(sdk.host, QLatin1String(c.host)) << c.address;
        EXPECT_EQ(sdk.Port, c.port) << c.address;
    }
}

TEST(D2LValence, EachRouteSendsItsMethodPathAndBody)
{
    Fixture f;
    SDK &d = f.sdk;
    const QString u = kUserId, k = kUserKey, body = QStringLiteral("{\"Name\": \"Quiz é\"}");
    struct Case { std::function<Answer()> call; const char *method, *path; bool hasBody; QString signer; };
    const Case cases[] = {
        {[&] { return d.GetVersions(); }, "GET", "/d2l/api/versions/", false, QString()},
        {[&] { return d.GetVersions(u, k); }, "GET", "/d2l/api/versions/", false, u},
        {[&] { return d.MyEnrollments(u, k); }, "GET", "/d2l/api/lp/1.0/enrollments/myenrollments/", false, u},
        {[&] { return d.ClassList("123", u, k); }, "GET", "/d2l/api/le/1.0/123/classlist/", false, u},
        {[&] { return d.GetRoles(u, k); }, "GET", "/d2l/api/lp/1.0/roles/", false, u},
        {[&] { return d.OrganizationInfo(u, k); }, "GET", "/d2l/api/lp/1.0/organization/info", false, u},
        {[&] { return d.WhoAmI(u, k); }, "GET", "/d2l/api/lp/1.0/users/whoami", false, u},
        {[&] { return d.GetOUTypes(u, k); }, "GET", "/d2l/api/lp/1.0/outypes/", false, u},
        {[&] { return d.GetSemesterOUType(u, k); }, "GET", "/d2l/api/lp/1.0/outypes/semester", false, u},
        {[&] { return d.GetDepartmentOUType(u, k); }, "GET", "/d2l/api/lp/1.0/outypes/department", false, u},
        {[&] { return d.GetGradeObjects(); }, "GET", "/d2l/api/le/1.0/123/grades/", false, u},
        {[&] { return d.AddGradeObject(body, "123", u, k); }, "POST", "/d2l/api/le/1.0/123/grades/", true, u},
        {[&] { return d.GetGradeValue("123", "9", "45", u, k); }, "GET", "/d2l/api/le/1.0/123/grades/9/values/45", false, u},
        {[&] { return d.SetGradeValue("123", "9", "45", body, u, k); }, "PUT", "/d2l/api/le/1.0/123/grades/9/values/45", true, u},
        {[&] { return d.getRole(" 45 ", u, k); }, "GET", "/d2l/api/lp/1.0/users/45", false, u},
        {[&] { return d.getUserInfo("123", "45", u, k); }, "GET", "/d2l/api/lp/1.0/enrollments/orgUnits/123/users/45", false, u},
        {[&] { return d.getAllAssignments("123", "45"); }, "GET", "/d2l/api/le/1.0/123/grades/values/45", false, u},
        {[&] { return d.GetGradeCategory(); }, "GET", "/d2l/api/le/1.0/123/grades/", false, u},
        {[&] { return d.GetGradeValues("45"); }, "GET", "/d2l/api/le/1.0/123/grades/values/45/", false, u},
        {[&] { return d.SetGradeMaxPoints("9", body); }, "PUT", "/d2l/api/le/1.0/123/grades/9", true, u},
        {[&] { return d.GetGradeObject("9"); }, "GET", "/d2l/api/le/1.0/123/grades/9", false, u},
    };
    for (const Case &c : cases) {
        f.server.clearRequests();
        const Answer a = c.call();
        EXPECT_TRUE(a.ok()) << c.path;
        EXPECT_EQ(a.text, QStringLiteral("[]"));
        ASSERT_EQ(f.server.requests().size(), 1) << c.path;
        const RecordedRequest &r = f.server.requests().first();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.path, c.path);
        const QUrlQuery q = f.query();
        EXPECT_EQ(q.queryItemValue("x_b"), c.signer) << c.path;
        EXPECT_EQ(q.queryItems().size(), 5) << c.path; // only the signing parameters
        if (c.hasBody) {
            EXPECT_EQ(r.body, body.toUtf8());
            EXPECT_EQ(r.header("Content-Type"), "application/json");
            EXPECT_EQ(r.header("Content-Length"), QByteArray::number(body.toUtf8().size())); // bytes, not letters
        } else {
            EXPECT_TRUE(r.body.isEmpty());
            EXPECT_TRUE(r.header("Content-Type").isNull()) << c.path;
        }
    }
    // GetVersions signs with a user key of one blank, not an empty one.
    f.server.clearRequests();
    (void)d.GetVersions();
    const QString stamp = f.query().queryItemValue("x_t");
    EXPECT_EQ(f.query().queryItemValue("x_d"), SDK::HashBase64(QStringLiteral(" "), "GET&/d2l/api/versions/&" + stamp));
    // Only the maximum-points change trims the chosen course's id.
    f.course = QStringLiteral(" 123 ");
    f.server.clearRequests();
    (void)d.SetGradeMaxPoints(QStringLiteral("9"), body);
    EXPECT_EQ(f.server.requests().first().path, "/d2l/api/le/1.0/123/grades/9");
    // The bookmark of a further page follows the signing parameters, encoded.
    f.server.clearRequests();
    (void)d.MyEnrollments(u, k, {{QStringLiteral("Bookmark"), QStringLiteral("12&x")}});
    EXPECT_TRUE(f.server.requests().first().query.endsWith("&Bookmark=12%26x"));
}

TEST(D2LValence, ClockSkewAnswersAreFollowedThenGivenUp)
{
    Fixture f;
    int skewAnswers = 1;
    f.server.setHandler([&](const RecordedRequest &) {
        if (skewAnswers-- > 0)
            return Reply::text(403, "Timestamp out of range\r\n 1700000600 \n");
        return Reply::text(200, "[]");
    });
    Answer a = f.sdk.GetRoles(kUserId, kUserKey);
    EXPECT_EQ(a.text, QStringLiteral("[]"));
    ASSERT_EQ(f.server.requests().size(), 2);
    EXPECT_EQ(f.query(0).queryItemValue("x_t"), QStringLiteral("1700000000"));
    EXPECT_EQ(f.query(1).queryItemValue("x_t"), QStringLiteral("1700000600"));
    EXPECT_EQ(f.query(1).queryItemValue("x_c"), SDK::HashBase64(kAppKey, "GET&/d2l/api/lp/1.0/roles/&1700000600"));
    // The skew stays with the client for later calls.
    f.server.clearRequests();
    (void)f.sdk.ClassList(QStringLiteral("123"), kUserId, kUserKey);
    EXPECT_EQ(f.query(0).queryItemValue("x_t"), QStringLiteral("1700000600"));
    EXPECT_EQ(f.query(0).queryItemValue("x_d"), QStringLiteral("j5dnBjiC-7yu2eV2uKAEEzvdjSsmszBemo1GBV1eApo"));

    // Four skew answers in a row: the client's own words, and no fifth request.
    f.server.clearRequests();
    skewAnswers = 100;
    a = f.sdk.GetRoles(kUserId, kUserKey);
    EXPECT_EQ(a.text, SDK::tooManySkewErrors);
    EXPECT_FALSE(a.ok());
    EXPECT_EQ(f.server.requests().size(), 4);
}

TEST(D2LValence, OnlyTheSkewWordsWithATimeAreASkewAnswer)
{
    struct Case { const char *answer; bool skew; };
    const Case cases[] = {
        {"Timestamp out of range 1700000100", true},
        {"  timestamp OUT OF RANGE\n\t1700000100\n", true},
        {"<p>\nTimestamp out of range\n1700000100\n</p>", true}, // lines of their own
        {"Timestamp out of range", false},
        {"Timestamp out of range -5", false},
        {"Timestamp out of range 17000x", false},
        {"Error: Timestamp out of range 1700000100", false},
        {"Timestamp out of range 99999999999999999999999", false},
    };
    for (const Case &c : cases) {
        SDK sdk;
        sdk.unixSeconds = [] { return qint64(1700000000); };
        EXPECT_EQ(sdk.SkewDetected(QString::fromLatin1(c.answer)), c.skew) << c.answer;
        EXPECT_EQ(sdk.timeSkew, c.skew ? 100 : 0) << c.answer;
    }
}

TEST(D2LValence, ErrorAnswersAndFailedConnectionsComeBackAsText)
{
    Fixture f;
    f.server.setHandler([](const RecordedRequest &) { return Reply::text(404, "Not Found"); });
    Answer a = f.sdk.GetGradeValues(QStringLiteral("45"));
    EXPECT_EQ(a.text, QStringLiteral("Not Found"));
    EXPECT_EQ(a.status, 404);
    EXPECT_FALSE(a.ok());

    f.sdk.Port = testserver::closedLoopbackPort();
    a = f.sdk.GetRoles(kUserId, kUserKey);
    EXPECT_TRUE(a.text.isEmpty());
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.error, fw::net::TransportError::CouldNotConnect);
    EXPECT_EQ(f.sdk.requestsSent(), 1);
}

TEST(D2LValence, SignedRequestsNeverGoInTheClearToAnotherHost)
{
    SDK sdk;
    sdk.setServer(QStringLiteral("http://lms.school.invalid"));
    sdk.appID = kAppId;
    sdk.appKey = kAppKey;
    const Answer a = sdk.GetRoles(kUserId, kUserKey);
    EXPECT_EQ(a.error, fw::net::TransportError::InsecureCredential);
    EXPECT_TRUE(a.text.isEmpty());
}

TEST(D2LValence, TheHighestOfferedVersionThatFitsIsChosen)
{
    const struct { const char *product; QStringList offered; const char *chosen; } cases[] = {
        {"lp", {"1.0", "1.9", "1.10", "1.53", "1.54"}, "1.53"}, // by number, not by text; 1.54 is not known to fit
        {"le", {"1.92", "1.93", "2.0"}, "1.92"},
        {"LE", {" 1.5 ", "01.07"}, "1.7"},
        {"lp", {"1.0"}, "1.0"},
        {"lp", {"2.0", "1.x", "", "1.1.1"}, ""},
        {"ep", {"1.0"}, ""}, // a product this client never asks
        {"lp", {}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SDK::chooseVersion(QLatin1String(c.product), c.offered), QLatin1String(c.chosen)) << c.offered.join(u',').toStdString();
}

TEST(D2LValence, FirstNameFromDisplayNameWords)
{
    struct Case { QStringList words; const char *first; };
    const Case cases[] = {
        {{"Ann", "Lee"}, "Ann"},
        {{"Mary", "Ann", "Lee"}, "Mary"},
        {{"Mary", "Ann", "de", "Lee"}, "Mary Ann"},
        {{"D'Arcy", "Lee"}, "DArcy"},
        {{"Solo"}, "Solo"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(D2LValence::getFirstName(c.words), QLatin1String(c.first));
}

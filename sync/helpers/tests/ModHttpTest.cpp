#include "sync/helpers/ModHttp.h"

#include "framework/net/Encoding.h"
#include "tools/testserver/FakeCourseServer.h"

#include <QtGlobal>

#include <gtest/gtest.h>

using namespace pontivo;
using fw::net::FormFields;
using fw::net::HttpResponse;
using fw::net::TransportError;
using testserver::FakeCourseServer;
using testserver::Reply;

namespace {

const testserver::SharedTestCa &tls()
{
    return testserver::sharedTestCa();
}

// Everything the program writes to Qt's message log while it lives.
class LogCapture
{
public:
    LogCapture() { s_text.clear(); m_old = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(m_old); }
    static const QString &text() { return s_text; }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { s_text += message + u'\n'; }
    static inline QString s_text;
    QtMessageHandler m_old = nullptr;
};

Reply withLink(const QByteArray &body, const QByteArray &link)
{
    Reply r = Reply::text(200, body);
    r.headers.append({"Link", link});
    return r;
}

modHttp makeHttp(QStringList *statusLines = nullptr)
{
    HttpSettings s;
    s.caFile = tls().caFile;
    s.timeoutSeconds = 1;
    if (statusLines)
        s.pageStatus = [statusLines](const QString &line) { statusLines->append(line); };
    return modHttp(s);
}

} // namespace

TEST(ModHttp, FormPostsCarryTheirFields)
{
    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    server.script("POST", "/svc", Reply::text(200, "TRUE"));
    modHttp http = makeHttp();
    HttpResponse outcome;
    EXPECT_EQ(http.putData("  ann ", " pw ", " " + server.url("/svc"), "   ", true, &outcome), "TRUE");
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(fw::net::formDecode(server.requests().last().body),
              (FormFields{{"_login", "ann"}, {"_password", " pw "}, {"_method", "GET"}}));
    EXPECT_EQ(server.requests().last().method, "POST");

    http.putData("ann", "pw", server.url("/svc"), " <x/> ", false);
    EXPECT_EQ(fw::net::formDecode(server.requests().last().body),
              (FormFields{{"_login", "ann"}, {"_password", "pw"}, {"_method", "POST"}, {"_xml", "<x/>"}}));

    fw::Dictionary fields{{"course_id", "a&b=c d"}, {"name", QString::fromUtf8("Zoë")}};
    http.putData_Canvas(fields, server.url("/svc"), "  t0k  ");
    EXPECT_EQ(server.requests().last().header("Authorization"), "Bearer t0k");
    EXPECT_EQ(fw::net::formDecode(server.requests().last().body),
              (FormFields{{"course_id", "a&b=c d"}, {"name", QString::fromUtf8("Zoë")}}));
}

// A Link value naming `next` (and `last` when given) as Canvas writes them.
QByteArray links(const QString &next, const QString &last = {})
{
    QByteArray v = "<" + next.toUtf8() + ">; rel=\"next\"";
    if (!last.isEmpty())
        v += ",<" + last.toUtf8() + ">; rel=\"last\"";
    return v;
}

TEST(ModHttp, CanvasGetFollowsEachNextLinkAsGivenOverTlsOnly)
{
    // Bookmark pages with no "last" (enrolments), numbered pages with and without it.
    const struct { const char *name; QString page2, page3; bool last; QStringList status; } cases[] = {
        {"bookmark", "page=bookmark:WyJTdHVkZW50IiwyMDEwXQ&per_page=10", "page=bookmark:WyJTdHVkZW50IiwyMDIwXQ&per_page=10",
         false, {"getting: page 2", "getting: page 3"}},
        {"numbered", "page=2&per_page=10", "page=3&per_page=10", true, {"getting: page 2 of 3", "getting: page 3 of 3"}},
        {"numbered, no last", "page=2&per_page=10", "page=3&per_page=10", false, {"getting: page 2", "getting: page 3"}},
    };
    for (const auto &c : cases) {
        for (bool overTls : {true, false}) {
            std::unique_ptr<FakeCourseServer> server = overTls ? std::make_unique<FakeCourseServer>(tls().ca)
                                                               : std::make_unique<FakeCourseServer>();
            ASSERT_TRUE(server->start());
            const QString base = server->url("/api/v1/courses/7/enrollments");
            const QString last = c.last ? base + "?" + c.page3 : QString();
            server->script("GET", "/api/v1/courses/7/enrollments",
                           {withLink("[p1]", links(base + "?" + c.page2, last)), withLink("  ", links(base + "?" + c.page3, last)),
                            Reply::text(200, "[p3]")});
            QStringList status;
            modHttp http = makeHttp(&status);
            http.pagedData = {"stale"};
            const QString result = http.getHttpRequest_Canvas(fw::Dictionary{{"Authorization", "  Bearer t0k "}},
                                                              base + "?per_page=10");
            if (!overTls) {
                EXPECT_EQ(result, "[p1]") << c.name;
                EXPECT_TRUE(http.pagedData.isEmpty()) << c.name;
                EXPECT_EQ(server->requests().size(), 1) << c.name;
                continue;
            }
            EXPECT_EQ(result, "paged") << c.name;
            EXPECT_EQ(http.pagedData, (QStringList{"[p1]", "[p3]"})) << c.name;
            EXPECT_EQ(status, c.status) << c.name;
            const auto got = server->requests();
            ASSERT_EQ(got.size(), 3) << c.name;
            EXPECT_EQ(got[0].query, "per_page=10") << c.name;
            EXPECT_EQ(QString::fromUtf8(got[1].query), c.page2) << c.name;
            EXPECT_EQ(QString::fromUtf8(got[2].query), c.page3) << c.name;
            for (const auto &r : got)
                EXPECT_EQ(r.header("Authorization"), "Bearer t0k") << c.name;
        }
    }
}

TEST(ModHttp, ABlankBeforeTheSchemeMeansNoPaging)
{
    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    server.script("GET", "/c", withLink("[first]", links(server.url("/c?page=2&per_page=10"))));
    modHttp http = makeHttp();
    EXPECT_EQ(http.getHttpRequest_Canvas({}, " " + server.url("/c")), "[first]");
    EXPECT_TRUE(http.pagedData.isEmpty());
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(ModHttp, LinkHeaderReading)
{
    const struct { QString link; QString next; QString last; int entries; } cases[] = {
        {"", "", "", 0},
        {"<https://h/x?page=1&per_page=10>; rel=\"current\"", "", "", 1},
        {"<https://h/x?page=bookmark:Wy,J9>; rel=\"current\",<https://h/x?page=bookmark:WzJd>; rel=\"next\","
         "<https://h/x?page=first>; rel=\"first\"",
         "https://h/x?page=bookmark:WzJd", "", 3},
        {"<https://h/x?page=2>;rel=next, <https://h/x?page=9>; REL=\"prev last\"; title=\"a, b\"", "https://h/x?page=2",
         "https://h/x?page=9", 2},
        {"<https://h/x?page=2>; rel=\"nextish\"", "", "", 1},
    };
    for (const auto &c : cases) {
        const LinkRelations r = readLinkHeader(c.link);
        EXPECT_EQ(r.next, c.next) << c.link.toStdString();
        EXPECT_EQ(r.last, c.last) << c.link.toStdString();
        EXPECT_EQ(r.entries, c.entries) << c.link.toStdString();
    }
}

TEST(ModHttp, APagingThatCannotBeFollowedWholeGivesNothing)
{
    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    const QString base = server.url("/c");
    const struct { const char *name; QList<Reply> replies; int requests; int status; } cases[] = {
        {"another server", {withLink("[p1]", links("https://lms.example.invalid/c?page=2"))}, 1, 200},
        {"back to page 1", {withLink("[p1]", links(base + "?page=2")), withLink("[p2]", links(base))}, 2, 200},
        {"a page refused", {withLink("[p1]", links(base + "?page=2")), Reply::text(500, "{\"errors\":[]}")}, 2, 500},
    };
    for (const auto &c : cases) {
        const qsizetype before = server.requests().size();
        server.script("GET", "/c", c.replies);
        modHttp http = makeHttp();
        HttpResponse outcome;
        EXPECT_EQ(http.getHttpRequest_Canvas({}, base, &outcome), "") << c.name;
        EXPECT_FALSE(outcome.succeeded()) << c.name;
        EXPECT_EQ(outcome.status, c.status) << c.name;
        EXPECT_TRUE(http.pagedData.isEmpty()) << c.name;
        EXPECT_EQ(server.requests().size() - before, c.requests) << c.name;
    }
}

TEST(ModHttp, AnswersPastTheSizeOrTimeLimitsEndTheCall)
{
    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    Reply endless = Reply::text(200, "<row/>");
    endless.endless = true;
    server.script("POST", "/svc", endless);
    Reply drip = Reply::text(200, "<r/>");
    drip.endless = true;
    drip.dripBytes = 2;
    drip.dripIntervalMs = 50;
    server.script("POST", "/drip", drip);
    // Three pages of 400 bytes: each fits, all of them do not.
    const QList<Reply> pages = {withLink(QByteArray(400, 'p'), links(server.url("/c?page=2"))),
                                withLink(QByteArray(400, 'q'), links(server.url("/c?page=3"))),
                                Reply::text(200, QByteArray(400, 'r'))};
    server.script("GET", "/c", pages);

    modHttp http = makeHttp();
    http.settings().maxAnswerBytes = 1000;
    http.settings().deadlineSeconds = 1; // below the time-out: the time-out wins (1 s here)
    HttpResponse outcome;
    EXPECT_EQ(http.putData("ann", "pw", server.url("/svc"), "", false, &outcome).size(), 1000);
    EXPECT_EQ(outcome.error, TransportError::TooLarge);
    http.putData("ann", "pw", server.url("/drip"), "", false, &outcome);
    EXPECT_EQ(outcome.error, TransportError::TimedOut);

    EXPECT_EQ(http.getHttpRequest_Canvas({}, server.url("/c"), &outcome), "");
    EXPECT_EQ(outcome.error, TransportError::TooLarge);
    EXPECT_TRUE(http.pagedData.isEmpty());
    EXPECT_EQ(server.requestsTo("/c").size(), 3);
    http.settings().maxAnswerBytes = 1200;
    server.script("GET", "/c", pages);
    EXPECT_EQ(http.getHttpRequest_Canvas({}, server.url("/c"), &outcome), "paged");
    EXPECT_EQ(http.pagedData.size(), 3);
}

TEST(ModHttp, GradePutArrivesIntact)
{
    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    server.script("PUT", "/api/v1/courses/1/assignments/2/submissions/3", Reply::text(200, "{\"ok\":1}"));
    modHttp http = makeHttp();
    fw::Dictionary fields{{"submission[posted_grade]", QString::fromUtf8("9 & = é")}};
    const QString url = server.url("/api/v1/courses/1/assignments/2/submissions/3");
    EXPECT_EQ(http.putData_Canvas_postGrade(fields, "  " + url + " ", " tok "), "{\"ok\":1}");
    const auto got = server.requests().last();
    EXPECT_EQ(got.method, "PUT");
    EXPECT_EQ(got.header("Authorization"), "Bearer tok");
    EXPECT_EQ(got.header("Host"), getHostName(url).toUtf8());
    EXPECT_EQ(got.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(got.header("Content-Length").toLongLong(), got.body.size());
    EXPECT_EQ(fw::net::formDecode(got.body), (FormFields{{"submission[posted_grade]", QString::fromUtf8("9 & = é")}}));
}

TEST(ModHttp, BlankIsAnAnswerOnlyAfterA2xxExchange)
{
    FakeCourseServer server;
    ASSERT_TRUE(server.start());
    server.script("POST", "/empty", Reply::text(200, ""));
    server.script("POST", "/error", Reply::text(500, ""));
    Reply late = Reply::text(200, "late");
    late.delayMs = 4000;
    server.script("POST", "/late", late);
    modHttp http = makeHttp();
    const struct { QString url; bool succeeded; } cases[] = {
        {server.url("/empty"), true},
        {server.url("/error"), false},
        {server.url("/late"), false},
        {QStringLiteral("http://127.0.0.1:%1/x").arg(testserver::closedLoopbackPort()), false},
    };
    for (const auto &c : cases) {
        HttpResponse outcome;
        EXPECT_EQ(http.putData("ann", "pw", c.url, "<grades/>", false, &outcome), "") << c.url.toStdString();
        EXPECT_EQ(outcome.succeeded(), c.succeeded) << c.url.toStdString();
    }
}

TEST(ModHttp, CredentialsNeverGoToAPlainHttpHostAndNeverReachTheLog)
{
    LogCapture log;
    modHttp http = makeHttp();
    HttpResponse outcome;
    EXPECT_EQ(http.putData("ann", "s3cret-pw", " http://lms.example.invalid/svc", "", false, &outcome), "");
    EXPECT_EQ(outcome.error, TransportError::InsecureCredential);
    http.putData_Canvas_postGrade({}, "http://lms.example.invalid/api", "t0ken-xyz", &outcome);
    EXPECT_EQ(outcome.error, TransportError::InsecureCredential);
    http.putData(fw::Dictionary{{"ssoKey", "k3y-abc"}}, "http://lms.example.invalid/svc", &outcome);
    EXPECT_EQ(outcome.error, TransportError::InsecureCredential);
    http.getHttpRequest_Canvas(fw::Dictionary{{"Authorization", "Bearer t0ken-xyz"}}, "http://lms.example.invalid/a", &outcome);
    EXPECT_EQ(outcome.error, TransportError::InsecureCredential);

    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    http.putData("ann", "s3cret-pw", server.url("/nothing"), "", false);
    for (const char *secret : {"s3cret-pw", "t0ken-xyz", "k3y-abc"})
        EXPECT_FALSE(log.text().contains(QString::fromLatin1(secret))) << secret;
}

TEST(ModHttp, HostNameAndStartsWith)
{
    EXPECT_EQ(getHostName("https://canvas.example.edu:8443/api/v1/x"), "canvas.example.edu:8443");
    EXPECT_EQ(getHostName("HTTP://host.example/a"), "host.example");
    EXPECT_TRUE(startsWith("INVALID TOKEN given", "Invalid token"));
    EXPECT_TRUE(startsWith("{}", "{"));
    EXPECT_FALSE(startsWith("", "{"));
    EXPECT_TRUE(startsWith("", ""));
}

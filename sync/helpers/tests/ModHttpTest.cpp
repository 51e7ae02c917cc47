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

TEST(ModHttp, CanvasGetPagesByLinkHeaderOverTlsOnly)
{
    const QByteArray link = "<https://h/api/v1/courses?page=1&per_page=10>; rel=\"current\","
                            "<https://h/api/v1/courses?page=2&per_page=10>; rel=\"next\","
                            "<https://h/api/v1/courses?page=1&per_page=10>; rel=\"first\","
                            "<https://h/api/v1/courses?page=3&per_page=10>; rel=\"last\"";
    for (bool overTls : {true, false}) {
        std::unique_ptr<FakeCourseServer> server = overTls ? std::make_unique<FakeCourseServer>(tls().ca)
                                                           : std::make_unique<FakeCourseServer>();
        ASSERT_TRUE(server->start());
        server->script("GET", "/api/v1/courses", {withLink("[first]", link), Reply::text(200, "[p1]"), Reply::text(200, "  "),
                                                  Reply::text(200, "[p3]")});
        QStringList status;
        modHttp http = makeHttp(&status);
        http.pagedData = {"stale"};
        const QString result = http.getHttpRequest_Canvas(fw::Dictionary{{"Authorization", "  Bearer t0k "}},
                                                          server->url("/api/v1/courses"));
        if (!overTls) {
            EXPECT_EQ(result, "[first]");
            EXPECT_TRUE(http.pagedData.isEmpty());
            EXPECT_EQ(server->requests().size(), 1);
            continue;
        }
        EXPECT_EQ(result, "paged");
        EXPECT_EQ(http.pagedData, (QStringList{"[p1]", "[p3]"}));
        EXPECT_EQ(status, (QStringList{"getting: page 1 of 3", "getting: page 2 of 3", "getting: page 3 of 3"}));
        const auto got = server->requests();
        ASSERT_EQ(got.size(), 4);
        EXPECT_EQ(got[1].query, "page=1&per_page=10");
        EXPECT_EQ(got[3].query, "page=3&per_page=10");
        for (const auto &r : got)
            EXPECT_EQ(r.header("Authorization"), "Bearer t0k");
    }
}

TEST(ModHttp, ABlankBeforeTheSchemeMeansNoPaging)
{
    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    server.script("GET", "/c", withLink("[first]", "<https://h/c?page=1&per_page=10>; rel=\"first\","
                                                   "<https://h/c?page=2&per_page=10>; rel=\"last\""));
    modHttp http = makeHttp();
    EXPECT_EQ(http.getHttpRequest_Canvas({}, " " + server.url("/c")), "[first]");
    EXPECT_TRUE(http.pagedData.isEmpty());
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(ModHttp, LinkHeadersThatDoNotPage)
{
    const struct { QString link; double count; double size; } cases[] = {
        {"", 1, 10}, // one empty entry
        {"<https://h/x?page=1&per_page=10>; rel=\"current\"", 1, 10},
        {"<https://h/x?page=1&per_page=10>; rel=\"current\",<https://h/x?page=1&per_page=50>; rel=\"last\"", 1, 50},
        {"<https://h/x>; rel=\"a\",<https://h/y>; rel=\"b\"", 0, 10},
    };
    for (const auto &c : cases) {
        const LinkPages p = readLinkPages(c.link);
        EXPECT_EQ(p.pageCount, c.count) << c.link.toStdString();
        EXPECT_EQ(p.pageSize, c.size) << c.link.toStdString();
    }
}

TEST(ModHttp, PageCountPastTheCapIsAnError)
{
    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    server.script("GET", "/c", withLink("{}", "<https://h/c?page=1&per_page=10>; rel=\"first\","
                                              "<https://h/c?page=99999999&per_page=10>; rel=\"last\""));
    modHttp http = makeHttp();
    HttpResponse outcome;
    EXPECT_EQ(http.getHttpRequest_Canvas({}, server.url("/c"), &outcome), "");
    EXPECT_NE(outcome.error, TransportError::None);
    EXPECT_EQ(server.requests().size(), 1);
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
    const QList<Reply> pages = {withLink("[first]", "<https://h/c?page=1&per_page=10>; rel=\"first\","
                                                    "<https://h/c?page=3&per_page=10>; rel=\"last\""),
                                Reply::text(200, QByteArray(400, 'p'))};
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
    EXPECT_EQ(server.requestsTo("/c").size(), 4);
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

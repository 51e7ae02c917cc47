#include "framework/net/HttpClient.h"
#include "framework/net/Encoding.h"
#include "tools/testserver/FakeCourseServer.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace fw::net;
using testserver::FakeCourseServer;
using testserver::Reply;
using testserver::TestCa;

namespace {

const testserver::SharedTestCa &tls()
{
    return testserver::sharedTestCa();
}

} // namespace

TEST(HttpClient, FormPostArrivesWithItsFieldsAndHeadersOverVerifiedTls)
{
    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    server.script("POST", "/svc", Reply::text(200, "TRUE"));
    HttpClient client;
    client.setCaFile(tls().caFile);
    HttpRequest r = HttpRequest::formPost("  " + server.url("/svc") + " ", formEncode({{"_login", "ann"}, {"_password", " p&w "}}));
    r.carriesCredential = true;
    r.setHeader("X-Extra", "one");
    const HttpResponse answer = client.sendAndWait(r);
    ASSERT_TRUE(answer.succeeded()) << answer.errorText.toStdString();
    EXPECT_EQ(answer.body, "TRUE");
    EXPECT_EQ(answer.header("content-length"), "4");
    ASSERT_EQ(server.requests().size(), 1);
    const auto &got = server.requests().first();
    EXPECT_TRUE(got.tls);
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(got.header("x-extra"), "one");
    EXPECT_EQ(formDecode(got.body), (FormFields{{"_login", "ann"}, {"_password", " p&w "}}));
}

TEST(HttpClient, PutSendsMethodDeclaredSizeAndBody)
{
    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    server.script("PUT", "/api/v1/x", Reply::text(200, "{}"));
    HttpClient client;
    client.setCaFile(tls().caFile);
    HttpRequest r;
    r.method = "PUT";
    r.url = server.url("/api/v1/x");
    r.body = QByteArray(5000, 'b'); // more than one read of the client
    r.hasBody = true;
    const HttpResponse answer = client.sendAndWait(r);
    ASSERT_TRUE(answer.succeeded()) << answer.errorText.toStdString();
    const auto &got = server.requests().first();
    EXPECT_EQ(got.method, "PUT");
    EXPECT_EQ(got.header("Content-Length"), "5000");
    EXPECT_EQ(got.body, r.body);
    EXPECT_TRUE(got.header("Expect").isEmpty());
}

TEST(HttpClient, TransportFailuresAreNotAnswers)
{
    TestCa otherCa(QStringLiteral("Someone else"));
    FakeCourseServer foreign(otherCa);
    ASSERT_TRUE(foreign.start());
    FakeCourseServer slow;
    ASSERT_TRUE(slow.start());
    Reply late = Reply::text(200, "late");
    late.delayMs = 3000;
    slow.script("GET", "/late", late);
    Reply silent;
    silent.noAnswer = true;
    slow.script("GET", "/silent", silent);
    Reply stalls = Reply::text(200, QByteArray(100, 'x'));
    stalls.stallAfterBytes = 10;
    slow.script("GET", "/stall", stalls);

    HttpClient client;
    client.setCaFile(tls().caFile);
    const struct { QString url; TransportError error; } cases[] = {
        {foreign.url("/"), TransportError::Tls},
        {QStringLiteral("http://127.0.0.1:%1/").arg(testserver::closedLoopbackPort()), TransportError::CouldNotConnect},
        {slow.url("/late"), TransportError::TimedOut},
        {slow.url("/silent"), TransportError::TimedOut},
        {slow.url("/stall"), TransportError::TimedOut},
        {QStringLiteral("ftp://127.0.0.1/x"), TransportError::InvalidUrl},
        {QStringLiteral("file:///etc/passwd"), TransportError::InvalidUrl},
    };
    for (const auto &c : cases) {
        HttpRequest r;
        r.url = c.url;
        r.stallTimeoutSeconds = 1;
        r.connectTimeoutSeconds = 1;
        const HttpResponse answer = client.sendAndWait(r);
        EXPECT_EQ(answer.error, c.error) << c.url.toStdString() << ": " << answer.errorText.toStdString();
        EXPECT_FALSE(answer.completed());
        EXPECT_FALSE(answer.succeeded());
    }
    EXPECT_TRUE(foreign.requests().isEmpty());
}

TEST(HttpClient, ErrorStatusWithEmptyBodyIsCompletedButNotSucceeded)
{
    FakeCourseServer server;
    ASSERT_TRUE(server.start());
    server.script("GET", "/x", Reply::text(500, {}));
    HttpClient client;
    HttpRequest r;
    r.url = server.url("/x");
    const HttpResponse answer = client.sendAndWait(r);
    EXPECT_TRUE(answer.completed());
    EXPECT_FALSE(answer.succeeded());
    EXPECT_EQ(answer.status, 500);
    EXPECT_TRUE(answer.body.isEmpty());
}

TEST(HttpClient, CredentialNeverTravelsOverPlainHttpToAnotherHost)
{
    HttpClient client;
    HttpRequest bearer;
    bearer.url = QStringLiteral("http://grades.example.invalid/api");
    bearer.setHeader("Authorization", "Bearer t0ken");
    EXPECT_EQ(client.sendAndWait(bearer).error, TransportError::InsecureCredential);

    HttpRequest form = HttpRequest::formPost(QStringLiteral("HTTP://grades.example.invalid/x"), "_password=x");
    form.carriesCredential = true;
    EXPECT_EQ(client.sendAndWait(form).error, TransportError::InsecureCredential);
}

TEST(HttpClient, RedirectsAreBoundedAndStayOnHttps)
{
    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    FakeCourseServer plain;
    ASSERT_TRUE(plain.start());
    auto redirect = [](int status, const QString &to) {
        Reply r = Reply::text(status, {});
        r.headers.append({"Location", to.toUtf8()});
        return r;
    };
    server.script("POST", "/a", redirect(303, "/b"));
    server.script("GET", "/b", Reply::text(200, "at b"));
    server.script("GET", "/loop", redirect(302, "/loop"));
    server.script("GET", "/down", redirect(302, plain.url("/x")));
    server.script("GET", "/away", redirect(307, QStringLiteral("https://localhost:%1/b").arg(server.server().serverPort())));
    plain.script("GET", "/x", Reply::text(200, "plain"));

    HttpClient client;
    client.setCaFile(tls().caFile);
    HttpRequest post = HttpRequest::formPost(server.url("/a"), "k=v");
    HttpResponse answer = client.sendAndWait(post);
    EXPECT_EQ(answer.body, "at b");
    EXPECT_EQ(server.requests().last().method, "GET");

    HttpRequest loop;
    loop.url = server.url("/loop");
    loop.maxRedirects = 3;
    EXPECT_EQ(client.sendAndWait(loop).error, TransportError::TooManyRedirects);
    EXPECT_EQ(server.requestsTo("/loop").size(), 4);

    HttpRequest down;
    down.url = server.url("/down");
    EXPECT_EQ(client.sendAndWait(down).error, TransportError::RedirectRefused);
    EXPECT_TRUE(plain.requests().isEmpty());

    HttpRequest away;
    away.url = server.url("/away");
    away.setHeader("Authorization", "Bearer t0ken");
    EXPECT_EQ(client.sendAndWait(away).error, TransportError::RedirectRefused);
    away.headers.clear();
    EXPECT_EQ(client.sendAndWait(away).body, "at b"); // no credential: another host is fine
}

TEST(HttpClient, SendCallsBackFromTheEventLoopAndRequestsRunTogether)
{
    FakeCourseServer server;
    ASSERT_TRUE(server.start());
    Reply slow = Reply::text(200, "slow");
    slow.delayMs = 200;
    server.script("GET", "/slow", slow);
    server.script("GET", "/fast", Reply::text(200, "fast"));
    HttpClient client;
    QList<QByteArray> order;
    QEventLoop loop;
    bool calledInside = true;
    for (const char *path : {"/slow", "/fast"}) {
        HttpRequest r;
        r.url = server.url(QString::fromLatin1(path));
        client.send(r, [&](const HttpResponse &a) {
            order.append(a.body);
            if (order.size() == 2)
                loop.quit();
        });
    }
    calledInside = !order.isEmpty();
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(calledInside);
    EXPECT_EQ(order, (QList<QByteArray>{"fast", "slow"}));
    EXPECT_EQ(client.pendingCount(), 0);
}

/*
 * Runs HttpClient against scripted local servers and checks both sides of each exchange: the
 * response the caller gets and the requests the server recorded. An empty record is the proof that
 * a refused call sent nothing. The tests keep two questions apart, whether an answer arrived whole
 * (completed) and whether its status was good (succeeded), and check the exact TransportError for
 * each way of failing. Time limits are set to one second where a timeout is expected, and upper
 * bounds on elapsed time show which limit ended the call.
 */
#include "framework/net/HttpClient.h"
#include "framework/net/Encoding.h"
#include "tools/testserver/FakeCourseServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace fw::net;
using testserver::FakeCourseServer;
using testserver::Reply;
using testserver::TestCa;

namespace {

// One test CA serves the whole program: a server is given its ca, a client its caFile, and only
// such a pair can complete a TLS connection.
const testserver::SharedTestCa &tls()
{
    return testserver::sharedTestCa();
}

} // namespace

// The URL is padded with blanks, which must not spoil the request. The blanks and the "&" in the
// password, by contrast, belong to the value and must arrive unchanged.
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
    // Asked for in lower case on purpose: header names match whatever their case, here and in the
    // server's record below.
    EXPECT_EQ(answer.header("content-length"), "4");
    // ASSERT rather than EXPECT, because first() on an empty list would crash the test program.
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
    // libcurl can add "Expect: 100-continue" to an upload by itself and then hold the body back
    // for an interim answer; this pins that the client sends no such header.
    EXPECT_TRUE(got.header("Expect").isEmpty());
}

// Each case must end with its own error and count as neither completed nor succeeded, even
// "/stall", where the status and the first 10 of 100 bytes do arrive.
TEST(HttpClient, TransportFailuresAreNotAnswers)
{
    // A valid certificate from a CA the client was not told to trust, so the handshake has to
    // fail.
    TestCa otherCa(QStringLiteral("Someone else"));
    FakeCourseServer foreign(otherCa);
    ASSERT_TRUE(foreign.start());
    FakeCourseServer slow;
    ASSERT_TRUE(slow.start());
    Reply late = Reply::text(200, "late");
    // Three times the 1 s stall limit set below, so the answer exists but comes too late.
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
    // The handshake fails before any HTTP is sent, so the server with the foreign certificate has
    // seen no request.
    EXPECT_TRUE(foreign.requests().isEmpty());
}

// A CA file to trust that cannot serve is named as such, never taken for a server whose
// certificate failed; nothing reaches the server.
TEST(HttpClient, AnUnusableCaFileIsNamedAndNothingIsSent)
{
    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    server.script("GET", "/", Reply::text(200, "hello"));
    const QTemporaryDir dir;
    // The folder "gone" does not exist either.
    const QString missing = dir.filePath(QStringLiteral("gone/test-ca.pem"));
    const QString empty = dir.filePath(QStringLiteral("empty.pem"));
    // Opening for writing creates the file, and the temporary QFile closes it at once, which
    // leaves a file of zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    const struct
    {
        QString caFile;
        const char *says;
    } cases[] = {
        {missing, "is missing"},
        {dir.path(), "is not a file"},
        {empty, "holds no certificate that can be read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caFile.toStdString());
        HttpClient client;
        client.setCaFile(c.caFile);
        HttpRequest r;
        r.url = server.url("/");
        const HttpResponse answer = client.sendAndWait(r);
        EXPECT_EQ(answer.error, TransportError::Tls);
        EXPECT_EQ(answer.unreadableCaFile, c.caFile);
        EXPECT_TRUE(answer.errorText.contains(u'"' + c.caFile + u'"')) << answer.errorText.toStdString();
        EXPECT_TRUE(answer.errorText.contains(QString::fromUtf8(c.says))) << answer.errorText.toStdString();
    }
    EXPECT_TRUE(server.requests().isEmpty());
    // Plain http never reads the CA file.
    HttpClient plain;
    plain.setCaFile(missing);
    FakeCourseServer open;
    ASSERT_TRUE(open.start());
    open.script("GET", "/", Reply::text(200, "hello"));
    HttpRequest r;
    r.url = open.url("/");
    EXPECT_TRUE(plain.sendAndWait(r).succeeded());
}

TEST(HttpClient, ASilentServerIsGivenUpAtTheStallLimit)
{
    // Connected at once, then nothing: the connect time must not be added to the stall time.
    FakeCourseServer slow;
    ASSERT_TRUE(slow.start());
    Reply silent;
    silent.noAnswer = true;
    slow.script("POST", "/silent", silent);
    HttpClient client;
    HttpRequest r = HttpRequest::formPost(slow.url("/silent"), "a=1");
    r.stallTimeoutSeconds = 1;
    // Far from the stall time: were the connect time added to it, curl's own low-speed check
    // would end the call first, at 4 s, with a message of its own.
    r.connectTimeoutSeconds = 5;
    QElapsedTimer took;
    took.start();
    const HttpResponse answer = client.sendAndWait(r);
    EXPECT_EQ(answer.error, TransportError::TimedOut);
    // The client's own wording, which shows that its watchdog ended the call and not curl's
    // low-speed check.
    EXPECT_TRUE(answer.errorText.contains(QStringLiteral("no data for 1 seconds"))) << answer.errorText.toStdString();
    // The 3 s bound lies between the expected end and the 4 s at which curl's check would step in.
    EXPECT_LT(took.elapsed(), 3000); // 1.2 to 1.4 s (the watchdog looks every 200 ms)
}

// A 500 is still an answer: completed() speaks of the transport only, so callers who need a good
// status must ask succeeded(). The empty body must not be taken for a missing answer.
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

// Names under ".invalid" never resolve, so a client that tried to connect would report a
// connection error. InsecureCredential therefore shows that the refusal comes before any attempt.
TEST(HttpClient, CredentialNeverTravelsOverPlainHttpToAnotherHost)
{
    HttpClient client;
    HttpRequest bearer;
    bearer.url = QStringLiteral("http://grades.example.invalid/api");
    // The Authorization header is recognised by itself, without carriesCredential being set.
    bearer.setHeader("Authorization", "Bearer t0ken");
    EXPECT_EQ(client.sendAndWait(bearer).error, TransportError::InsecureCredential);

    HttpRequest form = HttpRequest::formPost(QStringLiteral("HTTP://grades.example.invalid/x"), "_password=x");
    form.carriesCredential = true;
    EXPECT_EQ(client.sendAndWait(form).error, TransportError::InsecureCredential);
}

TEST(HttpClient, EveryKindOfCredentialIsRefusedOverPlainHttp)
{
    HttpClient client;
    // An empty header means that the credential sits in the URL itself, as user info or as a query
    // parameter.
    const struct { QString url; QByteArray header; } refused[] = {
        {QStringLiteral("http://grades.example.invalid/api"), "Proxy-Authorization: Basic YTpi"},
        {QStringLiteral("http://grades.example.invalid/api"), "Cookie: session=abc"},
        {QStringLiteral("http://grades.example.invalid/api"), "X-Api-Key: abc"},
        {QStringLiteral("http://ann@grades.example.invalid/api"), {}},
        {QStringLiteral("http://grades.example.invalid/api?access_token=abc"), {}},
        {QStringLiteral("http://grades.example.invalid/webservice/rest/server.php?wstoken=abc&f=json"), {}},
        {QStringLiteral("http://grades.example.invalid/api?KEY=abc"), {}},
        {QStringLiteral("http://grades.example.invalid/d2l/api/lp/1.0/roles/?x_a=app&x_b=user&x_c=s1&x_d=s2&x_t=1"), {}},
        {QStringLiteral("http://grades.example.invalid/api?a=1&%74oken=abc"), {}}, // an encoded name
    };
    for (const auto &c : refused) {
        HttpRequest r;
        r.url = c.url;
        if (!c.header.isEmpty()) {
            const qsizetype colon = c.header.indexOf(':');
            // Skips the colon and the blank after it, so "Cookie: session=abc" gives the value
            // "session=abc".
            r.setHeader(c.header.left(colon), c.header.mid(colon + 2));
        }
        EXPECT_TRUE(carriesCredential(r)) << c.url.toStdString() << " " << c.header.toStdString();
        EXPECT_EQ(client.sendAndWait(r).error, TransportError::InsecureCredential)
            << c.url.toStdString() << " " << c.header.toStdString();
    }
    // The counterpart: ordinary parameters must not be refused. "x_a" and "x_t" alone are not the
    // full signed set used above, and "x_target" only begins like one of its names.
    for (const char *plain : {"http://grades.example.invalid/api/v1/courses?page=2&per_page=10",
                              "http://grades.example.invalid/a?x_a=app&x_t=1&x_target=b", "http://grades.example.invalid/"}) {
        HttpRequest r;
        r.url = QString::fromLatin1(plain);
        r.setHeader("Accept", "text/plain");
        EXPECT_FALSE(carriesCredential(r)) << plain;
    }

    // Loopback stays open to tests, and the query reaches the server as given.
    FakeCourseServer local;
    ASSERT_TRUE(local.start());
    local.script("GET", "/x", Reply::text(200, "ok"));
    HttpRequest r;
    r.url = local.url("/x?access_token=abc");
    r.setHeader("Cookie", "a=b");
    EXPECT_TRUE(client.sendAndWait(r).succeeded());
    EXPECT_EQ(local.requests().first().query, "access_token=abc");
}

// Covers three bounds: the size of the body, the size of the headers and the total time. A body
// cut off by the limit keeps exactly the bytes allowed, and one that just fits is a success.
TEST(HttpClient, AnswersAreBoundedInSizeAndTime)
{
    FakeCourseServer server;
    ASSERT_TRUE(server.start());
    Reply endless = Reply::text(200, "0123456789");
    endless.endless = true;
    server.script("GET", "/endless", endless);
    Reply drips = Reply::text(200, "ab");
    drips.endless = true;
    // Two bytes every 50 ms come to about 40 bytes in a second: too steady for the stall check and
    // far too few for the size limit.
    drips.dripBytes = 2;
    drips.dripIntervalMs = 50;
    server.script("GET", "/drip", drips);
    server.script("GET", "/big", Reply::text(200, QByteArray(5000, 'b')));
    server.script("GET", "/exact", Reply::text(200, QByteArray(4096, 'e')));
    Reply longHeader = Reply::text(200, "x");
    // 270 headers of 1000 bytes each make over 270,000 bytes, while the body is a single byte. The
    // call must fail on the headers although the body is well within its limit.
    for (int i = 0; i < 270; ++i)
        longHeader.headers.append({"X-Filler-" + QByteArray::number(i), QByteArray(1000, 'h')});
    server.script("GET", "/header", longHeader);

    HttpClient client;
    // kept is the body size expected afterwards, and -1 means that it depends on timing and is not
    // checked. The 4096-byte answer passes a limit of 4096, so the limit is inclusive; a limit of
    // 0 means no body at all, not an unlimited one.
    const struct { const char *path; qint64 limit; TransportError error; qsizetype kept; } cases[] = {
        {"/endless", 100000, TransportError::TooLarge, 100000},
        {"/big", 4096, TransportError::TooLarge, 4096},
        {"/exact", 4096, TransportError::None, 4096},
        {"/big", 0, TransportError::TooLarge, 0},
        {"/header", 4096, TransportError::TooLarge, 0},
        {"/drip", 1 << 20, TransportError::TimedOut, -1},
    };
    for (const auto &c : cases) {
        HttpRequest r;
        r.url = server.url(QString::fromLatin1(c.path));
        r.maxBodyBytes = c.limit;
        // Applies to every row, so the size cases also have to reach their limit within this
        // second.
        r.totalTimeoutSeconds = 1; // the drip never stalls: only the deadline ends it
        QElapsedTimer took;
        took.start();
        const HttpResponse answer = client.sendAndWait(r);
        EXPECT_LT(took.elapsed(), 5000) << c.path;
        EXPECT_EQ(answer.error, c.error) << c.path << ": " << answer.errorText.toStdString();
        EXPECT_EQ(answer.succeeded(), c.error == TransportError::None) << c.path;
        if (c.kept >= 0) {
            EXPECT_EQ(answer.body.size(), c.kept) << c.path;
        }
        if (c.error == TransportError::TimedOut) {
            // The lower bound shows that the deadline did not fire early.
            EXPECT_GE(took.elapsed(), 1000) << c.path;
            EXPECT_FALSE(answer.body.isEmpty()); // it was moving all along
            EXPECT_TRUE(answer.errorText.contains(QStringLiteral("within 1 seconds"))) << answer.errorText.toStdString();
        }
    }
    // Calls that were cut off must leave nothing pending either.
    EXPECT_EQ(client.pendingCount(), 0);
}

// Follows redirects up to a limit and refuses two kinds: from https down to http, and to another
// host while a credential is attached.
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
    // After a 303 the POST continues as a GET.
    EXPECT_EQ(server.requests().last().method, "GET");

    HttpRequest loop;
    loop.url = server.url("/loop");
    loop.maxRedirects = 3;
    EXPECT_EQ(client.sendAndWait(loop).error, TransportError::TooManyRedirects);
    // The first request plus 3 redirects make 4 requests; the redirect after that is not followed.
    EXPECT_EQ(server.requestsTo("/loop").size(), 4);
    loop.maxRedirects = 1000000;
    EXPECT_EQ(client.sendAndWait(loop).error, TransportError::TooManyRedirects);
    // The caller's million is cut to kMaxRedirects, which adds kMaxRedirects + 1 requests to the 4
    // already recorded.
    EXPECT_EQ(server.requestsTo("/loop").size(), 4 + kMaxRedirects + 1);

    HttpRequest down;
    down.url = server.url("/down");
    EXPECT_EQ(client.sendAndWait(down).error, TransportError::RedirectRefused);
    // The error alone would not show whether the http address had been contacted before the
    // refusal.
    EXPECT_TRUE(plain.requests().isEmpty());

    HttpRequest away;
    // "/away" leads back to the same server and port under the name "localhost", so only the host
    // name differs.
    away.url = server.url("/away");
    away.setHeader("Authorization", "Bearer t0ken");
    EXPECT_EQ(client.sendAndWait(away).error, TransportError::RedirectRefused);
    away.headers.clear();
    EXPECT_EQ(client.sendAndWait(away).body, "at b"); // no credential: another host is fine
}

// "/slow" is sent first but answers 200 ms later, so "fast" can come first only if both requests
// are under way together.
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
    // Read after both sends and before the loop runs: an answer already in the list would mean
    // that send() had called back from within itself.
    calledInside = !order.isEmpty();
    // A guard: if a callback never comes, the loop ends after 5 s and the order check fails,
    // instead of the test hanging.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(calledInside);
    EXPECT_EQ(order, (QList<QByteArray>{"fast", "slow"}));
    EXPECT_EQ(client.pendingCount(), 0);
}

// Every request names its program ("<name>/<version> (Linux)"), as servers that refuse a
// request without a User-Agent ask; a program's own value and a request's own header win.
TEST(HttpClient, EveryRequestCarriesTheProgramsUserAgent)
{
    FakeCourseServer server(tls().ca);
    ASSERT_TRUE(server.start());
    server.script("GET", "/ua", Reply::text(200, "ok"));
    HttpClient client;
    client.setCaFile(tls().caFile);
    // Name and version are global to the process, so they are kept here and put back at the end
    // for the tests that follow.
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    const auto agentOf = [&](HttpRequest r) {
        r.url = server.url("/ua");
        // The server's record grows by one with each call, so the count before the call is the
        // index of the new request.
        const qsizetype before = server.requests().size();
        // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
        // It also lets the test go on to the lines that restore the globals.
        EXPECT_TRUE(client.sendAndWait(r).succeeded());
        return server.requests().value(before).header("User-Agent");
    };
    QCoreApplication::setApplicationName(QStringLiteral("Pontivo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4"));
    EXPECT_EQ(agentOf({}), "Pontivo/2.4 (Linux)");
    QCoreApplication::setApplicationVersion(QString());
    // Without a version the agent says "0", so the "<name>/<version>" form stays whole.
    EXPECT_EQ(agentOf({}), "Pontivo/0 (Linux)");
    setUserAgent("Scorva/9.1 (Linux)");
    EXPECT_EQ(agentOf({}), "Scorva/9.1 (Linux)");
    HttpRequest own;
    own.setHeader("User-Agent", "Own/1");
    // The program's own value is still set at this point, so this shows that the request's header
    // wins over it.
    EXPECT_EQ(agentOf(own), "Own/1");
    // An empty value removes the override; left in place, it would go out with the requests of
    // later tests.
    setUserAgent({});
    QCoreApplication::setApplicationName(name);
    QCoreApplication::setApplicationVersion(version);
}

// The page fetch against loopback servers, plain and TLS (a throw-away CA): bodies, the
// failure texts, redirects with their limit and their port, retries and their pause.
#include "common/net/PageFetch.h"

#include "framework/testing/TempDir.h"
#include "tools/testserver/TestServer.h"

#include <gtest/gtest.h>

using testserver::Reply;
using testserver::TestServer;

namespace {

class PageFetchTest : public ::testing::Test
{
protected:
    PageFetchTest() : tls(ca)
    {
        caFile = ca.writeCertificate(dir.path());
        options.caFile = caFile;
        options.pause = [this](int ms) { pauses << ms; };
        EXPECT_TRUE(plain.start());
        EXPECT_TRUE(tls.start());
    }

    testserver::TestCa ca;
    fw::testing::TempDir dir;
    QString caFile;
    TestServer plain;
    TestServer tls;
    PageFetch::Options options;
    QList<int> pauses;
};

TEST_F(PageFetchTest, AnswersAndTheirTexts)
{
    struct Case {
        const char *name;
        QList<Reply> replies; // in turn; the last repeats
        int retries;
        QByteArray expected;
        int requests;
    };
    Reply big = Reply::text(200, QByteArray(2000, 'x'));
    const Case cases[] = {
        {"page", {Reply::text(200, "1\t#00000101\tAnn\tLee\tS1\r\n")}, 1, "1\t#00000101\tAnn\tLee\tS1\r\n", 1},
        {"empty page", {Reply::text(200, "")}, 1, "", 1},
        {"404 twice", {Reply::text(404, "no")}, 1, "Error: Recieved HTTPS status 404", 2},
        {"404 without retries", {Reply::text(404, "no")}, 0, "Error: Recieved HTTPS status 404", 1},
        {"500 then 200", {Reply::text(500, ""), Reply::text(200, "ok")}, 1, "ok", 2},
        {"307 is no redirect", {Reply::text(307, "")}, 0, "Error: Recieved HTTPS status 307", 1},
        {"body past the limit", {big}, 0, "Error: Recieved TCP error code 63", 1},
    };
    options.maxBodyBytes = 1000;
    for (const Case &c : cases) {
        tls.clearRequests();
        pauses.clear();
        int turn = 0;
        tls.setHandler([&](const testserver::RecordedRequest &) { return c.replies.at(std::min<int>(turn++, int(c.replies.size()) - 1)); });
        EXPECT_EQ(PageFetch::GetHTMLFromURL(tls.url(QStringLiteral("/getRegistered.aspx?c=00000101")), c.retries, options), c.expected)
            << c.name;
        EXPECT_EQ(tls.requests().size(), c.requests) << c.name;
        EXPECT_EQ(pauses.size(), c.requests - 1) << c.name;
    }
}

TEST_F(PageFetchTest, PlainPathSaysHttpAndTlsIsVerified)
{
    plain.setHandler([](const testserver::RecordedRequest &) { return Reply::text(403, ""); });
    EXPECT_EQ(PageFetch::GetHTMLFromURL(plain.url(QStringLiteral("/x")), 0, options), "Error: Recieved HTTP status 403");
    tls.setHandler([](const testserver::RecordedRequest &) { return Reply::text(200, "secret"); });
    PageFetch::Options untrusted = options;
    untrusted.caFile.clear();
    EXPECT_EQ(PageFetch::GetHTMLFromURL(tls.url(QStringLiteral("/x")), 0, untrusted), "Error: Recieved TCP error code 60");
    const QString refused = QStringLiteral("https://127.0.0.1:") + QString::number(testserver::closedLoopbackPort()) + QStringLiteral("/x");
    EXPECT_EQ(PageFetch::GetHTMLFromURL(refused, 0, options), "Error: Recieved TCP error code 7");
    // The scheme in capitals is the secure path.
    const QString upper = tls.url(QStringLiteral("/x")).replace(QStringLiteral("https"), QStringLiteral("HTTPS"));
    EXPECT_EQ(PageFetch::GetHTMLFromURL(upper, 0, options), "secret");
}

TEST_F(PageFetchTest, RedirectsKeepThePortAndEndAfterTenHops)
{
    tls.setHandler([](const testserver::RecordedRequest &r) {
        if (r.path == "/start")
            return Reply{302, {{"Location", "/next"}}, {}, 0, false, -1, false, 0, 0};
        if (r.path == "/next")
            return Reply{303, {{"Location", "  /final"}}, {}, 0, false, -1, false, 0, 0};
        if (r.path == "/loop")
            return Reply{301, {{"Location", "/loop"}}, {}, 0, false, -1, false, 0, 0};
        return Reply::text(200, "done");
    });
    EXPECT_EQ(PageFetch::GetHTMLFromURL(tls.url(QStringLiteral("/start")), 1, options), "done");
    ASSERT_EQ(tls.requests().size(), 3);
    EXPECT_EQ(tls.requests().at(2).path, QByteArray("/final"));
    tls.clearRequests();
    EXPECT_EQ(PageFetch::GetHTMLFromURL(tls.url(QStringLiteral("/loop")), 1, options), "Error: Recieved HTTPS status 301");
    EXPECT_EQ(tls.requests().size(), PageFetch::kMaxHops + 1);
    EXPECT_TRUE(pauses.isEmpty());
}

TEST_F(PageFetchTest, OfflineFetchesNothingButLoopbackIsAlwaysThere)
{
    options.online = [] { return false; };
    QStringList attempts;
    options.onAttempt = [&](const QString &address) { attempts << address; };
    EXPECT_EQ(PageFetch::GetHTMLFromURL(QStringLiteral("https://registration.invalid/x"), 1, options),
              "Error: No network connection");
    EXPECT_TRUE(pauses.isEmpty());
    EXPECT_TRUE(attempts.isEmpty()); // nothing went out
    tls.setHandler([](const testserver::RecordedRequest &) { return Reply::text(200, "here"); });
    EXPECT_EQ(PageFetch::GetHTMLFromURL(tls.url(QStringLiteral("/x")), 1, options), "here");
    EXPECT_EQ(attempts, QStringList{tls.url(QStringLiteral("/x"))});
}

} // namespace

// The simulated campus's rate limits over HTTP: off by default, Canvas's cost bucket per
// token answering 403 "Rate Limit Exceeded" with its headers, Desire2Learn's credit bucket
// per application answering 429 with Retry-After, and the console's settings.
#include "tools/coursesystem-sim/CourseSystemSim.h"

#include "framework/net/HttpClient.h"

#include <gtest/gtest.h>

using coursesim::CourseSystemSim;
using fw::net::HttpRequest;
using fw::net::HttpResponse;

namespace {

class Limits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start());
        sim.rateLimits().nowMs = [this] { return clockMs; };
    }
    HttpResponse get(const QString &path, const QByteArray &token = "Bearer canvas-token-1")
    {
        HttpRequest r;
        r.url = sim.baseUrl() + path;
        if (!token.isEmpty())
            r.setHeader("Authorization", token);
        return client.sendAndWait(r);
    }
    HttpResponse courses(const QByteArray &token = "Bearer canvas-token-1") { return get("/canvas/api/v1/courses", token); }
    HttpResponse valence(const QString &app = QStringLiteral("SimAppId0123456789abcd"))
    {
        return get("/d2l/api/lp/1.0/users/whoami?x_a=" + app + "&x_b=u&x_c=c&x_d=d&x_t=1", {});
    }

    CourseSystemSim sim;
    fw::net::HttpClient client;
    qint64 clockMs = 1'000'000;
};

} // namespace

TEST_F(Limits, OffUntilSwitchedOn)
{
    for (int i = 0; i < 30; ++i) {
        const HttpResponse c = courses();
        ASSERT_EQ(c.status, 200);
        EXPECT_TRUE(c.header("X-Request-Cost").isNull());
        EXPECT_NE(valence().status, 429);
    }
    EXPECT_EQ(sim.rateLimits().refusals(), 0);
}

TEST_F(Limits, CanvasCostBucketPerTokenRefusesAsCanvasDoesAndDrains)
{
    ASSERT_TRUE(sim.rateLimits().command(QStringLiteral("canvas:limit=3,drain=1")));
    for (int i = 1; i <= 4; ++i) {
        const HttpResponse c = courses();
        ASSERT_EQ(c.status, 200) << i;
        EXPECT_EQ(c.header("X-Request-Cost").toDouble(), 1.0);
        EXPECT_EQ(c.header("X-Rate-Limit-Remaining").toDouble(), 3.0 - i);
    }
    const HttpResponse refused = courses();
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body, "403 Forbidden (Rate Limit Exceeded)\n");
    EXPECT_EQ(refused.header("X-Request-Cost").toDouble(), 0.0);
    EXPECT_EQ(refused.header("X-Rate-Limit-Remaining").toDouble(), -1.0);
    // Another token has a bucket of its own; the simulator's other systems none.
    EXPECT_EQ(courses("Bearer canvas-token-2").status, 200);
    EXPECT_NE(valence().status, 429);
    // Two seconds drain two: the bucket takes two requests again.
    clockMs += 2000;
    EXPECT_EQ(courses().status, 200);
    EXPECT_EQ(courses().status, 200);
    EXPECT_EQ(courses().status, 403);

    // A limit that never lifts.
    ASSERT_TRUE(sim.rateLimits().command(QStringLiteral("canvas never limit=0")));
    EXPECT_EQ(courses().status, 200);
    clockMs += 3'600'000;
    EXPECT_EQ(courses().status, 403);
    ASSERT_TRUE(sim.rateLimits().command(QStringLiteral("canvas off")));
    EXPECT_EQ(courses().status, 200);
}

TEST_F(Limits, Desire2LearnCreditsPerApplicationRefuseWithRetryAfterUntilTheWindowEnds)
{
    ASSERT_TRUE(sim.rateLimits().command(QStringLiteral("d2l credits=20 cost=10 window=60")));
    const HttpResponse first = valence();
    EXPECT_NE(first.status, 429);
    EXPECT_EQ(first.header("X-Rate-Limit-Remaining"), "10");
    EXPECT_EQ(first.header("X-Request-Cost"), "10");
    EXPECT_EQ(first.header("X-Rate-Limit-Reset"), "60");
    clockMs += 15'000;
    EXPECT_EQ(valence().header("X-Rate-Limit-Remaining"), "0");
    const HttpResponse refused = valence();
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.header("Retry-After"), "45");
    EXPECT_TRUE(refused.header("X-Rate-Limit-Remaining").isNull());
    // The bucket is the application's, whoever signs: another application still has credits.
    EXPECT_NE(valence(QStringLiteral("OtherApp")).status, 429);
    EXPECT_EQ(courses().status, 200);
    clockMs += 45'000;
    EXPECT_EQ(valence().header("X-Rate-Limit-Remaining"), "10");

    ASSERT_TRUE(sim.rateLimits().command(QStringLiteral("d2l never credits=0")));
    EXPECT_EQ(valence().status, 429);
    clockMs += 3'600'000;
    const HttpResponse still = valence();
    EXPECT_EQ(still.status, 429);
    EXPECT_EQ(still.header("Retry-After"), "60");
}

TEST(CourseSystemSimLimits, ConsoleSettingsAndRefusals)
{
    coursesim::RateLimits limits;
    const auto shown = limits.command(QStringLiteral("status"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->join('\n'), "Canvas rate limit: off (limit 600, cost 1 a request, drains 10 a second)\n"
                                 "Desire2Learn rate limit: off (50000 credits a 60 s window per application, cost 10 a request)");
    const auto on = limits.command(QStringLiteral("canvas on limit=20 drain=2 cost=0.5"));
    ASSERT_TRUE(on);
    EXPECT_EQ(on->first(), "Canvas rate limit: on (limit 20, cost 0.5 a request, drains 2 a second)");
    EXPECT_TRUE(limits.command(QStringLiteral("d2l never"))->last().startsWith("Desire2Learn rate limit: on, never lifts"));
    EXPECT_TRUE(limits.command(QStringLiteral("off")));
    EXPECT_FALSE(limits.canvas.on || limits.d2l.on);
    for (const char *bad : {"moodle on", "canvas credits=5", "d2l limit=5", "canvas limit=-1", "canvas sometimes"}) {
        QString error;
        EXPECT_FALSE(limits.command(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_TRUE(error.startsWith("ratelimit: ")) << bad;
    }
}

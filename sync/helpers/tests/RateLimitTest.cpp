// The rate limiter over scripted answers: which answers mean "throttled" for each course
// system, the waits it takes (asked or its own), its bounds, and the requests it holds back
// once a limit did not lift.
#include "sync/helpers/RateLimit.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace pontivo;
using fw::net::HttpResponse;
using fw::net::TransportError;

namespace {

HttpResponse answer(int status, const QByteArray &body = {}, const fw::net::HeaderList &headers = {})
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.headers = headers;
    return r;
}

const QByteArray canvasRefusal = "403 Forbidden (Rate Limit Exceeded)\n";

// A limiter whose waits are counted, not slept, and the answers a server gives in turn (the
// last one over and over).
struct Scripted
{
    RateLimiter limiter;
    QList<HttpResponse> answers;
    int sent = 0;
    QList<int> waits;
    QStringList status;
    qint64 clockMs = 1'700'000'000'000;

    Scripted()
    {
        limiter.wait = [this](int ms) { waits << ms; clockMs += ms; };
        limiter.nowMs = [this] { return clockMs; };
        limiter.status = [this](const QString &s) { status << s; };
    }
    HttpResponse send(const ThrottleRule &rule = ThrottleRule::canvas())
    {
        return limiter.send(rule, [this] { return answers.value(std::min<int>(sent++, int(answers.size()) - 1)); });
    }
    qint64 waited() const
    {
        qint64 sum = 0;
        for (int w : waits)
            sum += w;
        return sum;
    }
};

} // namespace

TEST(RateLimit, EachSystemsThrottledAnswers)
{
    HttpResponse lost;
    lost.error = TransportError::TimedOut;
    struct Case
    {
        const char *what;
        HttpResponse answer;
        bool canvas, d2l;
    } cases[] = {
        {"Canvas's cost bucket", answer(403, canvasRefusal), true, false},
        {"the same words in other letters", answer(403, "403 forbidden (rate limit exceeded)"), true, false},
        {"a 403 refusing the token", answer(403, R"({"errors":[{"message":"user not authorized"}],"status":"unauthorized"})"), false, false},
        {"429", answer(429, "Too Many Requests"), true, true},
        {"a grade refused", answer(401, R"({"status":"unauthorized"})"), false, false},
        {"a taken answer", answer(200, "[]"), false, false},
        {"no answer", lost, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ThrottleRule::canvas().matches(c.answer), c.canvas) << c.what;
        EXPECT_EQ(ThrottleRule::desire2Learn().matches(c.answer), c.d2l) << c.what;
    }
}

TEST(RateLimit, WaitsAsTheServerAsksOrDoublingAndSaysSoOnTheProgressLine)
{
    Scripted s;
    const QByteArray date = QDateTime::fromMSecsSinceEpoch(s.clockMs + 3000 + 4000, QTimeZone::utc())
                                .toString(QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
                                .toLatin1();
    s.answers = {answer(429, {}, {{"Retry-After", "3"}}),           // 3 s as asked
                 answer(429, {}, {{"Retry-After", date}}),          // an HTTP date 4 s after it is sent
                 answer(429, {}, {{"Retry-After", "soon"}}),        // unreadable: its own wait
                 answer(200, "[]")};
    const HttpResponse got = s.send(ThrottleRule::desire2Learn());
    EXPECT_EQ(got.status, 200);
    EXPECT_FALSE(RateLimiter::gaveUp(got));
    EXPECT_EQ(s.sent, 4);
    // Desire2Learn's own wait before the fourth try: 5 s doubled twice.
    EXPECT_EQ(s.waited(), 3000 + 4000 + 20000);
    EXPECT_EQ(s.limiter.throttledAnswers(), 3);
    EXPECT_EQ(s.limiter.waitedMs(), s.waited());
    for (int w : s.waits)
        EXPECT_LE(w, 1000); // in steps, so the line counts down
    ASSERT_FALSE(s.status.isEmpty());
    EXPECT_EQ(s.status.first(), "Desire2Learn limits the requests it takes: waiting 3 s before trying again (try 2 of 6)");
    EXPECT_TRUE(s.status.contains("Desire2Learn limits the requests it takes: waiting 1 s before trying again (try 2 of 6)"));
    EXPECT_TRUE(s.status.contains("Desire2Learn limits the requests it takes: waiting 20 s before trying again (try 4 of 6)"));

    // Canvas names no wait: 2 s, 4 s, 8 s ...
    Scripted c;
    c.answers = {answer(403, canvasRefusal), answer(403, canvasRefusal), answer(403, canvasRefusal), answer(201, "{}")};
    EXPECT_EQ(c.send().status, 201);
    EXPECT_EQ(c.waited(), 2000 + 4000 + 8000);
}

TEST(RateLimit, ALimitThatDoesNotLiftEndsWithinTheBoundsAndHoldsTheRestBack)
{
    Scripted s;
    s.answers = {answer(403, canvasRefusal, {{"X-Rate-Limit-Remaining", "-3.5"}})};
    const HttpResponse first = s.send();
    EXPECT_EQ(s.sent, s.limiter.bounds.maxTries);
    EXPECT_EQ(first.status, 403);
    EXPECT_EQ(first.body, canvasRefusal);
    ASSERT_TRUE(RateLimiter::gaveUp(first));
    EXPECT_EQ(RateLimiter::rateLimitNote(first),
              "Canvas limits the requests it takes and did not lift the limit after 6 tries over 62 s.");
    EXPECT_LE(s.waited(), s.limiter.bounds.maxRequestWaitMs);
    EXPECT_TRUE(s.limiter.limitStands(ThrottleRule::canvas()));

    // The rest of the operation is not sent to Canvas at all, and says so.
    const HttpResponse next = s.send();
    EXPECT_EQ(s.sent, s.limiter.bounds.maxTries);
    EXPECT_EQ(next.status, 403);
    EXPECT_EQ(RateLimiter::rateLimitNote(next),
              "Canvas limits the requests it takes and had not lifted the limit, so this was not sent.");
    EXPECT_EQ(s.limiter.heldBack(), 1);
    // Another system's requests still go.
    s.answers = {answer(200, "[]")};
    EXPECT_EQ(s.send(ThrottleRule::desire2Learn()).status, 200);
    // A new operation tries again.
    s.limiter.beginOperation();
    EXPECT_FALSE(s.limiter.limitStands(ThrottleRule::canvas()));
    const int before = s.sent;
    EXPECT_EQ(s.send().status, 200);
    EXPECT_EQ(s.sent, before + 1);
}

TEST(RateLimit, AWaitLongerThanTheBoundsIsNotBegun)
{
    struct Case
    {
        const char *what;
        RateLimitBounds bounds;
        QByteArray retryAfter;
        int sent;
        qint64 waited;
    } cases[] = {
        {"an hour asked", {}, "3600", 1, 0},
        {"within one request's bound, past the operation's", {6, 180000, 90000}, "60", 2, 60000},
        {"one try only", {1, 180000, 1800000}, "1", 1, 0},
    };
    for (const Case &c : cases) {
        Scripted s;
        s.limiter.bounds = c.bounds;
        s.answers = {answer(429, "Too Many Requests", {{"Retry-After", c.retryAfter}})};
        const HttpResponse got = s.send(ThrottleRule::desire2Learn());
        EXPECT_TRUE(RateLimiter::gaveUp(got)) << c.what;
        EXPECT_EQ(s.sent, c.sent) << c.what;
        EXPECT_EQ(s.waited(), c.waited) << c.what;
    }
}

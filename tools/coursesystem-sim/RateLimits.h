// The simulated campus's rate limits, both off until switched on (from a test, the
// "--rate-limit" option or the console's "ratelimit" command).
//
// Canvas (every /canvas/api/ request): a leaky bucket per access token. Each request adds
// its cost and the bucket drains at a steady rate; a request that finds the bucket above its
// limit is refused with 403 and the body "403 Forbidden (Rate Limit Exceeded)". Every answer
// carries X-Request-Cost (what the request added, 0 for a refusal) and
// X-Rate-Limit-Remaining (the limit less the bucket's level). No wait is named.
//
// Desire2Learn (every /d2l/api/ request): one bucket of credits per application (x_a),
// shared by every user of it, full again a window after it was first drawn on. A request
// that finds fewer credits than its cost is refused with 429 Too Many Requests and
// Retry-After (the seconds until the bucket is full again) and none of the other headers;
// every other answer carries X-Rate-Limit-Remaining, X-Rate-Limit-Reset (seconds to the
// refill) and X-Request-Cost.
//
// With `lifts` off a limit never lifts once it is reached (the bucket never drains, the
// window never ends), for the tests of a limit that stands.
#pragma once

#include "tools/testserver/TestServer.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace coursesim {

struct CanvasBucket
{
    bool on = false;
    double limit = 600;          // the bucket's high-water mark
    double cost = 1;             // what one request adds
    double drainPerSecond = 10;
    bool lifts = true;
};

struct D2LBucket
{
    bool on = false;
    int credits = 50000;         // the bucket, per window
    int cost = 10;               // what one request takes
    int windowSeconds = 60;
    bool lifts = true;
};

class RateLimits
{
public:
    CanvasBucket canvas;
    D2LBucket d2l;
    // The simulator's time in milliseconds (null: the wall clock); tests give their own.
    std::function<qint64()> nowMs;

    // The refusal of a request that its bucket does not take (nullopt: taken, its cost
    // drawn); headers: what the request's answer then carries.
    std::optional<testserver::Reply> admit(const testserver::RecordedRequest &request, testserver::Headers *headers);

    // Empties every bucket (settings kept).
    void reset();

    // "canvas|d2l [on|off|never] [limit=N] [drain=N] [cost=N] [credits=N] [window=S]" (also
    // with ":" and "," for blanks, as on the command line), "off" for both, "" or "status"
    // to show them. The lines to show; nullopt with a message in *error for a text it
    // does not read.
    std::optional<QStringList> command(const QString &text, QString *error = nullptr);
    QStringList describe() const;

    // The answers they count (the bench, the tests).
    int refusals() const { return m_refusals; }

private:
    qint64 now() const;

    struct CanvasLevel
    {
        double level = 0;
        qint64 atMs = 0;
    };
    QHash<QByteArray, CanvasLevel> m_canvas; // by Authorization header
    struct D2LWindow
    {
        int left = 0;
        qint64 endsMs = 0;
    };
    QHash<QString, D2LWindow> m_d2l;          // by application id
    int m_refusals = 0;
};

} // namespace coursesim

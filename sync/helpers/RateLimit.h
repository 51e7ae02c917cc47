// The course systems' rate limits: how each one says "too many requests" (ThrottleRule, read
// from the course-system table) and the one place that waits and sends again (RateLimiter).
//
// A throttled answer is waited out as the server asks (its Retry-After, seconds or an HTTP
// date; without one, a wait that doubles from the rule's first wait up to its longest) and
// the request is sent again, within bounds: a number of tries per request, a longest wait
// for one request, and a longest wait for one operation (an upload, a roster import, a
// login). A request that is still throttled at its bound is given up, and so is every later
// request of the same system in that operation: those are not sent at all, since the limit
// did not lift, and they come back as the refusal that stopped the first. Either way the
// answer keeps the server's status and carries a note in errorText (rateLimitNote), so the
// caller reports the row as not sent, with the reason.
//
// Every wait is announced through status, second by second ("... waiting 8 s before trying
// again (try 2 of 6)"), which the programs show on their progress line.
#pragma once

#include "framework/net/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace pontivo {

struct ThrottleRule
{
    // The system as the messages name it ("Canvas").
    QString system;
    // An answer of this status means "throttled" when its body holds bodyHolds (case-blind;
    // empty: any body).
    struct Answer
    {
        int status = 0;
        QByteArray bodyHolds;
    };
    QList<Answer> throttled;
    // The header that says how long to wait (seconds or an HTTP date); empty: none is read.
    QByteArray waitHeader = "Retry-After";
    int firstWaitMs = 2000; // the wait when the answer names none, doubled at each try
    int longestWaitMs = 32000;

    // The rules of the course-system table (common/coursesystem). Canvas: 403 "403 Forbidden
    // (Rate Limit Exceeded)" from its cost bucket (X-Request-Cost, X-Rate-Limit-Remaining
    // beside), and 429 on servers that answer so; it names no wait, so the waits double from
    // 2 s. Desire2Learn: 429 with Retry-After, the seconds until the application's bucket (one
    // per application per campus, shared by every teacher) refills.
    static const ThrottleRule &canvas();
    static const ThrottleRule &desire2Learn();

    bool matches(const fw::net::HttpResponse &answer) const;
    // The wait the answer asks for, in milliseconds (nowMs: the local clock, for HTTP dates);
    // -1 when it names none that reads. Never below 0.
    qint64 askedWaitMs(const fw::net::HttpResponse &answer, qint64 nowMs) const;
    // The wait before try number `next` (2 for the first repetition) when none is asked.
    qint64 defaultWaitMs(int next) const;
};

struct RateLimitBounds
{
    int maxTries = 6;                    // sendings of one request, the first included
    qint64 maxRequestWaitMs = 180000;    // waited for one request in all
    qint64 maxOperationWaitMs = 1800000; // waited in one operation in all
};

class RateLimiter
{
public:
    RateLimitBounds bounds;
    // Waits that long (null: fw::sleepCurrent, a fiber parks, the main stack runs a nested
    // loop). Tests give a clock of their own.
    std::function<void(int milliseconds)> wait;
    // The local time in milliseconds since the epoch, for Retry-After dates (null: the wall clock).
    std::function<qint64()> nowMs;
    // The progress line (null: none).
    std::function<void(const QString &text)> status;

    // A new operation: a fresh wait budget, nothing held back.
    void beginOperation();

    // Sends through `exchange` (called once per sending, so a signed request can be signed
    // afresh) and returns the first answer that is not throttled, or the throttled one it
    // gave up on, with its note.
    fw::net::HttpResponse send(const ThrottleRule &rule, const std::function<fw::net::HttpResponse()> &exchange);

    // True when the answer is one this limiter gave up on (sent and still throttled, or not
    // sent because the limit had not lifted).
    static bool gaveUp(const fw::net::HttpResponse &answer);
    // The reason for a given-up answer, for a message or a report row; "" for any other.
    static QString rateLimitNote(const fw::net::HttpResponse &answer);

    // ---- what the current operation met (the bench, the tests) ----
    int throttledAnswers() const { return m_throttled; }
    int heldBack() const { return m_heldBack; }
    qint64 waitedMs() const { return m_waitedMs; }
    // True when a request of the rule's system was given up on in this operation.
    bool limitStands(const ThrottleRule &rule) const;

private:
    void waitFor(const ThrottleRule &rule, qint64 ms, int next);

    int m_throttled = 0;
    int m_heldBack = 0;
    qint64 m_waitedMs = 0;
    // The systems whose limit did not lift in this operation, with the answer that stopped each.
    QList<QPair<QString, fw::net::HttpResponse>> m_refusals;
};

} // namespace pontivo

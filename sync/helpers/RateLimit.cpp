#include "sync/helpers/RateLimit.h"

#include "common/coursesystem/CourseSystems.h"

#include "framework/rt/Thread.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace pontivo {

using fw::net::HttpResponse;

namespace {

// Marks the errorText of an answer the limiter gave up on; the reason follows.
const QString notePrefix = QStringLiteral("Rate limit: ");

QString seconds(qint64 ms)
{
    const qint64 s = (ms + 999) / 1000;
    return s >= 120 ? QStringLiteral("%1 min").arg((s + 59) / 60) : QStringLiteral("%1 s").arg(s);
}

// An HTTP date (RFC 9110: IMF-fixdate; the obsolete forms are not read).
QDateTime httpDate(const QByteArray &text)
{
    const QString t = QString::fromLatin1(text).trimmed();
    QDateTime d = QLocale::c().toDateTime(t, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (d.isValid())
        d.setTimeZone(QTimeZone::utc());
    return d;
}

} // namespace

namespace {

// The rule the course-system table gives the family's system.
ThrottleRule ruleOf(CourseSystems::Family family)
{
    ThrottleRule r;
    const CourseSystems::System *row = CourseSystems::forFamily(family);
    if (!row || !row->throttle)
        return r;
    const CourseSystems::Throttle &t = *row->throttle;
    r.system = QString::fromLatin1(row->systemName);
    for (const CourseSystems::ThrottledAnswer &a : t.answers)
        if (a.status != 0)
            r.throttled.append({a.status, a.bodyHolds ? QByteArray(a.bodyHolds) : QByteArray()});
    r.waitHeader = t.waitHeader ? QByteArray(t.waitHeader) : QByteArray();
    r.firstWaitMs = t.firstWaitMs;
    r.longestWaitMs = t.longestWaitMs;
    return r;
}

} // namespace

const ThrottleRule &ThrottleRule::canvas()
{
    static const ThrottleRule rule = ruleOf(CourseSystems::Family::Canvas);
    return rule;
}

const ThrottleRule &ThrottleRule::desire2Learn()
{
    static const ThrottleRule rule = ruleOf(CourseSystems::Family::D2L);
    return rule;
}

bool ThrottleRule::matches(const HttpResponse &answer) const
{
    if (!answer.completed())
        return false;
    for (const Answer &a : throttled)
        if (answer.status == a.status
            && (a.bodyHolds.isEmpty() || answer.body.contains(a.bodyHolds)
                || QString::fromUtf8(answer.body.left(4096)).contains(QString::fromLatin1(a.bodyHolds), Qt::CaseInsensitive)))
            return true;
    return false;
}

qint64 ThrottleRule::askedWaitMs(const HttpResponse &answer, qint64 nowMs) const
{
    if (waitHeader.isEmpty())
        return -1;
    const QByteArray value = answer.header(waitHeader).trimmed();
    if (value.isEmpty())
        return -1;
    bool ok = false;
    const qint64 s = value.toLongLong(&ok);
    if (ok)
        return s < 0 ? -1 : std::min<qint64>(s, 365LL * 24 * 3600) * 1000;
    const QDateTime when = httpDate(value);
    if (!when.isValid())
        return -1;
    return std::max<qint64>(0, when.toMSecsSinceEpoch() - nowMs);
}

qint64 ThrottleRule::defaultWaitMs(int next) const
{
    qint64 ms = std::max(1, firstWaitMs);
    for (int i = 2; i < next && ms < longestWaitMs; ++i)
        ms *= 2;
    return std::min<qint64>(ms, std::max(firstWaitMs, longestWaitMs));
}

void RateLimiter::beginOperation()
{
    m_throttled = 0;
    m_heldBack = 0;
    m_waitedMs = 0;
    m_refusals.clear();
}

void RateLimiter::waitFor(const ThrottleRule &rule, qint64 ms, int next)
{
    // Announced second by second, so the progress line counts down.
    qint64 left = ms;
    while (left > 0) {
        if (status)
            status(QStringLiteral("%1 limits the requests it takes: waiting %2 before trying again (try %3 of %4)")
                       .arg(rule.system, seconds(left))
                       .arg(next)
                       .arg(bounds.maxTries));
        const int step = int(std::min<qint64>(left, 1000));
        if (wait)
            wait(step);
        else
            fw::sleepCurrent(step);
        left -= step;
        m_waitedMs += step;
    }
}

HttpResponse RateLimiter::send(const ThrottleRule &rule, const std::function<HttpResponse()> &exchange)
{
    for (const auto &[system, refusal] : std::as_const(m_refusals)) {
        if (system != rule.system)
            continue;
        // The limit did not lift for an earlier request of this operation: this one is not sent.
        ++m_heldBack;
        HttpResponse held = refusal;
        held.errorText = notePrefix
            + QStringLiteral("%1 limits the requests it takes and had not lifted the limit, so this was not sent.").arg(rule.system);
        return held;
    }
    qint64 waitedHere = 0;
    for (int tries = 1;; ++tries) {
        HttpResponse answer = exchange();
        if (!rule.matches(answer))
            return answer;
        ++m_throttled;
        const qint64 now = nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch();
        const qint64 asked = rule.askedWaitMs(answer, now);
        const qint64 next = asked >= 0 ? asked : rule.defaultWaitMs(tries + 1);
        QString why;
        if (tries >= std::max(1, bounds.maxTries))
            why = QStringLiteral("%1 limits the requests it takes and did not lift the limit after %2 tries over %3.")
                      .arg(rule.system)
                      .arg(tries)
                      .arg(seconds(waitedHere));
        else if (waitedHere + next > bounds.maxRequestWaitMs || m_waitedMs + next > bounds.maxOperationWaitMs)
            why = QStringLiteral("%1 limits the requests it takes and asked to wait %2 more, longer than this program waits "
                                 "(%3 tries over %4).")
                      .arg(rule.system, seconds(next))
                      .arg(tries)
                      .arg(seconds(waitedHere));
        if (!why.isEmpty()) {
            answer.errorText = notePrefix + why;
            m_refusals.append({rule.system, answer});
            if (status)
                status(why);
            return answer;
        }
        waitFor(rule, next, tries + 1);
        waitedHere += next;
    }
}

bool RateLimiter::limitStands(const ThrottleRule &rule) const
{
    return std::any_of(m_refusals.cbegin(), m_refusals.cend(), [&](const auto &r) { return r.first == rule.system; });
}

bool RateLimiter::gaveUp(const HttpResponse &answer)
{
    return answer.error == fw::net::TransportError::None && answer.errorText.startsWith(notePrefix);
}

QString RateLimiter::rateLimitNote(const HttpResponse &answer)
{
    return gaveUp(answer) ? answer.errorText.mid(notePrefix.size()) : QString();
}

} // namespace pontivo

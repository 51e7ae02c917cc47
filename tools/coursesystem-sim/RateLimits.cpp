#include "tools/coursesystem-sim/RateLimits.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace coursesim {

using testserver::Headers;
using testserver::RecordedRequest;
using testserver::Reply;

namespace {

QByteArray number(double v)
{
    return QByteArray::number(v, 'f', 4);
}

void add(Headers *headers, const char *name, const QByteArray &value)
{
    if (headers)
        headers->append(qMakePair(QByteArray(name), value));
}

} // namespace

qint64 RateLimits::now() const
{
    return nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch();
}

void RateLimits::reset()
{
    m_canvas.clear();
    m_d2l.clear();
    m_refusals = 0;
}

std::optional<Reply> RateLimits::admit(const RecordedRequest &r, Headers *headers)
{
    const qint64 t = now();
    if (canvas.on && r.path.startsWith("/canvas/api/")) {
        CanvasLevel &b = m_canvas[r.header("Authorization")];
        if (b.atMs == 0)
            b.atMs = t;
        if (canvas.lifts)
            b.level = std::max(0.0, b.level - canvas.drainPerSecond * double(t - b.atMs) / 1000.0);
        b.atMs = t;
        if (b.level > canvas.limit) {
            ++m_refusals;
            Reply refused = Reply::text(403, "403 Forbidden (Rate Limit Exceeded)\n");
            refused.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")));
            refused.headers.append(qMakePair(QByteArray("X-Request-Cost"), number(0)));
            refused.headers.append(qMakePair(QByteArray("X-Rate-Limit-Remaining"), number(canvas.limit - b.level)));
            return refused;
        }
        b.level += canvas.cost;
        add(headers, "X-Request-Cost", number(canvas.cost));
        add(headers, "X-Rate-Limit-Remaining", number(canvas.limit - b.level));
        return std::nullopt;
    }
    if (d2l.on && r.path.startsWith("/d2l/api/")) {
        const QString app = QUrlQuery(QString::fromUtf8(r.query)).queryItemValue(QStringLiteral("x_a"), QUrl::FullyDecoded);
        D2LWindow &w = m_d2l[app];
        if (w.endsMs == 0 || (d2l.lifts && t >= w.endsMs)) {
            w.left = d2l.credits;
            w.endsMs = t + qint64(d2l.windowSeconds) * 1000;
        }
        const qint64 resetSeconds = std::max<qint64>(1, (w.endsMs - t + 999) / 1000);
        if (w.left < d2l.cost) {
            ++m_refusals;
            Reply refused = Reply::text(429, "Too Many Requests");
            refused.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")));
            refused.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray::number(d2l.lifts ? resetSeconds : d2l.windowSeconds)));
            return refused;
        }
        w.left -= d2l.cost;
        add(headers, "X-Rate-Limit-Remaining", QByteArray::number(w.left));
        add(headers, "X-Rate-Limit-Reset", QByteArray::number(resetSeconds));
        add(headers, "X-Request-Cost", QByteArray::number(d2l.cost));
    }
    return std::nullopt;
}

std::optional<QStringList> RateLimits::command(const QString &text, QString *error)
{
    QString t = text;
    t.replace(u':', u' ').replace(u',', u' ');
    const QStringList words = t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const auto fail = [&](const QString &why) -> std::optional<QStringList> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (words.isEmpty() || words == QStringList{QStringLiteral("status")})
        return describe();
    if (words == QStringList{QStringLiteral("off")}) {
        canvas.on = d2l.on = false;
        reset();
        return describe();
    }
    const QString system = words.first().toLower();
    if (system != u"canvas" && system != u"d2l")
        return fail(QStringLiteral("ratelimit: name canvas or d2l (\"ratelimit canvas on limit=20 drain=2\")"));
    CanvasBucket c = canvas;
    D2LBucket d = d2l;
    bool on = true, lifts = true;
    for (const QString &w : words.mid(1)) {
        if (w == u"on" || w == u"off" || w == u"never") {
            on = w != u"off";
            lifts = w != u"never";
            continue;
        }
        const qsizetype eq = w.indexOf(u'=');
        bool ok = false;
        const double v = eq > 0 ? w.mid(eq + 1).toDouble(&ok) : 0;
        if (!ok || v < 0 || !std::isfinite(v))
            return fail(QStringLiteral("ratelimit: \"%1\" is not on, off, never or name=number").arg(w));
        const QString name = w.left(eq).toLower();
        if (system == u"canvas" && name == u"limit")
            c.limit = v;
        else if (system == u"canvas" && name == u"drain")
            c.drainPerSecond = v;
        else if (system == u"canvas" && name == u"cost")
            c.cost = v;
        else if (system == u"d2l" && name == u"credits")
            d.credits = int(std::min(v, 1e9));
        else if (system == u"d2l" && name == u"cost")
            d.cost = std::max(1, int(std::min(v, 1e9)));
        else if (system == u"d2l" && name == u"window")
            d.windowSeconds = std::max(1, int(std::min(v, 86400.0)));
        else
            return fail(QStringLiteral("ratelimit: %1 has no setting \"%2\"").arg(system, name));
    }
    if (system == u"canvas") {
        canvas = c;
        canvas.on = on;
        canvas.lifts = lifts;
        m_canvas.clear();
    } else {
        d2l = d;
        d2l.on = on;
        d2l.lifts = lifts;
        m_d2l.clear();
    }
    return describe();
}

QStringList RateLimits::describe() const
{
    const auto state = [](bool on, bool lifts) {
        return !on ? QStringLiteral("off") : lifts ? QStringLiteral("on") : QStringLiteral("on, never lifts");
    };
    return {QStringLiteral("Canvas rate limit: %1 (limit %2, cost %3 a request, drains %4 a second)")
                .arg(state(canvas.on, canvas.lifts))
                .arg(canvas.limit)
                .arg(canvas.cost)
                .arg(canvas.drainPerSecond),
            QStringLiteral("Desire2Learn rate limit: %1 (%2 credits a %3 s window per application, cost %4 a request)")
                .arg(state(d2l.on, d2l.lifts))
                .arg(d2l.credits)
                .arg(d2l.windowSeconds)
                .arg(d2l.cost)};
}

} // namespace coursesim

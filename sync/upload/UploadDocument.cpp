#include "sync/upload/UploadDocument.h"

#include "framework/core/Date.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <cmath>

namespace pontivo::UploadDocument {

namespace {

bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// A value that needs no entity and holds no character XML cannot carry goes in as it is.
bool plain(const QString &value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'&' || u == u'"' || u == u'<' || u == u'>' || u < 0x20 || (u >= 0xD800 && u <= 0xDFFF) || u >= 0xFFFE)
            return false;
    }
    return true;
}

void appendEncoded(QString &out, const QString &value)
{
    if (plain(value))
        out += value;
    else
        out += encode(value);
}

void appendAttribute(QString &out, QLatin1String name, const QString &value)
{
    out += name;
    appendEncoded(out, value);
    out += QLatin1Char('"');
}

void appendUsers(QString &out, const std::vector<UploadUser> &users)
{
    for (const UploadUser &u : users) {
        out += QLatin1String("<user id=\"");
        appendEncoded(out, u.id);
        out += QLatin1String("\" usertype=\"S\">");
        for (const UploadLineItem &item : u.items) {
            appendAttribute(out, QLatin1String("<lineitem name=\""), item.name);
            appendAttribute(out, QLatin1String(" pointspossible=\""), item.pointsPossible);
            appendAttribute(out, QLatin1String(" type=\""), item.type);
            appendAttribute(out, QLatin1String(" score=\""), item.score);
            out += QLatin1String("/>");
        }
        out += QLatin1String("</user>");
    }
}

qsizetype estimate(const std::vector<UploadUser> &users)
{
    qsizetype n = 256;
    for (const UploadUser &u : users) {
        n += 40 + u.id.size();
        for (const UploadLineItem &item : u.items)
            n += 60 + item.name.size() + item.pointsPossible.size() + item.type.size() + item.score.size();
    }
    return n;
}

} // namespace

QString encode(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'"': out += QLatin1String("&quot;"); continue;
        case u'<': out += QLatin1String("&lt;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        default: break;
        }
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            out += c;
            out += value.at(++i);
            continue;
        }
        if (c.isSurrogate() || !xmlChar(c.unicode()))
            continue;
        out += c;
    }
    return out;
}

QString head(const QString &courseId)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><coursegradebook courseid=\"") + encode(fw::trim(courseId))
        + QStringLiteral("\">");
}

QString users(const std::vector<UploadUser> &list)
{
    QString out;
    out.reserve(estimate(list));
    appendUsers(out, list);
    return out;
}

QString build(const QString &courseId, const std::vector<UploadUser> &list)
{
    if (list.empty())
        return {};
    QString out;
    out.reserve(estimate(list) + courseId.size());
    out += head(courseId);
    appendUsers(out, list);
    out += QLatin1String("</coursegradebook>");
    return out;
}

QString numberText(const QString &cell)
{
    const double v = fw::val(clean(cell));
    if (!std::isfinite(v))
        return QStringLiteral("0");
    return fw::str(v);
}

QString clean(const QString &cell)
{
    return fw::trim(cell).remove(QLatin1Char('"'));
}

bool blankCell(const QString &cell)
{
    return fw::trim(clean(cell)).isEmpty();
}

QString stampNow()
{
    const fw::Date d = fw::Date::now();
    return QStringLiteral("%1_%2_%3_%4_%5_%6").arg(d.month()).arg(d.day()).arg(d.year()).arg(d.hour()).arg(d.minute()).arg(d.second());
}

} // namespace pontivo::UploadDocument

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

void appendAttribute(QString &out, const char *name, const QString &value)
{
    out += QLatin1Char(' ');
    out += QLatin1String(name);
    out += QLatin1String("=\"");
    out += encode(value);
    out += QLatin1Char('"');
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

QString users(const std::vector<UploadUser> &users)
{
    QString out;
    for (const UploadUser &u : users) {
        out += QLatin1String("<user id=\"");
        out += encode(u.id);
        out += QLatin1String("\" usertype=\"S\">");
        for (const UploadLineItem &item : u.items) {
            out += QLatin1String("<lineitem");
            appendAttribute(out, "name", item.name);
            appendAttribute(out, "pointspossible", item.pointsPossible);
            appendAttribute(out, "type", item.type);
            appendAttribute(out, "score", item.score);
            out += QLatin1String("/>");
        }
        out += QLatin1String("</user>");
    }
    return out;
}

QString build(const QString &courseId, const std::vector<UploadUser> &list)
{
    if (list.empty())
        return {};
    return head(courseId) + users(list) + QStringLiteral("</coursegradebook>");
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

/*
 * Turns one course's grades into a single-line XML text. build reserves room from the list, then
 * writes head, users and tail; a caller without a list gets the same user text by calling
 * appendUserStart, appendItem and appendUserEnd in that order. itemHead stops inside the open
 * score attribute, which appendItem fills and closes. Values are encoded on their way in, so
 * callers hand over raw text; text encoded beforehand would come out encoded twice.
 */
#include "sync/upload/UploadDocument.h"

#include "framework/core/Date.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <cmath>
#include <cstdio>

namespace pontivo::UploadDocument {

namespace {

bool xmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// A value that needs no entity and holds no character XML cannot carry goes in as it is.
bool plain(QStringView value)
{
    // This test may be too strict but not too lax: a tab or a surrogate pair fails it, and the
    // slower loop in appendEncoded then copies it unchanged.
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'&' || u == u'"' || u == u'<' || u == u'>' || u < 0x20 || (u >= 0xD800 && u <= 0xDFFF) || u >= 0xFFFE)
            return false;
    }
    return true;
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
        appendUserStart(out, u.id);
        for (const UploadLineItem &item : u.items)
            appendItem(out, itemHead(item.name, item.pointsPossible, item.type), item.score);
        appendUserEnd(out);
    }
}

qsizetype estimate(const std::vector<UploadUser> &users)
{
    // Only a reservation, so a low guess costs a reallocation, not text. The fixed parts take 32
    // characters a user and 54 an item, within the 40 and 60 counted; the growth from entities is
    // not counted.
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
    appendEncoded(out, value);
    return out;
}

void appendEncoded(QString &out, QStringView value)
{
    if (plain(value)) {
        out += value;
        return;
    }
    out.reserve(out.size() + value.size() + 8);
    const qsizetype n = value.size();
    const QChar *const p = value.data();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = p[i];
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'"': out += QLatin1String("&quot;"); continue;
        case u'<': out += QLatin1String("&lt;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        default: break;
        }
        // Both halves of a pair go in together and i moves past the second; tested alone, each
        // half would be dropped below.
        if (c.isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate()) {
            out += c;
            out += p[++i];
            continue;
        }
        // A surrogate without its partner, or a control character such as NUL, vanishes without a
        // replacement: "a", NUL, "b" gives "ab".
        if (c.isSurrogate() || !xmlChar(c.unicode()))
            continue;
        out += c;
    }
}

QString itemHead(const QString &name, const QString &pointsPossible, const QString &type)
{
    QString out;
    out.reserve(56 + name.size() + pointsPossible.size() + type.size());
    appendAttribute(out, QLatin1String("<lineitem name=\""), name);
    appendAttribute(out, QLatin1String(" pointspossible=\""), pointsPossible);
    appendAttribute(out, QLatin1String(" type=\""), type);
    out += QLatin1String(" score=\"");
    return out;
}

void appendUserStart(QString &out, QStringView id)
{
    out += QLatin1String("<user id=\"");
    appendEncoded(out, id);
    out += QLatin1String("\" usertype=\"S\">");
}

void appendItem(QString &out, const QString &head, QStringView score)
{
    out += head;
    appendEncoded(out, score);
    out += QLatin1String("\"/>");
}

void appendUserEnd(QString &out)
{
    out += QLatin1String("</user>");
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
    out += tail();
    return out;
}

QLatin1String tail()
{
    return QLatin1String("</coursegradebook>");
}

QString numberText(QStringView cell)
{
    const QStringView trimmed = cell.trimmed();
    // The quotes come off first so that the text starts with its number: a quoted 3 gives "3".
    const double v = trimmed.contains(u'"') ? fw::val(clean(trimmed)) : fw::val(trimmed);
    if (!std::isfinite(v))
        return QStringLiteral("0");
    return fw::str(v);
}

QString clean(QStringView cell)
{
    // Trimming comes before the quotes go, so blanks inside them stay: a quoted " 7 " keeps both
    // its blanks, while blankCell would call a quoted " " blank.
    const QStringView trimmed = cell.trimmed();
    if (!trimmed.contains(u'"'))
        return trimmed.toString();
    QString out;
    out.reserve(trimmed.size());
    for (const QChar c : trimmed)
        if (c != u'"')
            out += c;
    return out;
}

bool blankCell(QStringView cell)
{
    // Blank once trimmed, unquoted and trimmed again: nothing but white space and quotes.
    for (const QChar c : cell)
        if (c != u'"' && !c.isSpace())
            return false;
    return true;
}

QString stampNow()
{
    const fw::Date d = fw::Date::now();
    char text[72];
    // Six ints of up to 11 characters, five underscores and the closing NUL make 72, so the text
    // fits and n is its full length. Numbers are not padded: 1_15_2024_9_0_0.
    const int n = std::snprintf(text, sizeof text, "%d_%d_%d_%d_%d_%d", d.month(), d.day(), d.year(), d.hour(), d.minute(), d.second());
    return QString::fromLatin1(text, n);
}

} // namespace pontivo::UploadDocument

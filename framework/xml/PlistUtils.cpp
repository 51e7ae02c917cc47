#include "framework/xml/PlistUtils.h"

#include "framework/core/Dictionary.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"

#include <QDateTime>

#include <memory>

namespace fw::xml::PlistUtils {

namespace {

// 1-based character at a position ("" outside the text).
inline QChar charAt(const QString &text, int position)
{
    return position >= 1 && position <= text.size() ? text.at(position - 1) : QChar();
}

bool matchesAt(const QString &text, int position, const QString &what)
{
    if (position < 1 || position - 1 + what.size() > text.size())
        return false;
    return QStringView(text).mid(position - 1, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

fw::Variant decode(const QString &tagName, const QString &content, int depth);

// Scans a container's content, calling fn(tagName, content) for each element.
template <class Fn> void scanElements(const QString &content, Fn fn)
{
    int position = 0;
    const int n = int(content.size());
    while (true) {
        QString name;
        int start = 0, length = 0;
        nextTagInfo(content, position, name, start, length);
        if (position == 0)
            return;
        fn(name, length > 0 ? content.mid(start - 1, length) : QString());
        if (position > n)
            return;
    }
}

fw::Variant decode(const QString &tagName, const QString &content, int depth)
{
    if (fw::equals(tagName, QStringLiteral("string")))
        return fw::Variant(plistUnescapedString(content));
    if (fw::equals(fw::left(tagName, 4), QStringLiteral("true")))
        return fw::Variant(true);
    if (fw::equals(fw::left(tagName, 5), QStringLiteral("false")))
        return fw::Variant(false);
    if (fw::equals(tagName, QStringLiteral("integer")) || fw::equals(tagName, QStringLiteral("real")))
        return fw::Variant(fw::val(content));
    if (fw::equals(tagName, QStringLiteral("date"))) {
        if (auto d = dateForPListString(content))
            return fw::Variant(*d);
        return {};
    }
    const bool isDict = fw::equals(tagName, QStringLiteral("dict"));
    const bool isArray = fw::equals(tagName, QStringLiteral("array"));
    if (!isDict && !isArray)
        return {};
    if (depth >= maxDepth)
        return {};
    auto dict = std::make_shared<fw::Dictionary>();
    if (isDict) {
        bool expectingValue = false;
        QString currentKey;
        scanElements(content, [&](const QString &name, const QString &inner) {
            if (expectingValue) {
                dict->setValue(fw::Variant(currentKey), decode(name, inner, depth + 1));
                expectingValue = false;
            } else if (fw::equals(name, QStringLiteral("key"))) {
                expectingValue = true;
                currentKey = plistUnescapedString(inner);
            }
        });
    } else {
        std::int32_t index = 0;
        scanElements(content, [&](const QString &name, const QString &inner) {
            dict->setValue(fw::Variant(index), decode(name, inner, depth + 1));
            ++index;
        });
    }
    return fw::Variant(std::move(dict));
}

} // namespace

void nextTagInfo(const QString &text, int &position, QString &tagName, int &contentStart, int &contentLength)
{
    const int n = int(text.size());
    int k = 0;
    tagName.clear();
    contentStart = 0;
    contentLength = 0;

    position = fw::inStrExact(position < 1 ? 1 : position, text, QStringLiteral("<"));
    if (position == 0)
        return;

    // The name: everything up to the next ">".
    do {
        ++position;
        const QChar c = charAt(text, position);
        if (c == QLatin1Char('>'))
            break;
        if (!c.isNull())
            tagName += c;
        ++k;
    } while (position < n);
    if (position >= n)
        return; // cut off: no content; the next search starts past the end
    if (tagName.endsWith(QLatin1Char('/')))
        return; // self-closing; the next search starts at its ">"

    contentStart = position + 1;
    int depth = 1;
    const QString closing = QStringLiteral("</") + tagName;
    const QString opening = QStringLiteral("<") + tagName;
    do {
        ++position;
        if (matchesAt(text, position, closing))
            --depth;
        else if (matchesAt(text, position, opening))
            ++depth;
    } while (depth > 0 && position < n);
    contentLength = depth == 0 ? position - contentStart : n + 1 - contentStart;
    if (contentLength < 0)
        contentLength = 0;

    // Just after the closing tag; without one, past the end (the container's scan ends).
    const int close = depth == 0 ? fw::inStrExact(position, text, QStringLiteral(">")) : 0;
    position = close > 0 ? close + 1 : n + 1;
}

fw::Variant decodeTagValue(const QString &tagName, const QString &content)
{
    return decode(tagName, content, 0);
}

QString plistUnescapedString(const QString &text)
{
    QString s = text;
    s = fw::replaceAll(s, QStringLiteral("&lt;"), QStringLiteral("<"));
    s = fw::replaceAll(s, QStringLiteral("&gt;"), QStringLiteral(">"));
    s = fw::replaceAll(s, QStringLiteral("&amp;"), QStringLiteral("&"));
    s = fw::replaceAll(s, QStringLiteral("&quot;"), QStringLiteral("\""));
    s = fw::replaceAll(s, QStringLiteral("&apos;"), QStringLiteral("'"));
    return s;
}

std::optional<fw::Date> dateForPListString(const QString &text)
{
    const QString t = text.trimmed();
    const QString plain = fw::mid(t, 1, 10) + QLatin1Char(' ') + fw::mid(t, 12, 8);
    std::optional<fw::Date> d = fw::Date::fromSqlDateTime(plain);
    if (!d)
        return std::nullopt;
    if (t.size() == 20 && (t.at(19) == QLatin1Char('Z') || t.at(19) == QLatin1Char('z'))) {
        // Universal time: the local time of that moment.
        const QDateTime utc(QDate(d->year(), d->month(), d->day()), QTime(d->hour(), d->minute(), d->second()),
                            Qt::UTC);
        if (!utc.isValid())
            return std::nullopt;
        const QDateTime local = utc.toLocalTime();
        return fw::Date(local.date().year(), local.date().month(), local.date().day(), local.time().hour(),
                        local.time().minute(), local.time().second());
    }
    return d;
}

fw::Variant itemForPListString(const QString &text)
{
    const int start = fw::inStr(1, text, QStringLiteral("<plist"));
    if (start == 0)
        return {};
    const int gt = fw::inStrExact(start, text, QStringLiteral(">"));
    if (gt == 0)
        return {};
    const int end = fw::inStr(gt + 1, text, QStringLiteral("</plist"));
    if (end == 0)
        return {};
    const QString body = text.mid(gt, end - gt - 1);
    int position = 0;
    QString name;
    int contentStart = 0, contentLength = 0;
    nextTagInfo(body, position, name, contentStart, contentLength);
    if (position == 0)
        return {};
    return decodeTagValue(name, contentLength > 0 ? body.mid(contentStart - 1, contentLength) : QString());
}

bool readItemFromFile(const fw::FolderItem &file, fw::Variant &item)
{
    // A missing file, a folder or a failed read all fail here.
    fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    if (!bytes)
        return false;
    item = itemForPListString(QString::fromUtf8(bytes.value()));
    return !item.isNil();
}

} // namespace fw::xml::PlistUtils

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

// A tag of the name at the position: "<" + name (or "</" + name) followed by ">" or a blank.
// For an opening tag, one that closes itself ("<dict/>", "<dict />") does not count: it
// opens nothing. The end of the text counts as the tag's end (a cut-off tag).
bool tagAt(const QString &text, int position, const QString &prefix, bool opening)
{
    if (!matchesAt(text, position, prefix))
        return false;
    const int after = position + int(prefix.size());
    const QChar next = charAt(text, after);
    if (next.isNull() || next == QLatin1Char('>'))
        return true;
    if (!next.isSpace())
        return false;
    if (!opening)
        return true;
    const int gt = fw::inStrExact(after, text, QStringLiteral(">"));
    return gt == 0 || charAt(text, gt - 1) != QLatin1Char('/');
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

// The name of a self-closing element ("dict/", "dict /"): without the "/" and the blanks
// before it; "" for any other element.
QString selfClosingName(const QString &tagName)
{
    if (!tagName.endsWith(QLatin1Char('/')))
        return {};
    return tagName.chopped(1).trimmed();
}

fw::Variant decode(const QString &tagName, const QString &content, int depth)
{
    // Empty values written as one element: <string/>, <dict/>, <array/>.
    if (const QString empty = selfClosingName(tagName); !empty.isEmpty()) {
        if (fw::equals(empty, QStringLiteral("string")))
            return fw::Variant(QString());
        if (fw::equals(empty, QStringLiteral("dict")) || fw::equals(empty, QStringLiteral("array")))
            return fw::Variant(std::make_shared<fw::Dictionary>());
    }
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
            } else if (fw::equals(name, QStringLiteral("key")) || fw::equals(selfClosingName(name), QStringLiteral("key"))) {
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
        if (tagAt(text, position, closing, false))
            --depth;
        else if (tagAt(text, position, opening, true))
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
    // Characters 1-10 and 12-19, read by the program's one date reader.
    const QString t = text.trimmed();
    std::optional<fw::Date> d = fw::Date::fromStdDateTime(fw::mid(t, 1, 10) + QLatin1Char(' ') + fw::mid(t, 12, 8));
    if (!d)
        return std::nullopt;
    // Universal time: the local time of that moment.
    if (t.endsWith(QLatin1Char('Z'), Qt::CaseInsensitive))
        return fw::Date::fromUniversalTime(*d);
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

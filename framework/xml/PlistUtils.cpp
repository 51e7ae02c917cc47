#include "framework/xml/PlistUtils.h"

#include "framework/core/Dictionary.h"
#include "framework/core/Number.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"

#include <QDateTime>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace fw::xml::PlistUtils {

namespace {

// The scan of one text. Every element is looked for in a window of the text (a container's
// content), as if the window were the whole text: its end counts as the end of the text. One
// pass over the text finds where each "dict" and "array" element, counted by name as the scan
// counts it, has its closing tag, so a container's end is found without reading its content
// again at every level of nesting; the contents are windows of the one text, never copies.
class Scanner
{
public:
    explicit Scanner(const QString &text) : m_text(text), m_n(text.size())
    {
        // Where every ">" stands, for "the next > at or after" in constant steps.
        for (qsizetype i = m_text.indexOf(QLatin1Char('>')); i >= 0; i = m_text.indexOf(QLatin1Char('>'), i + 1))
            m_gts.push_back(i);
        matchContainers();
    }

    struct Element {
        bool found = false;
        qsizetype next = 0;                     // where the next search starts (>= end: none)
        qsizetype nameFrom = 0, nameLength = 0; // the tag name
        qsizetype contentFrom = 0, contentLength = 0;
    };

    // The next element at or after `from` in the window [from, end), as nextTagInfo finds it.
    Element next(qsizetype from, qsizetype end) const
    {
        Element e;
        const qsizetype lt = indexIn(QLatin1Char('<'), from, end);
        if (lt < 0)
            return e;
        e.found = true;
        e.nameFrom = lt + 1;
        const qsizetype gt = nextGt(lt + 1, end);
        // The name runs to the next ">", or to the window's end (a cut-off tag: no content,
        // and the next search starts at the window's last character).
        if (gt < 0 || gt == end - 1) {
            e.nameLength = (gt < 0 ? end : gt) - e.nameFrom;
            e.next = lt == end - 1 ? end : end - 1;
            return e;
        }
        e.nameLength = gt - e.nameFrom;
        const QStringView name = nameOf(e);
        if (name.endsWith(QLatin1Char('/'))) {
            e.next = gt; // self-closing: no content; the next search starts at its ">"
            return e;
        }
        e.contentFrom = gt + 1;
        const qsizetype close = closingOf(lt, name, e.contentFrom, end);
        if (close < 0) {
            e.contentLength = end - e.contentFrom;
            e.next = end;
            return e;
        }
        e.contentLength = close - e.contentFrom;
        const qsizetype after = nextGt(close, end);
        e.next = after < 0 ? end : after + 1;
        return e;
    }

    QStringView nameOf(const Element &e) const { return QStringView(m_text).mid(e.nameFrom, e.nameLength); }
    QString contentOf(const Element &e) const { return m_text.mid(e.contentFrom, e.contentLength); }

    fw::Variant decode(const QString &tagName, qsizetype from, qsizetype length, int depth) const;

private:
    qsizetype indexIn(QChar c, qsizetype from, qsizetype end) const
    {
        const qsizetype at = from < end ? m_text.indexOf(c, from) : -1;
        return at >= 0 && at < end ? at : -1;
    }
    // The first ">" at or after `from` and before `end`, or -1.
    qsizetype nextGt(qsizetype from, qsizetype end) const
    {
        const auto it = std::lower_bound(m_gts.begin(), m_gts.end(), from);
        return it != m_gts.end() && *it < end ? *it : -1;
    }
    bool matchesAt(qsizetype at, qsizetype end, QStringView what) const
    {
        return at + what.size() <= end && QStringView(m_text).mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
    }
    // Whether the text at `at` is "<" + name (or "</" + name) followed by the window's end, a
    // ">" or a blank; an opening one that closes itself ("<dict />") does not count.
    bool tagAt(qsizetype at, qsizetype end, QStringView name, bool opening) const
    {
        if (m_text.at(at) != QLatin1Char('<'))
            return false;
        qsizetype after = at + 1;
        if (!opening) {
            if (after >= end || m_text.at(after) != QLatin1Char('/'))
                return false;
            ++after;
        }
        if (!matchesAt(after, end, name))
            return false;
        after += name.size();
        if (after >= end || m_text.at(after) == QLatin1Char('>'))
            return true;
        if (!m_text.at(after).isSpace())
            return false;
        if (!opening)
            return true;
        const qsizetype gt = nextGt(after, end);
        return gt < 0 || m_text.at(gt - 1) != QLatin1Char('/');
    }
    // The "<" of the closing tag of the element at `lt`, or -1 when the window has none.
    qsizetype closingOf(qsizetype lt, QStringView name, qsizetype from, qsizetype end) const
    {
        if (isContainer(name)) {
            const auto it = std::lower_bound(m_opens.begin(), m_opens.end(), std::make_pair(lt, qsizetype(-1)));
            if (it == m_opens.end() || it->first != lt)
                return -1;
            const qsizetype close = it->second;
            return close >= 0 && close + 2 + name.size() <= end ? close : -1;
        }
        // Any other element is read once, for its own end: only a "<" can start a tag, and a
        // name without "<" matched from one "<" never runs over the next, so the comparisons
        // together look at each character of the content a bounded number of times. A name
        // holding "<" (a tag cut off before its ">") can make them look again and again: such
        // names share a budget of work in proportion to the text, past which one takes the
        // rest of its window, as an element without its closing tag does.
        const bool costly = name.contains(QLatin1Char('<'));
        int depth = 1;
        for (qsizetype at = indexIn(QLatin1Char('<'), from, end); at >= 0; at = indexIn(QLatin1Char('<'), at + 1, end)) {
            if (costly) {
                m_costlyWork += 2 * (name.size() + 3);
                if (m_costlyWork > costlyBudget())
                    return -1;
            }
            if (tagAt(at, end, name, false)) {
                if (--depth == 0)
                    return at;
            } else if (tagAt(at, end, name, true)) {
                ++depth;
            }
        }
        return -1;
    }
    static bool isContainer(QStringView name)
    {
        return name.compare(QLatin1String("dict"), Qt::CaseInsensitive) == 0
               || name.compare(QLatin1String("array"), Qt::CaseInsensitive) == 0;
    }
    // Pairs every opening "dict" and "array" tag of the text with its closing tag, counting
    // them by name as the scan does (a stack per name).
    void matchContainers()
    {
        static const QString names[2] = {QStringLiteral("dict"), QStringLiteral("array")};
        std::vector<std::size_t> stacks[2];
        for (qsizetype at = m_text.indexOf(QLatin1Char('<')); at >= 0; at = m_text.indexOf(QLatin1Char('<'), at + 1)) {
            for (int k = 0; k < 2; ++k) {
                if (tagAt(at, m_n, names[k], false)) {
                    if (!stacks[k].empty()) {
                        m_opens[stacks[k].back()].second = at;
                        stacks[k].pop_back();
                    }
                    break;
                }
                if (tagAt(at, m_n, names[k], true)) {
                    stacks[k].push_back(m_opens.size());
                    m_opens.emplace_back(at, -1);
                    break;
                }
            }
        }
    }

    qsizetype costlyBudget() const { return 8 * m_n + 4096; }

    const QString &m_text;
    const qsizetype m_n;
    mutable qsizetype m_costlyWork = 0;
    std::vector<qsizetype> m_gts;
    // Each opening container tag's "<" and its closing tag's "<" (-1: none), by position.
    std::vector<std::pair<qsizetype, qsizetype>> m_opens;
};

// The name of a self-closing element ("dict/", "dict /"): without the "/" and the blanks
// before it; "" for any other element.
QString selfClosingName(const QString &tagName)
{
    if (!tagName.endsWith(QLatin1Char('/')))
        return {};
    return tagName.chopped(1).trimmed();
}

fw::Variant Scanner::decode(const QString &tagName, qsizetype from, qsizetype length, int depth) const
{
    // Empty values written as one element: <string/>, <dict/>, <array/>.
    if (const QString empty = selfClosingName(tagName); !empty.isEmpty()) {
        if (fw::equals(empty, QStringLiteral("string")))
            return fw::Variant(QString());
        if (fw::equals(empty, QStringLiteral("dict")) || fw::equals(empty, QStringLiteral("array")))
            return fw::Variant(std::make_shared<fw::Dictionary>());
    }
    if (fw::equals(tagName, QStringLiteral("string")))
        return fw::Variant(plistUnescapedString(m_text.mid(from, length)));
    if (fw::equals(fw::left(tagName, 4), QStringLiteral("true")))
        return fw::Variant(true);
    if (fw::equals(fw::left(tagName, 5), QStringLiteral("false")))
        return fw::Variant(false);
    if (fw::equals(tagName, QStringLiteral("integer")) || fw::equals(tagName, QStringLiteral("real")))
        return fw::Variant(fw::val(QStringView(m_text).mid(from, length)));
    if (fw::equals(tagName, QStringLiteral("date"))) {
        if (auto d = dateForPListString(m_text.mid(from, length)))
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
    bool expectingValue = false;
    QString currentKey;
    std::int32_t index = 0;
    const qsizetype end = from + length;
    for (qsizetype at = from; at < end;) {
        const Element e = next(at, end);
        if (!e.found)
            break;
        const QString name = nameOf(e).toString();
        if (isArray) {
            dict->setValue(fw::Variant(index), decode(name, e.contentFrom, e.contentLength, depth + 1));
            ++index;
        } else if (expectingValue) {
            dict->setValue(fw::Variant(currentKey), decode(name, e.contentFrom, e.contentLength, depth + 1));
            expectingValue = false;
        } else if (fw::equals(name, QStringLiteral("key")) || fw::equals(selfClosingName(name), QStringLiteral("key"))) {
            expectingValue = true;
            currentKey = plistUnescapedString(contentOf(e));
        }
        at = e.next;
    }
    return fw::Variant(std::move(dict));
}

} // namespace

void nextTagInfo(const QString &text, int &position, QString &tagName, int &contentStart, int &contentLength)
{
    tagName.clear();
    contentStart = 0;
    contentLength = 0;
    const Scanner scanner(text);
    const Scanner::Element e = scanner.next(position < 1 ? 0 : position - 1, text.size());
    if (!e.found) {
        position = 0;
        return;
    }
    tagName = scanner.nameOf(e).toString();
    if (e.contentFrom > 0) {
        contentStart = int(e.contentFrom + 1);
        contentLength = int(e.contentLength);
    }
    position = int(e.next + 1);
}

fw::Variant decodeTagValue(const QString &tagName, const QString &content)
{
    return Scanner(content).decode(tagName, 0, content.size(), 0);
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
    // The body, from just after that ">" to just before "</plist", is a window of the text.
    const Scanner scanner(text);
    const qsizetype bodyEnd = end - 1;
    const Scanner::Element e = scanner.next(gt, bodyEnd);
    if (!e.found)
        return {};
    return scanner.decode(scanner.nameOf(e).toString(), e.contentFrom, e.contentLength, 0);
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

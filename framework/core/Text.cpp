/*
 * Compares, hashes, searches, replaces, splits and trims QString text, with case ignored in the
 * plain functions and respected in the Exact ones. Both kinds pass through shared helpers that
 * take the case sensitivity as an argument, so a change to a helper changes both. The public
 * search functions turn 1-based positions into Qt's 0-based indexes and turn Qt's -1 into 0.
 * equals, caseKey and CaseBlindHash have to agree on folding, because texts that are equal must
 * also hash alike. Nothing is kept between calls, and sortCaseBlind alone changes its argument in
 * place.
 */
#include "framework/core/Text.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include <algorithm>
#include <numeric>
#include <vector>

namespace fw {

namespace {

constexpr Qt::CaseSensitivity kBlind = Qt::CaseInsensitive;

// Index (0-based) of the first occurrence at or after `from`, or -1.
qsizetype findFrom(const QString &text, const QString &find, qsizetype from, Qt::CaseSensitivity cs)
{
    // QString::indexOf reads a negative start as an offset from the end, so it is raised to 0
    // before the call.
    if (from < 0)
        from = 0;
    if (from > text.size())
        return -1;
    return text.indexOf(find, from, cs);
}

QString replaceFirst(const QString &text, const QString &find, const QString &with, Qt::CaseSensitivity cs)
{
    // An empty text is found at index 0, so without this test `with` would be put in front of the
    // text.
    if (find.isEmpty())
        return text;
    const qsizetype at = text.indexOf(find, 0, cs);
    if (at < 0)
        return text;
    QString out = text;
    // A match covers exactly find.size() code units even when its case differs, so that many units
    // are cut out.
    out.replace(at, find.size(), with);
    return out;
}

// Builds the result from the stretches between matches. With text "aXbx", find "x" and with "--",
// the matches at 1 and 3 give "a--", then "b--", and the empty rest after index 4 ends it:
// "a--b--".
QString replaceEvery(const QString &text, const QString &find, const QString &with, Qt::CaseSensitivity cs)
{
    // An empty find would match at `from` each time and never move it on, so the loop below would
    // not end.
    if (find.isEmpty())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(find, from, cs);
        if (at < 0)
            break;
        out.append(QStringView(text).mid(from, at - from));
        out.append(with);
        // Continues after the match in the source text, so inserted text is never searched, even
        // when `with` contains `find`.
        from = at + find.size();
    }
    out.append(QStringView(text).mid(from));
    return out;
}

QStringList splitBy(const QString &text, const QString &separator, Qt::CaseSensitivity cs)
{
    QStringList parts;
    // Handled apart because an empty separator would never advance the loop below. Each part is
    // one code unit, so a surrogate pair comes out as two parts.
    if (separator.isEmpty()) {
        parts.reserve(text.size());
        for (QChar c : text)
            parts.append(QString(c));
        return parts;
    }
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from, cs);
        if (at < 0)
            break;
        parts.append(text.mid(from, at - from));
        from = at + separator.size();
    }
    // What follows the last separator is added even when empty, so n separators give n + 1 parts:
    // "a,b," gives "a", "b" and "".
    parts.append(text.mid(from));
    return parts;
}

bool isSpace(QChar c) { return c.isSpace(); }

} // namespace

// ---- case-blind identity ------------------------------------------------------------------

QString caseKey(const QString &text) { return text.toCaseFolded(); }

bool equals(const QString &a, const QString &b)
{
    // Case folding maps one character to one, so two texts of ASCII characters at the
    // differing places are told apart here; anything else goes to the full comparison.
    const qsizetype n = a.size();
    // Only texts of equal length can be compared place by place. Others skip to the full
    // comparison at the end.
    if (n == b.size()) {
        const QChar *x = a.constData();
        const QChar *y = b.constData();
        if (x == y) // one shared text
            return true;
        qsizetype i = 0;
        // Equal runs go by four units at a time.
        for (; i + 4 <= n; i += 4) {
            // Copying into integers avoids reading the text through a pointer of another type or
            // alignment. A differing block is left at its first unit, and the loop below looks at
            // it unit by unit.
            std::uint64_t wx, wy;
            std::memcpy(&wx, x + i, sizeof wx);
            std::memcpy(&wy, y + i, sizeof wy);
            if (wx != wy)
                break;
        }
        for (; i < n; ++i) {
            char16_t c = x[i].unicode();
            char16_t d = y[i].unicode();
            if (c == d)
                continue;
            // A character outside ASCII may fold to one inside it: the Kelvin sign U+212A folds to
            // "k". A difference here therefore proves nothing yet, and the full comparison
            // decides.
            if (c >= 0x80 || d >= 0x80)
                break;
            if (c >= u'A' && c <= u'Z')
                c += 32;
            if (d >= u'A' && d <= u'Z')
                d += 32;
            if (c != d)
                return false;
        }
        // Getting to the end means every difference was only ASCII case. After the break above i
        // is still below n.
        if (i == n)
            return true;
    }
    return QString::compare(a, b, kBlind) == 0;
}

bool equalsExact(const QString &a, const QString &b) { return a == b; }

int compare(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, kBlind);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareExact(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::size_t CaseBlindHash::operator()(const QString &text) const noexcept
{
    // FNV-1a over the code units of caseKey(text). Texts of ASCII characters only (remote
    // IDs, answer labels) are folded as they are read, without a folded copy.
    auto hashOf = [](const QChar *data, qsizetype n, bool fold, std::uint64_t &h) {
        qsizetype i = 0;
        // The shifts below take the lowest 16 bits as the first unit, which holds only on
        // little-endian machines. Others use the loop by single units, which gives the same hash.
        if (fold && std::endian::native == std::endian::little) {
            // Four ASCII units at a time: one test for the four, and A-Z folded without a
            // test each (bit 7 of a unit plus 0x3F is set from 'A' on, plus 0x25 from '[' on).
            for (; i + 4 <= n; i += 4) {
                std::uint64_t word;
                std::memcpy(&word, data + i, sizeof word);
                // Nonzero when one of the four units is 0x80 or more. The loop below then meets
                // that unit and gives up the ASCII attempt.
                if ((word & 0xFF80FF80FF80FF80ull) != 0)
                    break;
                const std::uint64_t fromA = word + 0x003F003F003F003Full;
                const std::uint64_t pastZ = word + 0x0025002500250025ull;
                // Bit 7 moved down by two is 0x20, the distance from upper to lower case. For "A",
                // 0x41 + 0x3F = 0x80 sets the bit and 0x41 + 0x25 = 0x66 does not, so 0x41 becomes
                // 0x61. With units below 0x80 no sum carries into its neighbour.
                word |= (fromA & ~pastZ & 0x0080008000800080ull) >> 2;
                h = (h ^ (word & 0xFFFF)) * 0x100000001b3ull;
                h = (h ^ ((word >> 16) & 0xFFFF)) * 0x100000001b3ull;
                h = (h ^ ((word >> 32) & 0xFFFF)) * 0x100000001b3ull;
                h = (h ^ (word >> 48)) * 0x100000001b3ull;
            }
        }
        // Takes the last units that do not fill a block of four, or the whole text when the block
        // loop did not run. Each unit must be mixed in exactly as above, or the hash would depend
        // on the path taken.
        for (; i < n; ++i) {
            char16_t c = data[i].unicode();
            if (fold) {
                if (c >= 0x80)
                    return false;
                if (c >= u'A' && c <= u'Z')
                    c = char16_t(c + 32);
            }
            h = (h ^ c) * 0x100000001b3ull;
        }
        return true;
    };
    // The final mix spreads every character into the low bits that pick a bucket.
    auto mixed = [](std::uint64_t h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return std::size_t(h);
    };
    std::uint64_t h = 0xcbf29ce484222325ull;
    if (hashOf(text.constData(), text.size(), true, h))
        return mixed(h);
    // The failed attempt has already mixed some units into h, so the hash starts again. Hashing
    // the folded copy with the same steps keeps equal texts together: the Kelvin sign folds to "k"
    // and gets the hash of a plain "k".
    h = 0xcbf29ce484222325ull;
    const QString folded = caseKey(text);
    hashOf(folded.constData(), folded.size(), false, h);
    return mixed(h);
}

// ---- search ---------------------------------------------------------------------------------

static int inStrImpl(int start, const QString &text, const QString &find, Qt::CaseSensitivity cs)
{
    if (start < 1)
        start = 1;
    // The position just past the last character is still allowed, so an empty find in "abc" is
    // found at 4, while start 5 gives 0. This has to come before the test for an empty find.
    if (start > text.size() + 1)
        return 0;
    if (find.isEmpty())
        return start;
    const qsizetype at = findFrom(text, find, start - 1, cs);
    return at < 0 ? 0 : int(at + 1);
}

int inStr(int start, const QString &text, const QString &find) { return inStrImpl(start, text, find, kBlind); }

int inStrExact(int start, const QString &text, const QString &find)
{
    return inStrImpl(start, text, find, Qt::CaseSensitive);
}

int inStrRev(const QString &text, const QString &find, int start)
{
    const int length = int(text.size());
    if (start < 0 || start > length + 1)
        start = length + 1; // -1 and anything past the end: the whole text
    if (start == 0)
        return 0;
    if (find.isEmpty())
        return start;
    // A match must begin at or before `start` (1-based), i.e. at index start - 1 or earlier.
    qsizetype from = start - 1;
    // Moves the start back to the last index where the whole of `find` fits. For "abcabc", "bc"
    // and start 4, from is 3 and the limit is 4, so the match at index 1 is found and 2 is
    // returned.
    if (from > length - find.size())
        from = length - find.size();
    // `find` is longer than the text. A negative index must not reach lastIndexOf, which would
    // count it from the end.
    if (from < 0)
        return 0;
    const qsizetype at = text.lastIndexOf(find, from, kBlind);
    return at < 0 ? 0 : int(at + 1);
}

bool contains(const QString &text, const QString &find) { return text.contains(find, kBlind); }
bool startsWith(const QString &text, const QString &prefix) { return text.startsWith(prefix, kBlind); }
bool endsWith(const QString &text, const QString &suffix) { return text.endsWith(suffix, kBlind); }

// ---- replace ----------------------------------------------------------------------------------

QString replace(const QString &text, const QString &find, const QString &with)
{
    return replaceFirst(text, find, with, kBlind);
}

QString replaceAll(const QString &text, const QString &find, const QString &with)
{
    return replaceEvery(text, find, with, kBlind);
}

QString replaceExact(const QString &text, const QString &find, const QString &with)
{
    return replaceFirst(text, find, with, Qt::CaseSensitive);
}

QString replaceAllExact(const QString &text, const QString &find, const QString &with)
{
    return replaceEvery(text, find, with, Qt::CaseSensitive);
}

// ---- split and fields ---------------------------------------------------------------------------

QStringList split(const QString &text, const QString &separator) { return splitBy(text, separator, kBlind); }

QStringList splitExact(const QString &text, const QString &separator)
{
    return splitBy(text, separator, Qt::CaseSensitive);
}

QString join(const QStringList &parts, const QString &separator) { return parts.join(separator); }

int countFields(const QString &text, const QString &separator)
{
    // As in splitBy, an empty separator would keep the loop from advancing.
    if (separator.isEmpty())
        return 1;
    int count = 1;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from, kBlind);
        if (at < 0)
            return count;
        ++count;
        from = at + separator.size();
    }
}

QString nthField(const QString &text, const QString &separator, int index)
{
    if (index < 1)
        return QString();
    if (separator.isEmpty())
        return index == 1 ? text : QString();
    qsizetype from = 0;
    for (int field = 1;; ++field) {
        const qsizetype at = text.indexOf(separator, from, kBlind);
        // Tested before the missing separator, because the last field has none after it. In "a,b",
        // field 2 finds no further comma and returns the rest, "b"; asking for field 3 stops there
        // with "".
        if (field == index)
            return at < 0 ? text.mid(from) : text.mid(from, at - from);
        if (at < 0)
            return QString();
        from = at + separator.size();
    }
}

// ---- pieces -------------------------------------------------------------------------------------

QString left(const QString &text, int count)
{
    if (count <= 0)
        return QString();
    // QString::first requires a count within the text, hence the limit.
    return text.first(std::min<qsizetype>(count, text.size()));
}

QString right(const QString &text, int count)
{
    if (count <= 0)
        return QString();
    return text.last(std::min<qsizetype>(count, text.size()));
}

QString mid(const QString &text, int start, int count)
{
    const qsizetype size = text.size();
    qsizetype first = qsizetype(start) - 1; // 0-based; may be negative
    // The end is computed from the unclamped start, so places before the text use up part of the
    // count. For mid("abcdef", 3, 2), first is 2 and end is 4, which gives "cd".
    qsizetype end = count < 0 ? size : first + qsizetype(count);
    if (first < 0)
        first = 0;
    if (end > size)
        end = size;
    // Also catches a start past the end, since end is at most size by now. sliced requires a range
    // inside the text.
    if (first >= end)
        return QString();
    return text.sliced(first, end - first);
}

// ---- trimming and case ----------------------------------------------------------------------------

QString trim(const QString &text)
{
    // Both ends found first, so that at most one copy is made.
    const qsizetype size = text.size();
    const QChar *const p = text.constData();
    qsizetype first = 0;
    while (first < size && isSpace(p[first]))
        ++first;
    qsizetype end = size;
    // Stopping at `first` keeps the range valid for a text of white space only, which ends as an
    // empty slice.
    while (end > first && isSpace(p[end - 1]))
        --end;
    if (first == 0 && end == size)
        return text;
    return text.sliced(first, end - first);
}

QString trimLeft(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && isSpace(text.at(i)))
        ++i;
    return i == 0 ? text : text.sliced(i);
}

QString trimRight(const QString &text)
{
    qsizetype n = text.size();
    while (n > 0 && isSpace(text.at(n - 1)))
        --n;
    return n == text.size() ? text : text.first(n);
}

QString upper(const QString &text) { return text.toUpper(); }
QString lower(const QString &text) { return text.toLower(); }

// Lower-cases everything, then raises the first letter of each word. A digit also uses up the word
// start and an apostrophe does not begin a new word: "it's 2nd-rate" becomes "It's 2nd-Rate".
QString titleCase(const QString &text)
{
    QString out = text.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isLetterOrNumber()) {
            if (wordStart && !c.isSurrogate())
                out[i] = c.toUpper();
            wordStart = false;
        } else if (!c.isSurrogate() && c != QLatin1Char('\'')) {
            wordStart = true;
        }
    }
    return out;
}

QString removeNuls(const QString &text)
{
    // Returning the text itself keeps its data shared; a copy is made only when there is something
    // to remove.
    if (!text.contains(QChar(u'\0')))
        return text;
    QString out = text;
    out.remove(QChar(u'\0'));
    return out;
}

// ---- sorting ----------------------------------------------------------------------------------------

void sortCaseBlind(QStringList &texts)
{
    // Folds each text once instead of at every comparison, then sorts indexes rather than texts.
    // For "b", "A", "a" the keys are "b", "a", "a", the order becomes 1, 2, 0 and the result is
    // "A", "a", "b".
    std::vector<QString> keys;
    keys.reserve(texts.size());
    for (const QString &t : texts)
        keys.push_back(caseKey(t));
    std::vector<qsizetype> order(texts.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return QString::compare(keys[size_t(a)], keys[size_t(b)], Qt::CaseSensitive) < 0;
    });
    QStringList sorted;
    sorted.reserve(texts.size());
    for (qsizetype i : order)
        sorted.append(texts.at(i));
    // Replaced only now, because the loop above still reads the texts by their old indexes.
    texts = std::move(sorted);
}

QStringList sortedCaseBlind(QStringList texts)
{
    sortCaseBlind(texts);
    return texts;
}

// ---- characters ---------------------------------------------------------------------------------------

QString chr(int codePoint)
{
    if (codePoint < 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return QString();
    // not QString::fromUcs4, which drops U+FEFF
    if (codePoint < 0x10000)
        return QString(QChar(char16_t(codePoint)));
    // Splits a code point above 0xFFFF into two surrogates of ten bits each. For 0x1F600 the rest
    // is 0xF600, whose upper bits 0x3D give 0xD83D and whose lower bits 0x200 give 0xDE00.
    const char32_t cp = char32_t(codePoint) - 0x10000;
    const char16_t pair[2] = {char16_t(0xD800 + (cp >> 10)), char16_t(0xDC00 + (cp & 0x3FF))};
    return QString(reinterpret_cast<const QChar *>(pair), 2);
}

int asc(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const QChar c = text.at(0);
    // The size test protects the read of the second unit. A surrogate without its partner is
    // returned as its own unit value.
    if (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        return int(QChar::surrogateToUcs4(c, text.at(1)));
    return c.unicode();
}

} // namespace fw

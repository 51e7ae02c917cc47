#include "framework/core/Text.h"
#include "framework/core/Utf8.h"

#include <gtest/gtest.h>

#include <QHash>
#include <unordered_map>

using namespace fw;
using namespace Qt::StringLiterals;

namespace {

struct InStrCase {
    int start;
    const char16_t *text;
    const char16_t *find;
    int expected;
};

TEST(Text, InStrIsCaseBlindAndOneBased)
{
    const InStrCase cases[] = {
        {1, u"Hello World", u"world", 7},
        {1, u"Hello World", u"WORLD", 7},
        {1, u"abcabc", u"bc", 2},
        {3, u"abcabc", u"bc", 5},
        {5, u"abcabc", u"bc", 5},
        {6, u"abcabc", u"bc", 0},
        {0, u"abc", u"a", 1},       // a start below 1 counts as 1
        {-7, u"abc", u"c", 3},
        {1, u"abc", u"x", 0},
        {1, u"", u"x", 0},
        {1, u"abc", u"", 1},        // empty find: found at start
        {4, u"abc", u"", 4},
        {5, u"abc", u"", 0},        // start past the end + 1
        {100, u"abc", u"a", 0},
        {1, u"ab", u"abc", 0},
        {1, u"Straße", u"SSE", 0},  // folding is one character to one
        {1, u"ÄRGER", u"ärg", 1},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QString find = QString::fromUtf16(c.find);
        EXPECT_EQ(inStr(c.start, text, find), c.expected) << c.start << " " << text.toStdString() << " / "
                                                         << find.toStdString();
    }
    EXPECT_EQ(inStrExact(1, u"Hello World"_s, u"world"_s), 0);
    EXPECT_EQ(inStrExact(1, u"Hello World"_s, u"World"_s), 7);
    EXPECT_EQ(inStr(u"xAx"_s, u"a"_s), 2);
}

TEST(Text, InStrRevFindsLastOccurrenceBeginningAtOrBeforeStart)
{
    const QString t = u"a.b.C.d"_s;
    EXPECT_EQ(inStrRev(t, u"."_s), 6);
    EXPECT_EQ(inStrRev(t, u"."_s, 5), 4);
    EXPECT_EQ(inStrRev(t, u"."_s, 4), 4);
    EXPECT_EQ(inStrRev(t, u"."_s, 1), 0);
    EXPECT_EQ(inStrRev(t, u"c"_s), 5);
    EXPECT_EQ(inStrRev(t, u"x"_s), 0);
    EXPECT_EQ(inStrRev(t, u"C.D"_s), 5);
    EXPECT_EQ(inStrRev(t, u"C.D"_s, 5), 5);
    EXPECT_EQ(inStrRev(t, u"C.D"_s, 4), 0);
    EXPECT_EQ(inStrRev(t, u"."_s, 0), 0);
    EXPECT_EQ(inStrRev(t, u"."_s, 999), 6);
    EXPECT_EQ(inStrRev(u""_s, u"a"_s), 0);
    EXPECT_EQ(inStrRev(u"abc"_s, u""_s), 4);
    EXPECT_EQ(inStrRev(u"aaa"_s, u"aa"_s), 2);
}

// ASCII texts are hashed and compared several units at a time: two texts that differ in one
// ASCII unit, at any place, are equal and hash alike exactly when they are the same case-blind.
TEST(Text, CaseBlindHashAndEqualityOfAsciiAgreeWithCaseKey)
{
    for (int at = 0; at < 9; ++at) {
        for (char16_t c = 0; c < 0x80; ++c) {
            QString a(9, u'm');
            a[at] = QChar(c);
            const std::size_t hashA = CaseBlindHash{}(a);
            for (char16_t d = 0; d < 0x80; ++d) {
                QString b = a;
                b[at] = QChar(d);
                const bool same = caseKey(a) == caseKey(b);
                ASSERT_EQ(equals(a, b), same) << at << ' ' << int(c) << ' ' << int(d);
                ASSERT_EQ(hashA == CaseBlindHash{}(b), same) << at << ' ' << int(c) << ' ' << int(d);
            }
        }
    }
    // Past a non-ASCII unit the text is hashed folded as a whole, as before it.
    EXPECT_EQ(CaseBlindHash{}(u"ABCDEFGHÉIJ"_s), CaseBlindHash{}(u"abcdefghéij"_s));
}

TEST(Text, EqualityCompareAndCaseKeyAgree)
{
    const std::pair<QString, QString> same[] = {
        {u"abc"_s, u"ABC"_s}, {u"Ärger"_s, u"äRGER"_s}, {u"σ"_s, u"Σ"_s}, {u"ς"_s, u"Σ"_s},
        {u""_s, u""_s},     {u"\u212A"_s, u"k"_s}, {u"ſ"_s, u"S"_s},
        {QString(64, u'Q'), QString(64, u'q')}, {QString(65, u'Q'), QString(65, u'q')},
        {u"#0E261931"_s, u"#0e261931"_s}, {u"\u212Aelvin-Scale"_s, u"KELVIN-scale"_s},
    };
    for (const auto &[a, b] : same) {
        EXPECT_TRUE(equals(a, b)) << a.toStdString();
        EXPECT_EQ(compare(a, b), 0) << a.toStdString();
        EXPECT_EQ(caseKey(a), caseKey(b)) << a.toStdString();
        EXPECT_EQ(CaseBlindHash{}(a), CaseBlindHash{}(b));
    }
    const std::pair<QString, QString> differ[] = {
        {u"abc"_s, u"abd"_s}, {u"a"_s, u"a "_s}, {u"a"_s, u"a"_s + QChar(0)}, {u"ss"_s, u"ß"_s},
    };
    for (const auto &[a, b] : differ) {
        EXPECT_FALSE(equals(a, b)) << a.toStdString();
        EXPECT_NE(compare(a, b), 0);
        EXPECT_NE(caseKey(a), caseKey(b));
    }
    EXPECT_FALSE(equalsExact(u"a"_s, u"A"_s));
    EXPECT_LT(compare(u"a"_s, u"B"_s), 0);
    EXPECT_LT(compare(u"B"_s, u"c"_s), 0);
    EXPECT_GT(compare(u"b"_s, u"A"_s), 0);
    EXPECT_LT(compare(u"ab"_s, u"ABC"_s), 0);
    EXPECT_GT(compareExact(u"a"_s, u"B"_s), 0); // code units: 'B' < 'a'
}

TEST(Text, CaseBlindKeysInHashedContainers)
{
    std::unordered_map<QString, int, CaseBlindHash, CaseBlindEqual> m;
    m[u"Key"_s] = 1;
    m[u"KEY"_s] += 1;
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m.at(u"key"_s), 2);

    QHash<CaseBlindKey, int> h;
    h.insert(u"Name"_s, 5);
    h.insert(u"NAME"_s, 6);
    EXPECT_EQ(h.size(), 1);
    EXPECT_EQ(h.value(u"name"_s), 6);
    EXPECT_EQ(h.begin().key().text(), u"Name"_s); // first spelling kept by QHash::insert
}

TEST(Text, ReplaceIsCaseBlindAndDoesNotRescan)
{
    struct Case {
        const char16_t *text, *find, *with, *first, *all;
    } cases[] = {
        {u"a-A-a", u"a", u"x", u"x-A-a", u"x-x-x"},
        {u"Hello hello", u"HELLO", u"bye", u"bye hello", u"bye bye"},
        {u"aaa", u"a", u"aa", u"aaaa", u"aaaaaa"}, // inserted text is not scanned again
        {u"aaaa", u"aa", u"b", u"baa", u"bb"},
        {u"abc", u"", u"x", u"abc", u"abc"},       // empty find changes nothing
        {u"abc", u"z", u"x", u"abc", u"abc"},
        {u"", u"a", u"x", u"", u""},
        {u"a,b", u",", u"", u"ab", u"ab"},
    };
    for (const auto &c : cases) {
        const QString t = QString::fromUtf16(c.text), f = QString::fromUtf16(c.find), w = QString::fromUtf16(c.with);
        EXPECT_EQ(replace(t, f, w), QString::fromUtf16(c.first)) << t.toStdString();
        EXPECT_EQ(replaceAll(t, f, w), QString::fromUtf16(c.all)) << t.toStdString();
    }
    EXPECT_EQ(replaceAllExact(u"a-A-a"_s, u"a"_s, u"x"_s), u"x-A-x"_s);
    EXPECT_EQ(replaceExact(u"A-a"_s, u"a"_s, u"x"_s), u"A-x"_s);
}

TEST(Text, SplitKeepsEmptyParts)
{
    EXPECT_EQ(split(u"a,,b"_s, u","_s), (QStringList{u"a"_s, u""_s, u"b"_s}));
    EXPECT_EQ(split(u",a,"_s, u","_s), (QStringList{u""_s, u"a"_s, u""_s}));
    EXPECT_EQ(split(u""_s, u","_s), (QStringList{u""_s}));
    EXPECT_EQ(split(u"1x2X3"_s, u"x"_s), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(splitExact(u"1x2X3"_s, u"x"_s), (QStringList{u"1"_s, u"2X3"_s}));
    EXPECT_EQ(split(u"aaa"_s, u"aa"_s), (QStringList{u""_s, u"a"_s}));
    EXPECT_EQ(split(u"abc"_s, u""_s), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_TRUE(split(u""_s, u""_s).isEmpty());
}

TEST(Text, FieldsCountFromOneAndPastTheLastAreEmpty)
{
    struct Case {
        const char16_t *text, *sep;
        int count;
        std::vector<const char16_t *> fields; // fields 1..count
    } cases[] = {
        {u"a,b,c", u",", 3, {u"a", u"b", u"c"}},
        {u"a,,c", u",", 3, {u"a", u"", u"c"}},
        {u"a,b,", u",", 3, {u"a", u"b", u""}},
        {u"", u",", 1, {u""}},
        {u"abc", u",", 1, {u"abc"}},
        {u"Mary Ann Smith", u" ", 3, {u"Mary", u"Ann", u"Smith"}},
        {u"1xx2XX3", u"XX", 3, {u"1", u"2", u"3"}}, // case-blind separator
        {u"aaa", u"aa", 2, {u"", u"a"}},           // separators do not overlap
        {u"abc", u"", 1, {u"abc"}},
    };
    for (const auto &c : cases) {
        const QString t = QString::fromUtf16(c.text), s = QString::fromUtf16(c.sep);
        EXPECT_EQ(countFields(t, s), c.count) << t.toStdString();
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(nthField(t, s, i + 1), QString::fromUtf16(c.fields[size_t(i)])) << t.toStdString() << " #" << i + 1;
        EXPECT_EQ(nthField(t, s, c.count + 1), QString());
        EXPECT_EQ(nthField(t, s, 0), QString());
        EXPECT_EQ(nthField(t, s, -1), QString());
        EXPECT_EQ(countFields(t, s), split(t, s).size() + (s.isEmpty() ? 1 - split(t, s).size() : 0));
    }
}

TEST(Text, LeftMidRightAreSafeForAnyCount)
{
    const QString t = u"abcdef"_s;
    struct Case {
        int a, b;
        const char16_t *mid;
    } mids[] = {
        {1, 3, u"abc"}, {2, 2, u"bc"}, {4, -1, u"def"}, {6, 1, u"f"}, {7, 1, u""}, {100, 5, u""},
        {1, 0, u""},    {3, 100, u"cdef"}, {0, 2, u"a"}, {-1, 3, u"a"}, {0, -1, u"abcdef"},
        {-5, -1, u"abcdef"}, {2, -9, u"bcdef"},
    };
    for (const auto &m : mids)
        EXPECT_EQ(mid(t, m.a, m.b), QString::fromUtf16(m.mid)) << m.a << "," << m.b;
    EXPECT_EQ(mid(t, 3), u"cdef"_s);
    const std::pair<int, const char16_t *> lefts[] = {{0, u""}, {-3, u""}, {2, u"ab"}, {6, u"abcdef"}, {99, u"abcdef"}};
    for (const auto &[n, s] : lefts)
        EXPECT_EQ(left(t, n), QString::fromUtf16(s)) << n;
    const std::pair<int, const char16_t *> rights[] = {{0, u""}, {-3, u""}, {2, u"ef"}, {6, u"abcdef"}, {99, u"abcdef"}};
    for (const auto &[n, s] : rights)
        EXPECT_EQ(right(t, n), QString::fromUtf16(s)) << n;
    EXPECT_EQ(left(QString(), 3), QString());
    EXPECT_EQ(mid(QString(), 1, 3), QString());
    EXPECT_EQ(mid(t, INT_MAX, INT_MAX), QString());
    EXPECT_EQ(mid(t, INT_MIN, INT_MAX), QString());
    EXPECT_EQ(mid(t, 2, INT_MAX), u"bcdef"_s);
}

TEST(Text, TrimRemovesUnicodeWhiteSpaceButNotNul)
{
    const QString nul(QChar(0));
    EXPECT_EQ(trim(u" \t\r\n abc \u00A0\u2003"_s), u"abc"_s);
    EXPECT_EQ(trim(u"  a b  "_s), u"a b"_s);
    EXPECT_EQ(trim(nul + u" a "_s + nul), nul + u" a "_s + nul);
    EXPECT_EQ(trim(u"   "_s), QString());
    EXPECT_EQ(trimLeft(u"  a  "_s), u"a  "_s);
    EXPECT_EQ(trimRight(u"  a  "_s), u"  a"_s);
    EXPECT_EQ(removeNuls(nul + u"a"_s + nul + nul + u"b"_s), u"ab"_s);
}

TEST(Text, UpperLowerTitle)
{
    EXPECT_EQ(upper(u"abc äö"_s), u"ABC ÄÖ"_s);
    EXPECT_EQ(lower(u"ABC ÄÖ"_s), u"abc äö"_s);
    EXPECT_EQ(titleCase(u"mARY ann-smith"_s), u"Mary Ann-Smith"_s);
}

TEST(Text, SortIsCaseBlindStableAndByCharacter)
{
    EXPECT_EQ(sortedCaseBlind({u"3"_s, u"20"_s, u"100"_s}), (QStringList{u"100"_s, u"20"_s, u"3"_s}));
    EXPECT_EQ(sortedCaseBlind({u"b"_s, u"C"_s, u"a"_s}), (QStringList{u"a"_s, u"b"_s, u"C"_s}));
    // Equal but for case: original order kept, both ways round.
    EXPECT_EQ(sortedCaseBlind({u"x"_s, u"B"_s, u"b"_s, u"a"_s}), (QStringList{u"a"_s, u"B"_s, u"b"_s, u"x"_s}));
    EXPECT_EQ(sortedCaseBlind({u"x"_s, u"b"_s, u"B"_s, u"a"_s}), (QStringList{u"a"_s, u"b"_s, u"B"_s, u"x"_s}));
    EXPECT_EQ(sortedCaseBlind({u"ab"_s, u""_s, u"A"_s}), (QStringList{u""_s, u"A"_s, u"ab"_s}));
    // The sort agrees with compare().
    QStringList many = {u"Zeta"_s, u"alpha"_s, u"ALPHA"_s, u"beta"_s, u"_x"_s, u"10"_s, u"9"_s};
    sortCaseBlind(many);
    for (qsizetype i = 1; i < many.size(); ++i)
        EXPECT_LE(compare(many[i - 1], many[i]), 0);
}

TEST(Text, ChrAndAsc)
{
    EXPECT_EQ(chr(65), u"A"_s);
    EXPECT_EQ(chr(0x1F600).size(), 2);
    EXPECT_EQ(asc(chr(0x1F600)), 0x1F600);
    EXPECT_EQ(chr(-1), QString());
    EXPECT_EQ(chr(0x110000), QString());
    EXPECT_EQ(asc(QString()), 0);
    EXPECT_EQ(asc(u"é"_s), 0xE9);
    EXPECT_EQ(chr(0).size(), 1);
    EXPECT_EQ(chr(0xFEFF), QString(QChar(0xFEFF)));
}

TEST(Utf8, FromUtf8KeepsEveryZeroWidthNoBreakSpace)
{
    const QChar mark(0xFEFF);
    const struct { QByteArray utf8; QString text; } cases[] = {
        {"\xEF\xBB\xBF", QString(mark)},
        {"\xEF\xBB\xBF" "a", QString(mark) + u'a'},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", QString(2, mark)},
        {"a\xEF\xBB\xBF", u'a' + QString(mark)},
        {"\xEF\xBB\xBF\xFF", QString(mark) + QChar(0xFFFD)},
        {"", QString()},
        {"\xC3\xA9", u"é"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fromUtf8(c.utf8), c.text) << c.utf8.toHex().constData();
}

} // namespace

/*
 * Checks fw::Dictionary, which finds values by Variant keys and also keeps its entries in the
 * order they were first added. Most tests change a dictionary and then look at it both ways, by
 * key and by position, because the two views have to stay in step after replacements and removals.
 * Which keys count as the same follows from the equality of Variant.
 */
#include "framework/core/Dictionary.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>

// Found by GoogleTest through the namespace of QString; the quotes make blanks at the ends of a
// key visible in a failure.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The keys in order, as texts. The kind of a key is lost here (1 and "1" look alike, and nil is
// empty), so it suits only dictionaries with text keys.
QStringList keyTexts(const fw::Dictionary &d)
{
    QStringList out;
    for (const fw::Variant &k : d.keys())
        out << k.toText();
    return out;
}

TEST(Dictionary, TextKeysAreCaseBlindAndKeepTheirFirstSpellingAndPosition)
{
    fw::Dictionary d;
    d.setValue("EnableWebVoting", "TRUE");
    d.setValue("Timer", "00:30");
    d.setValue("ChartType", 1);
    d.setValue("ENABLEWEBVOTING", "FALSE"); // replaces the value, keeps key and position

    EXPECT_EQ(d.count(), 3);
    EXPECT_EQ(keyTexts(d), (QStringList{"EnableWebVoting", "Timer", "ChartType"}));
    EXPECT_EQ(d.value("enablewebvoting").toText(), "FALSE");
    // Reached by position, the entry must show the replaced value too.
    EXPECT_EQ(d.valueAt(0).toText(), "FALSE");
    EXPECT_TRUE(d.hasKey("TIMER"));
    EXPECT_TRUE(d.hasKey("chartTYPE"));
    EXPECT_FALSE(d.hasKey("Timer ")); // blanks count
    EXPECT_FALSE(d.hasKey("Time"));
    EXPECT_EQ(d.indexOf("chartType"), 2);
    EXPECT_EQ(d.indexOf("nope"), -1);
}

TEST(Dictionary, KeysOfDifferentFamiliesStayDistinct)
{
    fw::Dictionary d;
    d.setValue(1, "number one");
    d.setValue("1", "text one");
    d.setValue(1.0, "double one");           // the same key as 1
    d.setValue(std::int64_t(1), "int64 one"); // and again
    d.setValue(true, "bool");
    d.setValue(fw::Variant(), "nil");
    d.setValue(fw::Date(1), "date");

    // Seven calls leave five entries, since 1, 1.0 and the 64-bit 1 are one key. true and Date(1)
    // stay apart from it, although both convert to the number 1.
    EXPECT_EQ(d.count(), 5);
    EXPECT_EQ(d.value(1).toText(), "int64 one");
    EXPECT_EQ(d.key(0).type(), fw::Variant::Type::Int32); // first spelling kept
    EXPECT_EQ(d.value("1").toText(), "text one");
    EXPECT_EQ(d.value(true).toText(), "bool");
    EXPECT_EQ(d.value(fw::Variant()).toText(), "nil");
    EXPECT_EQ(d.value(fw::Date(1)).toText(), "date");
    EXPECT_FALSE(d.hasKey(2));
}

TEST(Dictionary, LookupWithDefaultAndPositionsOutOfRange)
{
    const fw::Dictionary d{{"a", 1}, {"b", fw::Variant()}};
    EXPECT_EQ(d.value("missing", "dflt").toText(), "dflt");
    EXPECT_TRUE(d.value("missing").isNil());
    // A stored nil is a value: the default does not replace it.
    EXPECT_TRUE(d.value("B", 5).isNil());
    EXPECT_TRUE(d.hasKey("b"));
    EXPECT_EQ(d.find("A")->toInt32(), 1);
    // find() gives a pointer, so a missing key (nullptr) can be told from a stored nil, which
    // value() without a default cannot do.
    EXPECT_EQ(d.find("c"), nullptr);
    // 2 is the first position past the end. The huge one catches a position narrowed to 32 bits: 1
    // << 40 would turn into 0 and find "a".
    for (qsizetype i : {qsizetype(-1), qsizetype(2), qsizetype(1) << 40}) {
        EXPECT_TRUE(d.key(i).isNil());
        EXPECT_TRUE(d.valueAt(i).isNil());
    }
}

TEST(Dictionary, RemoveKeepsTheOrderOfTheRest)
{
    fw::Dictionary d;
    for (const char *k : {"one", "two", "three", "four"})
        d.setValue(k, k);
    EXPECT_TRUE(d.remove("TWO"));
    EXPECT_FALSE(d.remove("two"));
    EXPECT_EQ(keyTexts(d), (QStringList{"one", "three", "four"}));
    EXPECT_EQ(d.value("Four").toText(), "four"); // lookups after a removal still land
    // "four" moved from position 3 to 2, so a removal has to correct the stored positions of the
    // later entries.
    EXPECT_EQ(d.indexOf("four"), 2);
    d.setValue("Two", 2); // a removed key comes back at the end, in its new spelling
    EXPECT_EQ(keyTexts(d), (QStringList{"one", "three", "four", "Two"}));
    d.clear();
    EXPECT_TRUE(d.isEmpty());
    EXPECT_FALSE(d.hasKey("one"));
}

TEST(Dictionary, CopiesAreIndependent)
{
    fw::Dictionary a{{"x", 1}, {"y", 2}};
    fw::Dictionary b = a;
    b.setValue("X", 10);
    b.remove("y");
    b.setValue("z", 3);
    EXPECT_EQ(a.value("x").toInt32(), 1);
    EXPECT_TRUE(a.hasKey("y"));
    EXPECT_FALSE(a.hasKey("z"));
    // The copy kept the spelling "x" although it was set through "X", and a is untouched by the
    // changes to b.
    EXPECT_EQ(keyTexts(b), (QStringList{"x", "z"}));

    fw::Dictionary c = a;
    EXPECT_TRUE(c == a);
    // Changes a value only, so equality has to look at values as well as keys.
    c.setValue("y", 3);
    EXPECT_FALSE(c == a);
    EXPECT_TRUE((fw::Dictionary{{"X", 1}, {"Y", 2}}) == a); // keys compare case-blind
}

TEST(Dictionary, ManyKeysStayFindable)
{
    fw::Dictionary d;
    // Keys are stored as "Key", removed as "KEY" and looked up as "key", so each step depends on
    // case-blind hashing as well as comparing.
    for (int i = 0; i < 2000; ++i)
        d.setValue(QStringLiteral("Key%1").arg(i), i);
    for (int i = 0; i < 2000; i += 2)
        d.remove(QStringLiteral("KEY%1").arg(i));
    ASSERT_EQ(d.count(), 1000);
    // The default -1 is never a stored value, so a lost key cannot pass for a found one.
    for (int i = 1; i < 2000; i += 2)
        ASSERT_EQ(d.value(QStringLiteral("key%1").arg(i), -1).toInt32(), i);
    EXPECT_EQ(d.key(0).toText(), "Key1");
    // The 1000 odd keys have closed up in their old order, from Key1 at 0 to Key1999 at 999.
    EXPECT_EQ(d.key(999).toText(), "Key1999");
}

} // namespace

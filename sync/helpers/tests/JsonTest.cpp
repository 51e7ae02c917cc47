#include "sync/helpers/Json.h"
#include "sync/helpers/StringBuffer.h"

#include "framework/core/Collection.h"
#include "framework/core/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace pontivo;
using fw::Variant;

namespace {

Variant valueOf(const QString &json)
{
    return modJSON_parser::parse(QStringLiteral("{\"v\":") + json + u'}')->value("v");
}

bool fails(const QString &text)
{
    try {
        modJSON_parser::parse(text);
    } catch (const fw::UnsupportedFormatException &) {
        return true;
    }
    return false;
}

} // namespace

TEST(Json, NumbersKeepTheirKinds)
{
    const struct { const char *json; Variant::Type type; double value; } cases[] = {
        {"2147483647", Variant::Type::Int32, 2147483647.0},
        {"-2147483648", Variant::Type::Int32, -2147483648.0},
        {"2147483648", Variant::Type::Int64, 2147483648.0},
        {"-2147483649", Variant::Type::Int64, -2147483649.0},
        {"0", Variant::Type::Int32, 0},
        {"0.25", Variant::Type::Double, 0.25},
        {"-0.5", Variant::Type::Double, -0.5},
        {"1e-3", Variant::Type::Double, 0.001},
        {"1E+2", Variant::Type::Double, 100},
        {"1e", Variant::Type::Double, 1},
        {"0e5", Variant::Type::Double, 0},
        {"123456789012345678901234", Variant::Type::Double, 123456789012345678901234.0},
    };
    for (const auto &c : cases) {
        const Variant v = valueOf(QString::fromLatin1(c.json));
        EXPECT_EQ(v.type(), c.type) << c.json;
        EXPECT_DOUBLE_EQ(v.toDouble(), c.value) << c.json;
    }
}

TEST(Json, IntegersWithin64BitsAreExactAndTinyNumbersAreZero)
{
    const struct { const char *json; Variant::Type type; std::int64_t whole; double value; } cases[] = {
        {"9007199254740993", Variant::Type::Int64, 9007199254740993, 0},
        {"-9007199254740993", Variant::Type::Int64, -9007199254740993, 0},
        {"9223372036854775807", Variant::Type::Int64, std::numeric_limits<std::int64_t>::max(), 0},
        {"-9223372036854775808", Variant::Type::Int64, std::numeric_limits<std::int64_t>::min(), 0},
        {"-0", Variant::Type::Int32, 0, 0},
        {"9223372036854775808", Variant::Type::Double, 0, 9223372036854775808.0},
        {"-9223372036854775809", Variant::Type::Double, 0, -9223372036854775809.0},
        {"18446744073709551616", Variant::Type::Double, 0, 18446744073709551616.0},
        {"1e-400", Variant::Type::Double, 0, 0.0},
        {"-1e-400", Variant::Type::Double, 0, -0.0},
        {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
         Variant::Type::Double, 0, 0.0},
        {"1e-310", Variant::Type::Double, 0, 1e-310},
        {"4.9e-324", Variant::Type::Double, 0, 4.9e-324},
        {"1.7976931348623157e308", Variant::Type::Double, 0, 1.7976931348623157e308},
    };
    for (const auto &c : cases) {
        const Variant v = valueOf(QString::fromLatin1(c.json));
        EXPECT_EQ(v.type(), c.type) << c.json;
        if (c.type == Variant::Type::Double) {
            EXPECT_EQ(v.toDouble(), c.value) << c.json;
            EXPECT_EQ(std::signbit(v.toDouble()), std::signbit(c.value)) << c.json;
        } else {
            EXPECT_EQ(v.toInt64(), c.whole) << c.json;
        }
    }
    // too large for a double: refused, whatever the spelling
    for (const char *huge : {"1e400", "-1e400", "1.8e308", "0.01e311"})
        EXPECT_TRUE(fails(QStringLiteral("{\"v\":%1}").arg(QLatin1String(huge)))) << huge;
    EXPECT_TRUE(fails(QStringLiteral("{\"v\":1") + QString(400, u'0') + u'}'));
}

TEST(Json, ZeroWidthNoBreakSpaceIsACharacter)
{
    const QString mark(QChar(0xFEFF));
    const struct { QByteArray json; QString key; QString value; } cases[] = {
        {"{\"\":\"\\ufeff\"}", "", mark},
        {"{\"\":\"\xEF\xBB\xBF\"}", "", mark},
        {"{\"\xEF\xBB\xBFk\":\"a\\uFEFF\\ufeffb\"}", mark + "k", "a" + mark + mark + "b"},
        {"{\"k\":\"\xEF\xBB\xBF\\u00e9\xEF\xBB\xBF\"}", "k", mark + QChar(0xE9) + mark},
    };
    for (const auto &c : cases) {
        const auto top = modJSON_parser::parseUtf8(c.json);
        ASSERT_EQ(top->count(), 1) << c.json.constData();
        EXPECT_EQ(top->key(0).toText(), c.key) << c.json.constData();
        EXPECT_EQ(top->valueAt(0).toText(), c.value) << c.json.constData();
    }
}

TEST(Json, ObjectsArraysKeywordsAndStrings)
{
    auto top = modJSON_parser::parse(QStringLiteral(
        " {\"a\":1,\"A\":2,\"list\":[],\"items\":[{\"id\":7},\"x\",null,TRUE,False],\"s\":\"e\\u00e9\\/\\n\tq\"} trailing"));
    EXPECT_EQ(top->count(), 4);
    EXPECT_EQ(top->value("a").toInt32(), 2);
    EXPECT_EQ(top->value("list").objectAs<fw::Collection>()->count(), 0);
    auto items = top->value("items").objectAs<fw::Collection>();
    ASSERT_EQ(items->count(), 5);
    EXPECT_EQ(items->item(1).objectAs<fw::Dictionary>()->value("ID").toInt32(), 7);
    EXPECT_EQ(items->item(2).toText(), "x");
    EXPECT_TRUE(items->item(3).isNil());
    EXPECT_TRUE(items->item(4).toBool());
    EXPECT_FALSE(items->item(5).toBool());
    EXPECT_EQ(items->item(5).type(), Variant::Type::Bool);
    EXPECT_EQ(top->value("s").toText(), QString::fromUtf8("e\xC3\xA9/\n\tq"));
    EXPECT_TRUE(valueOf("NULL").isNil());
    EXPECT_EQ(valueOf("FALSE").type(), Variant::Type::Bool);
    EXPECT_TRUE(modJSON_parser::parse(QStringLiteral("{}"))->isEmpty());
    EXPECT_TRUE(modJSON_parser::parse(QStringLiteral("\r\n {}x"))->isEmpty());
    // each escape is one code point; surrogates (paired or lone) become U+FFFD
    EXPECT_EQ(valueOf("\"\\ud83d\\ude00\"").toText(), QString::fromUtf8("\xEF\xBF\xBD\xEF\xBF\xBD"));
    EXPECT_EQ(valueOf("\"\\u00zzok\"").toText(), QString(QChar(0)) + "ok"); // the four characters are consumed
}

TEST(Json, MalformedInputFails)
{
    for (const char *bad : {"", "   ", "[1]", "{\"a\":[1,]}", "{\"a\":1,}", "{a:1}", "{\"a\":1.}", "{\"a\":.5}",
                            "{\"a\":+1}", "{\"a\":-}", "{\"a\":01}", "{\"a\":tru}", "{\"a\":\"\\x\"}", "{\"a\":\"\\N\"}",
                            "{\"a\":\"\\u00e\"}", "{\"a\":\"\\u00e", "{\f\"a\":1}", "{\"a\":1", "{\"a\":\"open", "{\"a\":truex}",
                            "{\"a\" 1}", "{\"a\":}"}) {
        EXPECT_TRUE(fails(QString::fromLatin1(bad))) << bad;
    }
}

TEST(Json, NestingIsBounded)
{
    auto nested = [](int depth) {
        QString s = QStringLiteral("{\"a\":");
        for (int i = 1; i < depth; ++i)
            s += u'[';
        s += u'1';
        for (int i = 1; i < depth; ++i)
            s += u']';
        return s + u'}';
    };
    EXPECT_FALSE(fails(nested(modJSON_parser::maxDepth)));
    EXPECT_TRUE(fails(nested(modJSON_parser::maxDepth + 1)));
    EXPECT_TRUE(fails(QString(100000, u'[')));
}

TEST(StringBuffer, GrowsByDoublingAndCounts)
{
    StringBuffer b(1024);
    b.Append(QString(1025, u'x'));
    EXPECT_EQ(b.capacity(), 2048u);
    StringBuffer c(1024);
    c.Append(QString::fromUtf8("\xC3\xA9"));
    EXPECT_EQ(c.Len(), 1u);
    EXPECT_EQ(c.LenB(), 2u);
    c.Append(QString());
    EXPECT_EQ(c.LenB(), 2u);
    b = QStringLiteral("new");
    EXPECT_EQ(b.capacity(), 2048u);
    EXPECT_EQ(QString(b), "new");
    StringBuffer zero(0);
    zero.Append(QStringLiteral("abc"));
    EXPECT_EQ(zero.StringValue(), "abc");
    StringBuffer fresh;
    fresh = QStringLiteral("x");
    EXPECT_EQ(fresh.capacity(), 1024u);
    EXPECT_EQ(StringBuffer(QStringLiteral("abcd")).capacity(), 4u);
}

TEST(StringBuffer, KeepsALeadingZeroWidthNoBreakSpace)
{
    const QString mark(QChar(0xFEFF));
    StringBuffer b(16);
    b.Append(mark);
    EXPECT_EQ(b.StringValue(), mark);
    EXPECT_EQ(b.Len(), 1u);
    EXPECT_EQ(b.LenB(), 3u);
    b.Append(mark + "x");
    EXPECT_EQ(QString(b), mark + mark + "x");
}

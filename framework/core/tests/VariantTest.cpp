/*
 * Pins down how fw::Variant classifies, converts and compares the values put into it. Most tests
 * are tables: a local Case pairs a Variant, built implicitly from a C++ value, with the expected
 * results, and a loop checks each row. The C++ type of that value decides the Variant's kind,
 * which is why rows carry casts and suffixes.
 */
#include "framework/core/Dictionary.h"
#include "framework/core/MemoryBlock.h"
#include "framework/core/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup in QString's own namespace, so it
// must stay outside the anonymous namespace below.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Type = fw::Variant::Type;

TEST(Variant, KindsFollowTheConstructedType)
{
    struct Case { fw::Variant v; Type type; };
    const Case cases[] = {
        {fw::Variant(), Type::Nil},
        {nullptr, Type::Nil},
        {true, Type::Bool},
        {42, Type::Int32},
        {short(-3), Type::Int32},
        {std::int64_t(42), Type::Int64},
        {42LL, Type::Int64},
        {42u, Type::Int64},
        {std::numeric_limits<std::uint64_t>::max(), Type::Int64},
        {1.5, Type::Double},
        {1.5f, Type::Double},
        {"text", Type::Text},
        {QStringLiteral("text"), Type::Text},
        {fw::Date(), Type::Date},
        {std::make_shared<fw::Dictionary>(), Type::Object},
        {std::shared_ptr<fw::Dictionary>(), Type::Nil}, // a null object is nil
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.v.type(), c.type) << c.v.toText().toStdString();
    // 2^64 - 1 does not fit a signed 64-bit integer, so it is clamped to 2^63 - 1; a plain cast
    // would give -1.
    EXPECT_EQ(fw::Variant(std::numeric_limits<std::uint64_t>::max()).toInt64(),
              std::numeric_limits<std::int64_t>::max());
}

TEST(Variant, ToText)
{
    struct Case { fw::Variant v; const char *text; };
    // 2/3 is rounded to seven significant digits, a whole double has no decimal point, and
    // negative zero loses its sign.
    const Case cases[] = {
        {fw::Variant(), ""},
        {true, "True"},
        {false, "False"},
        {-7, "-7"},
        {std::int64_t(1) << 40, "1099511627776"},
        {3.0, "3"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {2.0 / 3.0, "0.6666667"},
        {"As It Is ", "As It Is "},
        {fw::Date(2009, 1, 5, 10, 30), "2009-01-05 10:30:00"},
        {std::make_shared<fw::MemoryBlock>(4), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.v.toText(), QString::fromUtf8(c.text));
}

TEST(Variant, ToNumbers)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { fw::Variant v; double d; std::int32_t i32; std::int64_t i64; };
    // Text gives its leading number: "  -3.75e1xyz" skips the spaces, reads -3.75e1 as -37.5 and
    // stops at the x; the integers then truncate to -37. 3e9 exceeds INT32_MAX (2147483647) but
    // fits 64 bits, so only toInt32() saturates.
    const Case cases[] = {
        {fw::Variant(), 0, 0, 0},
        {true, 1, 1, 1},
        {false, 0, 0, 0},
        {2.9, 2.9, 2, 2},
        {-2.9, -2.9, -2, -2},                 // truncation, not rounding
        {"12abc", 12, 12, 12},
        {"  -3.75e1xyz", -37.5, -37, -37},
        {"abc", 0, 0, 0},
        {"", 0, 0, 0},
        {3e9, 3e9, INT32_MAX, 3000000000LL},  // saturating
        {-3e9, -3e9, INT32_MIN, -3000000000LL},
        {std::int64_t(5000000000), 5e9, INT32_MAX, 5000000000LL},
        {std::int64_t(-5000000000), -5e9, INT32_MIN, -5000000000LL},
        {1e30, 1e30, INT32_MAX, INT64_MAX},
        {inf, inf, INT32_MAX, INT64_MAX},
        {fw::Date(100.5), 100.5, 100, 100},
        {std::make_shared<fw::Dictionary>(), 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v.toText().toStdString());
        EXPECT_EQ(c.v.toDouble(), c.d);
        EXPECT_EQ(c.v.toInt32(), c.i32);
        EXPECT_EQ(c.v.toInt64(), c.i64);
    }
    EXPECT_EQ(fw::Variant(std::nan("")).toInt32(), 0);
}

TEST(Variant, ToBool)
{
    struct Case { fw::Variant v; bool b; };
    // Text must be the word true, in any letter case and untrimmed. 0.001 is true, which rules out
    // a detour through an integer, and an object counts as true even when empty.
    const Case cases[] = {
        {fw::Variant(), false},
        {true, true},
        {0, false},
        {-1, true},
        {0.0, false},
        {0.001, true},
        {std::int64_t(0), false},
        {"True", true},
        {"TRUE", true},
        {"tRuE", true},
        {"False", false},
        {" true", false},
        {"1", false},
        {"yes", false},
        {"", false},
        {fw::Date(), false},
        {fw::Date(1), true},
        {std::make_shared<fw::Dictionary>(), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.v.toBool(), c.b) << c.v.toText().toStdString();
}

TEST(Variant, ToDateAndObjects)
{
    EXPECT_EQ(fw::Variant(fw::Date(5)).toDate(), fw::Date(5));
    EXPECT_EQ(fw::Variant("2009-01-05 10:30:00").toDate(), fw::Date(2009, 1, 5, 10, 30));
    EXPECT_FALSE(fw::Variant("soon").toDate().has_value());
    // A Date converts to a number, but a number does not convert back.
    EXPECT_FALSE(fw::Variant(5).toDate().has_value());

    auto dict = std::make_shared<fw::Dictionary>();
    const fw::Variant v(dict);
    EXPECT_EQ(v.objectAs<fw::Dictionary>(), dict);
    EXPECT_EQ(v.objectAs<fw::MemoryBlock>(), nullptr);
    EXPECT_EQ(fw::Variant(3).object(), nullptr);
    dict->setValue("k", 1);
    EXPECT_EQ(v.objectAs<fw::Dictionary>()->count(), 1); // shared, not copied
}

TEST(Variant, EqualityIsTheFrameworksComparison)
{
    auto obj = std::make_shared<fw::MemoryBlock>(1);
    struct Case { fw::Variant a, b; bool equal; };
    // The last pair is 2^53 + 1 and 2^53, which become the same double, so two Int64 values must
    // be compared as integers. Objects match by identity, not by content.
    const Case cases[] = {
        {"Timer", "TIMER", true},
        {"Ärger", "äRGER", true},               // beyond ASCII
        {"a", "a ", false},
        {1, std::int64_t(1), true},
        {1, 1.0, true},
        {-0.0, 0, true},
        {1, "1", false},
        {1, true, false},
        {0, fw::Variant(), false},
        {"", fw::Variant(), false},
        {fw::Variant(), fw::Variant(), true},
        {fw::Date(7), fw::Date(7), true},
        {fw::Date(7), 7, false},
        {obj, obj, true},
        {obj, std::make_shared<fw::MemoryBlock>(1), false},
        {std::int64_t(9007199254740993LL), std::int64_t(9007199254740992LL), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a.toText().toStdString() + " vs " + c.b.toText().toStdString());
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
        if (c.equal) {
            // Equal values must hash alike, or a hashed lookup for "TIMER" would miss an entry
            // stored as "Timer". Unequal values may collide, so they are not checked.
            EXPECT_EQ(c.a.keyHash(), c.b.keyHash());
        }
    }
}

} // namespace

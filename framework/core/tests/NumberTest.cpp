#include "framework/core/Number.h"
#include "framework/core/WholeNumber.h"

#include <gtest/gtest.h>

#include <QString>
#include <clocale>
#include <cmath>
#include <limits>
#include <vector>

using namespace fw;
using namespace Qt::StringLiterals;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Number, ValReadsTheNumberTheTextBeginsWith)
{
    const std::pair<QString, double> cases[] = {
        {u"12abc"_s, 12},        {u"  -3.5e2xyz"_s, -350}, {u".5"_s, 0.5},      {u"-.5"_s, -0.5},
        {u"5."_s, 5},            {u"+3"_s, 3},             {u"1e"_s, 1},        {u"1e+"_s, 1},
        {u"1E3"_s, 1000},        {u"1e-3"_s, 0.001},       {u"2.5E+2"_s, 250},  {u"00012"_s, 12},
        {u"1.2.3"_s, 1.2},       {u"1,000"_s, 1},          {u"  42  "_s, 42},   {u"\t7\n"_s, 7},
        {u"\u00A09"_s, 9},       {u"e5"_s, 0},             {u"-"_s, 0},         {u"."_s, 0},
        {u"- 5"_s, 0},           {u""_s, 0},               {u"abc"_s, 0},       {u"\u0663"_s, 0},
        {u"&h1F"_s, 31},         {u"&HFF"_s, 255},         {u"&b101"_s, 5},     {u"&o17"_s, 15},
        {u"&hzz"_s, 0},          {u"&"_s, 0},              {u"1e400"_s, kInf},  {u"-1e400"_s, -kInf},
        {u"1e-400"_s, 0},        {u"0.0001e400"_s, kInf},  {u"1000e-326"_s, 1e-323},
        {u"1e99999999999999999999"_s, kInf},               {u"1e-99999999999999999999"_s, 0},
        {u"0e99999"_s, 0},       {u"0.1"_s, 0.1},          {u"123456789012345678901234567890"_s, 1.2345678901234568e29},
        {u"000.00012e-320"_s, 0}, {u"0012.5e307"_s, 1.25e308}, {u"0099.5e307"_s, kInf}, {u"-00.0"_s, 0},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(val(text), expected) << text.toStdString();
    EXPECT_EQ(val(u"12"_s + QChar(0) + u"3"_s), 12);
}

TEST(Number, ValIgnoresTheProcessLocale)
{
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale installed";
    EXPECT_EQ(val(u"1.5"_s), 1.5);
    EXPECT_EQ(str(1.5), u"1.5"_s);
    EXPECT_EQ(format(1234.5, u"#,##0.00"_s), u"1,234.50"_s);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Number, IsNumericWantsTheWholeTrimmedText)
{
    for (const QString &yes : {u"1"_s, u" 1 "_s, u"-1.5"_s, u"+19"_s, u".5"_s, u"5."_s, u"1e3"_s, u"1E-3"_s, u"00"_s,
                               u"\t-0\r\n"_s})
        EXPECT_TRUE(isNumeric(yes)) << yes.toStdString();
    for (const QString &no : {u""_s, u" "_s, u"."_s, u"1e"_s, u"1,000"_s, u"0x1F"_s, u"&h1F"_s, u"1 2"_s, u"-"_s,
                              u"abc"_s, u"1.2.3"_s, u"1e3.5"_s, u"NaN"_s, u"inf"_s, u"5%"_s})
        EXPECT_FALSE(isNumeric(no)) << no.toStdString();
}

TEST(Number, StrIsTheDefaultText)
{
    const std::pair<double, const char16_t *> cases[] = {
        {0, u"0"},
        {-0.0, u"0"},
        {5, u"5"},
        {-1, u"-1"},
        {1.5, u"1.5"},
        {-0.5, u"-0.5"},
        {0.1 + 0.2, u"0.3"},
        {2.0 / 3, u"0.6666667"},
        {3.14159265, u"3.141593"},
        {12345.678, u"12345.68"},
        {100.25, u"100.25"},
        {1234567.89, u"1234568"},
        {123456789.5, u"123456790"}, // the whole part is never cut
        {1000000000, u"1000000000"},
        {999999999999999, u"999999999999999"},
        {0.00001, u"0.00001"},       // the smallest magnitude written plainly
        {0.000012, u"0.000012"},
        {9.9999999e-6, u"0.00001"},  // rounds up into the plain range
        {5e-6, u"5e-6"},             // below 1e-5: exponent form
        {1.5e-7, u"1.5e-7"},
        {1e-20, u"1e-20"},
        {1e15, u"1e+15"},            // from 1e15: exponent form
        {999999999999999.5, u"1e+15"}, // rounds up to 1e15: exponent form too
        {-999999999999999.6, u"-1e+15"},
        {99999999999999.95, u"100000000000000"}, // still below 1e15: written plainly
        {123456789012345678.0, u"1.234568e+17"},
        {-2.5e20, u"-2.5e+20"},
        {1e300, u"1e+300"},
        {kInf, u"INF"},
        {-kInf, u"-INF"},
        {kNaN, u"NAN"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(str(value), QString::fromUtf16(expected)) << value;
    EXPECT_EQ(str(-2147483647 - 1), u"-2147483648"_s);
    EXPECT_EQ(str(9223372036854775807LL), u"9223372036854775807"_s);
}

TEST(Number, StrReadsBackThroughVal)
{
    for (double x : {0.0, 1.5, -1.0, 0.3, 12.25, 1e-7, 1.25e20, 123456.7, 0.1234567, -98765.43, 450359962737049.0})
        EXPECT_EQ(val(str(x)), x) << x;
}

struct FormatCase {
    double value;
    const char16_t *mask;
    const char16_t *expected;
};

TEST(Number, FormatMasks)
{
    const FormatCase cases[] = {
        // digit places and rounding (halves away from zero, on the decimal value)
        {12.25, u"0.000", u"12.250"},
        {0.5, u"0.000", u"0.500"},
        {2.675, u"0.00", u"2.68"},
        {1.005, u"0.00", u"1.01"},
        {-2.675, u"0.00", u"-2.68"},
        {2.5, u"0", u"3"},
        {-2.5, u"0", u"-3"},
        {0.4, u"0", u"0"},
        {-0.4, u"0", u"0"}, // rounds to zero: no sign
        {-0.001, u"0.00", u"0.00"},
        {9.995, u"0.00", u"10.00"},
        {7, u"00", u"07"},
        {123, u"00", u"123"},
        {7, u"0000", u"0007"},
        {7, u"00000", u"00007"},
        {123456, u"00000", u"123456"},
        {3.25, u"0.0", u"3.3"},
        {-3.25, u"0.0", u"-3.3"},
        {1e300, u"0.0", nullptr}, // checked below: all 301 digits
        // optional places
        {1.5, u"##.##", u"1.5"},
        {2.25, u"##.##", u"2.25"},
        {2.254, u"##.##", u"2.25"},
        {123.456, u"##.##", u"123.46"},
        {2, u"##.##", u"2."},
        {0.5, u"##.##", u".5"},
        {0, u"##.##", u"."},
        {0, u"#", u""},
        {0.05, u"#.00", u".05"},
        {1.1, u"0.0#", u"1.1"},
        {1.125, u"0.0#", u"1.13"},
        {5, u"#0.00", u"5.00"},
        // per cent
        {0.123, u"0%", u"12%"},
        {0.125, u"0%", u"13%"},
        {0.285, u"0%", u"29%"}, // scaled in decimal: 28.5, not 28.499999
        {1, u"0%", u"100%"},
        {0.12345, u"0.00%", u"12.35%"},
        {0, u"0.00%", u"0.00%"},
        {25, u"#\\%", u"25%"},  // escaped: no scaling
        {0, u"#\\%", u"%"},
        {33.333, u"#\\%", u"33%"},
        // sign places
        {-0.1, u"-0.00", u"-0.10"},
        {0.1, u"-0.00", u"0.10"},
        {150.4, u"-0", u"150"},
        {-150.5, u"-0", u"-151"},
        {3, u"+0", u"+3"},
        {-3, u"+0", u"-3"},
        {5, u"\\-0", u"-5"},
        {-5, u"\\-0", u"--5"},
        // scientific
        {1.5e9, u"-0.0e", u"1.5e+9"},
        {-1.5e9, u"-0.0e", u"-1.5e+9"},
        {1.25e-3, u"-0.0e", u"1.3e-3"},
        {9.96e9, u"-0.0e", u"1.0e+10"},
        {0, u"-0.0e", u"0.0e+0"},
        {1234.5, u"0.00e+00", u"1.23e+03"},
        {1.5e-10, u"0.0E-00", u"1.5E-10"},
        {1.5e10, u"0.0E-00", u"1.5E10"},
        {12345, u"0e", u"1e+4"},
        // grouping
        {1234567, u"#,##0", u"1,234,567"},
        {0, u"#,##0", u"0"},
        {999, u"#,##0", u"999"},
        {1000, u"#,##0", u"1,000"},
        {-1234.5, u"#,##0", u"-1,235"},
        {1234.5678, u"#,##0.00", u"1,234.57"},
        {1234, u"0,", u"1234,"}, // no place after it: a literal comma
        // sections
        {-5, u"0;(0)", u"(5)"},
        {5, u"0;(0)", u"5"},
        {0, u"0;(0);zero", u"zero"},
        {-5, u"0;;z", u"-5"}, // empty negative section: the first one, with a sign
        {-5, u"0;-0", u"-5"},
        {-5, u"0;0-", u"5-"},
        {0, u"0.0;-0.0;", u"0.0"},
        {-0.004, u"0.00;(0.00)", u"(0.00)"},
        // literals
        {12.5, u"\"$\"0.00", u"$12.50"},
        {5, u"0 pts", u"5 pts"},
        {5, u"0\\", u"5"},
        {5, u"\"a;b\"0", u"a;b5"},
        {5.5, u".00", u"5.50"},
        // not finite
        {kNaN, u"0.00", u"NAN"},
        {-kInf, u"0.00", u"-INF"},
        {3.14159, u"", u"3.14159"},
    };
    for (const auto &c : cases) {
        if (!c.expected)
            continue;
        EXPECT_EQ(format(c.value, QString::fromUtf16(c.mask)), QString::fromUtf16(c.expected))
            << c.value << " with " << QString::fromUtf16(c.mask).toStdString();
    }
    const QString big = format(1e300, u"0.0"_s);
    EXPECT_EQ(big.size(), 303);
    EXPECT_TRUE(big.startsWith(u"1000"_s));
    EXPECT_TRUE(big.endsWith(u"0.0"_s));
}

// Masks built from a typed vote's decimals ("-0" then "." and up to 16 zeros).
TEST(Number, FormatMasksBuiltFromDecimals)
{
    EXPECT_EQ(format(0.5, u"-0.0"_s), u"0.5"_s);
    EXPECT_EQ(format(-0.5, u"-0.0"_s), u"-0.5"_s);
    EXPECT_EQ(format(3.25, u"-0.00"_s), u"3.25"_s);
    EXPECT_EQ(format(7, u"-0"_s), u"7"_s);
    EXPECT_EQ(format(0.1, u"-0.0000000000000000"_s), u"0.1000000000000000"_s);
}

// formatFixed gives format()'s text for "0.000"-like masks: halves on the decimal digits,
// no sign on a value that rounds to zero, carries into the whole part, huge and odd values.
TEST(Number, FormatFixedIsTheZeroMask)
{
    std::vector<double> values = {0.0, -0.0, 2.675, 2.0005, -2.0005, 0.0004, -0.0004, -0.0005, 9.9995, 999.99951,
                                  1.0 / 3, 1e-9, 1e15 + 0.5, 1e21, -1.5e300, 4.9e-324, kInf, -kInf, kNaN};
    for (int k = -7200; k <= 7200; k += 7)
        values.push_back(k / 60.0);
    // Halves in decimal (most not halves in binary), near the nine-digit bound and past it.
    for (const double half : {0.0005, 1.0005, 2.0005, 1.2345, 0.00015, 123456.0005, 999999.9995, 999999.99949,
                              1e6 + 0.0005, 12345678.45, 0.05, 0.15, 0.25, 0.35})
        values.insert(values.end(), {half, -half, std::nextafter(half, 0.0), std::nextafter(half, 1e9)});
    // Decimals of every length over the range of the fast way.
    for (long long i = 0; i < 20000; ++i)
        values.push_back(double((i * 7919) % 2000001 - 1000000) / std::pow(10.0, double(i % 8)));
    for (int decimals = 1; decimals <= 4; ++decimals) {
        const QString mask = u"0."_s + QString(decimals, u'0');
        for (const double value : values)
            EXPECT_EQ(QString::fromStdString(formatFixed(value, decimals)), format(value, mask))
                << value << " " << mask.toStdString();
    }
}

TEST(Number, RoundHalvesAwayFromZero)
{
    const std::pair<double, double> cases[] = {
        {2.5, 3}, {-2.5, -3}, {0.5, 1}, {-0.5, -1}, {1.4999999, 1}, {0.49999999999999994, 0}, {3, 3}, {-0.2, -0.0},
        {1e300, 1e300},
    };
    for (const auto &[x, r] : cases)
        EXPECT_EQ(fw::round(x), r) << x;
    EXPECT_TRUE(std::isnan(fw::round(kNaN)));
    EXPECT_EQ(fw::round(kInf), kInf);
}

TEST(Number, ToInt32TruncatesAndSaturates)
{
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    const std::pair<double, std::int32_t> cases[] = {
        {1.9, 1},           {-1.9, -1},          {0.0, 0},           {-0.0, 0},          {2147483647.9, kMax},
        {2147483648.0, kMax}, {1e300, kMax},     {kInf, kMax},       {-2147483648.5, kMin}, {-2147483649.0, kMin},
        {-kInf, kMin},      {kNaN, 0},           {-2147483647.9, -2147483647},
    };
    for (const auto &[x, r] : cases)
        EXPECT_EQ(toInt32(x), r) << x;
    EXPECT_EQ(toInt64(9.3e18), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(toInt64(-9.3e18), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(toInt64(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(toInt64(kNaN), 0);
    EXPECT_EQ(toInt64(-12345678901.7), -12345678901LL);
}

TEST(Number, CheckedConversionSaturatesOrRefusesOutOfRange)
{
    constexpr auto kMax = std::numeric_limits<int>::max();
    constexpr auto kMin = std::numeric_limits<int>::min();
    const struct { double x; int low, high; int saturated; std::optional<int> checked; } cases[] = {
        {3e9, kMin, kMax, kMax, std::nullopt},     {-3e9, kMin, kMax, kMin, std::nullopt},
        {2147483647.9, kMin, kMax, kMax, kMax},    {-2147483648.9, kMin, kMax, kMin, kMin},
        {kInf, kMin, kMax, kMax, std::nullopt},    {-kInf, kMin, kMax, kMin, std::nullopt},
        {kNaN, kMin, kMax, 0, std::nullopt},       {kNaN, 1, 100, 1, std::nullopt},
        {kNaN, -9, -1, -1, std::nullopt},          {-0.9, 1, 100, 1, std::nullopt},
        {100.99, 1, 100, 100, 100},                {101, 1, 100, 100, std::nullopt},
        {1e300, 1, 100, 100, std::nullopt},        {-7.5, -10, 10, -7, -7},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toIntSaturated(c.x, c.low, c.high), c.saturated) << c.x << " in " << c.low << ".." << c.high;
        EXPECT_EQ(toIntChecked(c.x, c.low, c.high), c.checked) << c.x << " in " << c.low << ".." << c.high;
    }
    for (const double x : {9.3e18, 9223372036854775808.0, -9223372036854775808.0, -9.3e18, kNaN, 1e19, -1.5, 4294967296.0}) {
        EXPECT_EQ(toIntSaturated<std::int64_t>(x), toInt64(x)) << x;
        EXPECT_EQ(toIntSaturated<std::int32_t>(x), toInt32(x)) << x;
    }
    EXPECT_EQ(toIntChecked<std::int64_t>(9223372036854775808.0), std::nullopt);
    EXPECT_EQ(toIntChecked<std::int64_t>(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(toIntSaturated<std::uint16_t>(-1), 0);
    EXPECT_EQ(toIntSaturated<std::uint16_t>(70000), 65535);
}

TEST(Number, HexReaders)
{
    const std::pair<QString, std::uint32_t> stop[] = {
        {u"1Fz3"_s, 0x1F}, {u"zz"_s, 0},          {u""_s, 0},          {u"ff"_s, 255},    {u"0A1B2C"_s, 0x0A1B2C},
        {u"FFFFFFFF"_s, 0xFFFFFFFFu},            {u"100000000"_s, 0}, {u" 1F"_s, 0},     {u"0x1F"_s, 0},
        {u"#F"_s, 0},      {u"123456789"_s, 0x23456789},
    };
    for (const auto &[text, v] : stop)
        EXPECT_EQ(hexValStop(text), v) << text.toStdString();
    const std::pair<QString, std::uint32_t> skip[] = {
        {u"01 10 FF"_s, 0x0110FF}, {u"#FF8000"_s, 0xFF8000}, {u"#F"_s, 0xF}, {u""_s, 0}, {u"12G"_s, 0x12},
        {u"FFFFFFFF"_s, 0xFFFFFFFFu}, {u"100000000"_s, 0}, {u"1Fz3"_s, 0x1F3}, {u"\u00E9a"_s, 0xA}, {u"0x1F"_s, 31},
    };
    for (const auto &[text, v] : skip)
        EXPECT_EQ(hexValSkip(text), v) << text.toStdString();
    EXPECT_EQ(std::int32_t(hexValSkip(u"FFFFFFFF"_s)), -1);
    EXPECT_EQ(hex(255), u"FF"_s);
    EXPECT_EQ(hex(13, 2), u"0D"_s);
    EXPECT_EQ(hex(0), u"0"_s);
    EXPECT_EQ(hex(0xABCDEF, 6), u"ABCDEF"_s);
}

} // namespace

// The numeric answer forms: legality, exponent and power readers, the rewrites, the plain
// text of a number, cutting to significant digits and the common exponent of a list; and
// answers that must not hang any of them.
#include "instructor/results/NumberForms.h"

#include "framework/core/Number.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace instructor::results;

namespace {

// One row of a table test: the text typed as an answer and the text expected back. Rows are
// compared exactly, so the case of E and a dropped leading zero both count.
struct TextCase
{
    const char *in;
    const char *out;
};

// The value of a default text, for results whose exact digits the default text decides.
double valueAfterMark(const QString &form, QString &mantissa)
{
    // The text must hold an exponent mark. With an index of -1, left() and mid(0) would both
    // return the whole text, and the mantissa and the exponent would read as the same number.
    const int mark = exponentMark(form);
    mantissa = form.left(mark);
    return fw::val(form.mid(mark + 1));
}

} // namespace

TEST(NumberForms, LegalNumeric)
{
    // The limits are tested from both sides: 12345^20 passes and 12345^21 fails, 1e100 passes and
    // 1e101 fails. Legal does not mean numeric, since hello and 1eX pass too.
    const struct
    {
        const char *answer;
        bool legal;
    } cases[] = {
        {"12345^20", true}, {"12345^21", false}, {"1.5^40", false}, {"2^-60", true},   {"1e100", true},
        {"1e101", false},   {"1e-101", false},   {"1eX", true},     {"hello", true},   {"2^1e9", false},
        {"1e99999999999", false}, {"2^99999999999", false}, {"^1e9", false}, {"42", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsLegalNumeric(QString::fromUtf8(c.answer)), c.legal) << c.answer;
    // Length alone can refuse an answer: 100 digits are accepted, one more is not.
    EXPECT_FALSE(IsLegalNumeric(QString(101, QLatin1Char('7'))));
    EXPECT_TRUE(IsLegalNumeric(QString(100, QLatin1Char('7'))));
}

TEST(NumberForms, ExponentAndPowerReaders)
{
    EXPECT_EQ(NumberGetExponent("3E-2"), -2);
    // A missing or unreadable exponent reads as 0, which leaves the mantissa unscaled. A missing
    // power reads as 1 below, which leaves the base unchanged.
    EXPECT_EQ(NumberGetExponent("3e"), 0);
    EXPECT_EQ(NumberGetExponent("3eX"), 0);
    EXPECT_EQ(NumberGetExponent("12"), 0);
    EXPECT_EQ(NumberGetExponent("1e2.5"), 2.5); // not made whole
    EXPECT_EQ(NumberGetPower("2^3"), 3);
    EXPECT_EQ(NumberGetPower("2^"), 1);
    EXPECT_EQ(NumberGetPower("12"), 1);
    // Everything after the caret is read as one number, so 10e3 is a power of 10000.
    // NumberRemovePower splits the same text differently and gives 1024E3.
    EXPECT_EQ(NumberGetPower("2^10e3"), 10000);
}

TEST(NumberForms, PlainTextOfANumber)
{
    // The zero before the point is dropped, so 0.5 gives .5, and no exponent is written even for
    // 1e25. Small values are rounded at the seventh decimal: 1.5e-7 becomes .0000002 and
    // 0.000000001 becomes 0.
    const struct
    {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},          {0.5, ".5"},           {-2.25, "-2.25"},        {100, "100"},   {1234.5, "1234.5"},
        {-0.25, "-.25"},   {1.5e20, "150000000000000000000"}, {0.000000001, "0"}, {1.5e-7, ".0000002"},
        {123456789.5, "123456790"}, {1e25, "10000000000000000000000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Numberconvertnumbertostring(c.value, -1), QString::fromUtf8(c.text)) << c.value;
}

TEST(NumberForms, SignificantDigitsAreCutNotRounded)
{
    // Zeros after the point use up digits, but the zero before it does not: 0.012345 cut to 2
    // keeps .01, and 0.05 cut to 1 keeps .0, which is 0. A count of zero or less gives 0.
    const struct
    {
        double value;
        int n;
        double cut;
    } cases[] = {
        {12345.678, 3, 12300}, {12.345, 3, 12.3}, {1.2345, 3, 1.23}, {99999.9, 2, 99000}, {-98.76, 2, -98},
        {0.012345, 2, 0.01},   {0.05, 1, 0},      {7, 3, 7},         {1234, 3, 1230},     {1239, 3, 1230},
        {42, 0, 0},            {0.5, -1, 0},      {1.5e10, 8, 1.5e10},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(NumberApplySignificant(c.value, c.n), c.cut) << c.value << " " << c.n;
}

TEST(NumberForms, SingleDigitExponentForm)
{
    // The exponents add up: 25e-3 is 2.5E1 with -3, so 2.5E-2. A power is ignored here (2^10 gives
    // 2E0), so it has to go through NumberConvertPowerToExponent first. 1e999 keeps its exponent
    // although no double can hold the value.
    const TextCase cases[] = {{"3000", "3E3"}, {"0.05", "5E-2"}, {"25e-3", "2.5E-2"}, {"-450", "-4.5E2"},
                              {"2^10", "2E0"}, {"0", "0E0"},     {"abc", "0E0"},      {"1e999", "1E999"}};
    for (const auto &c : cases)
        EXPECT_EQ(NumberConvertAnyToExponentSingleDigit(c.in), QString::fromUtf8(c.out)) << c.in;
}

// The mantissa is rounded once, from the exact value of the double, to 7 significant digits
// (halves away from zero): 999999.95 is 999999.9499999999534... and stays below 10 x 10^5,
// while 99999995 carries into the exponent. The expectations are Python's decimal applied to
// the double of each mantissa text.
TEST(NumberForms, SingleDigitFormsRoundTheExactValueOnce)
{
    // Only the mantissa is rounded; the written exponent is added afterwards. 99999995e-10 rounds
    // to 1E8 and then becomes 1E-2. 12500005 is an exact half at the eighth digit and goes up to
    // 1.250001E7.
    const TextCase any[] = {
        {"999999.95", "9.999999E5"}, {"-999999.95", "-9.999999E5"}, {"123456.75", "1.234568E5"},
        {"99999995", "1E8"}, {"-99999995", "-1E8"}, {"99999994", "9.999999E7"}, {"9.9999995", "9.999999E0"},
        {"-9.9999995", "-9.999999E0"}, {"9.9999994", "9.999999E0"}, {"999999949", "9.999999E8"},
        {"999999950", "1E9"}, {"0.99999995", "9.999999E-1"}, {"0.99999994", "9.999999E-1"},
        {"0.0000099999996", "1E-5"}, {"9.9999995e3", "9.999999E3"}, {"99999995e-10", "1E-2"},
        {"-9.9999999E-7", "-1E-6"}, {"1.0000005", "1.000001E0"}, {"1.2345675", "1.234568E0"},
        {"12500005", "1.250001E7"}, {"-12500005", "-1.250001E7"}, {"0.00012500005", "1.25E-4"},
        {"1.7976931348623157e308", "1.797693E308"}, {"2.5e-7", "2.5E-7"},
    };
    for (const auto &c : any)
        EXPECT_EQ(NumberConvertAnyToExponentSingleDigit(c.in), QString::fromUtf8(c.out)) << c.in;
    // A negative power's mantissa: 1 / 0.100000004 is 9.9999996.
    const TextCase power[] = {{"0.100000004^-1", "1E1"}, {"-0.100000004^-1", "-1E1"}, {"0.10000001^-1", "9.999999E0"},
                              {"3^-1", "3.333333E-1"}};
    for (const auto &c : power)
        EXPECT_EQ(NumberConvertPowerToExponent(c.in), QString::fromUtf8(c.out)) << c.in;
}

TEST(NumberForms, PowerToExponentForm)
{
    // The mantissa may be ten or more, as in 1024E0, unlike in the single digit form. 25^2 agrees
    // with 2.5^2 and an exponent of 1 x 2, giving 6.25E2. A text without a power comes back as it
    // was.
    const TextCase cases[] = {{"2^10", "1024E0"}, {"10^3", "1E3"}, {"2^-1", "5E-1"}, {"2^0", "1E0"},
                              {"0^3", "0E0"},     {"12", "12"},    {"1.5^2", "2.25E0"}, {"25^2", "6.25E2"}};
    for (const auto &c : cases)
        EXPECT_EQ(NumberConvertPowerToExponent(c.in), QString::fromUtf8(c.out)) << c.in;
    QString mantissa;
    // This call also fills the mantissa, so it must come before the next check. 2^30 is
    // 1073741824, or 1073741.824 with exponent 3.
    EXPECT_EQ(valueAfterMark(NumberConvertPowerToExponent("2^30"), mantissa), 3);
    EXPECT_NEAR(fw::val(mantissa), 1073741.824, 1);
}

TEST(NumberForms, RemoveExponentAndPower)
{
    // Exponents that are too large or too small stay written: 2E-3 is expanded, 5e-4 and 5e20 are
    // not. The e in yes is taken as the mark, and the y before it reads as 0.
    const TextCase removeE[] = {{"1.5e3", "1500"}, {"2E-3", ".002"}, {"5e20", "5e20"}, {"5e-4", "5e-4"},
                                {"7eX", "7"},      {"e5", "0"},      {"yes", "0"},    {"42", "42"}};
    for (const auto &c : removeE)
        EXPECT_EQ(NumberRemoveE(c.in), QString::fromUtf8(c.out)) << c.in;
    const TextCase removePower[] = {{"2^10", "1024"}, {"2^10e3", "1024E3"}, {"2^-2", "0.25"},
                                    {"3^25", "3^25"}, {"2^x", "2^x"},       {"2e3^2", "0E3^2"}};
    for (const auto &c : removePower)
        EXPECT_EQ(NumberRemovePower(c.in), QString::fromUtf8(c.out)) << c.in;
    // Unlike NumberRemovePower, this turns 2^x into 1, the result of a power of 0, and writes out
    // 10^25 in full. A base that is not a number leaves the text alone.
    const TextCase calculate[] = {{"2^10", "1024"}, {"2^x", "1"}, {"x^2", "x^2"}, {"10^25", "10000000000000000000000000"}};
    for (const auto &c : calculate)
        EXPECT_EQ(NumberRemovePowerAndCalculate(c.in), QString::fromUtf8(c.out)) << c.in;
}

TEST(NumberForms, CommonExponentOfAList)
{
    // The largest exponent wins but never drops below 0, so 5E-2 and 2E-1 become 0.05 and 0.2 with
    // exponent 0. With 1.5E3 in the list, 7 becomes 0.007. An unreadable exponent counts as 0, so
    // 3EX beside 2E2 becomes 0.03.
    const struct
    {
        QStringList in;
        int exponent;
        QList<double> values;
    } cases[] = {
        {{}, 0, {}},
        {{"", ""}, 0, {}},
        {{"1.5E3", "2E1", "7"}, 3, {1.5, 0.02, 0.007}},
        {{"5E-2", "2E-1"}, 0, {0.05, 0.2}},
        {{"3E5", "", "4E2"}, 5, {3, 0.004}},
        {{"3EX", "2E2"}, 2, {0.03, 2}},
        {{"9E4", "5"}, 4, {9, 0.0005}},
        {{"1E2000000000", "7"}, 2000000000, {1, 0}}, // the mantissa reaches 0 and stops there
    };
    for (const auto &c : cases) {
        // The call rewrites its list in place, so it gets a copy and the original stays available
        // for the failure message.
        QStringList list = c.in;
        EXPECT_EQ(NumbersNormalizeE(list), c.exponent) << c.in.join(',').toStdString();
        // Empty entries are removed, so the size can differ from the input's. The check has to
        // stop the test here because the loop indexes both lists.
        ASSERT_EQ(list.size(), c.values.size());
        for (int k = 0; k < list.size(); ++k)
            EXPECT_DOUBLE_EQ(fw::val(list.at(k)), c.values.at(k)) << list.at(k).toStdString();
    }
}

// Hostile answers: every operation ends (a hang shows as the test timing out).
TEST(NumberForms, HostileAnswersEndQuickly)
{
    // The last entry carries the largest 32-bit signed exponent, where adding even one would
    // overflow.
    const QStringList hostile = {
        QString(400, QLatin1Char('9')), "2^1e9", "1e999999", "inf", "nan", "-", ".", "1e", "--5",
        QStringLiteral("\uFF15"), QString(10000, QLatin1Char('x')), "^1e9", "0^-1e9", "9^100", "1e-999999",
        QString(400, QLatin1Char('9')) + "^100", "1e5^2", QString::fromUtf8("\x01\x02\xff\xfe"), "1e2147483647",
    };
    for (const QString &a : hostile) {
        (void)IsLegalNumeric(a);
        (void)NumberRemoveE(NumberRemovePower(a));
        (void)NumberRemovePowerAndCalculate(a);
        (void)NumberConvertAnyToExponentSingleDigit(NumberConvertPowerToExponent(a));
        (void)NumberApplySignificant(valueOf(a), 8);
        // The tiny last entry forces a huge gap between exponents when the answer's own is large,
        // which would expose a scaling loop that runs once per power of ten.
        QStringList list{a, NumberConvertAnyToExponentSingleDigit(a), "1E-300"};
        (void)NumbersNormalizeE(list);
    }
    // A mantissa beyond a double is no number, with the value 0.
    EXPECT_FALSE(isNumber(QString(400, QLatin1Char('9'))));
    EXPECT_EQ(valueOf(QString(400, QLatin1Char('9'))), 0);
    EXPECT_EQ(NumberConvertPowerToExponent("2^1e9"), QStringLiteral("2^1e9")); // not expanded
}

// Numbers beyond the range of a double, and the sorts of answers and bins.
#include "instructor/results/AnswerSorts.h"
#include "instructor/results/HugeNumber.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

using namespace instructor::results;

TEST(HugeNumbers, GreaterThanOnBothSidesOfTheDoubleRange)
{
    // Pairs that are equal in value, such as 1000 and 1e3 or 0 and 0e5, are expected to be false
    // whichever side they stand on, so the comparison is strict. 5e400 beats 9e399 because it is
    // 50e399.
    const struct
    {
        const char *a;
        const char *b;
        bool greater;
    } cases[] = {
        {"5e400", "9e399", true},    {"9e399", "5e400", false},  {"-5e400", "-9e399", false}, {"-9e399", "-5e400", true},
        {"1000", "1e3", false},      {"1e3", "1E3", false},      {"1E3", "1000", false},      {"-20", "-30", true},
        {"-2e5", "-3e4", false},     {"0", "-1e-300", true},     {"0", "1e-300", false},      {"0", "0e5", false},
        {"0e5", "0", false},         {"12e", "11", true},        {"e5", "0", false},          {"1e5e3", "1e4", true},
        {"2^10", "3", false},        {"1e2147483647", "9e2147483646", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HugeNumberGreaterThanExpanded(c.a, c.b), c.greater) << c.a << " > " << c.b;
    // A mantissa beyond a double reads as 0.
    EXPECT_FALSE(HugeNumberGreaterThanExpanded(QString(400, QLatin1Char('9')), "1"));
    EXPECT_TRUE(HugeNumberGreaterThanExpanded("1", QString(400, QLatin1Char('9'))));
    EXPECT_TRUE(HugeNumberGreaterThan(5, 400, 9, 399));
    EXPECT_FALSE(HugeNumberGreaterThan(25, 0, 2.5, 1));
    // Both pairs stand for 1e-300. Rounding may tip the comparison one way, so the test only
    // demands that the two directions are not both true.
    EXPECT_FALSE(HugeNumberGreaterThan(1e-300, 0, 1, -300) && HugeNumberGreaterThan(1, -300, 1e-300, 0));
}

TEST(AnswerSorts, NumericAnswersInStep)
{
    // Entry k of the three lists describes one answer: mantissa 1 with exponent 3 is the typed
    // 1e3. The sort must move the three together.
    QStringList mantissas{"10", "2", "1", "-5", "0", "9", "-5"};
    QStringList exponents{"0", "0", "3", "0", "0", "399", "400"};
    QStringList typed{"10", "2", "1e3", "-5", "0", "9e399", "-5e400"};
    // Both bounds are inclusive, so seven entries are sorted with 0 and 6.
    QuickSortNumeric(mantissas, exponents, typed, 0, 6);
    EXPECT_EQ(typed, (QStringList{"-5e400", "-5", "0", "2", "10", "1e3", "9e399"}));
    for (int k = 0; k < typed.size(); ++k)
        EXPECT_TRUE(typed.at(k).startsWith(mantissas.at(k))) << k;
    // The prefix check above cannot tell -5 from -5e400, as both have the mantissa -5, so one
    // exponent is checked on its own.
    EXPECT_EQ(exponents.at(6), QStringLiteral("399"));
}

// Ties: the partition scheme's order, not a stable sort's.
TEST(AnswerSorts, EqualKeysInTheSchemesOrder)
{
    std::vector<instructor::PollingAggregates> bins(4);
    const int counts[] = {3, 7, 7, 1};
    const char *names[] = {"w", "x", "y", "z"};
    for (int k = 0; k < 4; ++k) {
        bins[size_t(k)].Count = counts[k];
        bins[size_t(k)].VoteValue = names[k];
    }
    QuickSortbyAggregateCount(bins, 0, 3);
    QStringList order;
    for (const auto &bin : bins)
        order.append(bin.VoteValue);
    // Counts run downwards, 7, 7, 3, 1, and the tied y comes out before x although x was put in
    // first.
    EXPECT_EQ(order, (QStringList{"y", "x", "w", "z"}));

    std::vector<instructor::PollingAggregates> none;
    // An empty vector gives the range 0 to -1, which must end before an element is touched.
    QuickSortbyAggregateCount(none, 0, -1);
    EXPECT_TRUE(none.empty());

    QStringList m{"5", "5"}, e{"0", "0"}, typed{"5.0", "5"};
    QuickSortNumeric(m, e, typed, 0, 1);
    EXPECT_EQ(typed, (QStringList{"5", "5.0"})); // two equal entries are exchanged
    QuickSortNumeric(m, e, typed, 1, 1);         // a range of one entry stays
    EXPECT_EQ(typed, (QStringList{"5", "5.0"}));
}

TEST(AnswerSorts, LargeGroupsSortTheSameWay)
{
    for (const int n : {1101, 1102, 5000}) {
        // Seeding with n makes a failure repeatable.
        std::mt19937 random(n);
        QStringList m, e, typed;
        for (int k = 0; k < n; ++k) {
            const int v = int(random() % 200) - 100;
            m.append(QString::number(v));
            e.append(QString::number(int(random() % 3)));
            // The typed text is the starting position. With at most 200 * 3 = 600 different keys
            // for 1101 or more entries there must be ties, so equal typed lists show that both
            // sorts also order ties alike.
            typed.append(QString::number(k));
        }
        QStringList m2 = m, e2 = e, typed2 = typed;
        QuickSortNumeric(m, e, typed, 0, n - 1);
        QuickSortNumericLargeGroup(m2, e2, typed2, 0, n - 1);
        EXPECT_EQ(typed, typed2);
        for (int k = 1; k < n; ++k)
            ASSERT_FALSE(HugeNumberGreaterThan(m.at(k - 1).toDouble(), e.at(k - 1).toInt(), m.at(k).toDouble(),
                                               e.at(k).toInt()))
                << n << " at " << k;
    }
}

// An input that rises and then falls (the scheme's worst case) still ends sorted.
TEST(AnswerSorts, OrganPipeInput)
{
    const int n = 20000;
    std::vector<instructor::PollingAggregates> bins(static_cast<size_t>(n));
    // For n = 20000 the counts rise from 0 to 9999, then fall from 10000 to 1.
    for (int k = 0; k < n; ++k)
        bins[size_t(k)].Count = k < n / 2 ? k : n - k;
    QuickSortbyAggregateCount(bins, 0, n - 1);
    for (int k = 1; k < n; ++k)
        ASSERT_GE(bins[size_t(k - 1)].Count, bins[size_t(k)].Count);
}

TEST(AnswerSorts, AlphaIgnoresCase)
{
    QStringList texts{"cherry", "Banana", "apple", "banana2"};
    QuickSortAlpha(texts, 0, 3);
    // An order by character code would put Banana before apple.
    EXPECT_EQ(texts, (QStringList{"apple", "Banana", "banana2", "cherry"}));
}

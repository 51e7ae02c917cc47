// Numeric answers in equal ranges (trimming, mean, standard deviation, edges, labels) and
// one bin per value at fixed decimal places.
#include "AggregationFixture.h"

#include "framework/core/Number.h"

#include <cmath>

using instructor::PollData;
using namespace instructor::results;

namespace {

class Distributed : public aggregationtest::AggregationFixture
{
protected:
    // Both ends are included, so numbers(1, 5) gives "1" to "5"; a start above the end gives an
    // empty list.
    QStringList numbers(int from, int to)
    {
        QStringList out;
        for (int k = from; k <= to; ++k)
            out.append(QString::number(k));
        return out;
    }
};

TEST_F(Distributed, WorkedExamples)
{
    // One answer is trimmed at each end, which leaves 2 to 19. The ranges are (19 - 2) / 5 = 3.4
    // wide and start at 2, 5.4, 8.8, 12.2 and 15.6. Percentages still divide by all 20 answers: a
    // count of 4 gives 20, where 4 of the 18 kept would give 22.
    PollData &twenty = poll("NU", numbers(1, 20));
    EXPECT_EQ(CalculateAggregatesNumericDistributed(twenty, env()), QStringLiteral("19"));
    EXPECT_EQ(view(twenty), (QStringList{"2:4:20", "5.4:3:15", "8.8:4:20", "12.2:3:15", "15.6:4:20"}));
    EXPECT_EQ(twenty.numvotesnotdisplayed, 2);
    EXPECT_NEAR(twenty.mean, 10.5, 1e-9);
    // This is the population deviation of the 18 kept answers: sqrt((18 * 18 - 1) / 12) = 5.188.
    // Over all 20 answers it would be 5.766.
    EXPECT_NEAR(twenty.standarddeviation, 5.188, 5e-4);
    EXPECT_TRUE(twenty.meanSTR.isEmpty());

    // With 18 answers nothing is trimmed, so the mean is (170 + 1000) / 18 = 65 and the deviation
    // 226.77. The returned top end, 972, matches the mean plus four deviations (65 + 907.1) and
    // not the largest answer. The ranges are therefore 192.4 wide, and the 1000 lies above the
    // last one and is counted in none: 17 of 18 is 94 after cutting the fraction.
    QStringList skewed(17, QStringLiteral("10"));
    skewed.append(QStringLiteral("1000"));
    PollData &p = poll("NU", skewed);
    EXPECT_EQ(CalculateAggregatesNumericDistributed(p, env()), QStringLiteral("972"));
    EXPECT_EQ(view(p), (QStringList{"10:17:94", "202:0:0", "395:0:0", "587:0:0", "780:0:0"}));
    EXPECT_NEAR(p.mean, 65, 1e-9);
    EXPECT_EQ(p.meanSTR, QStringLiteral("65"));

    // Equal answers give ranges of no width, all starting at 4. The answers land in the last
    // range, the one that takes in its upper end.
    PollData &same = poll("NU", QStringList(5, QStringLiteral("4")));
    EXPECT_EQ(CalculateAggregatesNumericDistributed(same, env()), QStringLiteral("4"));
    EXPECT_EQ(view(same), (QStringList{"4:0:0", "4:0:0", "4:0:0", "4:0:0", "4:5:100"}));

    PollData &five = poll("NU", numbers(1, 5));
    EXPECT_EQ(CalculateAggregatesNumericDistributed(five, env()), QStringLiteral("5"));
    EXPECT_EQ(view(five), (QStringList{"1:1:20", "1.8:1:20", "2.6:1:20", "3.4:1:20", "4.2:1:20"}));
}

TEST_F(Distributed, TrimmingFivePercentAtEachEnd)
{
    // Five percent of the count is rounded down for each end: 19 gives 0.95 and so none, 20 gives
    // one per end, 40 gives two. Naming std::pair in the first entry fixes the element type that
    // the later braces are converted to.
    for (const auto &[n, trimmed] : {std::pair{19, 0}, {20, 2}, {40, 4}}) {
        PollData &p = poll("NU", numbers(1, n));
        CalculateAggregatesNumericDistributed(p, env());
        EXPECT_EQ(p.numvotesnotdisplayed, trimmed) << n;
    }
}

TEST_F(Distributed, EarlyExitsAndFilters)
{
    // A resumed anonymous poll returns "0" with its bins and statistics left as they were,
    // although two readable answers are recorded.
    PollData &resumed = poll("NU", {"1", "2"});
    resumed.PollingAggregatesA.resize(3);
    resumed.mean = 9;
    resumed.bResumedSession = resumed.AnonymousPolling = true;
    EXPECT_EQ(CalculateAggregatesNumericDistributed(resumed, env()), QStringLiteral("0"));
    EXPECT_EQ(resumed.PollingAggregatesA.size(), 3u);
    EXPECT_EQ(resumed.mean, 9);

    // No answer is accepted here, and the result is again "0", but the old bins are removed. That
    // separates this exit from the resumed one.
    PollData &none = poll("NU", {"abc", "1e101", ""});
    none.PollingAggregatesA.resize(1);
    EXPECT_EQ(CalculateAggregatesNumericDistributed(none, env()), QStringLiteral("0"));
    EXPECT_TRUE(none.PollingAggregatesA.empty());

    settings["OnlyRegistered"] = "TRUE";
    registration.add("2", "S2");
    // Votes come from remotes "1", "2", "3" in the order of the list, so the one registered remote
    // is the one that answered 3. Its single answer makes 100 percent, so skipped remotes do not
    // enter the divisor.
    PollData &filtered = poll("NU", {"1.5", "3", "abc"});
    CalculateAggregatesNumericDistributed(filtered, env());
    EXPECT_FALSE(filtered.boolAllWhole); // the skipped remote's answer held a "."
    EXPECT_EQ(view(filtered).last(), QStringLiteral("3:1:100"));
}

TEST_F(Distributed, StatisticsLabelsAndCorrectRanges)
{
    PollData &big = poll("NU", {"12000", "3000"});
    CalculateAggregatesNumericDistributed(big, env());
    EXPECT_EQ(big.mean, 7500);
    EXPECT_EQ(big.meanSTR, QStringLiteral("7500"));
    // The same poll is calculated a second time with one new answer, to show that the mean's text
    // from the first call is not left behind.
    big.Participants = {};
    big.recordVote("300", "1", 1, 1, 0);
    CalculateAggregatesNumericDistributed(big, env());
    EXPECT_TRUE(big.meanSTR.isEmpty());

    // Two ranges over 2.5 to 4.5 are 1 wide and start at 2.5 and 3.5. Both correct entries mean
    // 2.5, yet the range carries a single mark.
    PollData &p = poll("NU", {"2.5", "4.5"});
    p.bins = 2;
    p.CorrectAnswersV2 = {" 2.5 ", "2.50"};
    CalculateAggregatesNumericDistributed(p, env());
    EXPECT_EQ(view(p), (QStringList{"2.5:1:50*", "3.5:1:50"}));

    // The poll's own count of ranges decides here. With that count at 0 the result is five ranges,
    // not the two of "NumBins", so this calculation does not follow the setting; the range label
    // form below does.
    settings["NumBins"] = "2";
    PollData &own = poll("NU", {"1", "2", "3"});
    own.bins = 3;
    CalculateAggregatesNumericDistributed(own, env());
    EXPECT_EQ(own.PollingAggregatesA.size(), 3u);
    own.bins = 0;
    CalculateAggregatesNumericDistributed(own, env());
    EXPECT_EQ(own.PollingAggregatesA.size(), 5u);

    // Labels drop decimals on large edges (150.4 becomes 150) and keep them on small ones.
    // 1000000000 is still written out in full, while 1.5e9 takes the exponent form.
    EXPECT_EQ(distributedEdgeLabel(150.4), QStringLiteral("150"));
    EXPECT_EQ(distributedEdgeLabel(-0.1), QStringLiteral("-0.1"));
    EXPECT_EQ(distributedEdgeLabel(0.05), QStringLiteral("0.05"));
    EXPECT_EQ(distributedEdgeLabel(1000000000), QStringLiteral("1000000000"));
    EXPECT_EQ(distributedEdgeLabel(1.5e9), fw::format(1.5e9, "-0.0e"));
}

TEST_F(Distributed, PowerAndExponentFormsAndHostileAnswers)
{
    // 2^10 and 1024 are one value, 1e3 another; "2^1e9" and a 400-digit answer are illegal.
    PollData &p = poll("NU", {"2^10", "1024", "1e3", "2^1e9", QString(400, QLatin1Char('9')), "^1e9", "9^100"});
    // With a single range, its count is the number of accepted answers: "2^10", "1024", "1e3" and
    // "9^100". The returned top end is the largest of them, 9^100.
    p.bins = 1;
    EXPECT_EQ(CalculateAggregatesNumericDistributed(p, env()), distributedEdgeLabel(std::pow(9.0, 100)));
    ASSERT_EQ(p.PollingAggregatesA.size(), 1u);
    EXPECT_EQ(p.PollingAggregatesA[0].Count, 4);
}

TEST_F(Distributed, RangeLabelForm)
{
    settings["NumBins"] = "-2"; // one range
    // The divisor is all four answers, so the two readable ones make 50 percent although the other
    // two are not counted in the range.
    PollData &p = poll("NU", {"-2.5", "-1.5", "", "x"});
    p.CorrectAnswersV2 = {"-2.5-0.0"}; // written without the backslash
    CalculateAggregatesNumericDistributed1(p, env());
    // The empty and unreadable answers order as 0: the span runs from -2.5 to 0.
    EXPECT_EQ(view(p), (QStringList{"\\-2.5-0.0:2:50*"}));

    settings.clear();
    PollData &five = poll("NU", {"1", "2", "3", "4", "5e0"});
    CalculateAggregatesNumericDistributed1(five, env());
    EXPECT_EQ(view(five), (QStringList{"1.0-1.8:1:20", "1.8-2.6:1:20", "2.6-3.4:1:20", "3.4-4.2:1:20", "4.2-5.0:1:20"}));
}

class Vertical : public aggregationtest::AggregationFixture
{
protected:
    // Makes a new poll on each call, so the cases share no votes. The default limit is far above
    // the number of answers used here, and it matters only with running set.
    QStringList bins(const QStringList &answers, int places = 0, bool running = false, int limit = 1500)
    {
        PollData &p = poll("NU", answers);
        p.significantchars = places;
        p.MaxUniqueVotesToAllowCalculations = limit;
        CalculateAggregatesNumericVertical(p, env(running));
        return view(p);
    }
};

TEST_F(Vertical, BinsByValueKey)
{
    // Plain numbers are binned by value, while an answer with an exponent keeps a bin of its own:
    // "2.5e3" and "2500" stay apart, though "2.5e3", "2.50E3" and "2.5e03" meet. A zero exponent
    // counts as plain, so "5e0" joins "5". Powers such as "2^10" are not accepted here, unlike in
    // the equal ranges.
    const struct
    {
        QStringList answers;
        // Decimal places used to compare values: at 0 places 4.00000001 falls in with 4, at 9
        // places it gets its own bin.
        int places;
        // Percentages divide by all recorded answers, unreadable and empty ones included, and drop
        // the fraction: in the first case 1 of 6 is 16 and 2 of 6 is 33.
        QStringList bins;
    } cases[] = {
        {{"4", "2.5e3", "4.0", "abc", "", "2500"}, 0, {"2.5E3:1:16", "2500:1:16", "4:2:33"}},
        {{"4", "4.0", "4.00000001"}, 0, {"4:3:100"}},
        {{"4", "4.0", "4.00000001"}, 9, {"4.00000001:1:33", "4:2:66"}},
        {{"2.5e3", "2.50E3", "2.5e03"}, 0, {"2.5E3:3:100"}},
        {{"25e2", "2500"}, 0, {"25E2:1:50", "2500:1:50"}},
        {{"5e0", "5", "7e-0", "7"}, 0, {"7:2:50", "5:2:50"}},
        {{"1e2.5", "1e2"}, 0, {"1E2.5:2:100"}},
        {{"2^10", "3*10^5", "3"}, 0, {"3:1:33"}},
        {{"5e", "5ex"}, 0, {"5:2:100"}},
        {{"-.25", "2.5e-3"}, 0, {"2.5E-3:1:50", "-0.25:1:50"}}, // a signed exponent is read
        {{"10"}, -1, {"10:1:100"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bins(c.answers, c.places), c.bins) << c.answers.join(',').toStdString();
}

TEST_F(Vertical, FewestFirstEqualCountsKeepTheirOrder)
{
    // Bins made (largest value first) 9, 8, 7, 6 with the counts 1, 3, 1, 2.
    EXPECT_EQ(bins({"8", "9", "8", "7", "6", "8", "6"}), (QStringList{"9:1:14", "7:1:14", "6:2:28", "8:3:42"}));
}

TEST_F(Vertical, LimitWhilePolling)
{
    // With a limit of 0 two bins are still made, and the third value stops the work and sets the
    // flag. Bins are made from the largest value down, so 3 and 2 remain and 1 is missing. Each is
    // 1 of 5 answers, 20 percent.
    PollData &p = poll("NU", {"1", "2", "3", "", ""});
    p.MaxUniqueVotesToAllowCalculations = 0;
    CalculateAggregatesNumericVertical(p, env(true));
    EXPECT_TRUE(p.bDontCalculate);
    EXPECT_EQ(view(p), (QStringList{"3:1:20", "2:1:20"}));
    // Outside a running poll the same limit of 0 has no effect.
    EXPECT_EQ(bins({"1", "2", "3"}, 0, false, 0).size(), 3);
}

TEST_F(Vertical, CorrectLabelsAndGuards)
{
    PollData &p = poll("NU", {"3.50", "7"});
    p.CorrectAnswersV2 = {" 3.5 "};
    CalculateAggregatesNumericVertical(p, env());
    EXPECT_EQ(view(p), (QStringList{"7:1:50", "3.5:1:50*"}));

    PollData &resumed = poll("NU", {"1"});
    resumed.bResumedSession = resumed.AnonymousPolling = true;
    resumed.PollingAggregatesA.resize(2);
    CalculateAggregatesNumericVertical(resumed, env());
    EXPECT_EQ(resumed.PollingAggregatesA.size(), 2u);

    // Just the last bin is checked. The answer 7 is one of five, so the extreme answers still
    // count in the divisor.
    EXPECT_EQ(bins({QString(400, QLatin1Char('9')), "1e999999", "inf", "1e2147483648", "7"}).last(),
              QStringLiteral("7:1:20"));
}

} // namespace

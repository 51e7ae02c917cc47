// Numeric answers binned by value at the poll's significant digits: collection, exponent
// and power forms, the comparison routes, new bins and their shown values, correct marks,
// the final passes, the order, the guards and hostile answers.
#include "AggregationFixture.h"

using instructor::PollData;
using instructor::results::CalculateAggregatesNumeric;

namespace {

class NumericAggregates : public aggregationtest::AggregationFixture
{
protected:
    QStringList bins(const QStringList &answers, int significantchars = 0)
    {
        PollData &p = poll("NU", answers);
        p.significantchars = significantchars;
        CalculateAggregatesNumeric(p, env());
        return view(p);
    }
};

TEST_F(NumericAggregates, BinsAndPercentages)
{
    const struct
    {
        QStringList answers;
        int significantchars;
        QStringList bins; // in text order where counts tie
    } cases[] = {
        {{"3", "3.0", "3.00", "03"}, 0, {"3:4:100"}},
        {{"1", "1", "2"}, 0, {"1:2:66", "2:1:33"}},
        {{"5", "abc"}, 0, {"5:1:50"}}, // counted, not binned
        {{"1234", "1239"}, 3, {"1230:2:100"}},
        {{"1.5e-3", "1.5E-3"}, 0, {"1.5e-3:2:100"}},
        {{"1.5e-3", "15e-4"}, 0, {"1.5e-3:1:50", "15e-4:1:50"}},
        {{"1.5e-3", "0.0015"}, 0, {"0.0015:1:50", "1.5e-3:1:50"}},
        {{"2e-3", "2"}, 0, {"2e-3:2:100"}}, // the text route compares cut mantissas only
        {{"0.000000001"}, 0, {"0.000000001:1:100"}},
        {{"5e2", "500", "2^3"}, 0, {"2^3:1:33", "500:2:66"}},
        {{"-.5", "-0.50"}, 0, {"-0.5:2:100"}},
        {{"3.25", "3.250"}, 0, {"3.25:2:100"}},
        {{"1234567890", "1234567890.0"}, 0, {"1234567890:2:100"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sorted(bins(c.answers, c.significantchars)), c.bins) << c.answers.join(',').toStdString();
}

TEST_F(NumericAggregates, EquivalentVotesHoldTheStoredTexts)
{
    PollData &p = poll("NU", {"3", " 3.0", "3.00 ", "03"});
    CalculateAggregatesNumeric(p, env());
    ASSERT_EQ(p.PollingAggregatesA.size(), 1u);
    EXPECT_EQ(sorted(p.PollingAggregatesA[0].EquivalentVotes), (QStringList{" 3.0", "03", "3", "3.00 "}));
}

TEST_F(NumericAggregates, CollectionTable)
{
    // One answer of each kind: only the empty text is not counted (divisor 12); 1e999, abc
    // and "." are counted and not binned.
    PollData &p = poll("NU", {"42", "5e2", "1e25", "5e-2", "2^-1", "1.5", "-5", "1234567890", "1e999", "abc",
                              "yes", "", "."});
    CalculateAggregatesNumeric(p, env());
    EXPECT_FALSE(p.boolAllWhole);
    // "yes" reads as 0, and the last final pass shows its stored text again.
    EXPECT_EQ(sorted(view(p)), (QStringList{"-5:1:8", "1.5:1:8", "1234567890:1:8", "1e25:1:8", "2^-1:1:8", "42:1:8",
                                            "500:1:8", "5e-2:1:8", "yes:1:8"}));
}

TEST_F(NumericAggregates, SignificantDigits)
{
    const struct
    {
        const char *resultsNum;
        const char *numSig;
        int significantchars;
        QStringList bins;
    } cases[] = {
        {nullptr, nullptr, 5, {"123450:2:100"}},
        {"CATEGORIZED", "2", 0, {"123000:2:100"}},
        {"categorized", nullptr, 0, {"100000:2:100"}},
        {"vertical", "2", 0, {"123456:1:50", "123459:1:50"}},
    };
    for (const auto &c : cases) {
        settings.clear();
        if (c.resultsNum)
            settings["ResultsNum"] = c.resultsNum;
        if (c.numSig)
            settings["NumSig"] = c.numSig;
        EXPECT_EQ(sorted(bins({"123456", "123459"}, c.significantchars)), c.bins) << c.significantchars;
    }
}

TEST_F(NumericAggregates, FinalPassesTidyTheShownValue)
{
    // An eleven-digit text opens the bin (the sort puts it before the equal 1.5e10); the
    // shorter 1.5e10 that joined it is shown.
    EXPECT_EQ(bins({"1.5e10", "15000000000", "1"}), (QStringList{"1.5e10:2:66", "1:1:33"}));
    EXPECT_EQ(bins({"15000000000", "15000000000"}), QStringList{"15000000000:2:100"});
}

TEST_F(NumericAggregates, CorrectMarks)
{
    const struct
    {
        QStringList answers;
        QStringList correct;
        QStringList bins;
    } cases[] = {
        {{"1.0"}, {"1.0"}, {"1:1:100*"}},
        {{"1"}, {"1.0"}, {"1:1:100"}},
        {{"0.0"}, {"0"}, {"0.0:1:100*"}}, // marked as "0"; the last final pass shows 0.0
        {{"0.000000001"}, {"0"}, {"0.000000001:1:100"}},
        {{"42", "7"}, {" 42 "}, {"42:1:50*", "7:1:50"}},
        {{"42", "7"}, {}, {"42:1:50", "7:1:50"}},
        {{"2", "42"}, {"42"}, {"2:1:50", "42:1:50*"}}, // only the answer that opens a bin marks it
    };
    for (const auto &c : cases) {
        PollData &p = poll("NU", c.answers);
        p.CorrectAnswersV2 = c.correct;
        CalculateAggregatesNumeric(p, env());
        EXPECT_EQ(sorted(view(p)), c.bins) << c.answers.join(',').toStdString();
    }
}

TEST_F(NumericAggregates, OrderedByCount)
{
    // Bins opened 1, 2, 3 with the counts 1, 3 and 2.
    EXPECT_EQ(bins({"3", "2", "1", "2", "3", "2"}), (QStringList{"2:3:50", "3:2:33", "1:1:16"}));
}

TEST_F(NumericAggregates, BinGuardWhilePolling)
{
    PollData &running = poll("NU", {"5", "4", "3", "2", "1"});
    running.MaxUniqueVotesToAllowCalculations = 2;
    CalculateAggregatesNumeric(running, env(true));
    EXPECT_TRUE(running.bDontCalculate);
    EXPECT_EQ(view(running), (QStringList{"1:1:20", "2:1:20", "3:1:20", "4:1:20"})); // ascending, as opened

    running.bDontCalculate = false;
    CalculateAggregatesNumeric(running, env(false));
    EXPECT_EQ(running.PollingAggregatesA.size(), 5u);
    EXPECT_FALSE(running.bDontCalculate);
}

TEST_F(NumericAggregates, GuardsAndFilter)
{
    PollData &empty = poll("NU", {});
    empty.PollingAggregatesA.resize(2);
    CalculateAggregatesNumeric(empty, env());
    EXPECT_TRUE(empty.PollingAggregatesA.empty());

    PollData &resumed = poll("NU", {"1"});
    resumed.PollingAggregatesA.resize(2);
    resumed.bResumedSession = resumed.AnonymousPolling = true;
    CalculateAggregatesNumeric(resumed, env());
    EXPECT_EQ(resumed.PollingAggregatesA.size(), 2u);

    settings["OnlyRegistered"] = "TRUE";
    registration.add("2", "S2");
    PollData &filtered = poll("NU", {"1.5", "7"});
    CalculateAggregatesNumeric(filtered, env());
    EXPECT_EQ(view(filtered), QStringList{"7:1:100"});
    EXPECT_FALSE(filtered.boolAllWhole); // the rejected remote's "." still counts
}

// No answer may hang or crash a run; numbers beyond a double or beyond the exponent range
// are counted and not binned.
TEST_F(NumericAggregates, HostileAnswers)
{
    QStringList hostile = {
        QString(400, QLatin1Char('9')), "2^1e9", "1e999999", "inf", "nan", "-", ".", "1e", "--5",
        QStringLiteral("\uFF15"), QString(10000, QLatin1Char('7')), QString(10000, QLatin1Char('x')),
        QString::fromUtf8("\x01\x7f\xc3\x28"), "1e-999999", "0^-1", "9^9^9", "1e2147483648", "-1e-400", "7",
    };
    PollData &p = poll("NU", hostile);
    CalculateAggregatesNumeric(p, env());
    int counted = 0;
    for (const auto &bin : p.PollingAggregatesA)
        counted += bin.Count;
    EXPECT_GT(counted, 0);
    EXPECT_LT(counted, hostile.size());
    for (const auto &bin : p.PollingAggregatesA)
        EXPECT_EQ(bin.Percentage, bin.Count * 100 / hostile.size()) << bin.VoteValue.left(20).toStdString();
}

} // namespace

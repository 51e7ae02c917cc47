// Answers binned by their first significant characters: the number of characters, letter
// case, the registration filter, the bin limit while polling, correct marks and the order.
#include "AggregationFixture.h"

using instructor::PollData;
using instructor::results::CalculateAggregates;

namespace {

class TextAggregates : public aggregationtest::AggregationFixture
{
};

TEST_F(TextAggregates, LetterCaseIgnoredFirstAnswerShown)
{
    PollData &p = poll("MC", {"A", "a", "B"});
    CalculateAggregates(p, env());
    // Percentages lose their fraction, so 2 of 3 and 1 of 3 show as 66 and 33 and need not add up
    // to 100.
    EXPECT_EQ(view(p), (QStringList{"A:2:66", "B:1:33"}));
}

TEST_F(TextAggregates, SignificantCharacters)
{
    // The settings are pointers so that a case can tell a setting that is missing (nullptr) from
    // one that is present but empty.
    const struct
    {
        const char *type;
        const char *alphaSig;  // nullptr: not set
        const char *resultsNum;
        const char *numSig;
        // 0 means that the poll has no count of its own and the settings decide.
        int significantchars;
        QStringList answers;
        QStringList bins;
    } cases[] = {
        // "AlphaSig" 2 compares three characters; blanks around an answer are trimmed.
        {"AN", "2", nullptr, nullptr, 0, {"Paris", " paris ", "Parsley"}, {"Par:3:100"}},
        // No "AlphaSig" (or an empty one): the first character alone.
        {"AN", nullptr, nullptr, nullptr, 0, {"apple", "Avocado", "banana"}, {"a:2:66", "b:1:33"}},
        {"AN", "", nullptr, nullptr, 0, {"apple", "Avocado"}, {"a:2:100"}},
        // The poll's own count wins over the setting.
        {"AN", "2", nullptr, nullptr, 5, {"Parisian", "Paris"}, {"Paris:2:100"}},
        // Numeric polls not shown categorized: 7 characters.
        {"NU", nullptr, "distributed", "1", 0, {"3.14159", "3.141592", "3.15"}, {"3.14159:2:66", "3.15:1:33"}},
        // Categorized: "NumSig" + 1.
        {"NU", nullptr, "Categorized", "0", 0, {"31", "32", "41"}, {"3:2:66", "4:1:33"}},
        {"NU", nullptr, "categorized", "1", 0, {"31", "312", "41"}, {"31:2:66", "41:1:33"}},
        // Other polls (multiple choice, no type): 7 characters.
        {"", "0", nullptr, nullptr, 0, {"ABCDEFGH", "abcdefgX"}, {"ABCDEFG:2:100"}},
    };
    for (const auto &c : cases) {
        // Settings left from the case before would change which rule applies, so each case starts
        // with none.
        settings.clear();
        if (c.alphaSig)
            settings["AlphaSig"] = c.alphaSig;
        if (c.resultsNum)
            settings["ResultsNum"] = c.resultsNum;
        if (c.numSig)
            settings["NumSig"] = c.numSig;
        // Typed answers recorded first: a multiple-choice poll records letters only.
        PollData &p = poll(*c.type ? c.type : "AN", c.answers);
        // The type is changed after the votes are in, since recording under "Multiple" would not
        // have kept answers such as "ABCDEFGH".
        if (!*c.type)
            p.PollType = "Multiple";
        p.significantchars = c.significantchars;
        CalculateAggregates(p, env());
        EXPECT_EQ(view(p), c.bins) << c.type << " " << c.answers.join(',').toStdString();
    }
}

TEST_F(TextAggregates, EquivalentVotesKeepWholeTrimmedAnswers)
{
    settings["AlphaSig"] = "2";
    // All three answers share the bin "Par", but the bin keeps each voter's own answer: blanks are
    // trimmed, letter case and the characters past the cut remain.
    PollData &p = poll("AN", {"Paris", " paris ", "Parsley"});
    CalculateAggregates(p, env());
    ASSERT_EQ(p.PollingAggregatesA.size(), 1u);
    EXPECT_EQ(p.PollingAggregatesA[0].EquivalentVotes, (QStringList{"Paris", "paris", "Parsley"}));
    // A new bin starts with six demographic counts, all 0.
    EXPECT_EQ(p.PollingAggregatesA[0].DemographicVotes, std::vector<std::int32_t>(6, 0));
    EXPECT_TRUE(p.PollingAggregatesA[0].MultipleVoteValues.isEmpty());
}

TEST_F(TextAggregates, CorrectAnswersAreComparedWholeWithTheCutValue)
{
    settings["AlphaSig"] = "2";
    PollData &p = poll("AN", {"Paris", "Rome"});
    // Correct answers are trimmed and compared without regard to case, but they are not cut. "
    // par " therefore matches "Par", while "ROME" has four letters against the bin's "Rom" and
    // does not.
    p.CorrectAnswersV2 = {"  par ", "Rome2", "ROME"};
    CalculateAggregates(p, env());
    // Both bins hold one vote; sorting the view keeps the check independent of the order of equal
    // counts.
    EXPECT_EQ(sorted(view(p)), (QStringList{"Par:1:50*", "Rom:1:50"}));
    p.CorrectAnswersV2 = {"Paris"}; // longer than the three characters compared
    CalculateAggregates(p, env());
    EXPECT_EQ(sorted(view(p)), (QStringList{"Par:1:50", "Rom:1:50"}));
}

TEST_F(TextAggregates, RegistrationFilter)
{
    // Votes come from remotes "1" and "2", so with the filter on only the "A" of remote "1"
    // remains. It then makes 100 percent, as skipped votes are left out of the divisor too.
    registration.add("1", "S1");
    const struct
    {
        const char *onlyRegistered; // nullptr: not set
        QStringList bins;
    } cases[] = {
        {"TRUE", {"A:1:100"}},
        {"", {"A:1:100"}}, // present but empty: the filter is on
        {" false ", {"A:1:50", "B:1:50"}},
        {nullptr, {"A:1:50", "B:1:50"}},
    };
    for (const auto &c : cases) {
        // Clearing first matters for the last case, which needs the setting to be missing and not
        // left over.
        settings.clear();
        if (c.onlyRegistered)
            settings["OnlyRegistered"] = c.onlyRegistered;
        PollData &p = poll("MC", {"A", "B"});
        CalculateAggregates(p, env());
        EXPECT_EQ(sorted(view(p)), c.bins) << (c.onlyRegistered ? c.onlyRegistered : "(missing)");
    }
}

TEST_F(TextAggregates, LentRemotesPassTheFilter)
{
    settings["OnlyRegistered"] = "TRUE";
    instructor::Lecture &lecture = newSession();
    // The loan alone lets remote "2" through: this test registers no remote, so "A" and "C" are
    // skipped and "B" is 1 of 1.
    lecture.loanRemotes.set("2", "S2");
    PollData &p = poll("MC", {"A", "B", "C"});
    CalculateAggregates(p, env());
    EXPECT_EQ(view(p), (QStringList{"B:1:100"}));
}

TEST_F(TextAggregates, BinLimitWhilePolling)
{
    const QStringList five = {"A", "B", "C", "D", "E"};
    PollData &running = poll("AN", five);
    // A limit of 2 still lets four bins open. The fifth distinct answer stops the calculation,
    // which sets the flag and leaves the four bins with percentages of 0 and in the order they
    // were opened.
    running.MaxUniqueVotesToAllowCalculations = 2;
    CalculateAggregates(running, env(true));
    EXPECT_TRUE(running.bDontCalculate);
    EXPECT_EQ(view(running), (QStringList{"A:1:0", "B:1:0", "C:1:0", "D:1:0"})); // order opened

    // Four distinct answers are the most that this limit allows, so the calculation runs to its
    // end and each bin gets 1 of 4, 25 percent.
    PollData &four = poll("AN", five.mid(0, 4));
    four.MaxUniqueVotesToAllowCalculations = 2;
    CalculateAggregates(four, env(true));
    EXPECT_FALSE(four.bDontCalculate);
    EXPECT_EQ(four.PollingAggregatesA.size(), 4u);
    EXPECT_EQ(four.PollingAggregatesA[0].Percentage, 25);

    // The same five answers and the same limit, but with no poll running: the limit is not
    // applied.
    PollData &stopped = poll("AN", five);
    stopped.MaxUniqueVotesToAllowCalculations = 2;
    CalculateAggregates(stopped, env(false));
    EXPECT_FALSE(stopped.bDontCalculate);
    EXPECT_EQ(stopped.PollingAggregatesA.size(), 5u);
}

TEST_F(TextAggregates, NothingAcceptedLeavesNoBinsAndTheFlag)
{
    // The second answer is empty once its blanks are trimmed, so neither vote opens a bin.
    PollData &p = poll("AN", {"", "   "});
    // The flag and two bins are set beforehand to show what the call changes: the old bins go,
    // while the flag keeps the value it had.
    p.bDontCalculate = true;
    p.PollingAggregatesA.resize(2);
    CalculateAggregates(p, env());
    EXPECT_TRUE(p.PollingAggregatesA.empty());
    EXPECT_TRUE(p.bDontCalculate);
}

TEST_F(TextAggregates, ResumedAnonymousPollKeepsItsBins)
{
    PollData &p = poll("AN", {"x"});
    p.PollingAggregatesA.resize(3);
    p.bResumedSession = true;
    p.AnonymousPolling = true;
    CalculateAggregates(p, env());
    EXPECT_EQ(p.PollingAggregatesA.size(), 3u);
    // Both conditions are needed to keep old bins. A resumed poll that is not anonymous is
    // calculated afresh, and the three empty bins are replaced by the one for "x".
    p.AnonymousPolling = false;
    CalculateAggregates(p, env());
    EXPECT_EQ(view(p), (QStringList{"x:1:100"}));
}

TEST_F(TextAggregates, OrderedByCountHighestFirst)
{
    // Bins opened in the order w, x, y, z with the counts 3, 7, 7 and 1.
    QStringList answers;
    for (const auto &[answer, count] : {std::pair{"w", 3}, {"x", 7}, {"y", 7}, {"z", 1}})
        for (int k = 0; k < count; ++k)
            answers.append(answer);
    PollData &p = poll("AN", answers);
    CalculateAggregates(p, env());
    // The counts alone are compared, so the order of the two bins with 7 votes is left open.
    QList<int> counts;
    for (const auto &bin : p.PollingAggregatesA)
        counts.append(bin.Count);
    EXPECT_EQ(counts, (QList<int>{7, 7, 3, 1}));
}

} // namespace

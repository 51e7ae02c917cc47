// The split of a poll by a demographic question's voter lists: the multiple-choice table and
// its stacked chart, the counts per answer bin and per numeric range.
#include "instructor/results/DemographicSlice.h"

#include "instructor/session/tests/LectureTestSupport.h"

using instructor::PollData;
using instructor::PollingAggregates;
using namespace instructor::results;
using namespace instructor::results::DemographicSlice;

namespace {

class DemographicSliceTest : public lecturetest::LectureFixture
{
protected:
    // A poll whose remotes answered as given: "r1=A", ...; later answers of a remote replace
    // earlier ones.
    PollData &poll(const QStringList &votes, const QString &type = QStringLiteral("Multiple"))
    {
        if (!current)
            newSession();
        PollData *p = current->newPoll(QStringLiteral("Q"), QString());
        p->PollType = type;
        p->StartDate = fw::Date(2011, 3, 15, 10, 31, 0);
        for (const QString &v : votes)
            p->recordVote(v.section(u'=', 1), v.section(u'=', 0, 0), 1, -1, 0);
        return *p;
    }
    static void bins(PollData &p, const std::vector<std::pair<QString, QStringList>> &values)
    {
        p.PollingAggregatesA.clear();
        for (const auto &[value, equivalents] : values) {
            PollingAggregates b;
            b.VoteValue = value;
            b.EquivalentVotes = equivalents;
            p.PollingAggregatesA.push_back(b);
        }
    }
    static std::vector<std::vector<int>> counts(const PollData &p)
    {
        std::vector<std::vector<int>> out;
        for (const PollingAggregates &b : p.PollingAggregatesA)
            out.emplace_back(b.DemographicVotes.begin(), b.DemographicVotes.end());
        return out;
    }
};

const std::array<QString, 5> kLetters = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                         QStringLiteral("D"), QStringLiteral("E")};

TEST_F(DemographicSliceTest, MultipleChoiceTableCountsListedVotersByTheirLatestVote)
{
    PollData &p = poll({"r1=A", "r2=B", "r3=b", "r4=AB", "r5=", "r6=C", "r6=E", "R7=D"});
    VoterLists voters;
    voters[0] = {"r1", "r2", "r2", "nobody"};    // r2 listed twice counts twice
    voters[1] = {"r1", "r3", "r4", "r5", "r7"};  // r4 and r5 vote no letter; r7 matches R7
    voters[2] = {"absent"};                      // listed, did not vote: five zeros
    voters[3] = {"r6"};                          // changed C to E: counts once, as E
    Table t = countMultipleChoice(p, voters, 4, kLetters);
    EXPECT_EQ(t.labels, kLetters);
    EXPECT_EQ(t.series[0], (std::vector<double>{1, 2, 0, 0, 0}));
    EXPECT_EQ(t.series[1], (std::vector<double>{1, 1, 0, 1, 0}));
    EXPECT_EQ(t.series[2], (std::vector<double>{0, 0, 0, 0, 0}));
    EXPECT_EQ(t.series[3], (std::vector<double>{0, 0, 0, 0, 1}));
    EXPECT_TRUE(t.series[4].empty()); // nobody listed: no values at all

    // Lying down (style 5) the categories run E to A, and so do the counts.
    t = countMultipleChoice(p, voters, 5, kLetters);
    EXPECT_EQ(t.labels[0], QStringLiteral("E"));
    EXPECT_EQ(t.answers, (std::array<int, 5>{5, 4, 3, 2, 1}));
    EXPECT_EQ(t.series[0], (std::vector<double>{0, 0, 0, 2, 1}));
}

TEST_F(DemographicSliceTest, StackedChartHasOneSegmentPerListedAnswerInItsOwnColour)
{
    PollData &p = poll({"r1=A", "r2=B"});
    VoterLists voters;
    voters[0] = {"r1"};
    voters[2] = {"r2"};
    const Table t = countMultipleChoice(p, voters, 4, kLetters);
    const std::array<QString, 5> answers = {QStringLiteral(" Freshman "), QStringLiteral("Soph"),
                                            QStringLiteral("Junior"), QString(), QString()};
    auto chart = stackedChart(400, 300, 4, t, answers);
    EXPECT_EQ(chart->plotArea(), QRect(50, 20, 340, 180));
    ASSERT_TRUE(chart->legend());
    EXPECT_EQ(chart->legend()->y, 230);
    const fw::chart::BarLayer &layer = *chart->layers().front();
    ASSERT_EQ(layer.dataSets.size(), 2u);
    EXPECT_EQ(layer.dataSets[0].name, QStringLiteral("Freshman"));
    EXPECT_EQ(layer.dataSets[1].name, QStringLiteral("Junior"));
    EXPECT_EQ(layer.dataSets[1].colour, answerColours()[2]); // C's colour, second in the legend
    EXPECT_FALSE(chart->swapped());
    EXPECT_EQ(chart->makeChartPicture().size(), QSize(400, 300));
    EXPECT_TRUE(stackedChart(400, 300, 5, t, answers)->swapped());
}

TEST_F(DemographicSliceTest, BinPassMatchesValueOrEquivalentTrimmedAndCaseBlind)
{
    PollData &p = poll({"r1=Paris", "r2=paris ", "r3=PARIS", "r4=Lyon", "r5=Nice", "r6=x"}, QStringLiteral("Alpha"));
    p.Participants.find(QStringLiteral("r6"))->vote = QString(); // a record without a vote
    bins(p, {{"Paris", {"Paris", "paris"}}, {"Ly", {"Lyon"}}, {"", {""}}, {"Nice", {}}, {"nice", {}}});
    VoterLists voters;
    voters[0] = {"r1", "r2", "r6"};
    voters[1] = {"r3", "r3", "gone"};
    voters[4] = {"r4", "r5"};
    p.PollingAggregatesA[0].DemographicVotes[5] = 9;
    countBins(p, voters);
    const auto c = counts(p);
    EXPECT_EQ(c[0], (std::vector<int>{2, 2, 0, 0, 0, 9})); // r2's blanks do not hide it; element 5 untouched
    EXPECT_EQ(c[1], (std::vector<int>{0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(c[2], (std::vector<int>{1, 0, 0, 0, 0, 0})); // the empty vote
    EXPECT_EQ(c[3], (std::vector<int>{0, 0, 0, 0, 1, 0})); // Nice matches both bins
    EXPECT_EQ(c[4], (std::vector<int>{0, 0, 0, 0, 1, 0}));

    // A second split starts from nothing.
    zeroGroupCounts(p);
    EXPECT_EQ(counts(p)[0], (std::vector<int>{0, 0, 0, 0, 0, 9}));
}

TEST_F(DemographicSliceTest, RangePassCountsEachNumberIntoTheRangesThatHoldIt)
{
    struct Case
    {
        std::vector<std::pair<QString, QStringList>> bins;
        const char *vote;
        std::vector<int> groupA; // element 0 of each bin
    };
    const Case cases[] = {
        {{{"10", {}}, {"20", {}}, {"30", {}}}, "9", {0, 0, 0}},
        {{{"10", {}}, {"20", {}}, {"30", {}}}, "10", {1, 0, 0}},
        {{{"10", {}}, {"20", {}}, {"30", {}}}, "19.5", {1, 0, 0}},
        {{{"10", {}}, {"20", {}}, {"30", {}}}, "20", {0, 1, 0}},
        {{{"10", {}}, {"20", {}}, {"30", {}}}, "1000", {0, 0, 1}},
        {{{"10", {}}, {"20", {}}, {"30", {}}}, "2e1", {0, 1, 0}},
        {{{"1e1", {}}, {"2E1", {}}, {"30", {}}}, "25", {0, 1, 0}},
        {{{"10", {}}, {"word", {}}, {"30", {}}}, "25", {1, 1, 0}},
        {{{"-3", {}}, {"-1", {}}, {"4", {}}}, "-2", {1, 0, 0}},
        {{{"-3", {}}, {"-1", {}}, {"4", {}}}, "0", {0, 1, 0}},
        {{{"10", {}}, {"20", {}}, {"30", {}}}, "ten", {0, 0, 0}},
        {{{"10", {}}, {"20", {}}, {"30", {}}}, "1e99999999", {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vote);
        owned.reset();
        current = nullptr;
        PollData &p = poll({QStringLiteral("r1=") + QLatin1String(c.vote)}, QStringLiteral("Numeric"));
        bins(p, c.bins);
        VoterLists voters;
        voters[0] = {"r1"};
        countRanges(p, voters);
        std::vector<int> got;
        for (const auto &b : counts(p))
            got.push_back(b[0]);
        EXPECT_EQ(got, c.groupA);
    }
}

} // namespace

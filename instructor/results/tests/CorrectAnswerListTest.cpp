// The correct-answer window's rows: listing with marks, ticking under the single-mark rule,
// clearing, shading, and applying the marks to the poll.
#include "AggregationFixture.h"

#include "instructor/results/CorrectAnswerList.h"

using instructor::PollData;
using instructor::PollingAggregates;
using instructor::results::CorrectAnswerList;

namespace {

class CorrectAnswers : public aggregationtest::AggregationFixture
{
protected:
    // "text" per row, "[x] text" / "[ ] text" for answer rows.
    static QStringList shown(const CorrectAnswerList &list)
    {
        QStringList out;
        for (const auto &row : list.rows)
            out.append(row.hasCheckBox ? (row.marked ? "[x] " : "[ ] ") + row.text : row.text);
        return out;
    }
    // Makes a new poll without votes and writes its bins by hand, in the order of the labels, so a
    // test decides the rows without running an aggregation.
    PollData &binned(const QStringList &labels, const QString &type = "AN")
    {
        PollData &p = poll(type, {});
        for (const QString &label : labels) {
            PollingAggregates bin;
            bin.VoteValue = label;
            p.PollingAggregatesA.push_back(bin);
        }
        return p;
    }
    CorrectAnswerList list;
};

TEST_F(CorrectAnswers, ChoiceListing)
{
    PollData &p = poll("MC", {});
    p.setCorrectAnswer(3);
    list.showAnswers(&p, false, env());
    // Blank spacer rows stand at the even indexes, so answer n is at row 2n - 1: C, answer 3, is
    // at row 5. Five answers and six spacers make the 11 rows checked below.
    EXPECT_EQ(shown(list), (QStringList{"", "[ ] A", "", "[ ] B", "", "[x] C", "", "[ ] D", "", "[ ] E", ""}));
    EXPECT_EQ(list.instruction, CorrectAnswerList::kChoiceInstruction);

    // 6 lies outside the answers 1 to 5, so no row gets the mark.
    p.setCorrectAnswer(6);
    list.showAnswers(&p, false, env());
    for (const auto &row : list.rows)
        EXPECT_FALSE(row.marked);

    // No type, or an old base: letters too.
    PollData &untyped = binned({"x"});
    untyped.PollType.clear();
    list.showAnswers(&untyped, false, env());
    EXPECT_EQ(list.rows.size(), 11u);
    PollData &alpha = binned({"x"});
    list.showAnswers(&alpha, true, env());
    EXPECT_EQ(list.rows.size(), 11u);
}

TEST_F(CorrectAnswers, BinListing)
{
    PollData &p = binned({"dog", "cat", "\\-2.5--1.5", "a\\b\\c"});
    p.CorrectAnswersV2 = {" CAT ", "Dog", "other", "  "};
    list.showAnswers(&p, false, env());
    // Accepted answers match trimmed and without regard to case, and "other" ticks the closing
    // row, while the blank entry ticks nothing. Only the first backslash of a label is dropped:
    // a\b\c is shown as ab\c.
    EXPECT_EQ(shown(list), (QStringList{"", "[x] dog", "", "[x] cat", "", "[ ] -2.5--1.5", "", "[ ] ab\\c", "",
                                        "[x] Other"}));
    EXPECT_EQ(list.instruction, CorrectAnswerList::kInstruction);

    PollData &none = binned({});
    list.showAnswers(&none, false, env());
    // Without bins there is one blank row and no Other row; a null poll gives the same.
    EXPECT_EQ(shown(list), QStringList{""});
    list.showAnswers(nullptr, false, env());
    EXPECT_EQ(shown(list), QStringList{""});
}

TEST_F(CorrectAnswers, DistributedPollsAreListedByValue)
{
    PollData &p = poll("NU", {"5", "5", "7"});
    p.PollTypeChartType = "Distributed";
    list.showAnswers(&p, false, env());
    EXPECT_EQ(shown(list), (QStringList{"", "[ ] 5", "", "[ ] 7", "", "[ ] Other"}));
    // Listing rebuilt the bins from the votes: 5, 5 and 7 fall into two values.
    EXPECT_EQ(p.PollingAggregatesA.size(), 2u);

    context.bUpdatingAggregates = true; // another rebuild under way: listed as they stand
    PollData &busy = poll("NU", {"5"});
    busy.PollTypeChartType = "DISTRIBUTED";
    list.showAnswers(&busy, false, env());
    // The vote 5 has not reached a bin, because the raised flag keeps the listing from rebuilding
    // them.
    EXPECT_EQ(shown(list), QStringList{""});
}

TEST_F(CorrectAnswers, TickingAndClearing)
{
    PollData &mc = poll("MC", {});
    list.showAnswers(&mc, false, env());
    list.rowClick(1, &mc, false);
    list.rowClick(3, &mc, false); // the single mark moves
    EXPECT_FALSE(list.rows[1].marked);
    EXPECT_TRUE(list.rows[3].marked);
    list.rowClick(3, &mc, false); // and can be taken back
    EXPECT_FALSE(list.rows[3].marked);
    list.rowClick(2, &mc, false); // a spacer row
    list.rowClick(-1, &mc, false);
    for (const auto &row : list.rows)
        EXPECT_FALSE(row.marked);

    PollData &alpha = binned({"dog", "cat"});
    list.showAnswers(&alpha, false, env());
    // A poll with accepted answers may carry several ticks, unlike the multiple-choice poll above.
    list.rowClick(1, &alpha, false);
    list.rowClick(3, &alpha, false);
    EXPECT_TRUE(list.rows[1].marked && list.rows[3].marked);
    list.clear();
    EXPECT_FALSE(list.rows[1].marked || list.rows[3].marked);

    EXPECT_EQ(CorrectAnswerList::rowBackground(3), QColor(0xEF, 0xF3, 0xF5));
    EXPECT_FALSE(CorrectAnswerList::rowBackground(4));
}

TEST_F(CorrectAnswers, ApplyingChoices)
{
    settings["PerformanceCorrectChoice"] = "3";
    PollData &p = poll("MC", {});
    p.PollType = "Multiple";
    list.showAnswers(&p, false, env());
    // Row 5 is answer (5 + 1) / 2 = 3, which gets the 3 points of the setting.
    list.rowClick(5, &p, false);
    list.apply(&p, false);
    EXPECT_EQ(p.correctAnswer(), 3);
    EXPECT_TRUE(p.showAnswer);
    EXPECT_EQ(p.Points[3], 3);
    EXPECT_EQ(p.Points[1], 0);

    p.showAnswer = false;
    list.clear();
    // Applying without a mark takes back both the correct answer and its points, and leaves
    // showAnswer down.
    list.apply(&p, false);
    EXPECT_EQ(p.correctAnswer(), 0);
    EXPECT_EQ(p.Points[3], 0);
    EXPECT_FALSE(p.showAnswer);

    PollData &anonymous = poll("MC", {});
    anonymous.AnonymousPolling = true;
    list.showAnswers(&anonymous, false, env());
    list.rowClick(3, &anonymous, false);
    list.apply(&anonymous, false);
    EXPECT_EQ(anonymous.correctAnswer(), 2);
    // The correct answer of an anonymous poll is stored, but it earns no points.
    EXPECT_EQ(anonymous.Points[2], 0);

    // An old base: an alphanumeric poll takes the choice path and keeps its accepted answers.
    PollData &alpha = binned({"x"});
    alpha.CorrectAnswersV2 = {"x"};
    list.showAnswers(&alpha, true, env());
    list.rowClick(1, &alpha, true);
    list.apply(&alpha, true);
    EXPECT_EQ(alpha.correctAnswer(), 1);
    EXPECT_EQ(alpha.CorrectAnswersV2, QStringList{"x"});
}

TEST_F(CorrectAnswers, ApplyingAcceptedAnswers)
{
    PollData &p = binned({"dog", "cat", "\\-2.5--1.5", "CAT"});
    p.PollingAggregatesA[0].boolCorrect = true;
    list.showAnswers(&p, false, env());
    list.rows[3].marked = true;  // cat
    list.rows[5].marked = true;  // -2.5--1.5
    list.rows[9].marked = true;  // Other
    list.rows[7].text = "  CAT  ";
    list.rows[7].marked = true;  // the second cat: flags the first match
    list.apply(&p, false);
    // The accepted answers follow the row order and are trimmed; cat and CAT both stay, as
    // duplicates are not merged. Each gets a -1 in the points list, which must stay as long as
    // this one.
    EXPECT_EQ(p.CorrectAnswersV2, (QStringList{"cat", "-2.5--1.5", "CAT", "Other"}));
    EXPECT_EQ(p.CorrectAnswersV2Points, (std::vector<double>{-1, -1, -1, -1}));
    // The dog row was not marked, so applying sets flags for the marked rows but does not lower
    // one that was already up.
    EXPECT_TRUE(p.PollingAggregatesA[0].boolCorrect); // kept
    EXPECT_TRUE(p.PollingAggregatesA[1].boolCorrect);
    EXPECT_TRUE(p.PollingAggregatesA[2].boolCorrect);
    // The search stops at the first bin that matches without regard to case, so the second cat row
    // flags bin 1 again.
    EXPECT_FALSE(p.PollingAggregatesA[3].boolCorrect);

    // No type: listed with letters, applied as accepted answers.
    PollData &untyped = binned({"b"});
    untyped.PollType.clear();
    list.showAnswers(&untyped, false, env());
    list.rowClick(3, &untyped, false);
    list.apply(&untyped, false);
    EXPECT_EQ(untyped.CorrectAnswersV2, QStringList{"B"});
    // The letter B of row 3 finds the bin b without regard to case.
    EXPECT_TRUE(untyped.PollingAggregatesA[0].boolCorrect);
    EXPECT_EQ(untyped.correctAnswer(), 0);
}

} // namespace

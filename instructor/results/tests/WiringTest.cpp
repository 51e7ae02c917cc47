// The aggregation filled into the session records' calls: the base display ranks a running
// poll's answers with it, and the saved "Response" lines count its bins.
#include "AggregationFixture.h"

using instructor::Lecture;
using instructor::PollData;

namespace {

// Installs the aggregation into the shared context before each test. The tests then reach it
// through the poll or the context, not by calling the calculation directly.
class Wiring : public aggregationtest::AggregationFixture
{
protected:
    Wiring() { instructor::results::installAggregation(context); }
};

TEST_F(Wiring, BaseDisplayAndSavedResponses)
{
    context.VoteType = "Alpha";
    // A value of 15 compares 16 characters, so these short answers are binned whole; without the
    // setting the first character alone would count.
    settings["AlphaSig"] = "15";
    Lecture &lecture = newSession();
    PollData *p = typedPoll(lecture, "Capital|AN", "Paris", 1, fw::Date(2011, 3, 15, 10, 31, 0),
                            fw::Date(2011, 3, 15, 10, 32, 0));
    p->recordVote("Paris", "1", 1, 1, 0);
    p->recordVote("paris", "2", 1, 1, 0);
    p->recordVote("Rome", "3", 1, 1, 0);

    context.blnPollStart = true;
    // Building the display text of a running poll fills the bins. "Paris" and "paris" meet in one
    // bin, 2 of 3, which is marked as correct.
    p->SetLCDDisplayString();
    EXPECT_EQ(view(*p), (QStringList{"Paris:2:66*", "Rome:1:33"}));
    EXPECT_TRUE(context.lcdLine2.startsWith(QStringLiteral("Paris")));

    const QString text = lecture.sessionText(QString(), QString());
    // The saved line carries the bin's count of 2, not one line per voter.
    EXPECT_TRUE(text.contains(QStringLiteral("Response Paris, , , 2 ,"))) << text.toStdString();
}

TEST_F(Wiring, TooManyAnswersWhilePollingShowProcessing)
{
    context.VoteType = "Alpha";
    settings["AlphaSig"] = "15";
    settings["MaxUniqueVotesWhilePolling"] = "1";
    Lecture &lecture = newSession();
    PollData *p = lecture.newPoll("Open|AN", QString());
    // The answers differ in their last character only, so "AlphaSig" must reach that far. Cut to
    // one character they would all be "a", and one bin would never pass the limit.
    for (int k = 0; k < 5; ++k)
        p->recordVote(QStringLiteral("answer %1").arg(k), QString::number(k + 1), 1, 1, 0);
    context.blnPollStart = true;
    p->SetLCDDisplayString();
    EXPECT_TRUE(p->bDontCalculate);
    EXPECT_EQ(context.lcdLine2, QStringLiteral("Processing..."));
}

TEST_F(Wiring, NumericCallRebuildsCategorizedBins)
{
    Lecture &lecture = newSession();
    PollData *p = lecture.newPoll("Count|NU", QString());
    p->recordVote("5e2", "1", 1, 1, 0);
    p->recordVote("500", "2", 1, 1, 0);
    // Stops the test here if the installation left the call unset, so that it is not invoked
    // empty.
    ASSERT_TRUE(context.calculateAggregatesNumeric);
    context.calculateAggregatesNumeric(*p);
    // Here "5e2" and "500" share one bin because they have the same value, unlike the
    // one-bin-per-value form, which keeps an answer with an exponent apart.
    EXPECT_EQ(view(*p), QStringList{"500:2:100"});
}

} // namespace

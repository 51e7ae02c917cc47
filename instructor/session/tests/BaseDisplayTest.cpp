// The base display text of a typed poll: the answer line, the rotation through ranks with
// tied answers in turn, the stop display, and the self-paced average completion.
#include "LectureTestSupport.h"

using instructor::Lecture;
using instructor::PollData;
using instructor::PollingAggregates;

namespace {

// Tests change the constructor's settings in their own bodies and read the result from the two
// context lines, since the display calls hand nothing back.
class BaseDisplayTest : public lecturetest::LectureFixture
{
protected:
    BaseDisplayTest()
    {
        // With "num" the count stands at the right of the answer; a test that wants percentages
        // sets "perc" instead.
        context.VoteType = "Alpha";
        settings["AlphaSig"] = "15";
        settings["basealpha"] = "num";
    }

    // Bins in the order given, as the aggregation leaves them (most votes first).
    static void setBins(PollData &poll, const QList<QPair<QString, int>> &bins)
    {
        // Only the bins are replaced. The poll and the context keep the rest of their state, so a
        // test can swap the answers in the middle of a rotation.
        poll.PollingAggregatesA.clear();
        for (const auto &bin : bins) {
            PollingAggregates a;
            a.VoteValue = bin.first;
            a.Count = bin.second;
            // A fixed factor, not a share of the votes: 10 votes give 100%, whatever the other
            // bins hold.
            a.Percentage = bin.second * 10;
            poll.PollingAggregatesA.push_back(a);
        }
    }

    // Every call moves the rotation on by one step, so the order and number of calls in a test are
    // part of what it expects.
    QString show(PollData &poll)
    {
        poll.SetLCDDisplayString();
        return context.lcdLine1 + QLatin1Char('|') + context.lcdLine2;
    }
};

TEST_F(BaseDisplayTest, AnswerLine)
{
    // The line is padded to 16 characters: 1 for the answer, 14 spaces, 1 for the value.
    EXPECT_EQ(instructor::baseDisplayAnswerLine("A", 16, "7"), QStringLiteral("A") + QString(14, ' ') + "7");
    // Past nine characters the answer is cut to nine and gets dots: 9 + 3 + 1 space + 3 = 16.
    EXPECT_EQ(instructor::baseDisplayAnswerLine("ABCDEFGHIJKLMN", 16, "45%"), QStringLiteral("ABCDEFGHI... 45%"));
    EXPECT_EQ(instructor::baseDisplayAnswerLine("ABCDEFGHIJKLMN", 1, "45%"), QStringLiteral("A") + QString(12, ' ') + "45%");
    EXPECT_EQ(instructor::baseDisplayAnswerLine("ABCDEFGHI", 16, ""), QStringLiteral("ABCDEFGHI       "));
    // The value is kept whole even when no space is left before it: 9 + 3 + 5 characters.
    EXPECT_EQ(instructor::baseDisplayAnswerLine("ABCDEFGHIJ", 16, "10000"), QStringLiteral("ABCDEFGHI...10000"));
}

TEST_F(BaseDisplayTest, RotationWithTiedAnswers)
{
    PollData poll(context, "Q|AN", "");
    setBins(poll, {{"A", 5}, {"B", 5}, {"C", 2}});
    // The setting is the last rank to show, counted from zero, so "1" rotates through 1st and 2nd.
    settings["BaseAlpha1"] = "1";
    const QString pad14(14, ' ');
    // A and B share the first rank, which makes C the 2nd and not the 3rd. Each return to the
    // first rank shows the other tied answer: A, C, B, C, A.
    const QStringList expected = {"1st|A" + pad14 + "5", "2nd|C" + pad14 + "2", "1st|B" + pad14 + "5",
                                  "2nd|C" + pad14 + "2", "1st|A" + pad14 + "5"};
    for (const QString &line : expected)
        EXPECT_EQ(show(poll), line);

    settings["BaseAlpha1"] = "0";
    context.lcdLine1.clear();
    EXPECT_EQ(show(poll), "1st|B" + pad14 + "5"); // the turn goes on from the last one shown
    EXPECT_EQ(show(poll), "1st|A" + pad14 + "5");

    // A tied answer that left its group: the rank starts again with its first answer.
    setBins(poll, {{"D", 5}, {"A", 5}});
    EXPECT_EQ(show(poll), "1st|D" + pad14 + "5");
}

TEST_F(BaseDisplayTest, RanksAndSettings)
{
    PollData poll(context, "Q|AN", "");
    setBins(poll, {{"a", 6}, {"b", 5}, {"c", 4}, {"d", 3}, {"e", 2}, {"f", 1}});
    // Six different counts make six ranks, but "4" ends the round at the 5th, so f is not shown
    // and the sixth call is back at a.
    settings["BaseAlpha1"] = "4";
    QStringList labels;
    for (int i = 0; i < 6; ++i) {
        poll.SetLCDDisplayString();
        labels << context.lcdLine1 + context.lcdLine2.left(1);
    }
    EXPECT_EQ(labels, (QStringList{"1sta", "2ndb", "3rdc", "4thd", "5the", "1sta"}));

    // A single answer stays first; absent settings show one character and the count.
    settings.remove("BaseAlpha1");
    settings.remove("basealpha");
    settings["AlphaSig"] = "0";
    setBins(poll, {{"Paris", 3}});
    EXPECT_EQ(show(poll), "1st|P" + QString(14, ' ') + "3");
    EXPECT_EQ(show(poll), "1st|P" + QString(14, ' ') + "3");

    // Percentages, and a numeric poll shown as ranges: the answer alone.
    settings["basealpha"] = "perc";
    setBins(poll, {{"x", 10}});
    EXPECT_EQ(show(poll), "1st|x" + QString(11, ' ') + "100%");
    // AlphaSig is still "0" and basealpha still "perc", yet neither applies here: nine characters
    // and dots are shown, and four spaces fill the line to 16.
    context.VoteType = "Numeric";
    settings["ResultsNum"] = "distributed";
    setBins(poll, {{"3.14159265", 10}});
    EXPECT_EQ(show(poll), "1st|3.1415926..." + QString(4, ' '));
}

TEST_F(BaseDisplayTest, ProcessingAndTheStop)
{
    PollData poll(context, "Q|AN", "");
    int rebuilt = 0;
    // The stub counts its calls and leaves the bins alone, so what is shown comes from setBins.
    context.calculateAggregates = [&](PollData &) { ++rebuilt; };
    EXPECT_EQ(show(poll), "|"); // no bins: both lines stay
    EXPECT_EQ(rebuilt, 1);

    context.bUpdatingAggregates = true; // a rebuild under way elsewhere
    setBins(poll, {{"A", 5}});
    EXPECT_EQ(show(poll), "1st|A" + QString(14, ' ') + "5");
    EXPECT_EQ(rebuilt, 1);
    context.bUpdatingAggregates = false;

    // No rebuild is asked for, and the rank label keeps its old text while the second line shows
    // the notice.
    poll.bDontCalculate = true;
    context.lcdLine1 = "2nd";
    EXPECT_EQ(show(poll), "2nd|Processing...");
    EXPECT_EQ(rebuilt, 1);

    // With three answers tied at 4, the stop display takes the first bin, C, and puts the label
    // back from "2nd" to "1st".
    setBins(poll, {{"C", 4}, {"A", 4}, {"B", 4}});
    poll.SetLCDDisplayStringSetToMostPopularVoteOnPollingStop();
    EXPECT_EQ(context.lcdLine1, QStringLiteral("1st"));
    EXPECT_EQ(context.lcdLine2, "C" + QString(14, ' ') + "4");
}

TEST_F(BaseDisplayTest, SelfPacedAverageCompletion)
{
    context.blnSelfPacedRunning = true;
    context.SelfPacedObject = std::make_unique<session::SelfPaced>();
    context.SelfPacedObject->NumberofQuestions = 3;
    Lecture &lecture = newSession();
    for (int i = 0; i < 3; ++i)
        lecture.newPoll("Q|AN", "")->key = 0;
    const int answered[] = {3, 2, 0, 1};
    for (int r = 0; r < 4; ++r) {
        const QString remote = QStringLiteral("#0000000%1").arg(r);
        // Added by hand because the third remote records no vote and must still count as a
        // participant with 0%.
        lecture.participants.add(remote);
        for (int q = 0; q < answered[r]; ++q)
            lecture.recordVote("X", remote, 1, -1, q + 1, 0);
    }
    context.lcdLine1 = "keep";
    lecture.poll(0)->SetLCDDisplayString();
    EXPECT_EQ(context.lcdLine2, QStringLiteral("Avg Compl: 50%")); // (100 + 67 + 0 + 33) / 4
    EXPECT_EQ(context.lcdLine1, QStringLiteral("keep"));

    // The votes and the three polls stay as they are; only the divisor changes, which shows that
    // it comes from NumberofQuestions and not from the number of polls.
    context.SelfPacedObject->NumberofQuestions = 4;
    EXPECT_EQ((lecture.poll(0)->SetLCDDisplayStringSetToMostPopularVoteOnPollingStop(), context.lcdLine2),
              QStringLiteral("Avg Compl: 37%")); // (75 + 50 + 0 + 25) / 4 = 37.5, fraction dropped

    // A session without participants has nothing to average, and the line is left empty instead of
    // showing 0%.
    auto &empty = newSession(QStringLiteral("L1103151031"));
    empty.newPoll("Q|AN", "");
    empty.poll(0)->SetLCDDisplayStringProcessDataandDisplay();
    EXPECT_EQ(context.lcdLine2, QString());
}

} // namespace

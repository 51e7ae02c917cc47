// The response grid over a session's polls: grouping, the page of five rows (labels, counts,
// percentages, points, ticks, scroll range, locks), per answer-key version, the points a row
// shows and the one-item edits of the accepted answers.
#include "gradebook/session_window/QuestionPage.h"

#include "common/session/tests/SessionTestSupport.h"

#include <map>

using gradebook::Lecture;
using gradebook::PollData;
using namespace gradebook::sessionwindow;

namespace {

class QuestionPageTest : public sessiontest::CourseFixture
{
protected:
    PollData &question(const QString &header, const QStringList &votes, const QString &correct = {})
    {
        PollData *poll = lecture.newPoll(header, correct);
        int remote = 0;
        for (const QString &vote : votes)
            poll->recordVote(vote, QStringLiteral("R%1").arg(++remote + 100 * lecture.pollCount()), 1);
        poll->iTotalVotes = int(votes.size());
        return *poll;
    }
    std::map<QString, QString> counts(const PollData &poll)
    {
        std::map<QString, QString> out;
        for (const auto &[label, value] : poll.responseCounts.entries())
            out[label] = value;
        return out;
    }
    QStringList column(const QuestionPage &page, QString GridRow::*field)
    {
        QStringList out;
        for (const GridRow &row : page.rows)
            out.append(row.*field);
        return out;
    }
    QList<bool> ticks(const QuestionPage &page)
    {
        QList<bool> out;
        for (const GridRow &row : page.rows)
            out.append(row.ticked);
        return out;
    }

    Lecture lecture{context, QStringLiteral("L1301151031")};
};

using Counts = std::map<QString, QString>;

TEST_F(QuestionPageTest, GroupingByType)
{
    struct Case
    {
        const char *header;
        QStringList votes;
        Counts expected;
    };
    const Case cases[] = {
        {"Q|MC", {"A", "B", "A"}, {{"A", "2"}, {"B", "1"}}},
        {"Q|NU", {"3.5", " 3.5 ", "3.50"}, {{"3.5", "2"}, {"3.50", "1"}}},
        {"Q|NU", {" 12345678 ", " 123456789 "}, {{"12345678", "1"}, {" 123456789 ", "1"}}},
        {"Q|AN|3", {"HELLO", "HELP", "HE", " HELLO"}, {{"HEL", "2"}, {"HE", "1"}, {" HE", "1"}}},
        {"Q|key*0", {"B|1", "C|1"}, {{"B|1", "1"}, {"C|1", "1"}}},
    };
    for (const Case &c : cases) {
        PollData &poll = question(QString::fromUtf8(c.header), c.votes);
        poll.responseCounts.set(QStringLiteral("stale"), QStringLiteral("9"));
        doGrouping(poll);
        EXPECT_EQ(counts(poll), c.expected) << c.header;
    }
    // A stored negative figure cuts nothing off the front and keeps the count.
    PollData &negative = question(QStringLiteral("Q|AN"), {"HELLO"});
    negative.qSigChars = -4;
    doGrouping(negative);
    EXPECT_EQ(counts(negative), (Counts{{"", "1"}}));
    // Labels that differ in case count together; an anonymous poll keeps what it had.
    PollData &mixed = question(QStringLiteral("Q|AN"), {"hel", "HEL"});
    doGrouping(mixed);
    EXPECT_EQ(mixed.responseCounts.count(), 1);
    EXPECT_EQ(mixed.responseCounts.number(QStringLiteral("HEL")), 2);
    PollData &anonymous = question(QStringLiteral("Q|AP"), {});
    anonymous.responseCounts.set(QStringLiteral("A"), QStringLiteral("4"));
    doGrouping(anonymous);
    EXPECT_EQ(counts(anonymous), (Counts{{"A", "4"}}));
}

TEST_F(QuestionPageTest, GroupingByVersion)
{
    PollData &poll = question(QStringLiteral("Q|AN|2|key*0"), {"B|1", "B|0", " ab|0"});
    poll.Participants.find(QStringLiteral("R103"))->version.reset(); // a record without a version
    doGroupingAnswerKeyVersions(poll, 1);
    EXPECT_EQ(counts(poll), (Counts{{"B|1", "1"}}));
    doGroupingAnswerKeyVersions(poll, 0);
    EXPECT_EQ(counts(poll), (Counts{{"B|0", "1"}, {"ab|0", "1"}}));
    doGroupingAnswerKeyVersions(poll, -1);
    EXPECT_TRUE(counts(poll).empty());
    PollData &numeric = question(QStringLiteral("Q|NU|key*0"), {"1234567890|0"});
    doGroupingAnswerKeyVersions(numeric, 0);
    EXPECT_EQ(counts(numeric), (Counts{{"1234567890|0", "1"}}));
}

TEST_F(QuestionPageTest, MultipleChoicePage)
{
    QStringList votes(250, QStringLiteral("A"));
    votes[0] = QStringLiteral("E");
    votes[1] = QStringLiteral("B");
    votes[2] = QStringLiteral("B");
    PollData &poll = question(QStringLiteral("Q|MC"), votes, QStringLiteral("A|C"));
    poll.responsePoints.set(QStringLiteral("A"), QStringLiteral("2.50"));
    QuestionPage page;
    page.scrollValue = 3; // no part in a multiple-choice page
    refGrid(lecture, 0, page);
    EXPECT_EQ(column(page, &GridRow::label), (QStringList{"A", "B", "C", "D", "E"}));
    // A share that rounds to 0 keeps its real count.
    EXPECT_EQ(column(page, &GridRow::count), (QStringList{"247", "2", "0", "0", "1"}));
    EXPECT_EQ(column(page, &GridRow::percent), (QStringList{"99", "1", "0", "0", "0"}));
    EXPECT_EQ(column(page, &GridRow::points), (QStringList{"2.5", "0", "0", "0", "0"}));
    EXPECT_EQ(ticks(page), (QList<bool>{true, false, true, false, false}));
    EXPECT_FALSE(page.figEnabled);
    EXPECT_FALSE(page.fillingData);
    EXPECT_TRUE(page.rows[4].visible);
    // The typed answers tick in place of the stored ones.
    page.answerText = QStringLiteral("b, c");
    refGrid(lecture, 0, page);
    EXPECT_EQ(ticks(page), (QList<bool>{false, true, true, false, false}));

    PollData &others = question(QStringLiteral("Q|MC"), {"L", "L"});
    refGrid(lecture, 1, page);
    EXPECT_FALSE(page.noAnswerMessageVisible);
    EXPECT_EQ(column(page, &GridRow::count), (QStringList{"0", "0", "0", "0", "0"}));
    others.iTotalVotes = 0;
    refGrid(lecture, 1, page);
    EXPECT_EQ(column(page, &GridRow::percent), (QStringList{"0", "0", "0", "0", "0"}));
}

TEST_F(QuestionPageTest, AnswerListPage)
{
    PollData &poll = question(QStringLiteral("Q|AN|16"),
                              {"photosynthesis", "phone", "b", "c", "d", "e", "f", "f", "f", "f"});
    QuestionPage page;
    page.figText = QStringLiteral("16");
    refGrid(lecture, 0, page);
    EXPECT_EQ(column(page, &GridRow::label), (QStringList{"b", "c", "d", "e", "f"}));
    EXPECT_EQ(column(page, &GridRow::percent), (QStringList{"10", "10", "10", "10", "40"}));
    EXPECT_EQ(page.scrollMaximum, 2);
    page.scrollValue = 5;
    refGrid(lecture, 0, page);
    EXPECT_EQ(column(page, &GridRow::label), (QStringList{"phone", "photosynthesis", "", "", ""}));
    EXPECT_FALSE(page.rows[2].checkEnabled);
    EXPECT_FALSE(page.rows[2].pointsEnabled);
    EXPECT_TRUE(page.rows[1].pointsEnabled);

    // Three figures: the votes regroup under "pho".
    poll.qSigChars = 3;
    page.figText = QStringLiteral("3");
    page.scrollValue = 5;
    refGrid(lecture, 0, page);
    EXPECT_EQ(page.scrollMaximum, 1);
    EXPECT_EQ(column(page, &GridRow::label), (QStringList{"PHO", "", "", "", ""}));
    EXPECT_EQ(page.rows[0].count, QStringLiteral("2"));

    // A first row past the end fills nothing.
    page.scrollValue = 40;
    refGrid(lecture, 0, page);
    EXPECT_EQ(column(page, &GridRow::label), (QStringList{"", "", "", "", ""}));
}

TEST_F(QuestionPageTest, NumericTextOrderAndMinimumCorrect)
{
    question(QStringLiteral("Q|NU"), {"9", "10", "2.5", "12345678901234567890"}, QStringLiteral("9"));
    lecture.poll(0)->responsePoints.set(QStringLiteral("9"), QStringLiteral("2"));
    lecture.minimumCorrect = 1;
    QuestionPage page;
    refGrid(lecture, 0, page);
    EXPECT_EQ(column(page, &GridRow::label), (QStringList{"10", "12345678901234567890", "2.5", "9", ""}));
    EXPECT_EQ(page.rows[3].points, QStringLiteral("3"));
    EXPECT_TRUE(page.rows[3].ticked);
}

TEST_F(QuestionPageTest, NoAnswersAndLocks)
{
    question(QStringLiteral("Q|AN"), {});
    QuestionPage page;
    page.scrollMaximum = 7;
    refGrid(lecture, 0, page);
    EXPECT_TRUE(page.noAnswerMessageVisible);
    EXPECT_FALSE(page.scrollVisible);
    EXPECT_FALSE(page.rows[0].visible);
    EXPECT_EQ(page.scrollMaximum, 7);

    PollData &anonymous = question(QStringLiteral("Q|AN|AP"), {});
    anonymous.responseCounts.set(QStringLiteral("X"), QStringLiteral("3"));
    anonymous.iTotalVotes = 3;
    page.answerText = QStringLiteral("X");
    refGrid(lecture, 1, page);
    EXPECT_EQ(page.rows[0].count, QStringLiteral("3"));
    EXPECT_FALSE(page.rows[0].checkEnabled);
    EXPECT_FALSE(page.rows[0].pointsEnabled);
    EXPECT_TRUE(page.answerText.isEmpty());
    EXPECT_FALSE(page.answerEnabled || page.figEnabled || page.upDownEnabled);

    PollData &deleted = question(QStringLiteral("Q|AN"), {"x"});
    deleted.Deleted = true;
    page = QuestionPage();
    page.answerText = QStringLiteral("kept");
    refGrid(lecture, 2, page);
    EXPECT_EQ(page.answerText, QStringLiteral("kept"));
    EXPECT_FALSE(page.answerEnabled || page.rows[0].checkEnabled);
}

TEST_F(QuestionPageTest, VersionPage)
{
    lecture.SelfPacedObject = std::make_unique<session::SelfPaced>();
    lecture.SelfPacedObject->AnswerKeyFiles.resize(1);
    question(QStringLiteral("Q|AN|key*0"), {"PARIS|0", "paris|0", "ROME|0", "LYON|1"});
    auto &versions = lecture.SelfPacedObject->AnswerKeyFiles[0].Versions;
    versions.resize(2);
    versions[0].Answers.resize(1);
    versions[0].Answers[0].AnswerText = QStringLiteral("rome");
    versions[0].Answers[0].AnswerPoints = 2;
    QuestionPage page;
    page.versionVisible = true;
    page.versions = QStringList{"1", "2"};
    page.versionIndex = 0;
    refGrid(lecture, 0, page);
    EXPECT_EQ(column(page, &GridRow::label), (QStringList{"PARIS", "ROME", "", "", ""}));
    EXPECT_EQ(column(page, &GridRow::count), (QStringList{"2", "1", "0", "0", "0"}));
    EXPECT_EQ(column(page, &GridRow::percent), (QStringList{"50", "25", "0", "0", "0"}));
    EXPECT_EQ(ticks(page), (QList<bool>{false, true, false, false, false}));
    EXPECT_EQ(page.rows[1].points, QStringLiteral("2"));
    EXPECT_EQ(page.answerText, QStringLiteral("rome"));
    EXPECT_FALSE(page.screenShotEnabled || page.histEnabled);

    versions[0].Answers[0].blnRemoveThis = true;
    page.answerText = QStringLiteral("typed");
    refGrid(lecture, 0, page);
    EXPECT_EQ(page.answerText, QStringLiteral("typed"));
    EXPECT_EQ(ticks(page), (QList<bool>{false, false, false, false, false}));

    page.versionIndex = 1;
    refGrid(lecture, 0, page);
    EXPECT_EQ(column(page, &GridRow::label), (QStringList{"LYON", "", "", "", ""}));

    // A numeric self-paced question lists its answers.
    question(QStringLiteral("Q|NU|key*1"), {"12.5|0", "7|0"});
    page.versionIndex = 0;
    refGrid(lecture, 1, page);
    EXPECT_FALSE(page.noAnswerMessageVisible);
    EXPECT_EQ(column(page, &GridRow::label), (QStringList{"12.5", "7", "", "", ""}));
}

// A session whose file was cut before its questions: the page shows no row, title or figure
// left over from another page, and offers nothing to move to or act on.
TEST_F(QuestionPageTest, ASessionWithoutQuestionsShowsAnEmptyPage)
{
    QuestionPage page;
    page.titleText = QStringLiteral("xxx");
    page.rows[0].label = QStringLiteral("A");
    page.rows[0].points = QStringLiteral("999.99");
    int q = 0;
    updateQuestionPage(lecture, q, page);
    EXPECT_EQ(page.positionText, QStringLiteral("0 of 0"));
    EXPECT_TRUE(page.titleText.isEmpty());
    EXPECT_TRUE(page.figText.isEmpty());
    for (const GridRow &row : page.rows)
        EXPECT_FALSE(row.visible);
    EXPECT_FALSE(page.nextEnabled || page.lastEnabled || page.firstEnabled || page.previousEnabled);
    EXPECT_FALSE(page.titleEnabled || page.answerEnabled || page.screenShotEnabled || page.histEnabled);
}

TEST_F(QuestionPageTest, ShowingAQuestion)
{
    lecture.SelfPacedObject = std::make_unique<session::SelfPaced>();
    lecture.SelfPacedObject->AnswerKeyFiles.resize(1);
    question(QStringLiteral("Q|AN|key*0"), {"B|0", "C|2"});
    PollData &numeric = question(QStringLiteral("Q|NU|4"), {"1", "2", "3", "4", "5", "6"}, QStringLiteral("1|2"));
    question(QStringLiteral("Q|MC|YY"), {"A"}, QStringLiteral("A"));
    QuestionPage page;
    page.scrollValue = 3;
    int q = -4;
    updateQuestionPage(lecture, q, page);
    EXPECT_EQ(q, 0);
    EXPECT_EQ(page.positionText, QStringLiteral("1 of 3"));
    EXPECT_FALSE(page.firstEnabled || page.previousEnabled || page.clkPreviousVisible);
    EXPECT_TRUE(page.nextEnabled && page.lastEnabled && page.clkNextVisible);
    EXPECT_TRUE(page.versionVisible);
    EXPECT_EQ(page.versions, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(page.versionIndex, 0);
    EXPECT_EQ(page.scrollValue, 0);
    EXPECT_EQ(page.rows[0].label, QStringLiteral("B"));

    doGrouping(numeric);
    page.scrollValue = 1;
    q = 1;
    updateQuestionPage(lecture, q, page);
    EXPECT_EQ(page.scrollValue, 1); // six groups: the position is kept
    EXPECT_EQ(page.typeText, QStringLiteral("Type: Numeric"));
    EXPECT_TRUE(page.hintVisible);
    EXPECT_FALSE(page.versionVisible);
    EXPECT_TRUE(page.scrollEnabled);
    EXPECT_EQ(page.figText, QStringLiteral("4"));
    EXPECT_EQ(page.answerText, QStringLiteral("1,2"));
    EXPECT_EQ(page.answerLimit, 0);
    EXPECT_TRUE(page.figEnabled && page.answerEnabled);

    q = 2;
    updateQuestionPage(lecture, q, page);
    EXPECT_FALSE(page.nextEnabled || page.lastEnabled || page.clkNextVisible);
    EXPECT_EQ(page.markText, QStringLiteral("* Question Deleted"));
    EXPECT_EQ(page.deleteCaption, QStringLiteral("Undelete Question"));
    EXPECT_FALSE(page.titleEnabled);
    EXPECT_EQ(page.answerLimit, 1);
    EXPECT_FALSE(page.answerEnabled || page.figEnabled || page.upDownEnabled || page.rows[0].checkEnabled);
    EXPECT_EQ(page.answerText, QStringLiteral("A"));
}

TEST_F(QuestionPageTest, DeletingAndRestoringAQuestion)
{
    for (int i = 0; i < 10; ++i)
        question(QStringLiteral("Q"), {"A"});
    lecture.participationRequirement = 0;
    const QString message = deleteQuestion(lecture, 3, true);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Deleting a Question\n\nBecause you are deleting")));
    EXPECT_TRUE(message.contains(QStringLiteral("will now shift from 9 to 8\n\n")));
    EXPECT_TRUE(message.endsWith(QStringLiteral("box on the 'Session Settings' tab.")));
    EXPECT_TRUE(deleteQuestion(lecture, 3, true).isEmpty()); // already deleted
    EXPECT_TRUE(deleteQuestion(lecture, 3, false).isEmpty()); // the requirement rises
    EXPECT_FALSE(lecture.poll(3)->Deleted);
    // A lower value of the session's own is dropped without a message.
    lecture.setMinimumParticipation(5);
    EXPECT_TRUE(deleteQuestion(lecture, 0, true).isEmpty());
    EXPECT_EQ(lecture.minimumParticipation(false), 8);
    // Rule 4 keeps 1 either way.
    lecture.participationRequirement = 4;
    EXPECT_TRUE(deleteQuestion(lecture, 0, false).contains(QStringLiteral("Restoring a Question")));
}

TEST_F(QuestionPageTest, PointsForVote)
{
    gradebook::LabelTable points;
    points.set(QStringLiteral("A"), QStringLiteral("2"));
    points.set(QStringLiteral("ABCD"), QStringLiteral("1"));
    points.set(QStringLiteral("ABCE"), QStringLiteral("3"));
    points.set(QStringLiteral("NEG"), QStringLiteral("-1"));
    points.set(QStringLiteral(" 4"), QStringLiteral("5"));
    points.set(QStringLiteral("3.5"), QStringLiteral("1.5"));
    struct Case
    {
        const char *answer;
        int sig;
        const char *correct;
        const char *type;
        const char *field;
        const char *expected;
    };
    const Case cases[] = {
        {"a", 16, "", "MC", "", "2"},
        {"C", 16, "", "MC", "", "0"},
        {"ABC", 3, "", "AN", "", "3"},
        {"neg", 16, "", "AN", "", "0"},
        {"3.5", 16, "", "NU", "", "1.5"},
        {"4", 16, "", "NU", "3.5, 4", "5"},
        {"4", 16, " 4|9", "NU", "", "5"},
        {"4", 16, "", "NU", "4", "0"},
        {"ABC", -3, "", "AN", "", "0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(getPointsForVote(QString::fromUtf8(c.answer), points, c.sig, QString::fromUtf8(c.correct),
                                   QString::fromUtf8(c.type), QString::fromUtf8(c.field)),
                  QString::fromUtf8(c.expected))
            << c.answer << " " << c.type;
    }
}

TEST_F(QuestionPageTest, CorrectAnswerListEdits)
{
    struct Case
    {
        const char *type;
        const char *before;
        const char *answer;
        bool remove;
        const char *after;
    };
    const Case cases[] = {
        {"MC", "", "B", false, "B"},
        {"MC", "A|C", "B", false, "A|C|B"},
        {"MC", "B", "b", false, "B"},
        {"MC", "A|C|B", "C", true, "A|B"},
        {"MC", "A|C|B", "D", true, "A|C|B"},
        {"MC", "A||B| ", "D", true, "A|B"},
        {"AN", "A|C|A", "A", true, "C|A"},
        {"NU", "2|1.5|2|2", "2", true, "1.5"},
        {"NU", "1.50|1.5", "1.5", true, "1.50"},
        {"AN", "ABCD|ABC", "ABC", true, "ABCD"},
        {"MC", "A", "B|1", false, "A|B|1"},
        {"MC", "A| |B", " ", false, "A|B"},
    };
    for (const Case &c : cases) {
        PollData &poll = question(QStringLiteral("Q|") + QString::fromUtf8(c.type), {}, QString::fromUtf8(c.before));
        setRemoveCorrectAnswer(poll, QString::fromUtf8(c.answer), c.remove);
        EXPECT_EQ(poll.qCorrectAnswer(), QString::fromUtf8(c.after)) << c.before << " " << c.answer;
    }
}

TEST_F(QuestionPageTest, ClearAndShowKeepEachOther)
{
    QuestionPage page;
    page.rows[2].label = QStringLiteral("x");
    page.rows[2].ticked = true;
    page.rows[2].checkEnabled = false;
    hideShowGridControls(page, false);
    clearGrid(page);
    EXPECT_FALSE(page.rows[2].visible);
    EXPECT_TRUE(page.noAnswerMessageVisible);
    EXPECT_TRUE(page.rows[2].checkEnabled && page.rows[2].pointsEnabled);
    EXPECT_FALSE(page.rows[2].ticked);
    EXPECT_TRUE(page.rows[2].label.isEmpty());
    hideShowGridControls(page, true);
    hideShowGridControls(page, true);
    EXPECT_TRUE(page.rows[2].visible && page.scrollVisible);
    EXPECT_FALSE(page.noAnswerMessageVisible);
}

} // namespace

// ---- label fitting -------------------------------------------------------------------------------

#include "gradebook/session_window/LabelFitting.h"

namespace {

TEST(LabelFitting, SizeGoesDownUntilTheTextFits)
{
    struct Case
    {
        int width;
        int startSize;
        int minSize;
        int fitsAtOrBelow; // the text's width is 10 per size above this, else the width less 4
        int expected;
        int measurements;
    };
    const Case cases[] = {
        {203, 15, 10, 15, 15, 1}, // fits at once
        {203, 15, 10, 13, 13, 3},
        {203, 15, 10, 5, 10, 5}, // fits at no size above the floor: the floor, never measured
        {3, 15, 10, 0, 10, 5},   // narrower than 4 pixels: even an empty text does not fit
        {203, 10, 10, 0, 9, 1},  // start at the floor: one measurement, one step
    };
    for (const Case &c : cases) {
        int measured = 0;
        const int size = fitTextSize(
            [&](int s) {
                ++measured;
                return s <= c.fitsAtOrBelow ? double(c.width) - 4 : 10.0 * s + 1000;
            },
            c.width, c.startSize, c.minSize);
        EXPECT_EQ(size, c.expected) << c.width << " " << c.fitsAtOrBelow;
        EXPECT_EQ(measured, c.measurements) << c.width << " " << c.fitsAtOrBelow;
    }
    // Measured in the font given: a long course title comes down, a short one does not.
    EXPECT_EQ(textSizeForWidth(QStringLiteral("Bio"), 203, QStringLiteral("System"), true, false, 15, 10), 15);
    const int longTitle = textSizeForWidth(QString(60, QLatin1Char('W')), 203, QStringLiteral("System"), true, false, 15, 10);
    EXPECT_EQ(longTitle, 10);
}

} // namespace

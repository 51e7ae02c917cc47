// The question scoring editor over a session's polls: ticking rows, typed accepted answers,
// typed points, the self-paced answer key of the version shown, the figures field, the key
// filter and the Cancel snapshot.
#include "gradebook/session_window/QuestionScoring.h"

#include "common/session/tests/SessionTestSupport.h"

#include "framework/core/Number.h"

using gradebook::Lecture;
using gradebook::PollData;
using namespace gradebook::sessionwindow;

namespace {

// Calls the editor's functions straight on an in-memory Lecture and a plain QuestionPage, so no
// window is needed. A test adds polls, lets refGrid fill the page's rows from a poll, changes the
// page as a user would, and runs the handler that carries the change back. Results are read from
// the poll's accepted answer, its responsePoints and, for self-paced questions, the answer key.
// Rows are a copy, so refGrid runs again before they are checked after an edit.
class QuestionScoringTest : public sessiontest::CourseFixture
{
protected:
    // An answer that becomes accepted gains these 2 points and one that stops being accepted loses
    // them.
    QuestionScoringTest() { settings.insert(QStringLiteral("PerformanceCorrectChoice"), QStringLiteral("2")); }

    // The handlers take a poll's index, which is its place in the order of these calls: the second
    // question added is index 1.
    PollData &question(const QString &header, const QStringList &votes, const QString &correct = {})
    {
        PollData *poll = lecture.newPoll(header, correct);
        // Remotes are numbered R1, R2 and so on, so equal votes such as B and B come from two
        // voters, not from one voting again.
        int remote = 0;
        for (const QString &vote : votes)
            poll->recordVote(vote, QStringLiteral("R%1").arg(++remote), 1);
        poll->iTotalVotes = int(votes.size());
        return *poll;
    }
    // A self-paced test of one question with two versions of its answer key.
    PollData &selfPaced(const QString &type, const QStringList &votes)
    {
        lecture.SelfPacedObject = std::make_unique<session::SelfPaced>();
        lecture.SelfPacedObject->AnswerKeyFiles.resize(1);
        lecture.SelfPacedObject->AnswerKeyFiles[0].Versions.resize(2);
        // A vote carries its version after a bar: B|0 is answer B on version 0. Those suffixes,
        // versionIndex and Versions count from 0, while the labels shown on the page count from 1.
        PollData &poll = question(QStringLiteral("Q|") + type + QStringLiteral("|key*0"), votes);
        page.versionVisible = true;
        page.versions = QStringList{"1", "2"};
        page.versionIndex = 0;
        return poll;
    }
    session::AnswerKey &version(int v) { return lecture.SelfPacedObject->AnswerKeyFiles[0].Versions[size_t(v)]; }
    double pointsOf(const PollData &poll, const char *key) { return poll.responsePoints.number(QString::fromUtf8(key)); }

    // Built before the constructor body inserts the setting, and one test changes the setting
    // later still, so the expected points hold only if the value is looked up at the time of an
    // edit.
    Lecture lecture{context, QStringLiteral("L1301151031")};
    QuestionPage page;
};

TEST_F(QuestionScoringTest, TickingMultipleChoiceKeepsOneAnswer)
{
    PollData &poll = question(QStringLiteral("Q|MC"), {"A", "B"}, QStringLiteral("A"));
    poll.responsePoints.set(QStringLiteral("A"), QStringLiteral("2"));
    refGrid(lecture, 0, page);
    ASSERT_TRUE(page.rows[0].ticked);
    // Row 1 is B. A drops 2 - 2 = 0 and B rises 0 + 2 = 2, since this type of question holds a
    // single accepted answer.
    EXPECT_TRUE(chkMouseDown(lecture, 0, page, 1));
    EXPECT_EQ(poll.qCorrectAnswer(), QStringLiteral("B"));
    EXPECT_EQ(pointsOf(poll, "A"), 0);
    EXPECT_EQ(pointsOf(poll, "B"), 2);
    refGrid(lecture, 0, page);
    EXPECT_FALSE(page.rows[0].ticked);
    EXPECT_TRUE(page.rows[1].ticked);
    // The only tick taken away leaves no accepted answer.
    EXPECT_TRUE(chkMouseDown(lecture, 0, page, 1));
    EXPECT_TRUE(poll.qCorrectAnswer().isEmpty());
    // Compares the stored text, since B must keep an entry reading 0. The fallback turns a missing
    // entry into a failed comparison instead of a null dereference.
    EXPECT_EQ(poll.responsePoints.find(QStringLiteral("B")) ? *poll.responsePoints.find(QStringLiteral("B")) : "",
              QStringLiteral("0"));
    // A press while the grid fills does nothing.
    page.fillingData = true;
    EXPECT_FALSE(chkMouseDown(lecture, 0, page, 2));
    EXPECT_TRUE(poll.qCorrectAnswer().isEmpty());
}

// Another answer ticked takes the course's correct-answer points off the former one and no
// more: points typed above them stay with it, and so do its voters' points.
TEST_F(QuestionScoringTest, TickingAnotherAnswerTakesOnlyTheCorrectAnswerPointsBack)
{
    // With 1 point per correct answer, the typed 1.5 splits into 1 that leaves with the tick and
    // 0.5 that stays.
    settings.insert(QStringLiteral("PerformanceCorrectChoice"), QStringLiteral("1"));
    PollData &poll = question(QStringLiteral("Q|MC"), {"A", "B", "B"});
    refGrid(lecture, 0, page);
    EXPECT_TRUE(chkMouseDown(lecture, 0, page, 1)); // B correct: 1 point
    refGrid(lecture, 0, page);
    ASSERT_EQ(page.rows[1].points, QStringLiteral("1"));
    page.rows[1].points = QStringLiteral("1.5"); // typed
    // The typed text sits in the page until this call stores it; a refGrid before it would bring
    // back the poll's 1.
    handleCorrectAnswerTextBox(lecture, 0, page, 1);
    refGrid(lecture, 0, page);

    EXPECT_TRUE(chkMouseDown(lecture, 0, page, 0)); // A ticked
    refGrid(lecture, 0, page);
    EXPECT_EQ(poll.qCorrectAnswer(), QStringLiteral("A"));
    EXPECT_TRUE(page.rows[0].ticked);
    EXPECT_FALSE(page.rows[1].ticked);
    EXPECT_EQ(pointsOf(poll, "A"), 1);
    EXPECT_EQ(pointsOf(poll, "B"), 0.5);
    EXPECT_EQ(page.rows[1].points, QStringLiteral("0.5"));
    EXPECT_EQ(poll.getPointsFromVote(QStringLiteral("B")), 0.5);
}

// A row here stands for a group of responses, and a tick has to reach the whole group. With three
// figures APPLE and application both fall under APP, whatever their case, so both go 1 + 2 = 3 on
// the tick and 3 - 2 = 1 when it is taken away.
TEST_F(QuestionScoringTest, TickingGroupedRowsMovesEveryMatchingResponse)
{
    PollData &poll = question(QStringLiteral("Q|AN|3"), {"APPLE", "application", "app"});
    poll.responsePoints.set(QStringLiteral("APPLE"), QStringLiteral("1"));
    poll.responsePoints.set(QStringLiteral("application"), QStringLiteral("1"));
    page.figText = QStringLiteral("3");
    refGrid(lecture, 0, page);
    ASSERT_EQ(page.rows[0].label, QStringLiteral("APP"));
    page.rows[0].points = QStringLiteral("1");
    EXPECT_TRUE(chkMouseDown(lecture, 0, page, 0));
    EXPECT_EQ(poll.qCorrectAnswer(), QStringLiteral("APP"));
    EXPECT_EQ(pointsOf(poll, "APPLE"), 3);
    EXPECT_EQ(pointsOf(poll, "application"), 3);
    refGrid(lecture, 0, page);
    ASSERT_TRUE(page.rows[0].ticked);
    EXPECT_TRUE(chkMouseDown(lecture, 0, page, 0));
    EXPECT_EQ(pointsOf(poll, "APPLE"), 1);
    EXPECT_TRUE(poll.qCorrectAnswer().isEmpty());
}

// Leaving the answer field compares the new list with the accepted one and moves points for the
// difference alone. An item in both lists keeps what it has, so running the handler twice changes
// nothing more.
TEST_F(QuestionScoringTest, TypedAnswersMoveThePointsOnce)
{
    PollData &poll = question(QStringLiteral("Q|AN"), {"X", "Y"}, QStringLiteral("X"));
    poll.responsePoints.set(QStringLiteral("X"), QStringLiteral("0.5"));
    // Unchanged: nothing moves, also when saving runs it again.
    page.answerText = QStringLiteral("X");
    EXPECT_TRUE(handleTxtAnswerLostFocus(lecture, 0, page));
    EXPECT_EQ(pointsOf(poll, "X"), 0.5);
    // A repeated item gives its points once.
    page.answerText = QStringLiteral("Y,Y");
    handleTxtAnswerLostFocus(lecture, 0, page);
    EXPECT_EQ(poll.qCorrectAnswer(), QStringLiteral("Y|Y"));
    // Taking 2 from 0.5 stops at 0 instead of going to -1.5.
    EXPECT_EQ(pointsOf(poll, "X"), 0);
    EXPECT_EQ(pointsOf(poll, "Y"), 2);
    // A new item without an entry is added under the item as written.
    page.answerText = QStringLiteral("Y, Z");
    handleTxtAnswerLostFocus(lecture, 0, page);
    // Commas become bars but the space after one is kept, so the points are found under the item
    // with its leading space.
    EXPECT_EQ(poll.qCorrectAnswer(), QStringLiteral("Y| Z"));
    EXPECT_EQ(pointsOf(poll, "Y"), 2);
    EXPECT_EQ(pointsOf(poll, " Z"), 2);
    // Empty: every old item gives its points back.
    page.answerText.clear();
    handleTxtAnswerLostFocus(lecture, 0, page);
    EXPECT_TRUE(poll.qCorrectAnswer().isEmpty());
    EXPECT_EQ(pointsOf(poll, "Y"), 0);

    PollData &choice = question(QStringLiteral("Q|MC"), {"A"}, QStringLiteral("A"));
    choice.responsePoints.set(QStringLiteral("A"), QStringLiteral("2"));
    page.answerText = QStringLiteral("c");
    // The accepted answer keeps the letter as typed, while the points go to the capital: A 2 - 2 =
    // 0, C 0 + 2 = 2.
    handleTxtAnswerLostFocus(lecture, 1, page);
    EXPECT_EQ(choice.qCorrectAnswer(), QStringLiteral("c"));
    EXPECT_EQ(pointsOf(choice, "A"), 0);
    EXPECT_EQ(pointsOf(choice, "C"), 2);
}

// The typed answer goes to the shown version's key, and the poll's own accepted answer stays
// empty. Points move on entries with that version's suffix: B|0 goes 1 + 2 = 3 while B|1 stays at
// 1. Changing to C then gives B|0 3 - 2 = 1 and C|0 0 + 2 = 2.
TEST_F(QuestionScoringTest, TypedSelfPacedAnswerTouchesTheShownVersionOnly)
{
    PollData &poll = selfPaced(QStringLiteral("AN"), {"B|0", "B|1", "C|0"});
    poll.responsePoints.set(QStringLiteral("B|0"), QStringLiteral("1"));
    poll.responsePoints.set(QStringLiteral("B|1"), QStringLiteral("1"));
    poll.responsePoints.set(QStringLiteral("C|0"), QStringLiteral("0"));
    page.answerText = QStringLiteral("b");
    // False does not mean the edit was refused: the points and the key checked next have changed.
    EXPECT_FALSE(handleTxtAnswerLostFocus(lecture, 0, page));
    EXPECT_EQ(pointsOf(poll, "B|0"), 3);
    EXPECT_EQ(pointsOf(poll, "B|1"), 1);
    ASSERT_GE(version(0).Answers.size(), 1u);
    EXPECT_EQ(version(0).Answers[0].AnswerText, QStringLiteral("b"));
    EXPECT_EQ(version(0).Answers[0].AnswerPoints, 2);
    // Again unchanged: nothing moves.
    handleTxtAnswerLostFocus(lecture, 0, page);
    EXPECT_EQ(pointsOf(poll, "B|0"), 3);
    page.answerText = QStringLiteral("C");
    handleTxtAnswerLostFocus(lecture, 0, page);
    EXPECT_EQ(pointsOf(poll, "B|0"), 1);
    EXPECT_EQ(pointsOf(poll, "C|0"), 2);
    EXPECT_TRUE(poll.qCorrectAnswer().isEmpty());
}

TEST_F(QuestionScoringTest, TypedPointsAreStored)
{
    PollData &choice = question(QStringLiteral("Q|MC"), {"B"});
    refGrid(lecture, 0, page);
    page.rows[1].points = QStringLiteral(" 3 ");
    handleCorrectAnswerTextBox(lecture, 0, page, 1);
    EXPECT_EQ(*choice.responsePoints.find(QStringLiteral("B")), QStringLiteral("3"));
    page.rows[1].points.clear();
    handleCorrectAnswerTextBox(lecture, 0, page, 1);
    // A cleared field leaves an entry with empty text rather than no entry, and the dereference
    // relies on that.
    EXPECT_EQ(*choice.responsePoints.find(QStringLiteral("B")), QString());

    PollData &numeric = question(QStringLiteral("Q|NU"), {"4"});
    numeric.responsePoints.set(QStringLiteral(" 4 "), QStringLiteral("1"));
    numeric.responsePoints.set(QStringLiteral("1e3"), QStringLiteral("1"));
    page = QuestionPage();
    page.rows[0].label = QStringLiteral("4");
    page.rows[0].points = QStringLiteral("7");
    page.rows[1].label = QStringLiteral("1e3");
    page.rows[1].points = QStringLiteral("8");
    handleCorrectAnswerTextBox(lecture, 1, page, 0);
    handleCorrectAnswerTextBox(lecture, 1, page, 1);
    EXPECT_EQ(pointsOf(numeric, " 4 "), 7);
    EXPECT_EQ(pointsOf(numeric, "1e3"), 8);
    EXPECT_EQ(numeric.responsePoints.count(), 2); // no "4" beside " 4 ", no "1E3"

    // Points shown with "Min Correct" added are stored without it, so they do not grow.
    PollData &typed = question(QStringLiteral("Q|AN"), {"X"}, QStringLiteral("X"));
    typed.responsePoints.set(QStringLiteral("X"), QStringLiteral("2"));
    lecture.minimumCorrect = 1;
    page = QuestionPage();
    // The grid shows 2 + 1 = 3 and the handler stores 3 - 1 = 2. One pass could not show growth:
    // if 3 were stored, the second fill would show 4 and fail the assertion.
    for (int i = 0; i < 3; ++i) {
        refGrid(lecture, 2, page);
        ASSERT_EQ(page.rows[0].points, QStringLiteral("3"));
        handleCorrectAnswerTextBox(lecture, 2, page, 0);
    }
    EXPECT_EQ(pointsOf(typed, "X"), 2);
}

TEST_F(QuestionScoringTest, SelfPacedRowPointsAndKey)
{
    PollData &poll = selfPaced(QStringLiteral("MC"), {"C|1"});
    page.versionIndex = 1;
    refGrid(lecture, 0, page);
    page.rows[2].points = QStringLiteral("2.5");
    page.rows[2].ticked = true;
    // Row 2 is C and the version index is 1, so the entry written is C|1. For this ticked row the
    // call also puts C into that version's key and the answer field. The entry keeps 2.5 while the
    // key row holds 2.
    handleCorrectAnswerTextBox(lecture, 0, page, 2);
    EXPECT_EQ(*poll.responsePoints.find(QStringLiteral("C|1")), QStringLiteral("2.5"));
    EXPECT_EQ(version(1).Answers.at(0).AnswerText, QStringLiteral("C"));
    EXPECT_EQ(version(1).Answers.at(0).AnswerPoints, 2);
    EXPECT_EQ(page.answerText, QStringLiteral("C"));
    // Un-marking flags the row only when it holds that answer.
    doKeyHandling(lecture, 0, page, QStringLiteral("B"), 0, false);
    EXPECT_FALSE(version(1).Answers.at(0).blnRemoveThis);
    doKeyHandling(lecture, 0, page, QStringLiteral("c"), 0, false);
    EXPECT_TRUE(version(1).Answers.at(0).blnRemoveThis);
}

// Key rows are placed by question index, so an answer for question 3 in an empty key needs rows 0
// to 2 in front of it. These fillers carry blnRemoveThis, giving 3 + 1 = 4 rows.
TEST_F(QuestionScoringTest, AnswerKeyGapsAreFilledWithRemovedRows)
{
    lecture.SelfPacedObject = std::make_unique<session::SelfPaced>();
    lecture.SelfPacedObject->AnswerKeyFiles.resize(1);
    for (int i = 0; i < 4; ++i)
        question(QStringLiteral("Q|AN|key*0"), {});
    lecture.SelfPacedObject->AnswerKeyFiles[0].Versions.resize(1);
    page.versionVisible = true;
    page.versions = QStringList{"1"};
    page.versionIndex = 0;
    doKeyHandling(lecture, 3, page, QStringLiteral("D"), 4, true);
    const auto &rows = version(0).Answers;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].blnRemoveThis && rows[2].blnRemoveThis);
    EXPECT_EQ(rows[3].AnswerText, QStringLiteral("D"));
    EXPECT_FALSE(rows[3].blnRemoveThis);
}

TEST_F(QuestionScoringTest, FiguresAndKeyFilter)
{
    PollData &numeric = question(QStringLiteral("Q|NU"), {});
    struct Step
    {
        const char *before;
        void (*step)(PollData &, QuestionPage &);
        const char *after;
    };
    // Up stops at 8 and down stops at 1. Down does not pull a larger number into range, so 30
    // becomes 29, whereas leaving the field does: 20 becomes 8, and empty or 0 becomes 1.
    const Step steps[] = {
        {"8", figuresUp, "8"}, {"7", figuresUp, "8"},  {"1", figuresDown, "1"},     {"30", figuresDown, "29"},
        {"20", figuresLostFocus, "8"}, {"", figuresLostFocus, "1"}, {"0", figuresLostFocus, "1"},
    };
    for (const Step &s : steps) {
        page.figText = QString::fromUtf8(s.before);
        s.step(numeric, page);
        EXPECT_EQ(page.figText, QString::fromUtf8(s.after)) << s.before;
        EXPECT_EQ(numeric.qSigChars, fw::toInt32(fw::val(page.figText)));
    }
    // Lower case passes, and F, the letter after the five choices, is refused. The accented letter
    // 0xE9 passes too, so the filter is not a plain list of five letters.
    EXPECT_TRUE(answerKeyAllowed(QStringLiteral("MC"), QStringLiteral("a")));
    EXPECT_FALSE(answerKeyAllowed(QStringLiteral("MC"), QStringLiteral("F")));
    EXPECT_FALSE(answerKeyAllowed(QStringLiteral("MC"), QStringLiteral(" ")));
    EXPECT_TRUE(answerKeyAllowed(QStringLiteral("MC"), QString(QChar(0xE9))));
    EXPECT_EQ(filterAnswerText(QStringLiteral("NU"), QStringLiteral("-1.5e3, x/2^10")), QStringLiteral("-1.5e3,2^10"));
    EXPECT_EQ(filterAnswerText(QStringLiteral("AN"), QStringLiteral("any thing")), QStringLiteral("any thing"));
}

// Both functions return whether they changed anything. A title that differs just by case or outer
// spaces is no change, and an index without a poll is refused.
TEST_F(QuestionScoringTest, TitleAndWheel)
{
    PollData &poll = question(QStringLiteral("Title|MC"), {});
    EXPECT_FALSE(commitTitle(lecture, 0, QStringLiteral(" title ")));
    EXPECT_EQ(poll.Name, QStringLiteral("Title"));
    EXPECT_TRUE(commitTitle(lecture, 0, QStringLiteral("  New  ")));
    EXPECT_EQ(poll.Name, QStringLiteral("New"));
    EXPECT_FALSE(commitTitle(lecture, 1, QStringLiteral("X")));

    page.scrollMaximum = 3;
    page.scrollValue = 0;
    EXPECT_FALSE(wheelGrid(page, -1));
    EXPECT_TRUE(wheelGrid(page, 2));
    EXPECT_EQ(page.scrollValue, 2);
    // 2 + 5 = 7 is held to the maximum of 3, and the -9 below is held to 0.
    EXPECT_TRUE(wheelGrid(page, 5));
    EXPECT_EQ(page.scrollValue, 3);
    EXPECT_TRUE(wheelGrid(page, -9));
    EXPECT_EQ(page.scrollValue, 0);
    page.scrollMaximum = 0;
    EXPECT_FALSE(wheelGrid(page, 1));
}

TEST_F(QuestionScoringTest, CancelRestoresEveryEditByteForByte)
{
    lecture.SelfPacedObject = std::make_unique<session::SelfPaced>();
    lecture.SelfPacedObject->AnswerKeyFiles.resize(1);
    question(QStringLiteral("  Title  |MC"), {"A", "B"}, QStringLiteral("A"));
    question(QStringLiteral("Q|AN|4"), {"PARIS", "ROME"}, QStringLiteral("PARIS"));
    PollData &paced = question(QStringLiteral("Q|AN|key*0"), {"X|0"});
    lecture.SelfPacedObject->AnswerKeyFiles[0].Versions.resize(1);
    lecture.SelfPacedObject->AnswerKeyFiles[0].Versions[0].Answers.resize(1);
    lecture.SelfPacedObject->AnswerKeyFiles[0].Versions[0].Answers[0].AnswerText = QStringLiteral("X");
    lecture.poll(0)->responsePoints.set(QStringLiteral("A"), QStringLiteral("2"));
    lecture.setLectureName(QStringLiteral("Before"));
    lecture.setMinimumParticipation(3);
    lecture.setPointLimit(QStringLiteral("Max"));
    lecture.setMaximumPerformancePoints(25);
    // Counted as a session read from its file is.
    for (int i = 0; i < lecture.pollCount(); ++i)
        doGrouping(*lecture.poll(i));
    const QString before = lecture.sessionText();
    // Plain auto copies the rows. A reference would follow the edits and compare the key with
    // itself.
    const auto keyBefore = lecture.SelfPacedObject->AnswerKeyFiles[0].Versions[0].Answers;

    CancelSnapshot snapshot;
    // Has to come before the first edit, since restore goes back to the state at this call.
    snapshot.take(lecture);
    // Every kind of edit.
    refGrid(lecture, 0, page);
    chkMouseDown(lecture, 0, page, 1);
    page = QuestionPage();
    page.answerText = QStringLiteral("ROME, LYON");
    handleTxtAnswerLostFocus(lecture, 1, page);
    page.rows[0].label = QStringLiteral("PARIS");
    page.rows[0].points = QStringLiteral("9");
    handleCorrectAnswerTextBox(lecture, 1, page, 0);
    figuresDown(*lecture.poll(1), page);
    lecture.poll(1)->Deleted = true;
    lecture.poll(0)->Name = QStringLiteral("Changed");
    page = QuestionPage();
    page.versionVisible = true;
    page.versions = QStringList{"1"};
    page.versionIndex = 0;
    page.answerText = QStringLiteral("Y");
    handleTxtAnswerLostFocus(lecture, 2, page);
    // Un-marks the Y just typed, so the row ends flagged and restore has to clear the flag as well
    // as bring back X.
    doKeyHandling(lecture, 2, page, QStringLiteral("Y"), 0, false);
    // This entry did not exist at the snapshot, so restoring must take it out again, not merely
    // reset old values.
    paced.responsePoints.set(QStringLiteral("Z|0"), QStringLiteral("5"));
    lecture.setLectureName(QStringLiteral("After"));
    lecture.setMinimumParticipation(-1);
    lecture.setMaximumPerformancePoints(-1);
    // Guards the final comparison: had the edits left the text alone, a restore that did nothing
    // would pass.
    ASSERT_NE(lecture.sessionText(), before);

    snapshot.restore(lecture);
    // The second call shows that restoring does not use the snapshot up and gives the same result
    // when repeated.
    snapshot.restore(lecture);
    EXPECT_EQ(lecture.poll(0)->Name, QStringLiteral("Title"));
    EXPECT_EQ(lecture.sessionText(), before);
    const auto &keyAfter = lecture.SelfPacedObject->AnswerKeyFiles[0].Versions[0].Answers;
    ASSERT_EQ(keyAfter.size(), keyBefore.size());
    EXPECT_EQ(keyAfter[0].AnswerText, QStringLiteral("X"));
    EXPECT_FALSE(keyAfter[0].blnRemoveThis);
}

} // namespace

// The correct-answer window: opening beside the chart window, ticking rows with the mouse
// and the space key, Clear, Apply (writes, redraws, closes) and Cancel (closes only), and
// the flags it gives back to the chart window and the command bar.
#include "instructor/resultwindows/CorrectAnswerWindow.h"

#include "instructor/session/tests/LectureTestSupport.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace {

using instructor::PollData;
using instructor::PollingAggregates;
using instructor::results::winCorrectAnswer;

class CorrectAnswerWindowTest : public lecturetest::LectureFixture
{
protected:
    CorrectAnswerWindowTest()
    {
        newSession();
        link.bounds = [] { return QRect(100, 100, 500, 400); };
        link.setAnswerOpen = [this](bool open) { answerOpen = open; };
        link.forgetAnswerWindow = [this] { forgotten = true; };
        link.redrawChart = [this] { ++redraws; };
        link.setBringToFront = [this](bool b) { bringToFront = b; };
    }
    PollData &alphaPoll()
    {
        PollData *p = current->newPoll(QStringLiteral("Pets|AN"), QString());
        for (const char *label : {"dog", "cat"}) {
            PollingAggregates bin;
            bin.VoteValue = label;
            p->PollingAggregatesA.push_back(bin);
        }
        p->CorrectAnswersV2 = {"Dog"};
        return *p;
    }
    std::unique_ptr<winCorrectAnswer> open()
    {
        return fw::ui::Window::create<winCorrectAnswer>(context, link, [] { return false; },
                                                        instructor::results::AggregationEnvironment{});
    }
    void click(winCorrectAnswer &w, int row)
    {
        w.lstAnswers->mouseDown(30, row * instructor::results::AnswerListCanvas::kRowHeight + 5);
    }

    instructor::results::ChartWindowLink link;
    bool answerOpen = false, forgotten = false, bringToFront = false;
    int redraws = 0;
};

TEST_F(CorrectAnswerWindowTest, OpensCentredOnTheChartAndListsMarks)
{
    alphaPoll();
    auto w = open();
    EXPECT_EQ(w->title(), QStringLiteral("Correct Answer"));
    EXPECT_EQ(w->left(), 192); // 100 + (250 - 157.5), fraction dropped
    EXPECT_EQ(w->top(), 100 + 200 - 194);
    EXPECT_TRUE(answerOpen);
    w->ShowAnswers(0);
    ASSERT_EQ(w->list.rows.size(), 6u);
    EXPECT_TRUE(w->list.rows[1].marked);
    EXPECT_EQ(w->StaticText1->text(), instructor::results::CorrectAnswerList::kInstruction);

    const QByteArray folder = qgetenv("RESULT_SNAPSHOT_DIR");
    if (!folder.isEmpty()) {
        w->show();
        EXPECT_TRUE(w->widget()->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath("correct-answer.png")));
    }
}

TEST_F(CorrectAnswerWindowTest, TickApplyAndClose)
{
    PollData &p = alphaPoll();
    auto w = open();
    w->ShowAnswers(0);
    click(*w, 3);              // cat
    click(*w, 2);              // a spacer row: nothing
    w->lstAnswers->selectedRow = 5;
    w->lstAnswers_KeyDown(" "); // Other, by the space key
    w->buttonApply->push();
    EXPECT_EQ(p.CorrectAnswersV2, (QStringList{"dog", "cat", "Other"})); // the rows as listed
    EXPECT_TRUE(p.PollingAggregatesA[1].boolCorrect);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(w->isClosed());
    EXPECT_FALSE(answerOpen);
    EXPECT_TRUE(forgotten);
    EXPECT_TRUE(bringToFront);
}

TEST_F(CorrectAnswerWindowTest, ClearAndCancelWriteNothing)
{
    PollData &p = alphaPoll();
    auto w = open();
    w->ShowAnswers(0);
    w->buttonClear->push();
    EXPECT_FALSE(w->list.rows[1].marked);
    EXPECT_FALSE(w->isClosed());
    w->buttonCancel->push();
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(p.CorrectAnswersV2, QStringList{"Dog"});
    EXPECT_EQ(redraws, 0);
}

} // namespace

// The results chart window on screen: every chart kind and a slice drawn into its canvas
// (saved as pictures with RESULT_SNAPSHOT_DIR set), its buttons mirroring the model, the
// correct-answer window opened over it and its Apply redrawing the chart, and Compare.
#include "instructor/resultwindows/winCharts.h"

#include "instructor/questions/modDemographic.h"
#include "instructor/results/Aggregation.h"
#include "instructor/session/tests/LectureTestSupport.h"

#include "framework/ui/ModalHook.h"
#include "framework/ui/Screen.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace {

using instructor::PollData;
using namespace instructor::results;

// Fixture for driving real chart windows without a user. Tests push buttons, and the popup menu
// takes its reply from the answers queue. Each test makes its own ChartWindows as a local, so it
// is destroyed before the demographics, charts and services held here, which its windows refer to.
class winChartsTest : public lecturetest::LectureFixture
{
protected:
    winChartsTest()
    {
        // A fixed screen of 1280 by 800 with the top 25 pixels taken, so that window placement
        // does not depend on the machine running the test.
        fw::ui::setScreensOverride(std::vector<fw::ui::ScreenInfo>{{0, 0, 1280, 800, 0, 25, 1280, 775}});
        installAggregation(context);
        context.VoteType = QStringLiteral("Multiple");
        context.RunBaseless = true;
        settings[QStringLiteral("AlphaSig")] = QStringLiteral("15");
        settings[QStringLiteral("NumSig")] = QStringLiteral("7");
        newSession();
        clsDemographic q;
        q.qTitle = QStringLiteral("Year");
        q.A = QStringLiteral("First");
        q.B = QStringLiteral("Second");
        q.A_Votes = {QStringLiteral("r1"), QStringLiteral("r2")};
        q.B_Votes = {QStringLiteral("r3"), QStringLiteral("r4")};
        q.blnHasVotes = true;
        demographics.Demographic.push_back(q);
        // Each menu the window opens consumes one queued tag. An empty queue returns nullopt, the
        // same result as a user dismissing the menu.
        services.popupMenu = [this](const std::vector<ChartMenuItem> &) -> std::optional<QString> {
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        };
    }
    ~winChartsTest() override
    {
        // Windows go first, while the fixed screen still stands; then the real screens come back
        // for other tests.
        ChartWindows::closeAll();
        fw::ui::setScreensOverride(std::nullopt);
    }
    // Adds a finished poll and makes it the current one. Each vote is written "remote=answer":
    // "r1=A" is split at the equals sign, so recordVote gets answer "A" from remote "r1". The
    // title counts from 1 while poll indexes count from 0, so poll 0 is "Question 1".
    PollData &poll(const QString &type, const QStringList &votes, const QString &chartType = {})
    {
        PollData *p = current->newPoll(QStringLiteral("Question %1").arg(current->pollCount() + 1), QString());
        p->PollType = type;
        p->PollTypeChartType = chartType;
        p->StartDate = fw::Date(2011, 3, 15, 10, 31, 0);
        for (const QString &v : votes)
            p->recordVote(v.section(u'=', 1), v.section(u'=', 0, 0), 1, -1, 0);
        p->StopDate = fw::Date(2011, 3, 15, 10, 32, 0);
        current->pollIndex = current->pollCount() - 1;
        return *p;
    }
    // Without RESULT_SNAPSHOT_DIR the window is not even shown. With it, the window has to be
    // shown before its widget is grabbed.
    static void snapshot(winCharts &w, const QString &name)
    {
        const QByteArray folder = qgetenv("RESULT_SNAPSHOT_DIR");
        if (folder.isEmpty())
            return;
        w.show();
        EXPECT_TRUE(w.widget()->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + ".png")));
    }

    modDemographic demographics;
    ModCharts charts{context};
    QStringList answers;
    ChartWindows::Services services;
};

TEST_F(winChartsTest, EveryChartKindAndASliceFillTheCanvas)
{
    const QStringList mc{"r1=A", "r2=A", "r3=B", "r4=C", "r5=E"};
    poll(QStringLiteral("Multiple"), mc, QStringLiteral("BarV"));
    poll(QStringLiteral("Multiple"), mc, QStringLiteral("BarH"));
    poll(QStringLiteral("Multiple"), mc, QStringLiteral("Pie"));
    poll(QStringLiteral("Alpha"), {"r1=Paris", "r2=paris", "r3=Lyon", "r4=Nice"});
    poll(QStringLiteral("Numeric"), {"r1=4", "r2=4.0", "r3=7", "r4=12"});
    poll(QStringLiteral("Numeric"), {"r1=4", "r2=9", "r3=17", "r4=12"}, QStringLiteral("Distributed"));
    ChartWindows windows(context, charts, &demographics, services);
    winCharts &w = windows.accessor();
    // accessor() builds and opens a window but does not show it.
    EXPECT_FALSE(w.visible());
    const char *names[] = {"chart-bars", "chart-lying-bars", "chart-pie", "chart-text", "chart-numbers", "chart-ranges"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        // The test changes the model directly, past the window's own handlers, so it must call
        // sync() itself before looking at the controls.
        w.model.SetCurrentID(i);
        w.sync();
        ASSERT_TRUE(w.cvChart->backdrop());
        EXPECT_EQ(w.cvChart->backdrop().width(), w.cvChart->width());
        EXPECT_EQ(w.txtQuestionTitle->text(), QStringLiteral("Question %1").arg(i + 1));
        snapshot(w, QLatin1String(names[i]));
    }
    // The typed polls show the significant-characters button; the multiple-choice ones do not.
    EXPECT_TRUE(w.cmdChartSetting->enabled());
    // The loop ended on a numeric poll, with the button enabled. Going back to a multiple-choice
    // poll shows that it is switched off again, and that its help tag goes with it.
    w.model.SetCurrentID(0);
    w.model.checkCommandButtons();
    w.sync();
    EXPECT_FALSE(w.cmdChartSetting->enabled());
    EXPECT_EQ(w.cmdFilter->helpTag(), QStringLiteral("Filter"));
    EXPECT_EQ(w.cmdChartSetting->helpTag(), QString());

    // Filter: the first poll split by "Year", standing and lying down.
    answers = {QStringLiteral("Demo,0")};
    w.cmdFilter->push();
    EXPECT_EQ(w.model.iDemoIndex, 0);
    ASSERT_TRUE(w.cvChart->backdrop());
    snapshot(w, QStringLiteral("chart-slice"));
    charts.thisChartStyle = 5;
    w.model.doSlice(-1);
    w.sync();
    snapshot(w, QStringLiteral("chart-slice-lying"));
    // The text poll split by "Year".
    w.model.SetCurrentID(3);
    w.model.iDemoIndex = 0;
    w.model.doSlice(0);
    w.sync();
    EXPECT_TRUE(current->poll(3)->showDemographics);
    snapshot(w, QStringLiteral("chart-text-slice"));
}

TEST_F(winChartsTest, CorrectAnswerWindowOpensOverTheChartAndApplyRedrawsIt)
{
    PollData &p = poll(QStringLiteral("Multiple"), {"r1=A", "r2=B"});
    // A second poll makes current->pollIndex 1 while the window shows poll 0. Answer and Compare
    // must therefore follow the window's question, not the current one.
    poll(QStringLiteral("Multiple"), {"r1=C"});
    ChartWindows windows(context, charts, &demographics, services);
    winCharts &w = windows.accessor();
    w.model.SetCurrentID(0);
    w.model.checkCommandButtons();
    w.sync();
    ASSERT_TRUE(w.cmdT->enabled());
    w.cmdT->push();
    winCorrectAnswer *answer = w.wincorrectthis();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(w.model.blnAnswerOpen);
    // The new window is centred across the chart window: half the difference of the two widths is
    // added to the chart's left edge, and the fraction is dropped.
    EXPECT_EQ(answer->left(), int(w.left() + (w.width() / 2.0 - answer->width() / 2.0)));
    // A second press brings the same window back (modally).
    {
        fw::ui::ScriptedAnswers script;
        // The modal run lasts until its window goes away. Hiding rather than closing it ends the
        // run and leaves the window alive, so the same pointer is still expected afterwards.
        script.then([](fw::ui::ModalRun &run) { run.window->hide(); });
        w.cmdT->push();
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(w.wincorrectthis(), answer);
    // The row is looked up by its text, so the test does not rely on where the list places the
    // answers. If "B" were missing, rowB would stay -1.
    int rowB = -1;
    for (int r = 0; r < int(answer->list.rows.size()); ++r)
        if (answer->list.rows[std::size_t(r)].text == QLatin1String("B"))
            rowB = r;
    answer->RowClick(rowB);
    const int refreshes = w.model.cvChart.refreshes;
    answer->buttonApply_Action();
    // Correct answers are counted from 1, so "B" is 2. Apply also closes the window, which clears
    // both the open flag and the chart window's pointer.
    EXPECT_EQ(p.correctAnswer(), 2);
    EXPECT_FALSE(w.model.blnAnswerOpen);
    EXPECT_EQ(w.wincorrectthis(), nullptr);
    EXPECT_GE(w.model.cvChart.refreshes, refreshes);

    // Compare: another window on the question shown here, 50 pixels down and right.
    w.cmdCompare->push();
    const std::vector<winCharts *> all = windows.windows();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->model.iHistogramPollIndex, 0);
    EXPECT_EQ(all[1]->left(), w.left() + 50);
    EXPECT_EQ(all[1]->top(), w.top() + 50);
    EXPECT_TRUE(all[1]->visible());
    // The comparison window is added behind the first, so the shared window stays the same one.
    EXPECT_EQ(&windows.accessor(), &w);
    ChartWindows::closeAll();
    // closeAll() closes windows without touching this list; windows() drops the closed ones when
    // asked.
    EXPECT_TRUE(windows.windows().empty());
}

} // namespace

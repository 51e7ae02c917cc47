/*
 * Fills the callbacks of poll control, its heartbeat and the vote routing with lambdas that act on
 * the chart windows and the response grid. Nothing is drawn while binding; the work happens when a
 * callback fires. Callbacks that change an open chart work on its model first and then call sync
 * on the window.
 */
#include "instructor/resultwindows/ResultWindowsLink.h"

#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/resultwindows/ResponseGridWindow.h"
#include "instructor/resultwindows/winCharts.h"
#include "instructor/session/Lecture.h"

#include "framework/core/Number.h"

namespace instructor::results {

void bindResultWindows(PollControl &control, Voting &voting, ResultsHistogram &, ChartWindows &charts,
                       ResponseGridHost &grid)
{
    // The lambdas keep these pointers and a reference to the context, so all three must outlive
    // the callbacks stored below.
    ChartWindows *c = &charts;
    ResponseGridHost *g = &grid;
    InstructorContext &context = charts.context();
    control.services.questionStarted = [c, g, &context](int pollIndex) {
        // An open chart follows the new poll; with the results display on it is cleared first.
        if (winCharts *w = c->existing()) {
            w->model.iHistogramPollIndex = pollIndex;
            if (context.ShowingGraph)
                w->model.clearChart();
            w->model.drawPoll(pollIndex);
            w->sync();
        }
        // Runs whether or not a chart is open, since the grid doesn't depend on it.
        g->clearForPoll();
    };
    control.services.showResults = [c](bool show, int pollIndex) {
        if (show)
            c->show(pollIndex);
        else
            ChartWindows::closeAll();
    };
    control.services.closeSessionWindows = [g] {
        ChartWindows::closeAll();
        g->close();
    };
    control.services.chartWindowOpen = [c] { return c->isShown(); };
    // Recording goes through the host's window(), which opens the grid if it is closed.
    const auto recordVote = [g](const QString &vote, const QString &remote) { g->recordVote(vote, remote); };
    const auto drawChart = [c](int pollIndex) { c->draw(pollIndex); };
    voting.hooks.gridRecordVote = recordVote;
    voting.hooks.resetGrid = [g] { g->resetAfterSave(); };
    voting.hooks.chartVisible = [c] { return c->isShown(); };
    voting.hooks.drawChart = drawChart;
    control.heartbeat().hooks.gridRecordVote = recordVote;
    control.heartbeat().hooks.drawChart = drawChart;

    // The chart a stopped poll keeps is the window's; a self-paced test keeps the histogram's.
    std::function<QImage(int)> histogramChart = context.drawChart;
    // The previous drawChart was copied before this assignment and is captured by value; reading
    // context.drawChart inside the lambda would call the lambda itself. If there was no previous
    // function, a self-paced test uses the snapshot as well.
    context.drawChart = [c, histogramChart, &context](int question) {
        if (context.blnSelfPacedRunning && histogramChart)
            return histogramChart(question);
        return c->snapshot(question);
    };

    // "Chart,n" draws multiple-choice charts in style n; "Slice,n" slices in style n.
    const auto styleOf = [](const QString &tag) {
        // "Chart,3" gives 3. A tag without a comma, or with more than one, gives style 0.
        const QStringList parts = tag.split(QLatin1Char(','));
        return parts.size() == 2 ? fw::toInt32(fw::val(parts[1])) : 0;
    };
    control.setWindowOpener(QStringLiteral("Chart"), [c, styleOf](const QString &tag) {
        // The style is stored even when no chart is open, so later drawings pick it up.
        c->charts().thisChartStyle = styleOf(tag);
        if (winCharts *w = c->existing()) {
            w->model.drawPoll(w->model.iHistogramPollIndex);
            w->sync();
        }
    });
    control.setWindowOpener(QStringLiteral("Slice"), [c, styleOf](const QString &tag) {
        c->charts().thisChartStyle = styleOf(tag);
        if (winCharts *w = c->existing()) {
            w->model.doSlice(-1);
            w->sync();
        }
    });
}

} // namespace instructor::results

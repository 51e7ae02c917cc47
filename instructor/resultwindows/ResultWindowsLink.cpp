#include "instructor/resultwindows/ResultWindowsLink.h"

#include "instructor/polling/PollControl.h"
#include "instructor/polling/Voting.h"
#include "instructor/resultwindows/ResponseGridWindow.h"
#include "instructor/resultwindows/ResultsChartWindow.h"

namespace instructor::results {

void bindResultWindows(PollControl &control, Voting &voting, ResultsHistogram &histogram, ResultsChartHost &chart,
                       ResponseGridHost &grid)
{
    ResultsHistogram *h = &histogram;
    ResultsChartHost *c = &chart;
    ResponseGridHost *g = &grid;
    control.services.questionStarted = [h, c, g](int pollIndex) {
        h->pollIndex = pollIndex;
        c->draw(pollIndex);
        g->clearForPoll();
    };
    control.services.showResults = [c](bool show, int pollIndex) {
        if (show)
            c->show(pollIndex);
        else
            ResultsChartHost::closeAll();
    };
    control.services.closeSessionWindows = [g] {
        ResultsChartHost::closeAll();
        g->close();
    };
    const auto recordVote = [g](const QString &vote, const QString &remote) { g->recordVote(vote, remote); };
    const auto drawChart = [c](int pollIndex) { c->draw(pollIndex); };
    voting.hooks.gridRecordVote = recordVote;
    voting.hooks.resetGrid = [g] { g->resetAfterSave(); };
    voting.hooks.chartVisible = [c] { return c->isOpen() && c->window().visible(); };
    voting.hooks.drawChart = drawChart;
    control.heartbeat().hooks.gridRecordVote = recordVote;
    control.heartbeat().hooks.drawChart = drawChart;
}

} // namespace instructor::results

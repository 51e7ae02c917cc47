#pragma once
// The result windows joined to poll control and the vote routing: the start of a question
// charts its poll and empties the response grid, the results action opens and closes the
// results chart, routed votes reach the grid, and the chart flag's redraws (the heartbeat's,
// once a second while votes arrive) reach the open chart.
class PollControl;
class Voting;

namespace instructor::results {

class ResultsHistogram;
class ResultsChartHost;
class ResponseGridHost;

void bindResultWindows(PollControl &control, Voting &voting, ResultsHistogram &histogram, ResultsChartHost &chart,
                       ResponseGridHost &grid);

} // namespace instructor::results

#pragma once
// The result windows joined to poll control and the vote routing: the start of a question
// charts its poll and empties the response grid, the results action opens and closes the
// results chart, routed votes reach the grid, the chart flag's redraws (the heartbeat's, once
// a second while votes arrive) reach the open chart, the stop stores the chart as the window
// shows it (a slice included), and the function menu's "Chart," and "Slice," tags set the
// chart style of multiple-choice charts and draw again.
class PollControl;
class Voting;

namespace instructor::results {

class ResultsHistogram;
class ChartWindows;
class ResponseGridHost;

void bindResultWindows(PollControl &control, Voting &voting, ResultsHistogram &histogram, ChartWindows &charts,
                       ResponseGridHost &grid);

} // namespace instructor::results

#pragma once
// The results histogram: the bar (or pie) chart of a multiple-choice poll's answers A to E
// in per cent, drawn into the 400 x 300 picture that the session stores as the poll's
// result chart. It holds the index of the charted poll, which the chart reads to colour its
// labels by the poll's correct answer.
//
// An alphanumeric or numeric poll counts no answers A to E: its chart is one bar per result
// bin, rebuilt by the answer aggregation (text bins; numeric bins by value, or equal ranges
// when the poll's chart type, else "ResultsNum", reads "DISTRIBUTED"), the most voted first
// and at most 20, each labelled with the bin's percentage and count and tagged with its
// value. Once the poll shows its answer the correct bins are green and the others red.
#include "framework/chart/ChartingPicture.h"
#include "framework/ui/Graphics.h"
#include "framework/ui/Picture.h"

#include "instructor/session/InstructorContext.h"

#include <QImage>

#include <memory>

namespace instructor::results {

class ResultsHistogram
{
public:
    explicit ResultsHistogram(InstructorContext &context);

    // The charted poll of the current session, from 0; negative: the current poll.
    int pollIndex = 0;

    // Draws the histogram of the poll at pollIndex into the context, filling it; nothing
    // when there is no such poll. A poll without votes shows "No data available." on a
    // white ground. Charting an alphanumeric or numeric poll rebuilds its bins unless
    // another aggregation runs (the context's bUpdatingAggregates), the poll shows a
    // demographic split, or its aggregation was suspended while it runs (bDontCalculate,
    // which a chart drawn after the poll stopped clears).
    void chartCounts(fw::ui::Graphics &g);
    // The 400 x 300 picture, drawn again for the poll at pollIndex (the same picture on
    // every call).
    const fw::ui::Picture &currentChart();

    // The chart of the last drawing that found a poll (none before).
    const fw::chart::chartingPicture *chart() const { return m_cp.get(); }

    // The chart services of the program: theme colours, course settings, the charted poll.
    fw::chart::ChartServices chartServices();

private:
    PollData *chartedPoll() const;
    // The poll is charted from its bins: it is alphanumeric or numeric (a poll without a
    // type records its votes as answers A to E).
    static bool chartsBins(const PollData &poll);
    void refreshBins(PollData &poll);
    void addCounts(const PollData &poll, double total);
    void addBins(PollData &poll);

    InstructorContext &m_context;
    std::unique_ptr<fw::chart::chartingPicture> m_cp;
    fw::ui::Picture m_tmpPic;
};

// Fills the context's chart call: the result chart of the question with that index is the
// histogram's current chart for it.
void installResultCharts(InstructorContext &context, ResultsHistogram &histogram);

} // namespace instructor::results

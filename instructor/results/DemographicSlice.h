#pragma once
// The split of a poll's results by the answers that the same students gave to a demographic
// question, matched by remote. Pure functions over a poll and the question's five voter lists
// (group 0 answered A ... group 4 answered E):
// - multiple choice: a five by five table, demographic answer by vote, and the stacked bar
//   chart that shows it (one stack per category of the poll, one segment per answer);
// - alphanumeric and numeric polls: each group counted into its element of every result
//   bin's DemographicVotes, by the bin's answers or, for a chart in equal ranges, by the
//   bin's range.
// Remote IDs are looked up as listed; votes are compared without regard to case.
#include "framework/chart/Chart.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

struct clsDemographic;

namespace instructor {
class PollData;
}

namespace instructor::results::DemographicSlice {

using VoterLists = std::array<QStringList, 5>;
VoterLists votersOf(const clsDemographic &question);

// The answer colours A to E, shared with the plain charts.
const std::array<fw::chart::KitColour, 5> &answerColours();

struct Table
{
    // The five category labels in category order (E to A for the lying chart, style 5).
    std::array<QString, 5> labels;
    // Per demographic answer: empty when nobody is listed under it, else five counts in
    // category order.
    std::array<std::vector<double>, 5> series;
    // The answers (1 A ... 5 E) of the categories, in category order.
    std::array<int, 5> answers{};
};

// labelsAtoE: the label of each answer A to E (its question-list text or its letter).
Table countMultipleChoice(const PollData &poll, const VoterLists &voters, int chartStyle,
                          const std::array<QString, 5> &labelsAtoE);

// The stacked chart of a table on a canvas of width by height; style 5 lies down, any other
// stands up. answerTexts name the segments (trimmed).
std::unique_ptr<fw::chart::XYChart> stackedChart(int width, int height, int chartStyle, const Table &table,
                                                 const std::array<QString, 5> &answerTexts);

// Elements 0 to 4 of every bin's DemographicVotes set to 0.
void zeroGroupCounts(PollData &poll);
// Each group's listed voters counted into every bin whose answer or equivalent answer their
// vote equals (trimmed, case-blind).
void countBins(PollData &poll, const VoterLists &voters);
// Each group's listed voters whose vote reads as a number counted into every bin whose range
// (its value up to the next bin's) holds it.
void countRanges(PollData &poll, const VoterLists &voters);

} // namespace instructor::results::DemographicSlice

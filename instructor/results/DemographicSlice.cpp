/*
 * Splits a poll's votes by the answer group each remote belongs to, in one of two ways. For
 * multiple choice, countMultipleChoice builds a table that stackedChart then draws. For binned
 * polls, countBins or countRanges adds the group's votes to the bins stored in the poll, so
 * zeroGroupCounts has to run before a fresh count. Both ways use the group order of votersOf, 0
 * for A to 4 for E, and read votes through voteOf, so remotes that did not vote are skipped.
 */
#include "instructor/results/DemographicSlice.h"

#include "instructor/results/ChartWindowModel.h"

#include "instructor/questions/clsDemographic.h"
#include "instructor/session/PollData.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <QHash>

#include <cmath>
#include <optional>

namespace instructor::results::DemographicSlice {

namespace {

const char *const kLetters[5] = {"A", "B", "C", "D", "E"};

// The latest vote of a listed remote, or none when it did not vote.
std::optional<QString> voteOf(const PollData &poll, const QString &remote)
{
    const session::VoteRecord *record = poll.Participants.find(remote);
    if (!record)
        return std::nullopt;
    return record->vote;
}

// A text read as a number as the range pass reads it: its exponent form written out first.
std::optional<double> numberOf(const QString &text)
{
    const QString plain = ChartWindowModel::NumberRemoveE(text);
    // Text that is not numeric gives no value, so callers can tell it from a real 0.
    if (!fw::isNumeric(plain))
        return std::nullopt;
    return fw::val(plain);
}

} // namespace

VoterLists votersOf(const clsDemographic &question)
{
    return {question.A_Votes, question.B_Votes, question.C_Votes, question.D_Votes, question.E_Votes};
}

const std::array<fw::chart::KitColour, 5> &answerColours()
{
    static const std::array<fw::chart::KitColour, 5> colours = {
        fw::chart::RGB(0x24, 0x98, 0xDA), fw::chart::RGB(0xC3, 0x38, 0x69), fw::chart::RGB(0xEE, 0xEC, 0x2B),
        fw::chart::RGB(0x83, 0x4D, 0xD3), fw::chart::RGB(0xE7, 0x8C, 0x16)};
    return colours;
}

Table countMultipleChoice(const PollData &poll, const VoterLists &voters, int chartStyle,
                          const std::array<QString, 5> &labelsAtoE)
{
    Table table;
    for (int c = 0; c < 5; ++c) {
        // Style 5 runs backwards: category 0 is answer 5 (E) and category 4 is answer 1 (A). Other
        // styles run from 1 to 5.
        const int answer = chartStyle == 5 ? 5 - c : c + 1;
        table.answers[std::size_t(c)] = answer;
        table.labels[std::size_t(c)] = labelsAtoE[std::size_t(answer - 1)];
    }
    for (int g = 0; g < 5; ++g) {
        const QStringList &list = voters[std::size_t(g)];
        // A group without listed remotes keeps an empty series, which stackedChart leaves out; a
        // group whose remotes did not vote gets five zeros instead.
        if (list.isEmpty())
            continue;
        std::array<double, 5> counts{};
        for (const QString &remote : list) {
            const std::optional<QString> vote = voteOf(poll, remote);
            if (!vote)
                continue;
            for (int k = 0; k < 5; ++k)
                if (fw::equals(*vote, QLatin1String(kLetters[k]))) {
                    ++counts[std::size_t(k)];
                    break;
                }
        }
        std::vector<double> &series = table.series[std::size_t(g)];
        // Counts are held in answer order and copied out in category order: with style 5, category
        // 0 reads counts[4], the votes for E.
        for (int c = 0; c < 5; ++c)
            series.push_back(counts[std::size_t(table.answers[std::size_t(c)] - 1)]);
    }
    return table;
}

std::unique_ptr<fw::chart::XYChart> stackedChart(int width, int height, int chartStyle, const Table &table,
                                                 const std::array<QString, 5> &answerTexts)
{
    using namespace fw::chart;
    auto chart = std::make_unique<XYChart>(width, height, kBackgroundColor, kTransparent, 0);
    // On a 400 by 300 canvas the plot covers x 50 to 390 and y 20 to 200, and the legend is placed
    // at y 230, which leaves a strip for the axis labels.
    chart->setPlotArea(50, 20, width - 60, height - 120, 0xFFFFFF, 0xF8F8F8, kTransparent, 0xC0C0C0, kTransparent);
    LegendBox &legend = chart->addLegend(50, height - 70, false, QStringLiteral("arialbi.ttf"), 10);
    legend.setBackground(kTransparent, -1, 0);
    QStringList labels;
    for (const QString &l : table.labels)
        labels << l;
    chart->xAxis().setLabels(labels);
    chart->xAxis().setTickOffset(0.5);
    chart->xAxis().setWidth(2);
    chart->xAxis().setLabelStyle(QStringLiteral("arialbd.ttf"), 10, kTextColor, 0).setPos(0, 0);
    BarLayer &layer = chart->addBarLayer(1, 0);
    if (chartStyle == 5)
        chart->swapXY(true);
    for (int g = 0; g < 5; ++g) {
        const std::vector<double> &series = table.series[std::size_t(g)];
        // Colours and names go by group index, so group C keeps its own colour even when B is left
        // out.
        if (series.empty())
            continue;
        layer.addDataSet(series, answerColours()[std::size_t(g)], fw::trim(answerTexts[std::size_t(g)]))
            .setDataLabelStyle(QStringLiteral("arialbd.ttf"), 10, 0, 0);
    }
    // Totals come from the layer, so the loop below has to follow the data sets; an empty stack
    // gets no label.
    layer.setAggregateLabelStyle(QString(), 12, 0, 0);
    // Each stack shows its total.
    for (int c = 0; c < 5; ++c)
        if (const double total = layer.total(c); total > 0)
            layer.addCustomAggregateLabel(c, fw::str(total), QString(), 12, 0, 0);
    layer.setBarGap(0.2, kTouchBar);
    return chart;
}

void zeroGroupCounts(PollData &poll)
{
    for (PollingAggregates &bin : poll.PollingAggregatesA) {
        // Six elements are guaranteed, but just 0 to 4 are cleared; an existing sixth keeps its
        // value.
        if (bin.DemographicVotes.size() < 6)
            bin.DemographicVotes.resize(6, 0);
        for (int g = 0; g < 5; ++g)
            bin.DemographicVotes[std::size_t(g)] = 0;
    }
}

void countBins(PollData &poll, const VoterLists &voters)
{
    // Each bin under every text that matches it (its value and its equivalent answers, trimmed
    // and without regard to case), once per bin: a vote is then one lookup.
    std::vector<PollingAggregates> &bins = poll.PollingAggregatesA;
    QHash<QString, std::vector<int>> binsOf;
    for (int j = 0; j < int(bins.size()); ++j) {
        const auto add = [&binsOf, j](const QString &text) {
            std::vector<int> &list = binsOf[fw::caseKey(fw::trim(text))];
            // Bins are visited in rising order, so a repeat of j can only be the last entry. A bin
            // with value "4" and equivalent " 4 " is listed once.
            if (list.empty() || list.back() != j)
                list.push_back(j);
        };
        add(bins[std::size_t(j)].VoteValue);
        for (const QString &e : bins[std::size_t(j)].EquivalentVotes)
            add(e);
    }
    for (int g = 0; g < 5; ++g)
        for (const QString &remote : voters[std::size_t(g)]) {
            const std::optional<QString> vote = voteOf(poll, remote);
            if (!vote)
                continue;
            // Bins hold their answers trimmed: a vote stored with blanks is compared the same way.
            const auto it = binsOf.constFind(fw::caseKey(fw::trim(*vote)));
            if (it == binsOf.cend())
                continue;
            // A vote that matches several bins counts in each of them, and a remote listed twice
            // counts twice.
            for (int j : *it) {
                PollingAggregates &bin = bins[std::size_t(j)];
                if (bin.DemographicVotes.size() < 6)
                    bin.DemographicVotes.resize(6, 0);
                ++bin.DemographicVotes[std::size_t(g)];
            }
        }
}

void countRanges(PollData &poll, const VoterLists &voters)
{
    std::vector<PollingAggregates> &bins = poll.PollingAggregatesA;
    // The edges come from the bins' texts; they do not change while the groups are counted.
    std::vector<std::optional<double>> values;
    values.reserve(bins.size());
    for (const PollingAggregates &bin : bins)
        values.push_back(numberOf(bin.VoteValue));
    for (int g = 0; g < 5; ++g)
        for (const QString &remote : voters[std::size_t(g)]) {
            const std::optional<QString> vote = voteOf(poll, remote);
            if (!vote)
                continue;
            const std::optional<double> v = numberOf(*vote);
            if (!v)
                continue;
            for (std::size_t j = 0; j < bins.size(); ++j) {
                // A bin text that is not a number starts its range at -1, and as the next edge it
                // leaves the bin before it open above.
                const double lower = values[j].value_or(-1);
                const std::optional<double> upper = j + 1 < bins.size() ? values[j + 1] : std::nullopt;
                // Lower edges are inclusive and upper edges exclusive: with bins "0", "10" and
                // "20", a vote of 10 falls in the second bin, 35 in the last, which has no upper
                // edge, and -5 in none.
                if (!(lower <= *v) || (upper && !(*v < *upper)))
                    continue;
                if (bins[j].DemographicVotes.size() < 6)
                    bins[j].DemographicVotes.resize(6, 0);
                ++bins[j].DemographicVotes[std::size_t(g)];
            }
        }
}

} // namespace instructor::results::DemographicSlice

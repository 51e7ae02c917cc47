#include "instructor/resultwindows/ResultsHistogram.h"

#include "instructor/results/Aggregation.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "common/base/MoreStringStuff.h"
#include "common/ui/Resources.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <algorithm>

namespace instructor::results {

ResultsHistogram::ResultsHistogram(InstructorContext &context)
    : m_context(context)
{
}

PollData *ResultsHistogram::chartedPoll() const
{
    Lecture *session = m_context.currentSession ? m_context.currentSession(true) : nullptr;
    return session ? session->poll(pollIndex) : nullptr;
}

fw::chart::ChartServices ResultsHistogram::chartServices()
{
    fw::chart::ChartServices s;
    s.themeColour = [](const QString &name) { return Resources::ThemeColour(QString(), name); };
    s.setting = [this](const QString &key, const QString &fallback) { return m_context.settingText(key, fallback); };
    s.shownPoll = [this]() -> std::optional<fw::chart::ShownPoll> {
        const PollData *poll = chartedPoll();
        if (!poll)
            return std::nullopt;
        // The chart's label colours follow a multiple-choice poll's correct choice only.
        return fw::chart::ShownPoll{chartsBins(*poll) ? 0 : poll->correctAnswer(), poll->showAnswer};
    };
    s.answerLabel = [](int choice) {
        return MoreStringStuff::VoteLabel(choice, MoreStringStuff::VoteLabelStyle::instructor());
    };
    return s;
}

namespace {

// Bars of a poll charted from its bins: the most voted first, as the aggregation orders them.
constexpr int kMaxBinBars = 20;

const QColor kBinBar(36, 152, 218);
const QColor kCorrectBin(7, 224, 23);
const QColor kWrongBin(135, 14, 5);

// Raises the context's aggregation flag for one run, and lowers it whatever happens.
class AggregationRun
{
public:
    explicit AggregationRun(InstructorContext &context)
        : m_context(context)
    {
        m_context.bUpdatingAggregates = true;
    }
    ~AggregationRun() { m_context.bUpdatingAggregates = false; }
    AggregationRun(const AggregationRun &) = delete;
    AggregationRun &operator=(const AggregationRun &) = delete;

private:
    InstructorContext &m_context;
};

// The white ground with "No data available." in the middle.
void drawNoData(fw::ui::Graphics &g)
{
    // A fresh white ground, so that no earlier chart shows through.
    g.setForeColor(QColor(255, 255, 255));
    g.fillRect(0, 0, g.width(), g.height());
    g.setForeColor(QColor(0, 0, 0));
    g.setTextSize(14);
    g.setTextFont(QStringLiteral("Trebuchet MS"));
    const QString text = QStringLiteral("No data available.");
    g.drawString(text, g.width() / 2 - int(g.stringWidth(text)) / 2, g.height() / 2);
}

} // namespace

bool ResultsHistogram::chartsBins(const PollData &poll)
{
    // As the poll recorded its votes: a poll without a type counts them as answers A to E.
    return poll.isAlpha() || poll.isNumeric();
}

void ResultsHistogram::refreshBins(PollData &poll)
{
    // Once the poll has stopped its bins are built whatever they cost; while it runs, a poll
    // whose aggregation was suspended keeps the bins it has.
    if (!m_context.blnPollStart)
        poll.bDontCalculate = false;
    if (poll.showDemographics || poll.bDontCalculate || m_context.bUpdatingAggregates)
        return;
    const AggregationRun run(m_context);
    const AggregationEnvironment env = AggregationEnvironment::of(m_context);
    if (poll.isAlpha()) {
        CalculateAggregates(poll, env);
        return;
    }
    QString chartType = fw::trim(poll.PollTypeChartType);
    if (chartType.isEmpty())
        chartType = m_context.settingTrimmed(QStringLiteral("ResultsNum"));
    if (fw::equals(chartType, QStringLiteral("DISTRIBUTED")))
        CalculateAggregatesNumericDistributed(poll, env);
    else
        CalculateAggregatesNumeric(poll, env);
}

void ResultsHistogram::chartCounts(fw::ui::Graphics &g)
{
    PollData *poll = chartedPoll();
    if (!poll)
        return;
    const bool bins = chartsBins(*poll);
    double total = 0;
    if (bins) {
        total = poll->uniqueVoteCount();
    } else {
        for (size_t i = 1; i < poll->Counts.size(); ++i)
            total += poll->Counts[i];
    }
    if (!m_cp || m_cp->width() != g.width() || m_cp->height() != g.height())
        m_cp = std::make_unique<fw::chart::chartingPicture>(g.width(), g.height(), 32, chartServices());
    else
        m_cp->clearValues();

    if (total == 0) {
        drawNoData(g);
        return;
    }

    const int chartType = fw::toInt32(fw::val(m_context.settingText(QStringLiteral("ChartType"), QStringLiteral("1"))));
    m_cp->chartType = chartType == 0 && !bins ? 2 : 1;
    m_cp->yFormat = QStringLiteral("#\\%");
    m_cp->showValues = true;
    m_cp->blackTheme = chartType == 2;
    m_cp->titleColor = Resources::ThemeColour(QString(), QStringLiteral("WindowBorder"));
    if (bins)
        addBins(*poll);
    else
        addCounts(*poll, total);
    m_cp->title = poll->Name;
    m_cp->drawChart();
    g.drawPicture(m_cp->picture(), 0, 0);
}

void ResultsHistogram::addCounts(const PollData &poll, double total)
{
    if (poll.showAnswer)
        m_cp->correctAnswer = poll.correctAnswer();
    for (size_t i = 1; i < poll.Counts.size(); ++i) {
        const std::int32_t count = poll.Counts[i];
        const double value = count / total * 100;
        QString label = fw::format(value, QStringLiteral("0")) + QStringLiteral("%");
        if (count != 0)
            label += QStringLiteral("\n(") + QString::number(count) + QStringLiteral(")");
        if (label == QStringLiteral("0%"))
            label.clear();
        m_cp->addColoredValue(value, label, QColor(), QString(QChar(char16_t(64 + int(i)))));
    }
}

void ResultsHistogram::addBins(PollData &poll)
{
    refreshBins(poll);
    const std::vector<PollingAggregates> &all = poll.PollingAggregatesA;
    const size_t n = std::min(all.size(), size_t(kMaxBinBars));
    // The correct bins are shown as the correct answer of a multiple-choice poll is: green,
    // the others red, once the poll shows its answer.
    const bool marked = poll.showAnswer && !poll.AnonymousPolling
                        && std::any_of(all.begin(), all.begin() + std::ptrdiff_t(n),
                                       [](const PollingAggregates &bin) { return bin.boolCorrect; });
    for (size_t i = 0; i < n; ++i) {
        const PollingAggregates &bin = all[i];
        const QString label = QString::number(bin.Percentage) + QStringLiteral("%\n(") + QString::number(bin.Count)
                              + QStringLiteral(")");
        m_cp->addColoredValue(bin.Percentage, label, QColor(), bin.VoteValue);
        const QColor colour = !marked ? kBinBar : bin.boolCorrect ? kCorrectBin : kWrongBin;
        m_cp->valueR.back() = colour.red();
        m_cp->valueG.back() = colour.green();
        m_cp->valueB.back() = colour.blue();
    }
}

const fw::ui::Picture &ResultsHistogram::currentChart()
{
    if (m_tmpPic.isNull())
        m_tmpPic = fw::ui::Picture(400, 300, 32);
    chartCounts(m_tmpPic.graphics());
    return m_tmpPic;
}

void installResultCharts(InstructorContext &context, ResultsHistogram &histogram)
{
    ResultsHistogram *h = &histogram;
    context.drawChart = [h](int question) {
        h->pollIndex = question;
        return h->currentChart().image();
    };
}

} // namespace instructor::results

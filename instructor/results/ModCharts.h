#pragma once
// Chart drawing of the results chart window: the one entry (DrawChart) that lays out the
// window for a poll and hands it to the drawing routine of its kind, and the drawing routines,
// which build the chart with the chart kit, put the picture into the window's canvas and leave
// the chart's image map with the window for click handling.
//
// The routines are widget-free: they draw against a ChartTarget, the window given (never a
// shared one), which holds what they touch of it (canvas, title field, chart picture, image-map
// handler, scroll bar, axis strip, answers button, indexes, font chooser) and its calls
// (SizeEverything, doSlice, refresh, event loop).
//
// Lookups never create a session: with no session nothing is drawn. One drawing runs at a
// time; a drawing asked for while one runs (from the event loop that a drawing lets run) is
// made once after it ends.
#include "framework/chart/Chart.h"

#include "instructor/session/InstructorContext.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace instructor {
class PollData;
}

namespace instructor::results {

struct ChartCanvas
{
    QRect geometry;
    std::optional<QImage> backdrop;
    int refreshes = 0;
};

struct ChartTitleField
{
    QRect geometry{20, 15, 560, 26};
    QString text;
    int alignment = 2; // 1 left, 2 centred
    bool visible = false;
};

// The window a chart is drawn into.
class ChartTarget
{
public:
    virtual ~ChartTarget() = default;

    virtual int windowWidth() const = 0;
    virtual int windowHeight() const = 0;
    // Lays the window out around its chart picture for the kind and variant.
    virtual void SizeEverything(const QString &kind, const QString &variant) = 0;
    // Draws the window's poll sliced by a demographic question.
    virtual void doSlice(int demographic) = 0;
    // Repaints the chart canvas (its background erased).
    virtual void refreshChart() { ++cvChart.refreshes; }
    // Lets the event loop run once.
    virtual void doEvents() {}

    ChartCanvas cvChart;
    ChartTitleField txtQuestionTitle;
    std::optional<QImage> chartpicture;
    std::unique_ptr<fw::chart::ImageMapHandler> mImageMapHandler;
    int iHistogramPollIndex = -1;
    int iDemoIndex = -1;
    bool scrollBarVisible = false;
    int scrollBarMaximum = 0;
    int scrollBarHeight = 338;
    bool scrollBarEnabled = false;
    bool axisStripVisible = false;
    bool cmdAnswersEnabled = false;
    // The font-size chooser: shown, and its chosen entry's text (none: nothing chosen).
    bool fontChooserVisible = false;
    std::optional<QString> fontChoice;
};

// A question of the list that the in-session question panel shows.
struct ChartQuestion
{
    std::array<QString, 5> answers; // A to E
    int displayOptions = 0;         // 1: single-colour results
    bool showCorrectAnswer = false;
};

// What the routines read of the program beyond the context.
struct ChartEnvironment
{
    // True while the in-session question panel shows a loaded list.
    std::function<bool()> showingQuestionInformation;
    // The question at that index of the panel's list; none when it is not a question of it.
    std::function<std::optional<ChartQuestion>(int index)> question;
    // The answer texts A to E of the demographic question with that index; none when there is
    // no such question.
    std::function<std::optional<std::array<QString, 5>>(int index)> demographicAnswers;
    // Rebuilds a numeric poll's equal ranges and returns the last range's upper boundary.
    // Unset: the answer aggregation's.
    std::function<QString(PollData &poll)> aggregateDistributed;
    // Raised while the chart canvas is resized (the window's resize handler then does nothing).
    std::function<void(bool)> setChartUpdating;
};

class ModCharts
{
public:
    ModCharts(InstructorContext &context, ChartEnvironment environment = {});

    // ---- module state ---------------------------------------------------------------------
    fw::chart::KitColour iColorA = 0, iColorB = 0, iColorC = 0, iColorD = 0, iColorE = 0;
    fw::chart::KitColour iColorGreen = 0, iColorRed = 0;
    int fontsize = 12;
    int thisChartStyle = 1;
    // The image map of the hot spots the last chart with hot spots handed its window.
    QString imageMapString() const { return fw::chart::imageMapHtml(m_mapSpots, QStringLiteral("myurl")); }

    // ---- entry ------------------------------------------------------------------------------
    void DrawChart(ChartCanvas &canvas, int pollIndex, ChartTitleField *title, ChartTarget &window);

    // ---- parts of every chart ---------------------------------------------------------------
    void handleChartTitle(const PollData &poll, ChartTitleField &title, ChartTarget &window);
    // The green markup for the correct answer's label while it is shown, else "".
    QString LabelColorMC(int answer, const PollData &poll) const;

    // ---- drawing routines -------------------------------------------------------------------
    void drawBarChartVertical(ChartCanvas &canvas, int pollIndex, ChartTitleField *title, ChartTarget &window);
    void drawBartChartHorizontal(ChartCanvas &canvas, int pollIndex, ChartTitleField *title, ChartTarget &window);
    void drawPieChart(ChartCanvas &canvas, int pollIndex, ChartTitleField *title, ChartTarget &window);
    void drawBartChartHorizontalFromAggregates(ChartCanvas &canvas, int pollIndex, ChartTitleField *title,
                                               ChartTarget &window);
    void drawBarChartVerticalFromAggregatesNumeric(ChartCanvas &canvas, int pollIndex, ChartTitleField *title,
                                                   ChartTarget &window);
    void drawBarChartVerticalFromAggregatesNumericDistributed(ChartCanvas &canvas, int pollIndex,
                                                              ChartTitleField *title, ChartTarget &window);

    // A numeric answer's chart label: a blank, then the first "^" raised and the first "_"
    // lowered; markup typed in the answer stays text.
    static QString numberMarkup(const QString &answer);

    // An answer's chart label: "+" splits terms into blocks, "^" raises, "_" and its digits
    // lower; markup typed in the answer stays text.
    static QString answerMarkup(const QString &answer);
    // The most bins a chart draws, and the longest answer text it labels.
    static constexpr int kMaxBins = 200;
    static constexpr int kMaxLabel = 200;

    // The routine that the last dispatch chose ("" before any).
    const QString &lastRoutine() const { return m_lastRoutine; }
    // The kit chart of the last drawing (none before one was drawn).
    const fw::chart::BaseChart *lastChart() const { return m_lastChart.get(); }

private:
    PollData *pollAt(int index) const;
    void setPalette();
    std::optional<ChartQuestion> questionOf(const PollData &poll) const;
    void dispatch(ChartCanvas &canvas, int pollIndex, ChartTitleField *title, ChartTarget &window);
    // The answer's label: its question-list text when one is shown, else its letter.
    QString answerText(const std::optional<ChartQuestion> &question, int answer) const;
    bool monochromeSetting() const;
    // Green for the correct answer and red for the others while it is shown (never for an
    // anonymous poll); else the answers button is enabled when no poll runs.
    void markCorrect(const PollData &poll, ChartTarget &window);
    void plainTitle(const PollData &poll, ChartTitleField &title);
    // Hands the window the hot spots of the chart just drawn, kept for the image map's text.
    void takeHotSpots(const fw::chart::BaseChart &chart, ChartTarget &window);
    // Rebuilds a poll's bins unless another aggregation runs or the poll shows a demographic
    // split; false (canvas and window picture cleared) while its aggregation is suspended.
    bool refreshBins(PollData &poll, const std::function<void(PollData &)> &aggregate, ChartCanvas &canvas,
                     ChartTarget &window);
    // The bins to draw, copied as they stand now (at most kMaxBins), so that a drawing let run
    // meanwhile cannot change them under this one; longest: the longest label drawn.
    static std::vector<PollingAggregates> binsToDraw(const PollData &poll, int &longest);
    // One lying bar a bin, last bin first: its label (correct ones green once the answer may
    // be shown), count and colour.
    struct BarSeries
    {
        QStringList labels;
        std::vector<double> values;
        std::vector<fw::chart::KitColour> colours;
    };
    BarSeries lyingBars(const PollData &poll, const std::vector<PollingAggregates> &bins,
                        const std::function<QString(const QString &)> &label) const;
    void addDemographicSeries(fw::chart::XYChart &chart, fw::chart::BarLayer &layer, const PollData &poll,
                              const std::vector<PollingAggregates> &bins, int legendY);

    InstructorContext &m_context;
    ChartEnvironment m_env;
    QString m_lastRoutine;
    std::unique_ptr<fw::chart::BaseChart> m_lastChart;
    std::vector<fw::chart::HotSpot> m_mapSpots;
    bool m_drawing = false;
    bool m_redrawPending = false;
};

} // namespace instructor::results

#pragma once
// The chart kit: an off-screen picture that draws a short list of values as a chart into
// itself. A coloured header band holds the title; a percentage scale (0 to 100 in four
// steps) with grid lines and one of three chart types (1 bars, 2 pie, 3 line) fill the
// inner picture below it, which is copied in with a 5-pixel margin.
//
// What the chart reads of the program around it (theme colours, the "ChartType" setting,
// the correct answer of the poll being shown, answer letters) comes through
// ChartServices; an unset service gives a plain default.
#include "framework/ui/Picture.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace fw::chart {

// The poll whose answers the chart shows: its correct choice (1 for "A"; below 1 none) and
// whether its correct answer is shown.
struct ShownPoll
{
    int correctAnswer = 0;
    bool showAnswer = false;
};

struct ChartServices
{
    // A colour of the current theme ("WindowBorder", "Button.1").
    std::function<QColor(const QString &name)> themeColour;
    // A course setting as text, or the default when absent ("ChartType").
    std::function<QString(const QString &key, const QString &defaultValue)> setting;
    // The poll being shown; nullopt when there is none.
    std::function<std::optional<ShownPoll>()> shownPoll;
    // The letter of an answer number (1 "A" ... 5 "E", 6 "L", else "").
    std::function<QString(int choice)> answerLabel;
};

class chartingPicture
{
public:
    chartingPicture(int width, int height, int depth = 32, ChartServices services = {});

    // ---- public properties ---------------------------------------------------------------
    bool blackTheme = false;   // style flag; no drawing step reads it
    int chartLineWidth = 0;    // pen width of the grid and the line chart
    int chartType = 0;         // 1 bars, 2 pie, 3 line; any other: grid only
    int correctAnswer = 0;     // 0 none; n: value n (from 1) is correct
    bool forceNoEllipse = false;
    int headerHeight = 0;      // drawChart sets 30
    bool showValues = false;
    QString title;
    QColor titleColor = Qt::black; // stored; not drawn
    bool useRandomColors = false;
    std::vector<int> valueR, valueG, valueB;
    QString yFormat;           // number mask of the scale and line labels ("#\%")

    // ---- operations ------------------------------------------------------------------------
    // Appends a value coloured by its answer letter (the colour argument is not used). A
    // tag other than "A" to "E" still gets a colour, so every value has one.
    void addColoredValue(double value, const QString &caption, const QColor &colour, const QString &tag);
    // Appends a value with a random colour and an empty tag.
    void addValue(double value, const QString &caption);
    void clearValues();
    // Redraws and puts the chart on the clipboard.
    void copyChart();
    // Draws the whole chart into the picture, from scratch.
    void drawChart();
    // Opens the print dialog and prints the redrawn chart; false when cancelled.
    bool printChart();

    const fw::ui::Picture &picture() const { return m_picture; }
    int width() const { return m_picture.width(); }
    int height() const { return m_picture.height(); }

    // ---- the frame of the last drawing (for tests and callers that place things on it) --
    const fw::ui::Picture &innerPicture() const { return m_chartPicture; }
    double chartWidthLeft() const { return m_chartWidth; }
    int chartHeight() const { return m_chartHeight; }
    int xOffset() const { return m_xOffset; }
    int topOfChart() const { return m_topOfChart; }
    int bottomOfChart() const { return m_bottomOfChart; }
    double interval() const { return m_interval; }
    double yscale() const { return m_yscale; }
    double minimum() const { return m_min; }
    // The text size of the value labels of the last bar chart (0 when none were drawn).
    double valueLabelSize() const { return m_valueLabelSize; }
    const QStringList &tags() const { return m_yTag; }
    const QStringList &captions() const { return m_captions; }
    const std::vector<double> &values() const { return m_values; }
    int valueCount() const { return int(m_values.size()); }

private:
    void barChart();
    QString createEllipse(const QString &text, int width);
    void createXAxisTags();
    void drawChartLines();
    void drawHeader();
    void lineChart();
    void pieChart();
    QColor randomColor();
    void setYScale();

    QColor theme(const QString &name) const;
    QString chartTypeSetting(const QString &defaultValue) const;
    std::optional<ShownPoll> shownPoll() const;
    // The colour of a label drawn on value i's bar or slice; `none` when no poll shows an answer.
    QColor labelColour(int i, const QColor &none) const;
    QColor valueColour(int i) const;
    // A bar's or slice's colour: random, the value's own, or green for the correct value and
    // red for the others.
    QColor shapeColour(int i);

    ChartServices m_services;
    fw::ui::Picture m_picture;
    fw::ui::Picture m_chartPicture;
    std::mt19937 m_random;

    int m_bottomOfChart = 0;
    QStringList m_captions;
    int m_chartHeight = 0;
    int m_chartLabelHeight = 0;
    double m_chartWidth = 0;
    int m_chartYMargin = 0;
    double m_interval = 0;
    double m_max = 0;
    double m_min = 0;
    int m_numberOfLines = 0;
    int m_topOfChart = 0;
    std::vector<double> m_values;
    int m_xOffset = 0;
    int m_yOffset = 0;
    double m_yscale = 0;
    QStringList m_yTag;
    double m_valueLabelSize = 0;
};

} // namespace fw::chart

#pragma once
// The results chart that the teacher sees ("Results Chart"): a floating window that draws the
// histogram of the charted poll over its whole face, at its own size, redrawn whenever the
// chart is asked for again (each vote's chart flag, once a second at most, and the start of a
// question). It is placed from the course settings "GraphLeft", "GraphTop", "GraphWidth" and
// "GraphHeight", stores its place when moved or deactivated and its size when resized. Closing
// it, by any road, turns the results display off.
//
// This window is the first cut of the program's results chart window: it shows the chart
// only, without the chart window's buttons and menus. A poll is drawn by the chart drawing
// (vertical or horizontal bars or a pie, one bar per answer group or number, or equal
// ranges), with the question title above it.
#include "instructor/resultwindows/ResultsHistogram.h"

#include "instructor/results/ModCharts.h"

#include "instructor/ui/FadeWindow.h"

#include <functional>
#include <memory>

namespace instructor::results {

class ResultsChartWindow : public FadeWindow
{
public:
    // setting reads a course setting (key, default); saveSetting stores one (may be empty).
    ResultsChartWindow(InstructorContext &context, std::function<QString(const QString &, const QString &)> setting,
                       std::function<void(const QString &, const QString &)> saveSetting);
    ~ResultsChartWindow() override;

    ResultsHistogram histogram;
    ModCharts charts;
    // What the chart drawing draws into: the window's canvas, title and chart state.
    ChartTarget &chartTarget();

    // Charts that poll of the current session (negative: the current poll) and repaints.
    void showPoll(int pollIndex);
    // The chart as the window paints it: the charted poll at the window's size, on white.
    const fw::ui::Picture &chartPicture();

protected:
    void onOpen() override;
    void onPaint(fw::ui::Graphics &g) override;
    void onResized() override;
    void onClose() override;
    void Moved() override;
    void Deactivate() override;

private:
    class Target;
    void savePlace();
    // The index in the current session of the poll at pollIndex, -1 when there is none.
    int chartedIndex() const;
    std::unique_ptr<Target> m_target;

    InstructorContext &m_context;
    std::function<QString(const QString &, const QString &)> m_setting;
    std::function<void(const QString &, const QString &)> m_saveSetting;
    fw::ui::Picture m_picture;
};

// The program's results chart: made (and shown) on first use, made again after it was closed.
class ResultsChartHost
{
public:
    explicit ResultsChartHost(InstructorContext &context);

    ResultsChartWindow &window();
    bool isOpen() const { return m_window && !m_window->isClosed(); }
    // Opens the chart (when closed) on that poll.
    void show(int pollIndex);
    // Redraws that poll's chart when the chart is open; nothing otherwise.
    void draw(int pollIndex);
    // Closes every open window titled "Results Chart", from the last in the window list to
    // the first.
    static void closeAll();

private:
    InstructorContext &m_context;
    std::unique_ptr<ResultsChartWindow> m_window;
};

} // namespace instructor::results

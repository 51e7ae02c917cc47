#pragma once
// The results histogram window ("Results Chart"): a floating window that is never shown. It
// holds the results histogram (the charted poll's index and the stored chart picture) and
// hides itself whenever it would be painted or activated.
#include "instructor/resultwindows/ResultsHistogram.h"

#include "instructor/ui/FadeWindow.h"

#include <functional>

namespace instructor::results {

// The opening place of a "Results Chart" window: the course settings "GraphWidth" (default
// 517.5), "GraphHeight" (431.25), "GraphLeft" (against the main screen's right edge) and
// "GraphTop" (the main screen's available top), pulled back inside the screens.
void placeAsResultsChart(FadeWindow &window, const std::function<QString(const QString &, const QString &)> &setting);

class frmHistogram : public FadeWindow
{
public:
    // setting reads a course setting (key, default); saveSetting stores one (may be empty).
    frmHistogram(InstructorContext &context, std::function<QString(const QString &, const QString &)> setting,
                 std::function<void(const QString &, const QString &)> saveSetting);

    ResultsHistogram histogram;

    int pollIndex() const { return histogram.pollIndex; }
    void setPollIndex(int index) { histogram.pollIndex = index; }
    const fw::ui::Picture &currentChart() { return histogram.currentChart(); }
    // Takes the current session (made when there is none) and hides the window.
    void UpdateSelf();

protected:
    void onOpen() override;
    void onPaint(fw::ui::Graphics &g) override;
    void onResized() override;
    void Activate() override;

private:
    InstructorContext &m_context;
    std::function<QString(const QString &, const QString &)> m_setting;
    std::function<void(const QString &, const QString &)> m_saveSetting;
};

} // namespace instructor::results

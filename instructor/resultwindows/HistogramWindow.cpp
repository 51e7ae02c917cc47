/*
 * Turns stored course settings into the opening bounds of a results chart window, and keeps a
 * results histogram in a window that hides itself. placeAsResultsChart is shared with
 * ResultsChartWindow, so both windows open from the same keys. frmHistogram applies the bounds on
 * opening and writes its size back on resizing.
 */
#include "instructor/resultwindows/HistogramWindow.h"

#include "framework/core/Number.h"
#include "framework/ui/Screen.h"

namespace instructor::results {

frmHistogram::frmHistogram(InstructorContext &context, std::function<QString(const QString &, const QString &)> setting,
                           std::function<void(const QString &, const QString &)> saveSetting)
    : FadeWindow(fw::ui::FrameKind::GlobalFloating, 450, 375, false)
    , histogram(context)
    , m_context(context)
    , m_setting(std::move(setting))
    , m_saveSetting(std::move(saveSetting))
{
    setTitle(QStringLiteral("Results Chart"));
    setMinimumSize(100, 100);
    setMaximumSize(32000, 32000);
    setBackColor(QColor(255, 255, 255));
}

void placeAsResultsChart(FadeWindow &window, const std::function<QString(const QString &, const QString &)> &setting)
{
    // Blank text or an empty setting function gives the fallback. It is a double because the
    // default sizes have fractions, and it passes through the same toInt32 as stored text.
    auto number = [&setting](const QString &key, double fallback) {
        const QString text = setting ? setting(key, QString()) : QString();
        return fw::toInt32(text.trimmed().isEmpty() ? fallback : fw::val(text));
    };
    const fw::ui::ScreenInfo main = fw::ui::screen(0);
    const int w = number(QStringLiteral("GraphWidth"), 517.5);
    const int h = number(QStringLiteral("GraphHeight"), 431.25);
    // Needs w from above: with 1920 available and a GraphWidth of 600, the default left is 1320.
    const int left = number(QStringLiteral("GraphLeft"), main.availableWidth - w);
    const int top = number(QStringLiteral("GraphTop"), main.availableTop);
    window.setBounds(left, top, w, h);
    FadeWindow::clampToScreenBounds(window);
}

void frmHistogram::onOpen()
{
    placeAsResultsChart(*this, m_setting);
}

void frmHistogram::onPaint(fw::ui::Graphics &)
{
    hide();
}

void frmHistogram::onResized()
{
    if (!m_saveSetting)
        return;
    m_saveSetting(QStringLiteral("GraphWidth"), QString::number(width()));
    m_saveSetting(QStringLiteral("GraphHeight"), QString::number(height()));
}

void frmHistogram::Activate()
{
    UpdateSelf();
    hide();
}

void frmHistogram::UpdateSelf()
{
    // Called for its effect on the session; the result is dropped.
    if (m_context.currentSession)
        m_context.currentSession(true);
    hide();
}

} // namespace instructor::results

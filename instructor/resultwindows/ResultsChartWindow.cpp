#include "instructor/resultwindows/ResultsChartWindow.h"

#include "instructor/resultwindows/HistogramWindow.h"

#include "common/base/Preferences.h"


#include <algorithm>

namespace instructor::results {

namespace {
const QString kTitle = QStringLiteral("Results Chart");
}

ResultsChartWindow::ResultsChartWindow(InstructorContext &context,
                                       std::function<QString(const QString &, const QString &)> setting,
                                       std::function<void(const QString &, const QString &)> saveSetting)
    : FadeWindow(fw::ui::FrameKind::GlobalFloating, 450, 375, true)
    , histogram(context)
    , m_context(context)
    , m_setting(std::move(setting))
    , m_saveSetting(std::move(saveSetting))
{
    setTitle(kTitle);
    setMinimumSize(100, 100);
    setMaximumSize(32000, 32000);
    setBackColor(QColor(255, 255, 255));
    setResizable(true);
    histogram.pollIndex = -1;
}

void ResultsChartWindow::onOpen()
{
    placeAsResultsChart(*this, m_setting);
}

void ResultsChartWindow::showPoll(int pollIndex)
{
    histogram.pollIndex = pollIndex;
    refresh(false);
}

const fw::ui::Picture &ResultsChartWindow::chartPicture()
{
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    if (m_picture.isNull() || m_picture.width() != w || m_picture.height() != h)
        m_picture = fw::ui::Picture(w, h, 32);
    fw::ui::Graphics &g = m_picture.graphics();
    // No poll to chart leaves the picture untouched: start from a white ground.
    g.setForeColor(QColor(255, 255, 255));
    g.fillRect(0, 0, w, h);
    histogram.chartCounts(g);
    return m_picture;
}

void ResultsChartWindow::onPaint(fw::ui::Graphics &g)
{
    g.drawPicture(chartPicture(), 0, 0);
}

void ResultsChartWindow::onResized()
{
    if (!m_saveSetting)
        return;
    m_saveSetting(QStringLiteral("GraphWidth"), QString::number(width()));
    m_saveSetting(QStringLiteral("GraphHeight"), QString::number(height()));
}

void ResultsChartWindow::onClose()
{
    m_context.ShowingGraph = false;
}

void ResultsChartWindow::Moved()
{
    savePlace();
}

void ResultsChartWindow::Deactivate()
{
    savePlace();
}

void ResultsChartWindow::savePlace()
{
    if (!m_saveSetting || !isOpened())
        return;
    m_saveSetting(QStringLiteral("GraphLeft"), QString::number(left()));
    m_saveSetting(QStringLiteral("GraphTop"), QString::number(top()));
}

// ---- the program's chart --------------------------------------------------------------------------

ResultsChartHost::ResultsChartHost(InstructorContext &context)
    : m_context(context)
{
}

ResultsChartWindow &ResultsChartHost::window()
{
    if (isOpen())
        return *m_window;
    InstructorContext *ctx = &m_context;
    m_window = fw::ui::Window::create<ResultsChartWindow>(
        m_context, [ctx](const QString &key, const QString &fallback) { return ctx->settingText(key, fallback); },
        [](const QString &key, const QString &value) { Preferences::PrefsSaveSingleValue(key, fw::Variant(value)); });
    return *m_window;
}

void ResultsChartHost::show(int pollIndex)
{
    ResultsChartWindow &w = window();
    w.showPoll(pollIndex);
    w.show();
}

void ResultsChartHost::draw(int pollIndex)
{
    if (isOpen())
        m_window->showPoll(pollIndex);
}

void ResultsChartHost::closeAll()
{
    const std::vector<fw::ui::Window *> all = fw::ui::Window::windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->title() == kTitle && !(*it)->isClosed())
            (*it)->close();
}

} // namespace instructor::results

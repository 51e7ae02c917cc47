/*
 * Draws the chart of one poll into an off-screen picture and paints that picture over the window.
 * showPoll picks the poll and asks for a refresh; onPaint then calls chartPicture, which lets
 * ModCharts draw into a private Target and copies the resulting title and chart canvas into the
 * picture. The window writes its size and place back to the course settings, and closing it clears
 * the context's ShowingGraph. ResultsChartHost owns the shared instance and replaces it after it
 * has been closed.
 */
#include "instructor/resultwindows/ResultsChartWindow.h"

#include "instructor/resultwindows/HistogramWindow.h"

#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "common/base/Preferences.h"


#include <algorithm>

namespace instructor::results {

namespace {
// closeAll finds windows by this text. frmHistogram carries the same title and is therefore closed
// along with the chart.
const QString kTitle = QStringLiteral("Results Chart");
}

// Stands between the chart drawing and the window: it supplies the window's size and holds the
// title, canvas and picture that the drawing leaves behind for chartPicture.
class ResultsChartWindow::Target : public ChartTarget
{
public:
    explicit Target(ResultsChartWindow &window)
        : m_window(window)
    {
        cvChart.geometry = QRect(20, 41, 560, 338);
    }
    // At least 1, so that the drawing isn't given an empty area.
    int windowWidth() const override { return std::max(1, m_window.width()); }
    int windowHeight() const override { return std::max(1, m_window.height()); }
    // For a picture 500 high in a window 375 high, a "Multiple" canvas becomes 500 high, while an
    // "Alpha" or "Numeric" one stops at 375 - 41 = 334. Other kinds, or a missing picture, leave
    // the height as it was.
    void SizeEverything(const QString &kind, const QString &) override
    {
        // The chart canvas of a multiple-choice chart is as high as its picture; an
        // alphanumeric or numeric chart's canvas shows its top (this window has no scroll bar yet).
        if (chartpicture && kind.compare(QStringLiteral("Multiple"), Qt::CaseInsensitive) == 0)
            cvChart.geometry.setHeight(chartpicture->height());
        else if (chartpicture && (kind.compare(QStringLiteral("Alpha"), Qt::CaseInsensitive) == 0 ||
                                  kind.compare(QStringLiteral("Numeric"), Qt::CaseInsensitive) == 0))
            cvChart.geometry.setHeight(std::min(chartpicture->height(), windowHeight() - cvChart.geometry.top()));
        scrollBarVisible = false;
        axisStripVisible = false;
    }
    void doSlice(int) override {}
    // The window repaints itself once the drawing is done.
    void refreshChart() override {}

private:
    ResultsChartWindow &m_window;
};

ResultsChartWindow::ResultsChartWindow(InstructorContext &context,
                                       std::function<QString(const QString &, const QString &)> setting,
                                       std::function<void(const QString &, const QString &)> saveSetting)
    : FadeWindow(fw::ui::FrameKind::GlobalFloating, 450, 375, true)
    , histogram(context)
    , charts(context)
    , m_context(context)
    , m_setting(std::move(setting))
    , m_saveSetting(std::move(saveSetting))
{
    setTitle(kTitle);
    setMinimumSize(100, 100);
    setMaximumSize(32000, 32000);
    setBackColor(QColor(255, 255, 255));
    setResizable(true);
    // A negative index means that chartedIndex follows the session's current poll until showPoll
    // names one.
    histogram.pollIndex = -1;
    m_target = std::make_unique<Target>(*this);
}

ResultsChartWindow::~ResultsChartWindow() = default;

ChartTarget &ResultsChartWindow::chartTarget()
{
    return *m_target;
}

// Resolves the index at each drawing, so a negative one keeps following the session. The poll is
// looked up before its index is returned; callers need to test just for -1.
int ResultsChartWindow::chartedIndex() const
{
    Lecture *session = m_context.currentSession ? m_context.currentSession(false) : nullptr;
    if (!session)
        return -1;
    const int index = histogram.pollIndex < 0 ? session->pollIndex : histogram.pollIndex;
    const PollData *poll = session->poll(index);
    if (!poll)
        return -1;
    return index;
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

// Redraws on each call and reuses the buffer unless the window's size has changed. The returned
// reference is to that buffer, so the next call overwrites what it shows.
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
    const int index = chartedIndex();
    if (index >= 0) {
        Target &t = *m_target;
        // Must come first: it fills the title and backdrop that are copied below.
        charts.DrawChart(t.cvChart, index, &t.txtQuestionTitle, t);
        if (t.txtQuestionTitle.visible && !t.txtQuestionTitle.text.isEmpty()) {
            const QRect r = t.txtQuestionTitle.geometry;
            g.setForeColor(QColor(0, 0, 0));
            g.setTextFont(QStringLiteral("DejaVu Sans"));
            g.setTextSize(14);
            g.setBold(true);
            // Alignment 1 starts at the left edge, others are centred: a text 100 wide in a field
            // 400 wide at 20 starts at 170. A text 500 wide would start at -30, so the maximum
            // below holds it at 20 and keeps its beginning readable.
            const double x = t.txtQuestionTitle.alignment == 1 ? r.left() : r.left() + (r.width() - g.stringWidth(t.txtQuestionTitle.text)) / 2;
            g.drawString(t.txtQuestionTitle.text, std::max<double>(r.left(), x), r.top() + (r.height() + g.textHeight()) / 2 - 4);
            g.setBold(false);
        }
        if (t.cvChart.backdrop) {
            // Cut to the canvas height that SizeEverything may have limited, then drawn at its own
            // size without scaling.
            const QImage img = t.cvChart.backdrop->copy(0, 0, t.cvChart.backdrop->width(),
                                                        std::min(t.cvChart.backdrop->height(), t.cvChart.geometry.height()));
            g.drawImage(img, t.cvChart.geometry.left(), t.cvChart.geometry.top(), img.width(), img.height());
        }
        return m_picture;
    }
    // Reached when there is no session or no poll at the index.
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

// Moves made before the window is opened aren't stored, so they can't replace the saved place.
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

// Creates the window without showing it, which lets show() choose the poll before the window
// appears.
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

// Doesn't use window(), so a redraw can't bring back a chart that was closed.
void ResultsChartHost::draw(int pollIndex)
{
    if (isOpen())
        m_window->showPoll(pollIndex);
}

void ResultsChartHost::closeAll()
{
    // Works on a copy of the window list, because closing a window may change the list during the
    // loop.
    const std::vector<fw::ui::Window *> all = fw::ui::Window::windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->title() == kTitle && !(*it)->isClosed())
            (*it)->close();
}

} // namespace instructor::results

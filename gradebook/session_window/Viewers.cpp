#include "gradebook/session_window/Viewers.h"

#include "common/ui/Resources.h"
#include "common/ui/UIUtils.h"

#include "framework/ui/Graphics.h"
#include "framework/ui/Screen.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace gradebook {

namespace sessionwindow {

namespace {

QPointer<winHistogram> g_histogram;
QPointer<winScreenShot> g_screenShot;
bool g_ownShowingFlag = false;
bool *g_showingFlag = &g_ownShowingFlag;

template <class T> T *openOne(QPointer<T> &slot)
{
    if (slot && !slot->isClosed())
        return slot.data();
    T *w = fw::ui::Window::createReleased<T>();
    slot = w;
    return w;
}

template <class T> T *openedOne(const QPointer<T> &slot)
{
    return slot && !slot->isClosed() ? slot.data() : nullptr;
}

} // namespace

void moveToCenter(fw::ui::Window &window)
{
    const fw::ui::ScreenInfo s = fw::ui::screen(0);
    window.setBounds(s.left + int(s.width / 2.0 - window.width() / 2.0), s.top + int(s.height / 2.0 - window.height() / 2.0),
                     window.width(), window.height());
}

void drawDeletedStamp(fw::ui::Graphics &g, double textSize, double opacity)
{
    g.setForeColor(QColor(255, 0, 0));
    g.setTextFont(QStringLiteral("American Typewriter"));
    g.setBold(true);
    g.setTextSize(textSize);
    GraphicsExtensions::drawWatermark(g, QStringLiteral("Deleted"), -1, -1, opacity, -0.5, 1.0);
}

// ---- winHistogram ---------------------------------------------------------------------------------

winHistogram *winHistogram::instance() { return openOne(g_histogram); }
winHistogram *winHistogram::current() { return openedOne(g_histogram); }

winHistogram::winHistogram() : Window(fw::ui::FrameKind::GlobalFloating, kDesignWidth, kDesignHeight)
{
    using namespace fw::ui;
    setTitle(QStringLiteral("View Chart"));
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    setCloseBox(true);

    cvChart = add<Canvas>(QStringLiteral("cvChart"), 20, 14, 585, 358);
    cvChart->setLocks(true, true, true, true);
    cvChart->Paint = [this](Graphics &g) { cvChart_Paint(g); };
    cvChart->MouseWheel = [this](int x, int y, int dx, int dy) { return cvChart_MouseWheel(x, y, dx, dy); };

    vScroll = add<ScrollBar>(QStringLiteral("vScroll"), 617, 14, 16, 358);
    vScroll->setLocks(false, true, true, true);
    vScroll->setMaximum(100);
    vScroll->setLineStep(1);
    vScroll->setPageStep(20);
    vScroll->setLiveScroll(false);
    vScroll->ValueChanged = [this] { cvChart->invalidate(); };

    cmdClose = add<PushButton>(QStringLiteral("cmdClose"), 553, 384, 80, 20);
    cmdClose->setCaption(QStringLiteral("Close"));
    cmdClose->setCancel(true);
    cmdClose->setLocks(false, false, true, true);
    cmdClose->Action = [this] { close(); };
}

void winHistogram::setRange()
{
    // The rows that do not fit the canvas as it stands, so that a viewer that a lower chart
    // made smaller still lets the whole of a taller one be seen.
    if (m_pic.isNull()) {
        vScroll->setMaximum(0);
        return;
    }
    vScroll->setMaximum(std::max(0, m_pic.height() - cvChart->height()));
}

void winHistogram::setPicBuffer(const fw::ui::Picture &picture)
{
    m_pic = picture;
    setRange();
    vScroll->setValue(0);
    cvChart->invalidate();
}

void winHistogram::cvChart_Paint(fw::ui::Graphics &g)
{
    setRange();
    if (m_pic.isNull())
        return;
    g.drawPicture(m_pic, 0, -vScroll->value());
}

bool winHistogram::cvChart_MouseWheel(int x, int y, int deltaX, int deltaY)
{
    (void)x;
    (void)y;
    (void)deltaX;
    if (vScroll->maximum() <= 0 || !vScroll->visible())
        return true;
    if (vScroll->value() <= 0 && deltaY < 0)
        return false;
    vScroll->setValue(std::clamp<long long>((long long)vScroll->value() + deltaY, 0, vScroll->maximum()));
    return false;
}

void winHistogram::Open()
{
    setRange(); // as its first painting does
    moveToCenter(*this);
}

void winHistogram::Close() { ModGeneral::blnHistogramDisplayed = false; }

// ---- winScreenShot --------------------------------------------------------------------------------

winScreenShot *winScreenShot::instance() { return openOne(g_screenShot); }
winScreenShot *winScreenShot::current() { return openedOne(g_screenShot); }

void winScreenShot::bindShowingFlag(bool *flag)
{
    const bool now = *g_showingFlag;
    g_showingFlag = flag ? flag : &g_ownShowingFlag;
    *g_showingFlag = now;
}

bool winScreenShot::showing() { return *g_showingFlag; }

winScreenShot::winScreenShot() : Window(fw::ui::FrameKind::GlobalFloating, 600, 423)
{
    using namespace fw::ui;
    setTitle(QStringLiteral("untitled"));
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);
    setCloseBox(true);

    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 20, 14, 560, 357);
    Canvas1->setLocks(true, true, true, true);
    Canvas1->Paint = [this](Graphics &g) { Canvas1_Paint(g); };

    cmdClose = add<PushButton>(QStringLiteral("cmdClose"), 500, 383, 80, 20);
    cmdClose->setCaption(QStringLiteral("Close"));
    cmdClose->setCancel(true);
    cmdClose->setLocks(false, false, true, true);
    cmdClose->Action = [this] { close(); };
}

void winScreenShot::Canvas1_Paint(fw::ui::Graphics &g)
{
    g.setForeColor(Qt::white);
    g.fillRect(0, 0, Canvas1->width(), Canvas1->height());
    if (ShowPicture.isNull())
        return;
    g.drawPicture(ShowPicture, 0, 0, Canvas1->width(), Canvas1->height(), 0, 0, ShowPicture.width(),
                  ShowPicture.height());
    if (QuestionDeleted)
        drawDeletedStamp(g, 32, 0.8);
}

void winScreenShot::Open()
{
    refresh();
    Canvas1->invalidate();
    *g_showingFlag = true;
    moveToCenter(*this);
}

void winScreenShot::Close() { *g_showingFlag = false; }

// ---- winHelp ----------------------------------------------------------------------------------------

namespace {
constexpr int kHelpWrap = 400;
constexpr int kHelpMargin = 10;

QFont helpFont() { return fw::ui::Graphics::makeFont(QStringLiteral("Trebuchet MS"), 14, false); }
} // namespace

fw::ui::Picture winHelp::renderText(const QString &text)
{
    const QFont font = helpFont();
    const QFontMetricsF metrics(font);
    double oneLine = 0;
    for (const QString &line : text.split(QLatin1Char('\r')).join(QLatin1Char('\n')).split(QLatin1Char('\n')))
        oneLine = std::max(oneLine, metrics.horizontalAdvance(line));
    const QString wrapped = QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QRectF box = metrics.boundingRect(QRectF(0, 0, kHelpWrap, 1e6), Qt::TextWordWrap, wrapped);
    const int width = int(std::min(oneLine, double(kHelpWrap)) + 2 * kHelpMargin);
    const int height = int(std::ceil(box.height())) + 2 * kHelpMargin;

    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Resources::ThemeColour(QString(), QStringLiteral("LabelText")));
        p.drawText(QRectF(kHelpMargin, kHelpMargin, kHelpWrap, box.height() + 1), Qt::TextWordWrap, wrapped);
    }
    return fw::ui::Picture(image);
}

winHelp::winHelp(const fw::ui::Picture &picture) : Window(fw::ui::FrameKind::PlainBox, 64, 64), image(picture)
{
    setTitle(QStringLiteral("Help"));
    setCloseBox(false);
    setResizable(false);
    widget()->setWindowFlag(Qt::ToolTip, true);
    if (!image.isNull())
        setBounds(left(), top(), image.width(), image.height());
}

winHelp::winHelp(const QString &text) : winHelp(renderText(text)) {}

void winHelp::Activate()
{
    if (!image.isNull())
        setBounds(left(), top(), image.width(), image.height());
}

void winHelp::Paint(fw::ui::Graphics &g)
{
    if (!image.isNull())
        g.drawPicture(image, 0, 0);
}

} // namespace sessionwindow
} // namespace gradebook

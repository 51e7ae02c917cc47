/*
 * Keeps at most one waiting window on offer and animates its dots. The window is held by
 * current(); instance() fills it, existing() only looks, and closeWindow() empties it.
 */
#include "instructor/courses/frmPleaseWait.h"

#include "framework/ui/Controls.h"
#include "instructor/ui/modGraphics.h"

#include <memory>

using namespace fw::ui;

namespace {
std::unique_ptr<frmPleaseWait> &current()
{
    static std::unique_ptr<frmPleaseWait> window;
    return window;
}
} // namespace

frmPleaseWait::frmPleaseWait()
    : FadeWindow(FrameKind::GlobalFloating, 154, 64),
      Timer1(fw::Timer::Mode::Multiple, 500)
{
    setResizable(false);
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);
    StaticText2 = add<Label>(QStringLiteral("StaticText2"), 0, 0, 144, 26);
    StaticText2->setText(QStringLiteral("Please Wait"));
    StaticText2->setTextColor(Qt::black);
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 0, 31, 144, 20);
    StaticText1->setText(QStringLiteral("...."));
    StaticText1->setTextSize(20);
    StaticText1->setTextColor(Qt::black);
    Timer1.setAction([this] { Timer1_Action(); });
    Timer1.setEnabled(true);
}

frmPleaseWait::~frmPleaseWait() { Timer1.setEnabled(false); }

frmPleaseWait &frmPleaseWait::instance()
{
    // A window that was closed by other means still sits in the holder, so it is replaced here
    // rather than returned.
    if (!current() || current()->isClosed())
        current() = Window::create<frmPleaseWait>();
    return *current();
}

frmPleaseWait *frmPleaseWait::existing()
{
    return current() && !current()->isClosed() ? current().get() : nullptr;
}

void frmPleaseWait::closeWindow()
{
    if (!current())
        return;
    // The holder is emptied before the window closes, so existing() already gives null while
    // close() runs. The window itself is destroyed when this function returns.
    std::unique_ptr<frmPleaseWait> window = std::move(current());
    window->Timer1.setEnabled(false);
    if (!window->isClosed())
        window->close();
}

void frmPleaseWait::onOpen() { modGraphics::MoveToCenter(*this); }

void frmPleaseWait::Timer1_Action()
{
    QString dots = StaticText1->text();
    // From the first four dots, 17 ticks lead to 21; the next tick clears the row and leaves one
    // dot.
    if (dots.size() > 20)
        dots.clear();
    StaticText1->setText(dots + QLatin1Char('.'));
}

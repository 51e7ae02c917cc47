#include "instructor/commandbar/frmCommandHelper.h"

#include "framework/ui/Screen.h"
#include "instructor/commandbar/frmCommand.h"
#include "instructor/ui/UIDeclares.h"

#include <QWidget>

namespace {
frmCommandHelper *&openHelper()
{
    static frmCommandHelper *helper = nullptr;
    return helper;
}
} // namespace

frmCommandHelper::frmCommandHelper() : Window(fw::ui::FrameKind::Document, 1, 61)
{
    setTitle(QStringLiteral("Vottle 6"));
    setMinimumSize(0, 0);
    setMaximumSize(32000, 32000);
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);
    setResizable(false);
    setHasBackColor(false);
}

frmCommandHelper &frmCommandHelper::instance()
{
    if (!openHelper())
        openHelper() = Window::createReleased<frmCommandHelper>();
    return *openHelper();
}

frmCommandHelper *frmCommandHelper::existing()
{
    return openHelper();
}

void frmCommandHelper::showOutOfSight()
{
    // Placed, never mapped: a window of its own on the desktop would stand in task bars and
    // window lists (and Alt+Tab) beside the bar. The bar floats above every window itself.
    setTop(fw::ui::screen(0).availableHeight + 1500);
}

void frmCommandHelper::Activate()
{
    frmCommand *bar = frmCommand::existing();
    if (!bar)
        return;
    if (bar->kill)
        close();
    else if (!bar->bDontUpdateUI) {
        // The platform service leaves the order as it is; the bar is raised here.
        WindowExtensions::BringToFront(*bar);
        if (QWidget *w = bar->widget(); w && bar->visible())
            w->raise();
    }
}

void frmCommandHelper::Close()
{
    if (openHelper() == this)
        openHelper() = nullptr;
}

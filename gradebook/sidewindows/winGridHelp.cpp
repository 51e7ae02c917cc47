/*
 * Shows a floating note on how to open a session's summary, and can switch that note off. Both
 * accessor() and existing() work on the shared pointer g_open, so one live window is reused until
 * it closes. The check box takes effect only in cmdClose_Action, which stores the setting and then
 * asks for it to be saved.
 */
#include "gradebook/sidewindows/winGridHelp.h"

#include "gradebook/sidewindows/SideServices.h"

#include "common/ui/modGraphics.h"
#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"

#include <QPointer>

using namespace fw::ui;

namespace gradebook {

namespace {
QPointer<winGridHelp> g_open;
}

winGridHelp::winGridHelp() : Window(FrameKind::GlobalFloating, 510, 145)
{
    setTitle(QStringLiteral("Session Summary Instructions"));
    setResizable(false);
    setZoomBox(false);
    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 16, 12, 474, 57);
    StaticText1->setMultiline(true);
    StaticText1->setText(QStringLiteral("To review and grade your individual sessions, click the session column you want to "
                                        "view. The column highlights. Click the session column again to open the Session "
                                        "Summary window."));
    chkShowAgain = add<CheckBox>(QStringLiteral("chkShowAgain"), 16, 81, 230, 20);
    chkShowAgain->setCaption(QStringLiteral("Don't show this message again."));
    cmdClose = add<PushButton>(QStringLiteral("cmdClose"), 410, 105, 80, 20);
    cmdClose->setCaption(QStringLiteral("Close"));
    cmdClose->Action.connect(this, &winGridHelp::cmdClose_Action);
}

winGridHelp &winGridHelp::accessor()
{
    // A closed window may still exist for a while, so a non-null pointer alone does not mean it
    // can be shown again.
    if (!g_open || g_open->isClosed())
        g_open = Window::createReleased<winGridHelp>();
    return *g_open;
}

winGridHelp *winGridHelp::existing() { return g_open && !g_open->isClosed() ? g_open.data() : nullptr; }

void winGridHelp::cmdClose_Action()
{
    if (chkShowAgain->value()) {
        // The value is set before saving so that the save includes it. Each callback is tested on
        // its own, so one may be absent without stopping the other, and the window closes in
        // either case.
        if (sideServices().setSetting)
            sideServices().setSetting(QStringLiteral("ShowSessionSummaryHelp"), QStringLiteral("False"));
        if (sideServices().saveSettings)
            sideServices().saveSettings();
    }
    close();
}

void winGridHelp::Open() { modGraphics::MoveToCenter(*this); }

} // namespace gradebook

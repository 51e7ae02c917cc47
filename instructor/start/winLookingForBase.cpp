#include "instructor/start/winLookingForBase.h"

#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"

using namespace fw::ui;

winLookingForBase::winLookingForBase() : Window(FrameKind::GlobalFloating, 320, 76)
{
    setTitle(QStringLiteral("Looking for the Base..."));
    setResizable(false);
    setCloseBox(false);
    setMinimizeBox(false);
    setZoomBox(false);
    lblText = add<Label>(QStringLiteral("lblText"), 20, 12, 280, 20);
    lblText->setText(QStringLiteral("Looking for the base station"));
    lblNote = add<Label>(QStringLiteral("lblNote"), 20, 40, 250, 20);
    lblNote->setText(QStringLiteral("Setting it up takes a few seconds."));
    add<ProgressWheel>(QStringLiteral("ProgressWheel1"), 284, 42, 16, 16);
}

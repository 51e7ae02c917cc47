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
    lblText = add<Label>(QStringLiteral("lblText"), 20, 12, 280, 36);
    lblText->setMultiline(true);
    lblText->setText(QStringLiteral("Looking for the base station and setting it up. This takes a few seconds."));
    lblDots = add<Label>(QStringLiteral("lblDots"), 20, 50, 200, 16);
    add<ProgressWheel>(QStringLiteral("ProgressWheel1"), 284, 50, 16, 16);
}

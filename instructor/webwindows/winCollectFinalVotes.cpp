/*
 * Lays out a small floating notice, one text and a progress wheel, entirely in the constructor.
 */
#include "instructor/webwindows/winCollectFinalVotes.h"

#include "framework/ui/Controls.h"
#include "framework/ui/FormControls.h"

using namespace fw::ui;

winCollectFinalVotes::winCollectFinalVotes() : Window(FrameKind::GlobalFloating, 294, 70)
{
    setTitle(QStringLiteral("Closing Session..."));
    setResizable(false);
    // With no close box the user cannot dismiss the notice from its frame while votes are being
    // collected.
    setCloseBox(false);
    setZoomBox(false);
    Label *text = add<Label>(QStringLiteral("StaticText1"), 20, 14, 254, 36);
    text->setMultiline(true);
    text->setText(QStringLiteral("Verifying all votes are recorded before closing session."));
    add<ProgressWheel>(QStringLiteral("ProgressWheel1"), 258, 45, 16, 16);
}

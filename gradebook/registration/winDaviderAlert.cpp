/*
 * Runs a small prompt for one ID and records whether it was accepted. OK and Cancel both end in
 * hide(), so the caller tells them apart through answer(), which depends on m_accepted and on the
 * field, and must call it while the prompt still exists.
 */
#include "gradebook/registration/winDaviderAlert.h"

#include "common/ui/DialogUtils.h"
#include "common/ui/Resources.h"

#include "framework/core/Text.h"

using namespace fw::ui;

namespace gradebook {

winDaviderAlert::winDaviderAlert(std::function<void(const QString &)> showHelp)
    : Window(FrameKind::MovableModal, 335, 120), m_showHelp(std::move(showHelp))
{
    setTitle(QStringLiteral("Add Davider ID"));
    setCloseBox(true);
    setResizable(false);
    setMinimizeBox(false);
    setZoomBox(false);

    StaticText1 = add<Label>(QStringLiteral("StaticText1"), 20, 14, 131, 20);
    StaticText1->setText(QStringLiteral("Add new Davider ID:"));
    txtDaviderId = add<TextField>(QStringLiteral("txtDaviderId"), 20, 46, 295, 22);
    // A limit on length only; no key filter is set, so letters outside an ID can be typed and
    // reach the caller.
    txtDaviderId->setLimitText(12);
    cmdOk = add<PushButton>(QStringLiteral("cmdOk"), 143, 82, 80, 20);
    cmdOk->setCaption(QStringLiteral("OK"));
    cmdOk->setDefault(true);
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 235, 82, 80, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    Canvas1 = add<Canvas>(QStringLiteral("Canvas1"), 20, 81, 22, 22);
    Canvas1->setBackdrop(Picture::named(QStringLiteral("help2_22.png")));
    Canvas1->setLocks(true, false, false, true);

    cmdOk->Action.connect(this, &winDaviderAlert::cmdOk_Action);
    cmdCancel->Action.connect(this, &winDaviderAlert::cmdCancel_Action);
    Canvas1->MouseDown.connect(this, &winDaviderAlert::Canvas1_MouseDown);
    Canvas1->MouseEnter.connect(this, &winDaviderAlert::Canvas1_MouseEnter);
    Canvas1->MouseExit.connect(this, &winDaviderAlert::Canvas1_MouseExit);
}

// A blank text keeps the prompt open with the focus back in the field. Trimming serves this test
// alone: " 1A2B" is accepted and handed back with its leading space.
void winDaviderAlert::cmdOk_Action()
{
    if (fw::trim(txtDaviderId->text()).isEmpty()) {
        DialogUtils::MsgBox(QStringLiteral("Please enter a valid clicker id"));
        txtDaviderId->setFocus();
        return;
    }
    // Set before hide(), so that answer() already returns the text when the caller regains
    // control.
    m_accepted = true;
    hide();
}

// Resetting m_accepted matters if the same prompt is shown again after an earlier OK; the flag
// would otherwise still be true.
void winDaviderAlert::cmdCancel_Action()
{
    txtDaviderId->setText(QString());
    m_accepted = false;
    hide();
}

bool winDaviderAlert::Canvas1_MouseDown(int, int)
{
    if (m_showHelp)
        m_showHelp(QStringLiteral("frmSummary"));
    return false;
}

void winDaviderAlert::Canvas1_MouseEnter()
{
    Canvas1->setMouseCursor(MouseCursor::Finger);
    Canvas1->invalidate();
}

void winDaviderAlert::Canvas1_MouseExit()
{
    Canvas1->setMouseCursor(MouseCursor::Arrow);
    Canvas1->invalidate();
}

} // namespace gradebook

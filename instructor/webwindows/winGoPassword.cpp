/*
 * Prompts for one password in a small modal window and hands it back through ask(). The
 * constructor wires both buttons to end in close(); what they leave in answer is the result, which
 * ask() reads once the modal call has returned. Only OK fills answer, so closing in another way
 * gives none.
 */
#include "instructor/webwindows/winGoPassword.h"

#include "framework/core/Text.h"
#include "framework/ui/Controls.h"

using namespace fw::ui;

winGoPassword::winGoPassword(const QString &email, bool kept) : Window(FrameKind::MovableModal, 420, 150)
{
    setTitle(QStringLiteral("Vottle GO Password"));
    setResizable(false);
    setZoomBox(false);
    setMinimizeBox(false);
    lblPrompt = add<Label>(QStringLiteral("lblPrompt"), 20, 14, 380, 20);
    lblPrompt->setText(QStringLiteral("Password for %1:").arg(fw::trim(email)));
    txtPwd = add<TextField>(QStringLiteral("txtPwd"), 20, 40, 380, 22);
    txtPwd->setPassword(true);
    lblNote = add<Label>(QStringLiteral("lblNote"), 20, 70, 380, 36);
    lblNote->setMultiline(true);
    lblNote->setText(kept ? QStringLiteral("Vottle keeps it in this computer's secret store.")
                          : QStringLiteral("This computer does not keep your Vottle GO password: Vottle holds it until it quits."));
    cmdOK = add<PushButton>(QStringLiteral("cmdOK"), 320, 114, 80, 20);
    cmdOK->setCaption(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = add<PushButton>(QStringLiteral("cmdCancel"), 228, 114, 80, 20);
    cmdCancel->setCaption(QStringLiteral("Cancel"));
    cmdCancel->setCancel(true);
    cmdOK->Action = [this] {
        // Trimming serves only to detect a blank entry, which keeps the window open. The answer
        // itself is taken untrimmed, so " ab " keeps both its spaces.
        if (fw::trim(txtPwd->text()).isEmpty()) {
            txtPwd->setFocus();
            return;
        }
        answer = txtPwd->text();
        close();
    };
    cmdCancel->Action = [this] {
        answer.reset();
        close();
    };
}

std::optional<QString> winGoPassword::ask(const QString &email, bool kept)
{
    winGoPassword window(email, kept);
    window.txtPwd->setFocus();
    // Over the window that needed it (the settings window floats above the others): a
    // prompt left behind it could not be answered.
    Window *front = Window::frontmost();
    // The prompt must not be made modal within itself, nor within a hidden window, so in those
    // cases it is shown modal on its own.
    if (front && front != &window && front->visible())
        window.showModalWithin(front);
    else
        window.showModal();
    return window.answer;
}

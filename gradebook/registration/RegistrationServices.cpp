/*
 * Puts a two-button question to the teacher and centres a window on screen 0; a set
 * showMessageResult answers in place of the dialog.
 */
#include "gradebook/registration/RegistrationServices.h"

#include "framework/ui/MessageDialog.h"
#include "framework/ui/Screen.h"

namespace gradebook {

int RegistrationServices::ask(fw::ui::Window *parent, const QString &message, const QString &title,
                              const QString &explanation, const QString &cancelCaption,
                              const QString &actionCaption) const
{
    // The replacement gets the texts untrimmed, and its number is returned as it is.
    if (showMessageResult)
        return showMessageResult(parent, message, title, explanation, cancelCaption, actionCaption);
    fw::ui::MessageDialog d;
    d.title = title.trimmed();
    d.message = message.trimmed();
    d.explanation = explanation.trimmed();
    d.icon = fw::ui::MessageDialog::Icon::Question;
    d.actionButton.caption = actionCaption.trimmed();
    d.cancelButton = {cancelCaption.trimmed(), true, false, true};
    // 1 only for the action button; whatever else ends the dialog gives 0.
    return d.showModalWithin(parent) == &d.actionButton ? 1 : 0;
}

void moveToCenter(fw::ui::Window &window)
{
    const fw::ui::ScreenInfo s = fw::ui::screen(0);
    // A 166 high window on a 1080 high screen with top 0 gets int(540 - 83) = 457.
    window.setTop(s.top + int(s.height / 2.0 - window.height() / 2.0));
    window.setLeft(s.left + int(s.width / 2.0 - window.width() / 2.0));
}

} // namespace gradebook

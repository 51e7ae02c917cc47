#pragma once
// The framework's message dialog: a title, a message (the prominent text), an explanation
// (smaller text below), an icon and three buttons (action, cancel, alternate action).
// Shown modally within a parent window or application-modal. Texts are plain, never markup,
// and can be selected and copied.
#include <QFont>
#include <functional>
#include <QString>

namespace fw::ui {

class Window;

struct MessageDialogButton {
    QString caption;
    bool visible = false;
    bool isDefault = false;
    bool cancel = false;
};

class MessageDialog {
public:
    enum class Icon { Note = 0, Caution = 1, Stop = 2, Question = 3 };

    MessageDialog();

    QString title;
    QString message;
    QString explanation;
    Icon icon = Icon::Note;
    MessageDialogButton actionButton;    // "OK", visible, default
    MessageDialogButton cancelButton;    // "Cancel", hidden, pressed by Escape
    MessageDialogButton alternateButton; // hidden

    // Shows the dialog and returns the button that closed it, or nullptr when none did.
    MessageDialogButton *showModal();
    MessageDialogButton *showModalWithin(Window *parent);
    // Closes the dialog while it is shown, as if no button closed it (its show returns
    // nullptr); nothing when it is not shown.
    void close();

    // The least width of a box whose title bar shows `title` whole in `font` (the window
    // manager cuts a title that does not fit, and adds its buttons beside it).
    static int widthForTitle(const QString &title, const QFont &font);

private:
    MessageDialogButton *run(Window *parent);
    std::function<void()> m_close; // while shown
};

} // namespace fw::ui

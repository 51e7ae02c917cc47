#pragma once
// "Vottle GO Password": asks the teacher for the web answering account's password when this
// computer keeps none yet. OK with a password typed gives it; Cancel, Escape or the close box
// give none. kept: the caller keeps what it gives in the secret store; else for the run only,
// and the window says so.
#include "framework/ui/Window.h"

#include <QString>

#include <optional>

namespace fw::ui {
class Label;
class PushButton;
class TextField;
}

class winGoPassword : public fw::ui::Window {
    Q_OBJECT
public:
    winGoPassword(const QString &email, bool kept);

    // Shows the window modally (over the window in front) and gives what was typed.
    static std::optional<QString> ask(const QString &email, bool kept);

    fw::ui::Label *lblPrompt = nullptr;
    fw::ui::Label *lblNote = nullptr;
    fw::ui::TextField *txtPwd = nullptr;
    fw::ui::PushButton *cmdOK = nullptr;
    fw::ui::PushButton *cmdCancel = nullptr;

    std::optional<QString> answer;
};

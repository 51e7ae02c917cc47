#pragma once
// "Add Davider ID": the prompt in which the teacher types one remote ID for a student. It
// only collects the text: OK refuses a blank text, Cancel and the close box hand back an
// empty text. The caller checks the ID once the prompt has gone.
#include "framework/ui/Controls.h"
#include "framework/ui/Window.h"

#include <functional>

namespace gradebook {

class winDaviderAlert : public fw::ui::Window
{
    Q_OBJECT
public:
    explicit winDaviderAlert(std::function<void(const QString &)> showHelp = {});

    fw::ui::Label *StaticText1 = nullptr;
    fw::ui::TextField *txtDaviderId = nullptr;
    fw::ui::PushButton *cmdOk = nullptr;
    fw::ui::PushButton *cmdCancel = nullptr;
    fw::ui::Canvas *Canvas1 = nullptr;

    void cmdOk_Action();
    void cmdCancel_Action();
    bool Canvas1_MouseDown(int x, int y);
    void Canvas1_MouseEnter();
    void Canvas1_MouseExit();

    // The text for the caller: the field's text after OK; empty after Cancel or any other
    // close (the window manager's close box included).
    QString answer() const { return m_accepted ? txtDaviderId->text() : QString(); }

private:
    std::function<void(const QString &)> m_showHelp;
    bool m_accepted = false;
};

} // namespace gradebook

#pragma once
// "Session Summary Instructions": how to reach a session's detail from the grade grid, with a
// box that stops the window from showing again for this course (ShowSessionSummaryHelp =
// "False", written on Close only). One window at a time (accessor()).
#include "framework/ui/Window.h"

namespace fw::ui {
class CheckBox;
class Label;
class PushButton;
} // namespace fw::ui

namespace gradebook {

class winGridHelp : public fw::ui::Window {
    Q_OBJECT
public:
    winGridHelp();
    static winGridHelp &accessor();
    static winGridHelp *existing();

    fw::ui::Label *StaticText1;
    fw::ui::CheckBox *chkShowAgain;
    fw::ui::PushButton *cmdClose;

    void cmdClose_Action();

protected:
    void Open() override;
};

} // namespace gradebook

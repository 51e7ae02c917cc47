#pragma once
// "Student Login Status": a table headed for the students' web logins (number, names, status,
// login and logout times) and a Close button, opened by the command bar's "Log" command. The
// table has no source of rows yet, so it shows its headings over an empty list. One instance
// at a time (instance()); each opening after a close starts afresh.
#include "framework/rt/Thread.h"
#include "framework/rt/Timer.h"
#include "framework/ui/Window.h"

namespace fw::ui {
class ListBox;
class PushButton;
}

class winLoginStatus : public fw::ui::Window {
    Q_OBJECT
public:
    winLoginStatus();
    ~winLoginStatus() override;

    // The open window, or a new one (it deletes itself once closed).
    static winLoginStatus *instance();
    static winLoginStatus *existing();
    // The command bar's "Log": shows the window modally, the bar kept from coming to the
    // front (its flag cleared meanwhile, set again after).
    static void showFromBar(bool &bringToFront);

    fw::ui::ListBox *lstLoginStatus;
    fw::ui::PushButton *cmdClose;
    // Kept as the window has them: the timer ticks every second with nothing to do, and the
    // thread is never started.
    fw::Timer tmrLoginStatus;
    fw::Thread thLoginStatus;

    void cmdClose_Action();

protected:
    void Open() override;
};

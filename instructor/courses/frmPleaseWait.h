#pragma once
// "Please Wait": a small floating window with a row of dots that grows by one every half
// second, shown while the program waits for the web polling service. One at a time: the
// first use opens it, later uses return the same window until it is closed.
#include "instructor/ui/FadeWindow.h"

#include "framework/rt/Timer.h"

namespace fw::ui {
class Label;
}

class frmPleaseWait : public FadeWindow {
    Q_OBJECT
public:
    frmPleaseWait();
    ~frmPleaseWait() override;

    // The open window, created (and opened) when none is.
    static frmPleaseWait &instance();
    static frmPleaseWait *existing();
    // Closes and discards the open window, if any.
    static void closeWindow();

    fw::ui::Label *StaticText2;
    fw::ui::Label *StaticText1;
    fw::Timer Timer1;

    void Timer1_Action();

protected:
    void onOpen() override;
};

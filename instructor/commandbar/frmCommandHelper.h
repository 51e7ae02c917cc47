#pragma once
// The command bar's companion: a titled window kept with the bar and never shown (a mapped
// window would be a stray entry of task bars and window lists). Activating it brings the bar
// to the front; once the bar is being killed it closes itself.
#include "framework/ui/Window.h"

class frmCommandHelper : public fw::ui::Window {
    Q_OBJECT
public:
    frmCommandHelper();
    // The one companion, made on first use; nullptr once closed until made again.
    static frmCommandHelper &instance();
    static frmCommandHelper *existing();
    // Placed below the screens; never shown.
    void showOutOfSight();

protected:
    void Activate() override;
    void Close() override;
};

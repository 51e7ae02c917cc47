#pragma once
// The command bar's companion: an ordinary titled window that stands in the task bar for the
// bar (which floats and takes no focus) and is kept out of sight. Activating it brings the bar
// to the front; once the bar is being killed it closes itself.
#include "framework/ui/Window.h"

class frmCommandHelper : public fw::ui::Window {
    Q_OBJECT
public:
    frmCommandHelper();
    // The one companion, made on first use; nullptr once closed until made again.
    static frmCommandHelper &instance();
    static frmCommandHelper *existing();
    // Shown below the screens, out of sight.
    void showOutOfSight();

protected:
    void Activate() override;
    void Close() override;
};

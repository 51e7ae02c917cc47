#pragma once
// The instructor program's default menu bar: Edit and Help. It only builds the items; the
// window in front handles the Help items by name (fw::ui::MenuHandlers), the Edit items go
// to the focused text field and "Quit" quits.
#include "framework/ui/MenuBar.h"

class MenuBar1 : public fw::ui::MenuBar {
public:
    MenuBar1();
    // The one instance, created on first use.
    static MenuBar1 &instance();

private:
    void EditMenu();
    void mnuHelp();
};

#pragma once
// The gradebook's shared menu bar: the Edit menu and the Help menu. The windows handle the
// items by name.
#include "framework/ui/MenuBar.h"

namespace gradebook {

class MenuBar1 : public fw::ui::MenuBar
{
public:
    static MenuBar1 &instance();

private:
    MenuBar1();
    void EditMenu();
    void mnuHelp();
};

} // namespace gradebook

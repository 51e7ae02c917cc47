#pragma once
// The standard menus of the programs' menu bars, with their names, captions and shortcuts:
// the Edit menu (Undo, Cut, Copy, Paste, Delete, Select All, and Quit for programs without a
// File menu) and the sync programs' File menu (Quit).
#include "framework/ui/MenuBar.h"

#include <memory>

namespace StandardMenus {

std::unique_ptr<fw::ui::MenuItem> EditMenu(bool withQuit = true);
std::unique_ptr<fw::ui::MenuItem> FileMenu();

} // namespace StandardMenus

#pragma once
// The Edit menu both programs put on their menu bars: Undo, Cut, Copy, Paste, Delete,
// Select All and Quit, with their names, captions and shortcuts.
#include "framework/ui/MenuBar.h"

#include <memory>

namespace StandardMenus {

std::unique_ptr<fw::ui::MenuItem> EditMenu();

} // namespace StandardMenus

#pragma once
// What the course windows share: their help, and the guide items of the Help menu.
#include "framework/ui/MenuBar.h"

#include <QString>

namespace fw::ui {
class Window;
}

namespace CourseWindows {

// Opens a help topic (the program's help service; nothing without one).
void openHelp(const QString &topic);
// "Quick Start Guide", "User Guide" and "Online Support" while the window is in front.
void bindGuideItems(fw::ui::MenuHandlers &window);

// Places a course dialog at the chooser's recorded corner, else centres it on the main screen.
void placeCourseDialog(fw::ui::Window &window);

} // namespace CourseWindows

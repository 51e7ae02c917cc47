#pragma once
// What the course windows share: their help, and the guide items of the Help menu.
#include "framework/ui/MenuBar.h"

#include <QString>

namespace fw::ui {
class Canvas;
class Label;
class PushButton;
class TextField;
class Window;
}

namespace CourseWindows {

// Opens a help topic (the program's help service; nothing without one).
void openHelp(const QString &topic);
// "Quick Start Guide", "User Guide" and "Online Support" while the window is in front.
void bindGuideItems(fw::ui::MenuHandlers &window);

// The layout that the New Course and Edit Course dialogs share: heading, introduction, the
// name, number and section fields with their limits, the help icon (help topic
// "winCreateFolder" on a click or a key), the two buttons, the focus order, the guide and help
// items and the menu bar. Each dialog wires its own key filter and buttons.
struct CourseDialogControls {
    fw::ui::Label *heading, *intro, *nameLabel, *numberLabel, *sectionLabel;
    fw::ui::TextField *name, *number, *section;
    fw::ui::Canvas *help;
    fw::ui::PushButton *save, *cancel;
};
CourseDialogControls buildCourseDialogControls(fw::ui::Window &window, const QString &heading,
                                               const QString &saveCaption, int fieldLeft, int fieldWidth);
template <class W>
CourseDialogControls buildCourseDialog(W &window, const QString &heading, const QString &saveCaption, int fieldLeft,
                                       int fieldWidth)
{
    CourseDialogControls c = buildCourseDialogControls(window, heading, saveCaption, fieldLeft, fieldWidth);
    bindGuideItems(window);
    window.onMenu(QStringLiteral("mnuVottleHelp"), [] {
        openHelp(QStringLiteral("winCreateFolder"));
        return true;
    });
    return c;
}
// Places a course dialog at the chooser's recorded corner, else centres it on the main screen.
void placeCourseDialog(fw::ui::Window &window);

} // namespace CourseWindows

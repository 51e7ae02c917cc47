#pragma once
// The window that stands for the open course until the start window takes its place.
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"
#include "instructor/app/App.h"

#include <functional>

// The window behind the course choice while the program runs: the chosen course and the
// loaded plug-ins.
class winCourseOpen : public fw::ui::Window, public fw::ui::MenuHandlers {
    Q_OBJECT
public:
    winCourseOpen(const QString &courseName, const QStringList &plugins);
    // One line on the base station: looking for it, found, or not found.
    void setBaseStatus(const QString &text);
    fw::ui::Label *lblCourse;
    fw::ui::Label *lblPlugins;
    fw::ui::Label *lblBase;
    // "Start class": opens the command bar on the course (set by the program).
    fw::ui::PushButton *btnStartClass;
    std::function<void()> onStartClass;
};

#pragma once
// The start window's menu bar: File, Edit, Session, Question, Course, Self-Paced Polling and
// Help. It only builds the items; the start window answers them by name, and "Quit" quits
// when nobody handles it.
#include "framework/ui/MenuBar.h"

class MenuBarWelcomeScreen : public fw::ui::MenuBar {
public:
    MenuBarWelcomeScreen();
    // The one instance, created on first use.
    static MenuBarWelcomeScreen &instance();

    // The bar as a whole (its root item's enabled flag).
    bool enabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

private:
    void FileMenu();
    void EditMenu();
    void SessionMenu();
    void QuestionMenu();
    void CourseMenu();
    void SelfPacedPollingMenu();
    void HelpMenu();

    // Appends an item to the menu of the given name, found among the bar's menus.
    void addItem(const QString &menu, const QString &name, const QString &caption, const QString &shortcut = {},
                 fw::ui::MenuItem::Kind kind = fw::ui::MenuItem::Kind::Item);
    void addMenu(const QString &name, const QString &caption);

    bool enabled_ = true;
};

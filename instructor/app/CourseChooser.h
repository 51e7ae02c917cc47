#pragma once
// The course choice at start-up. App::Event_Open calls App::Services::chooseCourse; until
// the full course chooser takes that place, the program installs this plain one, which
// lists the folders of "Classes" and starts the selected one.
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"
#include "instructor/app/App.h"

namespace fw::ui {
class ListBox;
class PushButton;
class Label;
}

class winCourseList : public fw::ui::Window, public fw::ui::MenuHandlers {
    Q_OBJECT
public:
    explicit winCourseList(const fw::FolderItem &classes);

    // The course folders of "Classes", in name order (hidden folders left out).
    static QList<fw::FolderItem> courseFolders(const fw::FolderItem &classes);

    fw::ui::ListBox *lstCourses;
    fw::ui::PushButton *cmdStart;
    fw::ui::PushButton *cmdExit;
    fw::ui::Label *lblTitle;

    CourseChoice choice;

protected:
    void Close() override;

private:
    void cmdStart_Action();
    void cmdExit_Action();
    void lstCourses_Change();
    QList<fw::FolderItem> folders_;
    bool started_ = false;
};

// Shows the plain course list modally and answers the choice.
CourseChoice chooseCourseFromList();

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
};

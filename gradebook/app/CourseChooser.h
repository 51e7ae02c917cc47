#pragma once
// The gradebook's course chooser: the course folders of "Classes" (the same folder as the
// instructor program's), the one remembered in "Options.csv" chosen first; Start opens the
// chosen course, Exit (or closing the window) ends the program. The choice is remembered as
// line 1 of "Options.csv" ("SelectedClass"), where the sync program looks for the course.
#include "framework/io/FolderItem.h"
#include "framework/ui/Controls.h"
#include "framework/ui/Window.h"

namespace gradebook {

class CourseChooser : public fw::ui::Window
{
    Q_OBJECT
public:
    CourseChooser();

    // The course folder chosen with Start; null otherwise.
    fw::FolderItem selectedFolder;
    // Exit pressed, or the window closed without Start.
    bool blnQuitApp = true;

    fw::ui::ListBox *lstClasses = nullptr;
    fw::ui::PushButton *cmdStart = nullptr;
    fw::ui::PushButton *cmdExit = nullptr;

    // The course names of "Classes", in name order.
    static QStringList courseNames(const fw::FolderItem &classes);
    // The course remembered in "Options.csv" ("" when none).
    static QString rememberedCourse(const fw::FolderItem &classes);
    // Remembers the course as line 1 of "Options.csv", keeping its other lines.
    static fw::IoStatus rememberCourse(const fw::FolderItem &classes, const QString &name);

private:
    void cmdStart_Action();
};

// The course named on the command line ("--course <name>"), "" when none.
QString courseArgument(const QStringList &arguments);

// The course folder of "Classes" that a name given by the teacher means: its folder name
// ("Physics-101") or the name the programs show for it, "CourseName" of its "Config.csv"
// ("Physics 101"); both without regard to case and surrounding blanks, the folder name
// first. When nothing matches, or several courses show the name, folder is null and
// problem says so.
struct NamedCourse
{
    fw::FolderItem folder;
    QString problem;
};
NamedCourse findCourse(const fw::FolderItem &classes, const QString &name);

} // namespace gradebook

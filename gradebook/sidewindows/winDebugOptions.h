#pragma once
// Scorva's course chooser, "Welcome to Scorva": the course folders of "Classes" with the web
// mark, the course chosen last ("Options.csv") preselected, the texts in the language of
// that course, Choose and Exit; it finishes the restart after a roster download by the sync
// program ("restart.socket"). It creates no course.
//
// After the window has closed the opener reads selectedFolder (null: no course) and
// blnQuitApp (true ends the program). Every close writes "Options.csv"; a failed write is
// logged and the program goes on. The restart marker while no row is selected is deleted and
// the chooser stays open for the teacher's choice.
#include "common/base/CourseOptions.h"
#include "framework/io/FolderItem.h"
#include "framework/rt/Timer.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"

#include <optional>

namespace fw::ui {
class Canvas;
class Graphics;
class Label;
class ListBox;
class PushButton;
} // namespace fw::ui

namespace gradebook {

class winDebugOptions : public fw::ui::Window, public fw::ui::MenuHandlers {
    Q_OBJECT
public:
    static inline const QString helpTopic = QStringLiteral("winDebugOptions_Scorva");

    winDebugOptions();
    ~winDebugOptions() override;

    bool blnQuitApp = true;
    fw::FolderItem selectedFolder;

    fw::FolderItem classesFolder();
    fw::FolderItem debugOptionsFile() { return classesFolder().child(CourseOptions::fileName); }
    fw::Dictionary &optionDict();
    void loadClasses();
    void doLanguageSettings();

    fw::ui::Label *StaticText1, *StaticText2;
    fw::ui::Canvas *Canvas1, *canHelp;
    fw::ui::ListBox *lstClasses;
    fw::ui::PushButton *cmdStart, *CmdExit;
    fw::Timer Timer1;

    void lstClasses_Change();
    void lstClasses_DoubleClick();
    bool lstClasses_KeyDown(const QString &key);
    bool lstClasses_CellBackgroundPaint(fw::ui::Graphics &g, int row, int column);
    void cmdStart_Action();
    void CmdExit_Action();
    void Timer1_Action();

protected:
    void Open() override;
    void Close() override;
    bool KeyDown(const QString &key) override;

private:
    CourseOptions &options();
    std::optional<CourseOptions> mOptions;
};

// The start-up's choice: a new chooser shown modally; none when the program is to end, else
// the chosen course folder (a null item: no course, the program's own folder stays the root).
std::optional<fw::FolderItem> chooseCourseWithChooser();

} // namespace gradebook

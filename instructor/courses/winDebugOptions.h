#pragma once
// The course chooser, "Welcome to Vottle": lists the course folders of "Classes" (with the
// web mark "  (*)" for a web-enabled course), makes the selected course the current one,
// and creates, edits and deletes courses. Shown modally at start-up (a fresh window) and by
// the start window (the shared instance); the caption of cmdExit tells the two apart:
// "E&xit" at start-up, "C&ancel" when the start window reopened it to change the course.
//
// The chooser acts on the folder held in a row's tag, never on a folder name rebuilt from
// the row's text. "Options.csv" in "Classes" remembers the last chosen course.
#include "common/base/CourseOptions.h"
#include "common/ui/CourseList.h"
#include "framework/core/Dictionary.h"
#include "framework/io/FolderItem.h"
#include "framework/ui/MenuBar.h"
#include "framework/ui/Window.h"
#include "instructor/app/App.h"

#include <functional>
#include <memory>
#include <optional>

namespace fw::ui {
class Canvas;
class Label;
class ListBox;
class PushButton;
}
class HelpButton;

class winDebugOptions : public fw::ui::Window, public fw::ui::MenuHandlers {
    Q_OBJECT
public:
    winDebugOptions();
    ~winDebugOptions() override;

    static inline const QString placeholderText = QStringLiteral("[Click the New button to create a new course.]");
    static inline const QString webMark = CourseList::webMark;

    // The shared instance (created, and so opened, on first use) and whether one exists.
    static winDebugOptions &instance();
    static winDebugOptions *existingInstance();
    // Forgets the session record's cached course folders (Lecture::Reset); set by the part
    // of the program that owns the session record.
    static std::function<void()> &resetSessionFolders();

    bool bCloseOnNew = false;
    bool bFireNew = false;
    bool blnQuitNow = false;
    QString ChangeClassOriginal;
    fw::FolderItem selectedFolder;
    bool startingApp() const { return blnStartAppNow; }
    // Shows the chooser modally until it closes. The chooser hides itself while New and the
    // web answering window ask their questions (which ends a modal run), so one run is not
    // enough: whoever shows it modally uses this.
    void runModal();

    // The contents of "Options.csv", read on first use.
    fw::Dictionary &optionDict();

    fw::ui::ListBox *lstClasses;
    fw::ui::PushButton *cmdStart, *cmdNew, *cmdExit, *cmdNetvottle, *cmdJoinCourse, *PushButton1, *cmdDeleteCourse,
        *cmdEdit;
    fw::ui::Label *StaticText1, *StaticText2, *StaticText3;
    fw::ui::Canvas *Canvas1, *Canvas3;
    HelpButton *Canvas2;

    // "Classes", made when missing; `made` receives the making's failure, if any.
    fw::FolderItem classesFolder(fw::IoStatus *made = nullptr);
    fw::FolderItem debugOptionsFile();
    void CheckDisableButtons();
    void loadClasses(const QString &courseName);
    void NewCourse();
    void SaveLastSelectedClass();

    // The course name of a row's text: every "(*)" removed, trimmed.
    static QString courseNameOf(const QString &rowText);
    // The course folder in the selected row's tag (a null item for the placeholder or none).
    fw::FolderItem selectedRowFolder() const;

    void lstClasses_Change();
    void lstClasses_DoubleClick();
    bool lstClasses_CellBackgroundPaint(fw::ui::Graphics &g, int row, int column);
    bool lstClasses_KeyDown(const QString &key);
    void cmdStart_Action();
    void cmdNew_Action();
    void cmdExit_Action();
    void cmdNetvottle_Action();
    void cmdJoinCourse_Action();
    void Canvas2_Action();
    void cmdDeleteCourse_Action();
    void cmdEdit_Action();

    bool CancelClose(bool appQuitting) override;

protected:
    void Open() override;
    void Activate() override;
    void Close() override;
    bool KeyDown(const QString &key) override;
    void Resized() override;

private:
    void handleChoose_Push();
    void showHelp();
    void storeStartWindowPosition();
    // Moves the course's own entry into "DeletedClasses"; the reason when it could not.
    std::optional<QString> moveToDeleted(const fw::FolderItem &course, fw::FolderItem &moved);
    void switchWebAnsweringOff(const fw::FolderItem &course);

    bool blnStartAppNow = false;
    CourseOptions &options();
    std::optional<CourseOptions> mOptions;
};

// The start-up choice: a fresh chooser, shown modally; what it leaves behind.
CourseChoice chooseCourseAtStartUp();

#pragma once
// The "Edit Course" dialog: splits a course folder's name into course name, number and
// section, keeps refused characters out of the fields, and on Save renames the course folder
// (and, for a web course, the course on the web polling service). The opener reads cName
// (the new folder name, "" when nothing was renamed) and cancel, then closes the dialog.
//
// The rename never replaces an entry and is checked: when the folder cannot be renamed the
// dialog stays open with cName unchanged, and a rename already made on the service is
// undone.
#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"
#include "instructor/courses/CourseDialog.h"

class winEditFolder : public CourseDialog {
    Q_OBJECT
public:
    winEditFolder();

    fw::FolderItem fClsFldr;
    QString originalName;
    bool cancel = false;

    // Stores the "Classes" folder and the folder name and fills the three fields.
    void Load(const fw::FolderItem &classes, const QString &name);
    // The key filter: true refuses the key.
    static bool HandleKeyPress(const QString &key);
    static bool handleSpecialChars(QString &text);
    // Removes every refused character from the field (its lost-focus cleanup).
    static QString cleanedFieldText(const QString &text);

    void cmdCreate_Action();
    void cmdCancel_Action();

    // Renames a folder without ever replacing an entry of the new name.
    static fw::IoStatus renameFolder(const fw::FolderItem &folder, const QString &newName);

private:
    // After the folder's rename: its "CourseName" setting and the open course follow.
    static void followRename(const fw::FolderItem &before, const fw::FolderItem &after, const QString &oldName,
                             const QString &newName);
    void showMessage(const QString &message, const QString &explanation = {});
};

// The opener's side: a new dialog loaded with the folder and name, shown modally; the
// new folder name ("" when nothing was renamed).
QString editCourseFolder(const fw::FolderItem &classes, const QString &courseName);

#pragma once
// The course list of the programs' course choosers: one row per course folder in "Classes",
// its text the folder's name followed by the web mark ("  (*)") when the course has web
// answering on, the folder itself in the tag of the row's first cell, sorted ascending by
// text without regard to case (equal texts keep their order); and the list's type-ahead.
//
// Listed: real folders whose names do not begin with "." and hold no double quote, CR or LF
// (such a name could not be written back to "Options.csv" as one field). What counts as
// web answering is the program's: a profile's test of the course's settings file.
#include "framework/io/FolderItem.h"

#include <QString>
#include <functional>
#include <vector>

namespace fw::ui {
class ListBox;
}

namespace CourseList {

inline const QString webMark = QStringLiteral("  (*)");

struct Profile {
    // Whether the settings file ("config.csv" in the course's "SessionData") turns web
    // answering on; none: never.
    std::function<bool(const fw::FolderItem &settingsFile)> webAnswering;
};

struct Row {
    QString text;
    fw::FolderItem folder;
};

bool isListableName(const QString &name);
// The rows for the course folders of "Classes", sorted.
std::vector<Row> courseRows(const fw::FolderItem &classes, const Profile &profile);
// Replaces the list's rows with these in one step (text, and the folder as the first cell's tag).
void fill(fw::ui::ListBox &list, const std::vector<Row> &rows);
// The index of the row whose folder is named so (case-blind), or -1.
int rowNamed(const std::vector<Row> &rows, const QString &folderName);
// The folder in a row's tag (a null item for none).
fw::FolderItem rowFolder(const fw::ui::ListBox &list, int row);
// Type-ahead: a key that is not blank selects the first row from the top whose text begins
// with it (case-blind) and scrolls that row to the top; true when a row matched.
bool typeAhead(fw::ui::ListBox &list, const QString &key);

} // namespace CourseList

#pragma once
// The course named on the command line ("--course <name>"), which opens without the chooser.
#include "framework/io/FolderItem.h"

#include <QStringList>

namespace gradebook {

// The name after "--course", "" when none.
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

// Remembers the course in "Options.csv" as the chooser does; with `tell`, a failed write is
// told as the chooser tells it (the sync program would otherwise work on the course
// remembered before).
bool rememberCourse(const fw::FolderItem &classes, const QString &folderName, bool tell = false);

} // namespace gradebook

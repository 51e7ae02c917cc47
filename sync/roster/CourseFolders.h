// Where the current course lies: the course chosen last in the course chooser, named on the
// first line of "Classes/Options.csv" under the base folder (names matched case-blind).
#pragma once

#include "framework/io/FolderItem.h"

#include <QString>

namespace pontivo {

namespace ModDataUpload {
// The second field of the first line of "Options.csv", with every "(*)" removed, trimmed;
// still in its double quotes when it has them. "" when the file is missing or unreadable,
// the line is blank or has no second field.
QString GetOptions(const fw::FolderItem &baseFolder);
} // namespace ModDataUpload

// The chosen course's folder name: GetOptions without its double quotes, trimmed again.
QString courseFolderName(const fw::FolderItem &baseFolder);
// The chosen course's folder in "Classes", or the base folder when there is none: no
// "Classes", no "Options.csv", no folder of that name, or a name that is not a plain child
// name ("/", ".." and the like never leave "Classes"), or an entry that is a symbolic link
// (which could lead outside "Classes").
fw::FolderItem courseFolder(const fw::FolderItem &baseFolder);
// "SessionData" in the course folder, created when missing.
fw::FolderItem CheckSessionDataFolder(const fw::FolderItem &baseFolder);
// "BB80" when the course's "Config.csv" has a "CMS" line whose value is BB80; "BB70" otherwise.
QString GetConfigCmsType(const fw::FolderItem &baseFolder);

} // namespace pontivo

// The folders the programs use.
//
// installRoot()     the program folder: the four programs and their "Resources" sit
//                   together there (build/bin in the build tree, bin under an install
//                   prefix). It is the folder of the running executable; CLASSROOM_ROOT never
//                   moves it. A test that lays out a program folder of its own names it with
//                   setInstallRoot().
// resourcesFolder() "Resources" in the install root.
// dataFolder()      the teacher's own data, kept apart from the program so that a new build
//                   or a new install leaves it alone: the folder named by CLASSROOM_ROOT when
//                   it is set, else "$XDG_DATA_HOME/classroom" (XDG_DATA_HOME defaults to
//                   ~/.local/share). It holds "Classes" (one folder per course, and
//                   "Options.csv") and "DeletedClasses". Not created here.
// tempFolder()      the system's temporary folder ($TMPDIR, else /tmp).
// runtimeFolder()   a folder private to the user (mode 0700) for marker files and lock files:
//                   "$XDG_RUNTIME_DIR/classroom"; without a usable $XDG_RUNTIME_DIR,
//                   "classroom-<uid>" in the temporary folder, and when that is taken by
//                   someone else or not private, "~/.cache/classroom/runtime". Created on
//                   first use; an existing folder is used only when it is a real folder (not
//                   a link) owned by the user, and its mode is set to 0700.
// logFolder()       "$XDG_STATE_HOME/classroom/Logs" (XDG_STATE_HOME defaults to
//                   ~/.local/state); not created here.
#pragma once

#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

namespace fw::places {

inline constexpr const char *rootVariable = "CLASSROOM_ROOT";
inline constexpr const char *suiteFolderName = "classroom";

FolderItem installRoot();
FolderItem resourcesFolder();   // installRoot()/Resources (see above)
// Tests: the program folder that installRoot() gives from now on; a null item goes back to
// the executable's folder.
void setInstallRoot(const FolderItem &folder);
FolderItem dataFolder();
FolderItem classesFolder();        // dataFolder()/Classes
FolderItem deletedClassesFolder(); // dataFolder()/DeletedClasses
FolderItem executableFolder();  // the running program's folder, whatever CLASSROOM_ROOT says
FolderItem tempFolder();
IoResult<FolderItem> runtimeFolder();
FolderItem logFolder();
FolderItem homeFolder();

} // namespace fw::places

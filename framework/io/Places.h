// The folders the programs use.
//
// installRoot()     the folder that holds the programs, "Resources" and "Classes": the folder
//                   of the running executable, or the folder named by the environment
//                   variable CLASSROOM_ROOT when it is set (tests point it at a temporary
//                   folder).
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
FolderItem resourcesFolder();   // installRoot()/Resources
FolderItem classesFolder();     // installRoot()/Classes
FolderItem executableFolder();  // the running program's folder, whatever CLASSROOM_ROOT says
FolderItem tempFolder();
IoResult<FolderItem> runtimeFolder();
FolderItem logFolder();
FolderItem homeFolder();

} // namespace fw::places

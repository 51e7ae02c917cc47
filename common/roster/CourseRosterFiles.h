#pragma once
// The roster files of the Desire2Learn and Canvas course systems as both programs find and
// read them: the file in the course folder (found without regard to case) and its raw text.
#include "framework/io/FolderItem.h"

#include <QString>

namespace D2L {

// "gradesexport.csv" in the course folder (it need not exist).
fw::FolderItem RosterFile(const fw::FolderItem &courseFolder);
// The file's whole text with the white space around it removed, read as it stands (no
// byte-order mark looked for); "" when the file is missing or cannot be read.
QString ReadD2LRoster(const fw::FolderItem &file);

} // namespace D2L

namespace modCanvas {

// "roster_canvas.csv" in the course folder (it need not exist).
fw::FolderItem RosterFile(const fw::FolderItem &courseFolder);
// As D2L::ReadD2LRoster.
QString readCanvasRoster(const fw::FolderItem &file);

} // namespace modCanvas

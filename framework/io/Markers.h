// Marker files: empty files in the user's runtime folder (fw::places::runtimeFolder(), mode
// 0700) by which the programs signal each other ("restart.socket", ...). Only the user can
// create, plant or remove them there.
//
// create()  removes any old item of that name (file or link) and creates a new empty file
//           (mode 0600) exclusively, never following a link.
// exists()  true when a regular file of that name is there (a link or a folder is not a
//           marker).
// remove()  removes it; success also when there was none.
// The name must be a plain file name (no "/", not "." or "..").
#pragma once

#include "framework/io/IoResult.h"

#include <QString>

namespace fw::markers {

[[nodiscard]] IoStatus create(const QString &name);
bool exists(const QString &name);
IoStatus remove(const QString &name);

} // namespace fw::markers

// File operations that never take a name that is in use.
//
// renameNoReplace   moves an entry (file, folder or link, never followed) to a new name on
//                   the same file system in one step, and fails with EEXIST when the new
//                   name is taken, even by an empty folder; across file systems it fails
//                   with EXDEV (nothing is copied, nothing deleted).
// writeBytesIfFree  writes a whole new file under a name that is free: the bytes are written
//                   to an unnamed file in the target's folder and the name is given to it
//                   only when complete, so a reader never sees part of it, a failed write
//                   leaves nothing behind, and a name taken meanwhile fails with EEXIST
//                   and is left untouched.
#pragma once

#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

#include <QByteArrayView>

namespace fw {

[[nodiscard]] IoStatus renameNoReplace(const FolderItem &from, const FolderItem &to);
[[nodiscard]] IoStatus writeBytesIfFree(const FolderItem &file, QByteArrayView bytes, WriteOptions options = {});

} // namespace fw

#pragma once
// The course's "Sandbox" folder: the one folder whose files event scripts reach.
//
// A name reaches a file directly in the Sandbox folder only: names that are empty, ".", "..",
// or hold "/" or NUL are missing. No symbolic link is followed, dangling or not: neither a
// "Sandbox" that is a link nor a file in it that is one. A file with a second name (a hard
// link, perhaps to a file outside) is refused as well. Only regular files are read or
// written: a FIFO, a device or a socket under a name is refused without waiting on it, as a
// missing file (reads give nothing, writes do nothing and report false).
#include "framework/io/FolderItem.h"
#include "framework/io/SafeFolder.h"

#include <QByteArray>
#include <QString>

namespace instructor::Sandbox {

// The Sandbox folder of a course folder, made (0700) when missing; a null item when it cannot
// be made or is not a real folder.
fw::FolderItem folder(const fw::FolderItem &courseFolder);
// The same, opened for the file calls below (not open when null above).
fw::SafeFolder open(const fw::FolderItem &courseFolder);
// Appends bytes to a file of the Sandbox (created 0600). False when the name is not a plain
// name, the file is a link or not a regular file, or cannot be opened.
bool append(const fw::FolderItem &courseFolder, const QString &name, const QByteArray &bytes);
// Replaces a file of the Sandbox as a whole (created 0600); false when refused or not written.
bool replace(const fw::FolderItem &courseFolder, const QString &name, const QByteArray &bytes);

// A script's file name reduced to its last part after ":", "/" and "\\" in turn; the empty
// text when what is left is "", "." or ".." (such a name names no file).
QString reducedName(const QString &name);
// The bytes of a file from a byte offset to its end, read whole or not at all: empty when
// missing, a link, not a regular file or unreadable, and tooLarge (nothing read) when they are
// more than maxBytes.
struct ReadResult {
    QByteArray bytes;
    bool tooLarge = false;
};
ReadResult read(const fw::FolderItem &courseFolder, const QString &name, qint64 start, qint64 maxBytes);
// The length of a file; 0 when missing, a link or not a regular file.
qint64 size(const fw::FolderItem &courseFolder, const QString &name);
// Deletes a regular file (a link or anything else is left alone).
void remove(const fw::FolderItem &courseFolder, const QString &name);

} // namespace instructor::Sandbox

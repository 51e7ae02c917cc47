// Low-level helpers that the file functions and the streams of this module share.
#pragma once

#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace fw::detail {

// The path as the system calls take it (the file-name encoding of the locale).
inline QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// Writes every byte to the open descriptor, resuming after interruptions and short writes;
// a failure names the path.
IoStatus writeAll(int fd, QByteArrayView bytes, const QString &path);

// Opens the file for writing in place: O_WRONLY | O_CREAT | O_CLOEXEC and the given flags,
// with the options' permissions for a new file, after the faults planted for tests and, when
// asked, after creating the folders above it. The open descriptor, which the caller closes.
IoResult<int> openForWriting(const FolderItem &file, int flags, const WriteOptions &options);

} // namespace fw::detail

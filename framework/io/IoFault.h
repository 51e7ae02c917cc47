// Failures on demand, for tests: tests run as root, where permissions stop nothing, so a
// test that needs a file that cannot be read or written says so here. While a ScopedIoFault
// lives, readBytes() (and every reader built on it: TextInputStream, readText) fails for the
// path with the given error, and writes of the path (writeBytes, writeText, appendBytes,
// AtomicFile, TextOutputStream, a move onto it) fail the same way without touching the file;
// a MakeFolder fault makes FolderItem::createFolder fail for a folder not there yet (as a full
// disk does); a Remove fault makes FolderItem::remove (and removeRecursively) fail for the
// path, as a read-only file system does (a full disk still removes files).
// A fault on a folder applies to everything below it.
#pragma once

#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

#include <cerrno>

namespace fw {

enum class IoFault { Read, Write, MakeFolder, Remove };

class ScopedIoFault
{
public:
    ScopedIoFault(const FolderItem &item, IoFault kind, int code = EACCES);
    ~ScopedIoFault();
    ScopedIoFault(const ScopedIoFault &) = delete;
    ScopedIoFault &operator=(const ScopedIoFault &) = delete;

private:
    int m_id;
};

// The failure planted for a path, or success (used by the file functions).
IoStatus injectedFault(const QString &path, IoFault kind);

} // namespace fw

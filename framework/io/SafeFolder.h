// A folder whose files are reached without following links, for folders that someone else may
// have filled (a course folder handed over, a scripts' sandbox).
//
// The folder is opened once as a descriptor (itself never through a link) and its entries are
// reached relative to it by plain names (no "/", not "." or ".."). An entry that is a link,
// dangling or not, or anything but a regular file (a FIFO, a device, a socket, a folder) is
// refused, and refused before it is opened for use: its type is looked at without following
// it, and the open that follows neither follows a link nor waits (a FIFO with no writer, a
// device), and checks once more that what it opened is the regular file it looked at.
// A regular file with more than one name (a hard link, which may share its content with a file
// outside the folder) is refused in the same way for reading, sizing, appending and replacing;
// removing it only drops the folder's name for it and is allowed.
// Replacing a file writes a new file in the same folder and renames it over the name, so a
// link planted under the name is never written through.
#pragma once

#include "framework/io/IoResult.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace fw {

class SafeFolder
{
public:
    SafeFolder() = default;
    ~SafeFolder();
    SafeFolder(SafeFolder &&other) noexcept;
    SafeFolder &operator=(SafeFolder &&other) noexcept;
    SafeFolder(const SafeFolder &) = delete;
    SafeFolder &operator=(const SafeFolder &) = delete;

    // The folder `name` directly inside the folder at parentPath (which may itself be reached
    // through links: it is the caller's). With create, a missing folder is made with `mode`.
    // Not open when it is missing, a link, not a folder, or cannot be opened.
    static SafeFolder openChild(const QString &parentPath, const QString &name, bool create, mode_t mode = 0700);

    bool isOpen() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }

    // Whether the name is one entry of a folder: not empty, no "/" or NUL, not "." or "..".
    static bool isPlainName(const QString &name);

    // The length of a regular file; -1 when it is missing, a link, not a regular file or the
    // name is not plain.
    qint64 fileSize(const QString &name) const;
    // The bytes of a regular file from `start`, at most maxBytes of them. Fails when the file
    // is missing, a link or not a regular file.
    IoResult<QByteArray> readFile(const QString &name, qint64 start, qint64 maxBytes) const;
    // The bytes of a regular file from `start` to its end (its length when opened), read whole:
    // fails with the code EFBIG, nothing read, when they are more than maxBytes.
    IoResult<QByteArray> readFileWhole(const QString &name, qint64 start, qint64 maxBytes) const;
    // Appends to a regular file, made with `mode` when missing.
    IoStatus appendFile(const QString &name, QByteArrayView bytes, mode_t mode = 0600) const;
    // Replaces a regular file as a whole (or makes it) with `mode`; a name held by a link or
    // anything else than a regular file is refused and left as it is.
    IoStatus replaceFile(const QString &name, QByteArrayView bytes, mode_t mode = 0600) const;
    // Deletes a regular file; a link or anything else is left alone. Deleting a missing file
    // succeeds.
    IoStatus removeFile(const QString &name) const;

    // A regular file of the folder opened with `flags` (O_RDONLY, O_WRONLY | O_APPEND, ...;
    // O_CREAT makes it with `mode` when missing), as a descriptor the caller closes; -1 with
    // errno set when refused (ELOOP for a link, EMLINK for a file of several names, EINVAL for
    // anything not a regular file or a name that is not plain).
    int openFile(const QString &name, int flags, mode_t mode = 0600) const;

private:
    IoResult<QByteArray> read(const QString &name, qint64 start, qint64 maxBytes, bool whole) const;
    int m_fd = -1;
    QString m_path;
};

} // namespace fw

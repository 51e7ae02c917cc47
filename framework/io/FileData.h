// Whole files as bytes, and atomic replacement.
//
// Every whole-file write goes through AtomicFile: the data is written to a new temporary
// file in the target's folder, flushed and synced to disk, and renamed over the target. On
// any failure the target is left as it was, the temporary file is removed, and the error is
// returned to the caller. A target that is a symbolic link is replaced where the link points.
// A large file being replaced is held open through the rename and let go after the folder's
// sync on a thread of its own, where its blocks are freed, not in the caller's rename.
//
// Files and folders that the framework creates are private to the user: a new file is 0600
// and a new folder 0700 (less the umask), since what the programs keep (student IDs, grades,
// settings that hold secrets) is nobody else's business; a replaced file keeps its own mode.
//
// The temporary file is named ".<target name>.tmp-<process id>-<random hex>" and locked
// (flock) while it is written. A save that was killed leaves it behind; the first write of a
// run into a folder removes those leftovers: files of that pattern that nobody holds locked
// and whose process is gone (or, the process id being in use again, that are older than ten
// minutes). Nothing else in the folder is touched.
#pragma once

#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"
#include "framework/io/TextCodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace fw {

struct WriteOptions
{
    // Permission bits of the new file. -1: those of the file being replaced, or 0600 (less
    // the umask) for a new file.
    int permissions = -1;
    // Creates missing folders above the file first.
    bool createParents = false;
};

class AtomicFile
{
public:
    explicit AtomicFile(FolderItem target, WriteOptions options = {});
    ~AtomicFile(); // discards the temporary file unless committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file.
    IoStatus open();
    bool isOpen() const { return m_fd >= 0; }
    // Appends bytes to the temporary file. After a failed write the file can only be
    // cancelled; commit() returns the first error.
    IoStatus write(QByteArrayView bytes);
    // Asks the disk to take what is written so far (it does so by itself every megabyte), so
    // that commit() has less left to wait for.
    void writeOut();
    // Syncs and renames the temporary file over the target.
    [[nodiscard]] IoStatus commit();
    // Removes the temporary file; the target stays as it was.
    void cancel();

    const FolderItem &target() const { return m_target; }
    // The temporary file's path while open ("" otherwise).
    const QString &temporaryPath() const { return m_tempPath; }

private:
    FolderItem m_target;
    WriteOptions m_options;
    QString m_realTarget;
    QString m_tempPath;
    int m_fd = -1;
    IoStatus m_error;
    qint64 m_written = 0;    // bytes written so far
    qint64 m_writtenOut = 0; // of which the disk was asked to take
    bool m_holdReplaced = false; // the file replaced is large enough to be let go afterwards
};

// The whole content of a file. Fails (with no partial data) when the file is missing, is a
// folder or no plain file (a FIFO in its place fails at once), or cannot be read to its end.
IoResult<QByteArray> readBytes(const FolderItem &file);
// Replaces the file's content atomically.
[[nodiscard]] IoStatus writeBytes(const FolderItem &file, QByteArrayView bytes, WriteOptions options = {});
// The first pieces of bytes still being made, handed on in order.
using BytePieces = std::function<void(QByteArrayView)>;
// Replaces the file's content atomically with the bytes `make` returns, left in `bytes`. The
// pieces `make` hands on before it returns (in order, they begin its bytes) go to the disk
// while the rest are made. The bytes are made even when the file cannot be opened: making
// them may do more than make them.
//
// With `held`, the bytes the file holds now (as just read): nothing goes to the disk while
// the bytes made are the same as those, and bytes the same to the end are not written at all
// (success, the file untouched), so that a save with nothing new to write needs no room.
[[nodiscard]] IoStatus writeBytesWhileMade(const FolderItem &file, const std::function<QByteArray(const BytePieces &)> &make,
                                           QByteArray &bytes, std::optional<QByteArrayView> held = std::nullopt);
// Whether the file holds exactly these bytes now (false when it holds others, is no plain
// file or cannot be read).
bool holdsBytes(const FolderItem &file, QByteArrayView bytes);
// Appends to the file, creating it when it does not exist.
[[nodiscard]] IoStatus appendBytes(const FolderItem &file, QByteArrayView bytes, WriteOptions options = {});

// The file's text, decoded by its byte-order mark (byte-faithful UTF-8 when it has none).
IoResult<QString> readText(const FolderItem &file);
// Replaces the file's content with the text in UTF-8 without a mark (atomically). Line ends
// are written as they are in the text.
[[nodiscard]] IoStatus writeText(const FolderItem &file, QStringView text, WriteOptions options = {});

} // namespace fw

// Files that several programs replace, each from the copy it read.
//
// A program that writes such a file back keeps the version it last read or wrote
// (FileVersion: a 128-bit digest and the length of the bytes, or "missing"). Before it writes, it takes the lock of
// the folder the file belongs to (FolderLock), reads the file as it stands and compares: the
// same version, and its own copy may go; another one, and it applies its own change to what it
// finds instead. The lock is held only around that read-check-write, so that two programs'
// saves cannot interleave.
//
// FolderLock is an flock() on a lock file in the folder (kLockFileName). The file exists only
// while a holder has it: the holder removes it before letting go, and a taker checks that
// the file it locked is still the one under the name, so the removal races with no one. A
// holder that is killed leaves the file behind but no lock (the system drops the locks of a
// dead process); the next taker locks it and removes it in turn. The lock is re-entrant in a
// process: a save that saves another file of the same folder does not wait for itself.
// A lock file that is no plain file (a link, a FIFO, a folder) or that another holder keeps
// past the wait leaves the lock not held: the caller goes on without it (the version check
// still stands) rather than lose the save.
#pragma once

#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>

namespace fw {

class FileVersion
{
public:
    FileVersion() = default; // unknown: nothing read or written yet
    static FileVersion of(QByteArrayView bytes);
    static FileVersion missing();

    bool isKnown() const { return m_state != State::Unknown; }
    bool isMissing() const { return m_state == State::Missing; }
    bool operator==(const FileVersion &other) const = default;

private:
    enum class State { Unknown, Missing, Present };
    State m_state = State::Unknown;
    QByteArray m_digest;
};

// A file as it stands now: its bytes and version when it could be read, missing when it does
// not exist; any other failure in status (the version is then unknown).
struct FileNow
{
    IoStatus status;
    QByteArray bytes;
    FileVersion version;
    bool exists() const { return version.isKnown() && !version.isMissing(); }
    // Whether the file is known to be another version than `held` (a version never known
    // stands for a file that was missing); false when it could not be read.
    bool changedFrom(const FileVersion &held) const
    {
        return version.isKnown() && version != (held.isKnown() ? held : FileVersion::missing());
    }
};
FileNow readFileNow(const FolderItem &file);

class FolderLock
{
public:
    static constexpr const char *kLockFileName = ".save.lock";
    static constexpr std::chrono::milliseconds kDefaultWait{5000};

    explicit FolderLock(const FolderItem &folder, std::chrono::milliseconds wait = kDefaultWait);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    bool isHeld() const { return m_held; }
    // Why the lock is not held (success while it is).
    const IoStatus &status() const { return m_status; }

    // While one lives, the locks taken on its thread share one wait: each waits at most until
    // its deadline (the first one's wait from when it began), so a save of many files waits
    // for a lock held elsewhere at most once in all, and not once per file. An inner one
    // keeps the outer deadline; a cooperative thread that runs on the same thread meanwhile
    // (the save yields between files) shares it too, and so may wait less, never more.
    class SharedWait
    {
    public:
        explicit SharedWait(std::chrono::milliseconds wait = kDefaultWait);
        ~SharedWait();
        SharedWait(const SharedWait &) = delete;
        SharedWait &operator=(const SharedWait &) = delete;

    private:
        bool m_outer = false;
    };

private:
    QString m_key;
    bool m_held = false;
    IoStatus m_status;
};

} // namespace fw

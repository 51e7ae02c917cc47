// A mutex shared by the processes of one user, by name.
//
// The lock is an flock() on the file "<name>.lock" in the user's runtime folder
// (fw::places::runtimeFolder(), mode 0700), with characters other than letters, digits, "-",
// "." and "_" percent-encoded in the file name. The lock belongs to the object: a second
// object of the same name cannot enter it, in this process or another, until the first
// leaves it, is destroyed, or its process ends (the system drops the lock of a dead process;
// a stale lock file holds nothing). Programs started from this one do not inherit it.
#pragma once

#include "framework/io/IoResult.h"

#include <QString>

namespace fw {

class NamedMutex
{
public:
    explicit NamedMutex(QString name);
    ~NamedMutex(); // leaves
    NamedMutex(const NamedMutex &) = delete;
    NamedMutex &operator=(const NamedMutex &) = delete;

    const QString &name() const { return m_name; }
    // Takes the mutex without waiting; true when this object holds it now (also when it
    // already did).
    bool tryEnter();
    // Takes the mutex, waiting as long as another holder keeps it. False only when the lock
    // file cannot be used (see status()).
    bool enter();
    // Gives the mutex up (nothing when not held).
    void leave();
    bool isHeld() const { return m_fd >= 0; }

    // Why the last tryEnter()/enter() failed for a reason other than another holder.
    const IoStatus &status() const { return m_status; }

    // The file name used for a mutex name.
    static QString lockFileName(const QString &name);

private:
    bool take(bool wait);

    QString m_name;
    int m_fd = -1;
    IoStatus m_status;
};

} // namespace fw

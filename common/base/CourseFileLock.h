// The save lock of a course: every program that writes a file the course's programs share
// (a session's files, "RemoteID.csv", the roster, the course's settings) holds it around the
// read-check-write of that save (fw::FolderLock, fw::FileVersion), and only there.
#pragma once

#include "framework/io/SharedFile.h"

namespace CourseFileLock {

// The course folder a file belongs to: the folder above "SessionData" for a file inside it
// (a session file, "RemoteID.csv", "Config.csv"), else the file's own folder (the roster).
fw::FolderItem courseFolderOf(const fw::FolderItem &file);

// Holds the lock of the course that keeps the file while it lives.
class Lock
{
public:
    explicit Lock(const fw::FolderItem &file) : m_lock(courseFolderOf(file)) {}
    bool isHeld() const { return m_lock.isHeld(); }

private:
    fw::FolderLock m_lock;
};

} // namespace CourseFileLock

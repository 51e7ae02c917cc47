/*
 * Climbs one level from a file, or two when the first is "SessionData" and has a folder above it.
 */
#include "common/base/CourseFileLock.h"

#include "framework/core/Text.h"

namespace CourseFileLock {

fw::FolderItem courseFolderOf(const fw::FolderItem &file)
{
    const fw::FolderItem folder = file.parent();
    if (!folder.isNull() && fw::equals(folder.name(), QStringLiteral("SessionData")) && !folder.parent().isNull())
        return folder.parent();
    return folder;
}

} // namespace CourseFileLock

#include "common/roster/CourseRosterFiles.h"

#include "common/roster/StudentRoster.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/TextCodec.h"

namespace D2L {

fw::FolderItem RosterFile(const fw::FolderItem &courseFolder)
{
    return courseFolder.child(StudentRoster::rosterFileName(StudentRoster::Desire2Learn));
}

QString ReadD2LRoster(const fw::FolderItem &file)
{
    if (file.isNull() || !file.isFile())
        return QString();
    const fw::IoResult<QByteArray> bytes = fw::readBytes(file);
    return bytes.ok() ? fw::trim(fw::decodeUtf8(bytes.value())) : QString();
}

} // namespace D2L

namespace modCanvas {

fw::FolderItem RosterFile(const fw::FolderItem &courseFolder)
{
    return courseFolder.child(StudentRoster::rosterFileName(StudentRoster::Canvas));
}

QString readCanvasRoster(const fw::FolderItem &file) { return D2L::ReadD2LRoster(file); }

} // namespace modCanvas

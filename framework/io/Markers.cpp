/*
 * Turns a marker name into a native path in the runtime folder and works on it with plain system
 * calls; the presence of the file is the whole signal. The three public functions all go through
 * markerPath(), which reports a bad name or an unusable runtime folder before any marker is
 * touched.
 */
#include "framework/io/Markers.h"

#include "framework/io/FolderItem.h"
#include "framework/io/Places.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::markers {

namespace {

IoResult<QByteArray> markerPath(const QString &name)
{
    if (!FolderItem::isPlainName(name) || name.contains(u'/'))
        return IoStatus::failure(EINVAL, QStringLiteral("not a plain marker name: ") + name);
    auto folder = places::runtimeFolder();
    if (!folder)
        return folder.status();
    return QFile::encodeName(folder->path() + u'/' + name);
}

} // namespace

IoStatus create(const QString &name)
{
    const auto path = markerPath(name);
    if (!path)
        return path.status();
    const QString shown = QFile::decodeName(path.value());
    // unlink() drops a link itself, not its target, and ENOENT only means there was no old marker.
    // A folder of that name ends create() here.
    if (::unlink(path->constData()) != 0 && errno != ENOENT)
        return IoStatus::fromErrno(errno, QStringLiteral("Could not remove"), shown);
    // O_EXCL fails with EEXIST when the name is filled again after the unlink.
    const int fd = ::open(path->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return IoStatus::fromErrno(errno, QStringLiteral("Could not create"), shown);
    ::close(fd);
    return IoStatus::success();
}

bool exists(const QString &name)
{
    const auto path = markerPath(name);
    struct stat st {};
    return path && ::lstat(path->constData(), &st) == 0 && S_ISREG(st.st_mode);
}

IoStatus remove(const QString &name)
{
    const auto path = markerPath(name);
    if (!path)
        return path.status();
    if (::unlink(path->constData()) != 0 && errno != ENOENT)
        return IoStatus::fromErrno(errno, QStringLiteral("Could not remove"), QFile::decodeName(path.value()));
    return IoStatus::success();
}

} // namespace fw::markers

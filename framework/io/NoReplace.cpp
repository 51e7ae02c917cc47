/*
 * Gives a name to an entry or to new bytes by letting the kernel test that the name is free and
 * take it in one call, so nothing can slip in between. renameNoReplace() uses renameat2() and
 * falls back to link() plus unlink() for anything but a folder. writeBytesIfFree() fills an
 * unnamed file and links it into place, or creates the file with O_EXCL where unnamed files are
 * not supported. Both ask injectedFault() before they change the disk.
 */
#include "framework/io/NoReplace.h"

#include "framework/io/FdIo.h"
#include "framework/io/IoFault.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

using detail::nativePath;

IoStatus renameNoReplace(const FolderItem &from, const FolderItem &to)
{
    if (from.isNull() || to.isNull())
        return IoStatus::failure(EINVAL, QStringLiteral("Cannot move: no item"));
    if (IoStatus s = injectedFault(from.path(), IoFault::Write); !s)
        return s;
    // A move changes both names, so a write fault on either end stops it.
    if (IoStatus s = injectedFault(to.path(), IoFault::Write); !s)
        return s;
    if (::renameat2(AT_FDCWD, nativePath(from.path()).constData(), AT_FDCWD, nativePath(to.path()).constData(),
                    RENAME_NOREPLACE)
        == 0)
        return {};
    // Saved at once, because the calls below may overwrite errno and the last line still reports
    // the rename's own error.
    const int code = errno;
    // File systems without the no-replace rename: a folder is refused rather than renamed
    // with a window in which an entry of the new name could be replaced.
    if (code == EINVAL || code == ENOSYS) {
        struct stat st {};
        if (::lstat(nativePath(from.path()).constData(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            // link() never replaces; the old name is removed only once the new one stands.
            if (::link(nativePath(from.path()).constData(), nativePath(to.path()).constData()) != 0)
                return IoStatus::fromErrno(errno, QStringLiteral("Cannot move to"), to.path());
            ::unlink(nativePath(from.path()).constData());
            return {};
        }
    }
    return IoStatus::fromErrno(code, QStringLiteral("Cannot move to"), to.path());
}

IoStatus writeBytesIfFree(const FolderItem &file, QByteArrayView bytes, WriteOptions options)
{
    if (file.isNull())
        return IoStatus::failure(EINVAL, QStringLiteral("Cannot write: no file"));
    if (IoStatus s = injectedFault(file.path(), IoFault::Write); !s)
        return s;
    const FolderItem folder = file.parent();
    if (options.createParents && !folder.isNull() && !folder.exists()) {
        if (IoStatus s = folder.createFolder(true); !s)
            return s;
    }
    // With no permissions asked for (a negative value) the file gets 0666 less the umask.
    const mode_t mode = mode_t(options.permissions >= 0 ? options.permissions : 0666);
    int fd = ::open(nativePath(folder.path()).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        // These three errors can mean that O_TMPFILE is not supported. Others, such as EACCES or
        // ENOSPC, would hit the fallback as well and end the call here.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), file.path());
        // No unnamed files here: create the file itself, exclusively, and remove it again
        // when the write fails.
        fd = ::open(nativePath(file.path()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0)
            return IoStatus::fromErrno(errno, QStringLiteral("Cannot create"), file.path());
    }
    IoStatus s = detail::writeAll(fd, bytes, file.path());
    if (s && ::fsync(fd) != 0)
        s = IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), file.path());
    // open() cuts the mode by the umask, so permissions that were asked for are set again: 0666
    // under a umask of 022 would otherwise end as 0644.
    if (s && options.permissions >= 0 && ::fchmod(fd, mode) != 0)
        s = IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), file.path());
    if (s && unnamed) {
        // An unnamed file has no path of its own, so it is linked through its /proc entry;
        // AT_SYMLINK_FOLLOW makes linkat() take the file behind that entry. This comes after the
        // write, the fsync and the fchmod, so the name appears on a finished file.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, nativePath(file.path()).constData(), AT_SYMLINK_FOLLOW) != 0)
            s = IoStatus::fromErrno(errno, QStringLiteral("Cannot create"), file.path());
    }
    // The descriptor is closed on every outcome, but a close error counts only when nothing failed
    // earlier, so the first error is the one reported.
    if (::close(fd) != 0 && s)
        s = IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), file.path());
    // The fallback file has had its name since the open and must be taken away again; an unnamed
    // file that was never linked goes with its descriptor.
    if (!s && !unnamed)
        ::unlink(nativePath(file.path()).constData());
    return s;
}

} // namespace fw

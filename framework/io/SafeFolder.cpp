/*
 * Reaches files relative to a folder descriptor, so once openChild() has succeeded, moving the
 * folder or putting a link in its place does not redirect later calls. Reading and appending go
 * through openFile(), which checks an entry before and after opening it; the other methods look at
 * the entry with fstatat() themselves. m_path only describes the folder in messages and to callers
 * and takes no part in reaching files. A folder never opened, or moved from, holds the descriptor
 * -1 and its file calls fail. openFile() reports through errno, which its callers turn into an
 * IoStatus.
 */
#include "framework/io/SafeFolder.h"

#include "framework/io/FdIo.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

// Closes a descriptor at the end of a scope, keeping errno as it was.
struct FdGuard {
    // A value of -1 means there is nothing to close; replaceFile() sets it back after closing by
    // hand.
    int fd = -1;
    ~FdGuard()
    {
        if (fd >= 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
        }
    }
};

// Lets openFile() refuse in the same way as a failed system call, so its callers read errno in
// both cases.
int failWith(int code)
{
    errno = code;
    return -1;
}

} // namespace

SafeFolder::~SafeFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

SafeFolder::SafeFolder(SafeFolder &&other) noexcept : m_fd(other.m_fd), m_path(std::move(other.m_path))
{
    // Leaves a single owner. Otherwise both destructors would close the same number, which might
    // belong to another file by then.
    other.m_fd = -1;
}

SafeFolder &SafeFolder::operator=(SafeFolder &&other) noexcept
{
    // Without this test, assigning a folder to itself would close the descriptor and then go on
    // using it.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

bool SafeFolder::isPlainName(const QString &name)
{
    // A NUL would end the C string early, and the system would see a shorter name than the one
    // tested here.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

SafeFolder SafeFolder::openChild(const QString &parentPath, const QString &name, bool create, mode_t mode)
{
    // Stays closed on every early return, so the caller learns of a failure through isOpen() and
    // gets no reason with it.
    SafeFolder folder;
    if (parentPath.isEmpty() || !isPlainName(name))
        return folder;
    FdGuard parent{::open(QFile::encodeName(parentPath).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC)};
    if (parent.fd < 0)
        return folder;
    const QByteArray native = QFile::encodeName(name);
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::openat(parent.fd, native.constData(), flags);
    if (fd < 0 && errno == ENOENT && create) {
        // EEXIST means the entry appeared after the first open. The second open uses the same
        // flags, so a link or a file put there is still refused.
        if (::mkdirat(parent.fd, native.constData(), mode) == 0 || errno == EEXIST)
            fd = ::openat(parent.fd, native.constData(), flags);
    }
    if (fd < 0)
        return folder;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return folder;
    }
    folder.m_fd = fd;
    folder.m_path = parentPath + QLatin1Char('/') + name;
    return folder;
}

int SafeFolder::openFile(const QString &name, int flags, mode_t mode) const
{
    if (m_fd < 0)
        return failWith(EBADF);
    if (!isPlainName(name))
        return failWith(EINVAL);
    const QByteArray native = QFile::encodeName(name);
    // What the name holds, not followed: a link or anything but a regular file is never opened.
    struct stat st;
    if (::fstatat(m_fd, native.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode))
            return failWith(ELOOP);
        if (!S_ISREG(st.st_mode))
            return failWith(EINVAL);
        if (st.st_nlink > 1)
            return failWith(EMLINK);
    } else if (errno != ENOENT || !(flags & O_CREAT)) {
        // errno still holds the error of fstatat(). A missing name ends here unless O_CREAT was
        // given, in which case the open below makes the file.
        return -1;
    }
    // Something put in its place meanwhile is still not followed and not waited for.
    const int fd = ::openat(m_fd, native.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    // This look is at the open file, no longer at the name, so a later exchange of the entry
    // cannot change the answer.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failWith(EINVAL);
    }
    if (st.st_nlink > 1) {
        ::close(fd);
        return failWith(EMLINK);
    }
    // O_NONBLOCK was wanted for the open alone. It is cleared so that the caller gets a blocking
    // descriptor, even when its own flags included it.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
        (void)::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

qint64 SafeFolder::fileSize(const QString &name) const
{
    if (m_fd < 0 || !isPlainName(name))
        return -1;
    struct stat st;
    // Refusals give -1, which keeps them apart from an empty file with length 0.
    if (::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
        || st.st_nlink > 1)
        return -1;
    return static_cast<qint64>(st.st_size);
}

IoResult<QByteArray> SafeFolder::readFile(const QString &name, qint64 start, qint64 maxBytes) const
{
    return read(name, start, maxBytes, false);
}

IoResult<QByteArray> SafeFolder::readFileWhole(const QString &name, qint64 start, qint64 maxBytes) const
{
    return read(name, start, maxBytes, true);
}

IoResult<QByteArray> SafeFolder::read(const QString &name, qint64 start, qint64 maxBytes, bool whole) const
{
    const QString path = m_path + QLatin1Char('/') + name;
    FdGuard file{openFile(name, O_RDONLY)};
    if (file.fd < 0)
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot read"), path);
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot read"), path);
    QByteArray out;
    // Tested before any byte is read. With a file of 100 bytes, start 40 and maxBytes 50, 60 bytes
    // remain: the whole read fails with EFBIG, while the plain read returns bytes 40 to 89.
    if (whole && start >= 0 && start < st.st_size && st.st_size - start > maxBytes)
        return IoStatus::fromErrno(EFBIG, QStringLiteral("Cannot read"), path);
    // Having nothing to give is a success with no bytes, as for a start at or past the end; a
    // negative start is treated the same way.
    if (start < 0 || start >= st.st_size || maxBytes <= 0)
        return out;
    if (::lseek(file.fd, static_cast<off_t>(start), SEEK_SET) != static_cast<off_t>(start))
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot read"), path);
    // The length was taken at the open, so bytes appended since then are left out.
    const qint64 want = std::min<qint64>(st.st_size - start, maxBytes);
    out.resize(static_cast<qsizetype>(want));
    qint64 done = 0;
    while (done < want) {
        // One call may return fewer bytes than asked for, so each round continues after those
        // already stored.
        const ssize_t n = ::read(file.fd, out.data() + done, static_cast<size_t>(want - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return IoStatus::fromErrno(errno, QStringLiteral("Cannot read"), path);
        if (n == 0)
            break; // cut short meanwhile
        done += n;
    }
    // Cuts off the part that was never filled when the file shrank during the read.
    out.truncate(static_cast<qsizetype>(done));
    return out;
}

IoStatus SafeFolder::appendFile(const QString &name, QByteArrayView bytes, mode_t mode) const
{
    const QString path = m_path + QLatin1Char('/') + name;
    // O_APPEND moves each write to the current end, even when another writer has added bytes
    // since. The mode counts only when the file is made here, and the umask still cuts it.
    FdGuard file{openFile(name, O_WRONLY | O_APPEND | O_CREAT, mode)};
    if (file.fd < 0)
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), path);
    return detail::writeAll(file.fd, bytes, path);
}

IoStatus SafeFolder::replaceFile(const QString &name, QByteArrayView bytes, mode_t mode) const
{
    const QString path = m_path + QLatin1Char('/') + name;
    if (m_fd < 0)
        return IoStatus::fromErrno(EBADF, QStringLiteral("Cannot write"), path);
    if (!isPlainName(name))
        return IoStatus::fromErrno(EINVAL, QStringLiteral("Cannot write"), path);
    const QByteArray native = QFile::encodeName(name);
    struct stat st;
    if (::fstatat(m_fd, native.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode))
            return IoStatus::fromErrno(S_ISLNK(st.st_mode) ? ELOOP : EINVAL, QStringLiteral("Cannot write"), path);
        if (st.st_nlink > 1)
            return IoStatus::fromErrno(EMLINK, QStringLiteral("Cannot write"), path);
    } else if (errno != ENOENT) {
        // A missing name is no error, since the rename below then creates it.
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), path);
    }
    // The new bytes go to a fresh file of the folder, which takes the name when complete; a
    // link put under the name meanwhile is replaced, never written through.
    QByteArray temporary;
    FdGuard file;
    // Only a name already in use is worth another try with a new random one; any other error ends
    // the loop at once.
    for (int attempt = 0; attempt < 8 && file.fd < 0; ++attempt) {
        // The temporary file is in the same folder as the target, so the rename stays within one
        // folder and happens in one step.
        temporary = ".sf-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
        file.fd = ::openat(m_fd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (file.fd < 0 && errno != EEXIST)
            break;
    }
    if (file.fd < 0)
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), path);
    IoStatus written = detail::writeAll(file.fd, bytes, path);
    // Flushed before the rename, so that the name does not pass to a file whose bytes have not
    // reached the disk.
    if (written.ok() && ::fsync(file.fd) != 0)
        written = IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), path);
    // Closed by hand because a close error must stop the rename. The -1 keeps the guard from
    // closing the number a second time.
    const int closed = ::close(file.fd);
    file.fd = -1;
    if (written.ok() && closed != 0)
        written = IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), path);
    // Readers that open the name get either the old file or the complete new one, and those that
    // have the old one open keep it.
    if (written.ok() && ::renameat(m_fd, temporary.constData(), m_fd, native.constData()) != 0)
        written = IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), path);
    // The old file still holds the name after a failure, so only the temporary one has to go.
    if (!written.ok())
        ::unlinkat(m_fd, temporary.constData(), 0);
    return written;
}

IoStatus SafeFolder::removeFile(const QString &name) const
{
    const QString path = m_path + QLatin1Char('/') + name;
    if (m_fd < 0 || !isPlainName(name))
        return IoStatus::fromErrno(m_fd < 0 ? EBADF : EINVAL, QStringLiteral("Cannot delete"), path);
    const QByteArray native = QFile::encodeName(name);
    struct stat st;
    if (::fstatat(m_fd, native.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? IoStatus() : IoStatus::fromErrno(errno, QStringLiteral("Cannot delete"), path);
    if (!S_ISREG(st.st_mode))
        return IoStatus::fromErrno(S_ISLNK(st.st_mode) ? ELOOP : EINVAL, QStringLiteral("Cannot delete"), path);
    // ENOENT here means the entry vanished after the look above, which is the result the caller
    // wanted.
    if (::unlinkat(m_fd, native.constData(), 0) != 0 && errno != ENOENT)
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot delete"), path);
    return {};
}

} // namespace fw

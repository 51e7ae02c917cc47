#include "framework/io/FileData.h"

#include "framework/io/FdIo.h"
#include "framework/io/IoFault.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

IoStatus detail::writeAll(int fd, QByteArrayView bytes, const QString &path)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), path);
        }
        p += n;
        left -= n;
    }
    return {};
}

namespace {

using detail::nativePath;

// Where a write to the path lands: the file a symbolic link points to (followed to the end).
QString resolveTarget(const QString &path)
{
    QString current = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
        if (current.isEmpty())
            return path;
    }
    return current;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // best effort: the rename is already done
        ::close(fd);
    }
}

} // namespace

IoResult<int> detail::openForWriting(const FolderItem &file, int flags, const WriteOptions &options)
{
    if (IoStatus s = injectedFault(file.path(), IoFault::Write); !s)
        return s;
    if (options.createParents) {
        const FolderItem folder = file.parent();
        if (!folder.isNull() && !folder.exists()) {
            if (IoStatus s = folder.createFolder(true); !s)
                return s;
        }
    }
    const int mode = options.permissions >= 0 ? options.permissions : 0666;
    const int fd = ::open(nativePath(file.path()).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, mode_t(mode));
    if (fd < 0)
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot open"), file.path());
    return fd;
}

AtomicFile::AtomicFile(FolderItem target, WriteOptions options)
    : m_target(std::move(target))
    , m_options(options)
{
}

AtomicFile::~AtomicFile()
{
    cancel();
}

IoStatus AtomicFile::open()
{
    cancel();
    m_error = {};
    if (m_target.isNull())
        return m_error = IoStatus::failure(EINVAL, QStringLiteral("Cannot write: no file"));
    m_realTarget = resolveTarget(m_target.path());
    if (IoStatus s = injectedFault(m_target.path(), IoFault::Write); !s)
        return m_error = s;
    const FolderItem real(m_realTarget);
    const FolderItem folder = real.parent();
    if (folder.isNull())
        return m_error = IoStatus::fromErrno(EINVAL, QStringLiteral("Cannot write"), m_realTarget);
    if (m_options.createParents && !folder.exists()) {
        if (IoStatus s = folder.createFolder(true); !s)
            return m_error = s;
    }
    struct stat st {};
    int mode = m_options.permissions;
    if (mode < 0 && ::stat(nativePath(m_realTarget).constData(), &st) == 0 && S_ISREG(st.st_mode))
        mode = int(st.st_mode & 07777);

    const QString base = folder.path() + QStringLiteral("/.") + real.name() + QStringLiteral(".tmp-");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = base + QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16);
        // 0666 less the umask, like any new file; changed below when a mode is known.
        const int fd = ::open(nativePath(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return m_error = IoStatus::fromErrno(errno, QStringLiteral("Cannot create a file in"), folder.path());
        }
        m_fd = fd;
        m_tempPath = candidate;
        if (mode >= 0 && ::fchmod(fd, mode_t(mode)) != 0) {
            const int err = errno;
            cancel();
            return m_error = IoStatus::fromErrno(err, QStringLiteral("Cannot set the permissions of"), m_realTarget);
        }
        return {};
    }
    return m_error = IoStatus::fromErrno(EEXIST, QStringLiteral("Cannot create a temporary file in"), folder.path());
}

IoStatus AtomicFile::write(QByteArrayView bytes)
{
    if (!m_error)
        return m_error;
    if (m_fd < 0)
        return m_error = IoStatus::failure(EBADF, QStringLiteral("Cannot write %1: not open").arg(m_target.path()));
    if (IoStatus s = detail::writeAll(m_fd, bytes, m_realTarget); !s)
        m_error = s;
    return m_error;
}

IoStatus AtomicFile::commit()
{
    if (m_fd < 0 && m_error)
        m_error = IoStatus::failure(EBADF, QStringLiteral("Cannot write %1: not open").arg(m_target.path()));
    if (!m_error) {
        cancel();
        return m_error;
    }
    if (::fsync(m_fd) != 0) {
        m_error = IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), m_realTarget);
        cancel();
        return m_error;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        m_error = IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), m_realTarget);
        cancel();
        return m_error;
    }
    if (::rename(nativePath(m_tempPath).constData(), nativePath(m_realTarget).constData()) != 0) {
        m_error = IoStatus::fromErrno(errno, QStringLiteral("Cannot replace"), m_realTarget);
        cancel();
        return m_error;
    }
    m_tempPath.clear();
    syncFolder(FolderItem(m_realTarget).parent().path());
    return {};
}

void AtomicFile::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.isEmpty()) {
        ::unlink(nativePath(m_tempPath).constData());
        m_tempPath.clear();
    }
}

IoResult<QByteArray> readBytes(const FolderItem &file)
{
    if (file.isNull())
        return IoStatus::failure(EINVAL, QStringLiteral("Cannot read: no file"));
    if (IoStatus s = injectedFault(file.path(), IoFault::Read); !s)
        return s;
    const int fd = ::open(nativePath(file.path()).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot open"), file.path());
    QByteArray data;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        data.reserve(qsizetype(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            return IoStatus::fromErrno(err, QStringLiteral("Cannot read"), file.path());
        }
        data.append(buffer, n);
    }
    ::close(fd);
    return data;
}

IoStatus writeBytes(const FolderItem &file, QByteArrayView bytes, WriteOptions options)
{
    AtomicFile out(file, options);
    if (IoStatus s = out.open(); !s)
        return s;
    if (IoStatus s = out.write(bytes); !s)
        return s;
    return out.commit();
}

IoStatus appendBytes(const FolderItem &file, QByteArrayView bytes, WriteOptions options)
{
    if (file.isNull())
        return IoStatus::failure(EINVAL, QStringLiteral("Cannot write: no file"));
    const IoResult<int> opened = detail::openForWriting(file, O_APPEND, options);
    if (!opened.ok())
        return opened.status();
    const int fd = opened.value();
    IoStatus s = detail::writeAll(fd, bytes, file.path());
    if (::close(fd) != 0 && s)
        s = IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), file.path());
    return s;
}

IoResult<QString> readText(const FolderItem &file)
{
    auto bytes = readBytes(file);
    if (!bytes)
        return bytes.status();
    return decodeText(bytes.value()).text;
}

IoStatus writeText(const FolderItem &file, QStringView text, WriteOptions options)
{
    return writeBytes(file, encodeUtf8(text), options);
}

} // namespace fw

#include "framework/io/FileData.h"

#include "framework/io/FdIo.h"
#include "framework/io/IoFault.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

// New files of the framework are the user's alone.
constexpr mode_t kPrivateFile = 0600;
constexpr char kTempMarker[] = ".tmp-";
// A leftover whose process id is in use again is removed only when it is older than this.
constexpr time_t kStaleAge = 10 * 60;

// The process id in a temporary file's name (".name.tmp-<pid>-<hex>"); 0 for a name of the
// older form without one (".name.tmp-<hex>"), -1 for any other name.
long temporaryFileProcess(const QByteArray &name)
{
    if (!name.startsWith('.'))
        return -1;
    const qsizetype marker = name.lastIndexOf(kTempMarker);
    if (marker <= 1)
        return -1;
    const QByteArray tail = name.mid(marker + qsizetype(sizeof kTempMarker) - 1);
    auto isHex = [](const QByteArray &t) {
        if (t.isEmpty() || t.size() > 8)
            return false;
        for (char c : t) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;
        }
        return true;
    };
    const qsizetype dash = tail.indexOf('-');
    if (dash < 0)
        return isHex(tail) ? 0 : -1;
    bool ok = false;
    const long pid = tail.left(dash).toLong(&ok);
    if (!ok || pid <= 0 || tail.left(dash).startsWith('+') || !isHex(tail.mid(dash + 1)))
        return -1;
    return pid;
}

bool processIsAlive(long pid)
{
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Removes the temporary files of killed writes from the folder (see the header). Runs once
// per folder and run: the first write there.
void removeStaleTemporaryFiles(const QString &folder)
{
    static QMutex mutex;
    static QSet<QString> cleaned;
    {
        QMutexLocker lock(&mutex);
        if (cleaned.contains(folder))
            return;
        cleaned.insert(folder);
    }
    const QByteArray native = detail::nativePath(folder);
    DIR *dir = ::opendir(native.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const time_t now = ::time(nullptr);
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        const long pid = temporaryFileProcess(name);
        if (pid < 0 || pid == long(::getpid()))
            continue;
        const int fd = ::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        struct stat named {};
        // Locked: a live write. Unlocked: the writer is gone, or it is between creating the
        // file and locking it, which only a live process or a recent file can be.
        const bool stale = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ((pid > 0 && !processIsAlive(pid)) || now - held.st_mtime > kStaleAge);
        // Still the same file under that name (not replaced since it was opened).
        if (stale && ::fstatat(dirFd, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlinkat(dirFd, name.constData(), 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A replaced file at least this long is held through the rename and let go afterwards (see
// AtomicFile::commit).
constexpr off_t kHeldReplacedSize = off_t(1) << 18;

// Closes descriptors on a thread of its own, started at the first use and kept for the run.
// The last close of a replaced file frees its blocks, which for a large file takes about as
// long as writing it, and nothing waits for it.
class BackgroundCloser
{
public:
    static void close(int fd)
    {
        // Never destroyed: its thread may still be closing when the program ends.
        static BackgroundCloser &closer = *new BackgroundCloser;
        closer.post(fd);
    }

private:
    BackgroundCloser()
    {
        try {
            std::thread([this] { run(); }).detach();
            m_running = true;
        } catch (...) {
        }
    }
    void post(int fd)
    {
        if (!m_running) {
            ::close(fd);
            return;
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_fds.push_back(fd);
        }
        m_wake.notify_one();
    }
    [[noreturn]] void run()
    {
        std::vector<int> fds;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_fds.empty(); });
                fds.swap(m_fds);
            }
            for (const int fd : fds)
                ::close(fd);
            fds.clear();
        }
    }

    bool m_running = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<int> m_fds;
};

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
    const mode_t mode = options.permissions >= 0 ? mode_t(options.permissions) : kPrivateFile;
    const int fd = ::open(nativePath(file.path()).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, mode);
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
    m_holdReplaced = false;
    if (::stat(nativePath(m_realTarget).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
        if (mode < 0)
            mode = int(st.st_mode & 07777);
        m_holdReplaced = st.st_nlink == 1 && st.st_size >= kHeldReplacedSize;
    }

    removeStaleTemporaryFiles(folder.path());

    const QString base = folder.path() + QStringLiteral("/.") + real.name() + QLatin1String(kTempMarker)
        + QString::number(::getpid()) + QLatin1Char('-');
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = base + QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 16);
        // Private, like any new file; changed below when the replaced file has a mode.
        const int fd = ::open(nativePath(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFile);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return m_error = IoStatus::fromErrno(errno, QStringLiteral("Cannot create a file in"), folder.path());
        }
        // Held until the file is closed: the lock tells a later cleaner that this write lives.
        (void)::flock(fd, LOCK_EX | LOCK_NB);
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
    if (IoStatus s = detail::writeAll(m_fd, bytes, m_realTarget); !s) {
        m_error = s;
        return m_error;
    }
    // A long file's data goes to the disk while the rest is still being made, so that the
    // sync of commit() has only the last of it left to wait for.
    constexpr qint64 kWriteAhead = qint64(1) << 20;
    m_written += bytes.size();
    if (m_written - m_writtenOut >= kWriteAhead) {
        // Only a hint: commit()'s sync reports what the disk did not take.
        (void)::sync_file_range(m_fd, m_writtenOut, m_written - m_writtenOut, SYNC_FILE_RANGE_WRITE);
        m_writtenOut = m_written;
    }
    return m_error;
}

void AtomicFile::writeOut()
{
    if (m_fd >= 0 && m_error && m_written > m_writtenOut) {
        // Only a hint: commit()'s sync reports what the disk did not take.
        (void)::sync_file_range(m_fd, m_writtenOut, m_written - m_writtenOut, SYNC_FILE_RANGE_WRITE);
        m_writtenOut = m_written;
    }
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
    const QByteArray target = nativePath(m_realTarget);
    // A large file being replaced is held open through the rename: its blocks are then freed
    // when it is let go, after the folder's sync and away from the caller, not by the rename.
    const int replaced = m_holdReplaced ? ::open(target.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (::rename(nativePath(m_tempPath).constData(), target.constData()) != 0) {
        m_error = IoStatus::fromErrno(errno, QStringLiteral("Cannot replace"), m_realTarget);
        if (replaced >= 0)
            ::close(replaced);
        cancel();
        return m_error;
    }
    m_tempPath.clear();
    syncFolder(FolderItem(m_realTarget).parent().path());
    if (replaced >= 0)
        BackgroundCloser::close(replaced);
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
    // Never waiting on a FIFO (or a device) put in a file's place: only a plain file is read.
    const int fd = ::open(nativePath(file.path()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot open"), file.path());
    QByteArray data;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        ::close(fd);
        return IoStatus::failure(EINVAL, QStringLiteral("Cannot read %1: not a plain file").arg(file.path()));
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0)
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

IoStatus writeBytesWhileMade(const FolderItem &file, const std::function<QByteArray(const BytePieces &)> &make,
                             QByteArray &bytes, std::optional<QByteArrayView> held)
{
    AtomicFile out(file);
    IoStatus status;
    qsizetype handed = 0; // bytes handed on so far; while `held` still matches, all of them are its
    bool writing = false;
    // (A write after a failed one does nothing: the first failure is kept.)
    auto startWriting = [&] {
        writing = true;
        status = out.open();
        if (held && handed > 0)
            (void)out.write(held->first(handed));
    };
    if (!held)
        startWriting();
    bytes = make([&](QByteArrayView piece) {
        if (!writing && held->size() - handed >= piece.size() && held->sliced(handed, piece.size()) == piece) {
            handed += piece.size();
            return;
        }
        if (!writing)
            startWriting();
        (void)out.write(piece);
        out.writeOut();
        handed += piece.size();
    });
    if (!writing) {
        if (QByteArrayView(bytes) == *held)
            return status;
        startWriting();
    }
    if (status)
        status = out.write(QByteArrayView(bytes).sliced(handed));
    if (status)
        status = out.commit();
    return status;
}

bool holdsBytes(const FolderItem &file, QByteArrayView bytes)
{
    if (file.isNull() || !injectedFault(file.path(), IoFault::Read).ok())
        return false;
    // Read a piece at a time, up to the first difference (a file that differs mostly does so
    // early); never waiting on a FIFO or device put in a file's place.
    const int fd = ::open(nativePath(file.path()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == qint64(bytes.size());
    char buffer[65536];
    qsizetype at = 0;
    while (same) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            same = n == 0 && at == bytes.size();
            break;
        }
        same = bytes.size() - at >= n && bytes.sliced(at, n) == QByteArrayView(buffer, n);
        at += n;
    }
    ::close(fd);
    return same;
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
    // A long text is encoded a piece at a time into one buffer, never whole into a second copy
    // three times its length.
    constexpr qsizetype kPiece = qsizetype(1) << 16;
    if (text.size() <= kPiece)
        return writeBytes(file, encodeUtf8(text), options);
    AtomicFile out(file, options);
    if (IoStatus s = out.open(); !s)
        return s;
    QByteArray buffer(3 * kPiece, Qt::Uninitialized);
    for (qsizetype at = 0; at < text.size();) {
        qsizetype n = qMin(kPiece, text.size() - at);
        // A surrogate pair stays in one piece.
        if (at + n < text.size() && QChar::isHighSurrogate(text[at + n - 1].unicode()))
            --n;
        const char *end = encodeUtf8To(buffer.data(), text.sliced(at, n));
        if (IoStatus s = out.write(QByteArrayView(buffer.constData(), end - buffer.constData())); !s)
            return s;
        at += n;
    }
    return out.commit();
}

} // namespace fw

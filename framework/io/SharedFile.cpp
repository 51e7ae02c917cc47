/*
 * Gives file contents comparable versions and serialises the writers of a folder through an
 * flock() on a lock file. A process-wide table, guarded by one mutex, maps each folder held in
 * this process to its descriptor, owning thread and depth. Taking a lock looks in that table
 * first, then tries the lock file, and repeats both until a deadline; releasing the outermost
 * level removes the file and the entry. SharedWait passes its deadline to the locks through a
 * thread-local variable, so it has to exist before the locks it is to limit.
 */
#include "framework/io/SharedFile.h"

#include "framework/io/FdIo.h"
#include "framework/io/FileData.h"

#include <xxhash.h>

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fw {

FileVersion FileVersion::of(QByteArrayView bytes)
{
    // The digest is 24 bytes: two hash halves and the length. An empty file still gets state
    // Present with length 0, so it never compares equal to a missing one.
    FileVersion v;
    v.m_state = State::Present;
    const XXH128_hash_t hash = XXH3_128bits(bytes.data(), size_t(bytes.size()));
    const quint64 words[3] = {hash.low64, hash.high64, quint64(bytes.size())};
    v.m_digest = QByteArray(reinterpret_cast<const char *>(words), sizeof words);
    return v;
}

FileVersion FileVersion::missing()
{
    FileVersion v;
    v.m_state = State::Missing;
    return v;
}

FileNow readFileNow(const FolderItem &file)
{
    FileNow now;
    auto bytes = readBytes(file);
    if (bytes.ok()) {
        // The version is taken before the next line moves the bytes out of the result.
        now.version = FileVersion::of(bytes.value());
        now.bytes = std::move(bytes).value();
    } else if (bytes.status().code() == ENOENT) {
        // Only ENOENT counts as missing. Any other error, such as EACCES, leaves the version
        // unknown, so an unreadable file is not mistaken for an absent one.
        now.version = FileVersion::missing();
    } else {
        now.status = bytes.status();
    }
    return now;
}

namespace {

using detail::nativePath;

struct Holding
{
    // Open for as long as the entry is in the table; closing it is what drops the flock().
    int fd = -1;
    int depth = 0;
    std::thread::id owner;
    QByteArray lockPath;
};

std::mutex &holdingsMutex()
{
    static std::mutex m;
    return m;
}

QHash<QString, Holding> &holdings()
{
    static QHash<QString, Holding> h;
    return h;
}

// The folder's own path, links resolved, so that two names of one folder share one lock.
QString lockKey(const FolderItem &folder)
{
    char resolved[PATH_MAX];
    const QByteArray native = nativePath(folder.path());
    if (::realpath(native.constData(), resolved))
        return QString::fromLocal8Bit(resolved);
    // When the path cannot be resolved, the key is the path as given, and two names of the folder
    // then count as two.
    return folder.path();
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

namespace {

// The deadline of the thread's shared wait, while one lives.
thread_local std::optional<std::chrono::steady_clock::time_point> t_sharedDeadline;

} // namespace

FolderLock::SharedWait::SharedWait(std::chrono::milliseconds wait)
{
    if (t_sharedDeadline)
        return;
    // The deadline is fixed here, not at the first lock, so time spent between locks counts
    // against it.
    t_sharedDeadline = std::chrono::steady_clock::now() + wait;
    m_outer = true;
}

FolderLock::SharedWait::~SharedWait()
{
    if (m_outer)
        t_sharedDeadline.reset();
}

FolderLock::FolderLock(const FolderItem &folder, std::chrono::milliseconds wait)
{
    if (folder.isNull()) {
        m_status = IoStatus::failure(EINVAL, QStringLiteral("Cannot lock: no folder"));
        return;
    }
    m_key = lockKey(folder);
    const QByteArray lockPath = nativePath(m_key + QLatin1Char('/') + QLatin1String(kLockFileName));
    auto deadline = std::chrono::steady_clock::now() + wait;
    // With a shared wait of 5000 ms that began 4000 ms ago, a lock asking for 5000 ms gets the
    // 1000 ms left.
    if (t_sharedDeadline)
        deadline = std::min(deadline, *t_sharedDeadline);
    const std::thread::id me = std::this_thread::get_id();
    for (;;) {
        bool ownedElsewhere = false;
        {
            const std::lock_guard<std::mutex> guard(holdingsMutex());
            auto it = holdings().find(m_key);
            if (it != holdings().end()) {
                if (it->owner == me) {
                    // Only the owning thread nests; another thread of the process polls like a
                    // foreign program.
                    ++it->depth;
                    m_held = true;
                    return;
                }
                ownedElsewhere = true;
            }
        }
        if (!ownedElsewhere) {
            // Never through a link, and never waiting on a FIFO put in its place.
            const int fd = ::open(lockPath.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
            if (fd < 0) {
                m_status = IoStatus::fromErrno(errno, QStringLiteral("Cannot lock"), QString::fromLocal8Bit(lockPath));
                return;
            }
            struct stat held {};
            if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
                ::close(fd);
                m_status = IoStatus::failure(EINVAL, QStringLiteral("Cannot lock %1: not a plain file")
                                                         .arg(QString::fromLocal8Bit(lockPath)));
                return;
            }
            // Two threads may both get here, since the mutex is not held. Each has its own open
            // file description, so flock() still admits only one.
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                struct stat named {};
                // Still the file under the name: the holder before may have removed it between
                // this open and the lock.
                if (::lstat(lockPath.constData(), &named) == 0 && sameFile(held, named)) {
                    const std::lock_guard<std::mutex> guard(holdingsMutex());
                    holdings().insert(m_key, Holding{fd, 1, me, lockPath});
                    m_held = true;
                    return;
                }
                ::close(fd);
                // The locked file is no longer the one under the name, so try again at once with a
                // fresh open.
                continue;
            }
            const int err = errno;
            ::close(fd);
            if (err != EWOULDBLOCK && err != EINTR) {
                m_status = IoStatus::fromErrno(err, QStringLiteral("Cannot lock"), QString::fromLocal8Bit(lockPath));
                return;
            }
        }
        // Tested after the attempt, so even a wait of zero tries the lock once.
        if (std::chrono::steady_clock::now() >= deadline) {
            m_status = IoStatus::failure(EWOULDBLOCK, QStringLiteral("Another program holds the lock of %1").arg(m_key));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

FolderLock::~FolderLock()
{
    if (!m_held)
        return;
    const std::lock_guard<std::mutex> guard(holdingsMutex());
    auto it = holdings().find(m_key);
    // Nested locks only count down: with two levels the depth goes from 2 to 1 and the lock stays,
    // then to 0 and it is released.
    if (it == holdings().end() || --it->depth > 0)
        return;
    // Removed while still locked, so that no taker locks a file that is about to go.
    struct stat held {};
    struct stat named {};
    if (::fstat(it->fd, &held) == 0 && ::lstat(it->lockPath.constData(), &named) == 0 && sameFile(held, named))
        ::unlink(it->lockPath.constData());
    ::close(it->fd);
    holdings().erase(it);
}

} // namespace fw

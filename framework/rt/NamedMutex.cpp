/*
 * A lock between processes, held through flock on a file in the runtime folder. The open
 * descriptor is the state: m_fd is zero or more exactly while the lock is held. The kernel drops
 * the lock when the process ends, so a file left behind blocks nobody.
 */
#include "framework/rt/NamedMutex.h"

#include "framework/core/Number.h"
#include "framework/io/Places.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fw {

NamedMutex::NamedMutex(QString name)
    : m_name(std::move(name))
{
}

NamedMutex::~NamedMutex()
{
    leave();
}

// Escapes the UTF-8 bytes outside the plain set, "%" included, so different names get different
// files: "a b" becomes "a%20b.lock". A leading dot is escaped too.
QString NamedMutex::lockFileName(const QString &name)
{
    QString out;
    for (const char c : name.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')
            || b == '-' || b == '_' || (b == '.' && !out.isEmpty());
        if (plain)
            out += QLatin1Char(char(b));
        else
            out += QLatin1Char('%') + hex(b, 2);
    }
    return out + QStringLiteral(".lock");
}

bool NamedMutex::tryEnter()
{
    return take(false);
}

bool NamedMutex::enter()
{
    return take(true);
}

bool NamedMutex::take(bool wait)
{
    // Entering again succeeds but is not counted: one leave() releases the lock.
    if (m_fd >= 0)
        return true;
    m_status = {};
    const auto folder = places::runtimeFolder();
    if (!folder) {
        m_status = folder.status();
        return false;
    }
    const QString path = folder.value().path() + QLatin1Char('/') + lockFileName(m_name);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_status = IoStatus::fromErrno(errno, QStringLiteral("Cannot open the lock file"), path);
        return false;
    }
    for (;;) {
        if (::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        const int err = errno;
        if (err == EINTR)
            continue;
        ::close(fd);
        // EWOULDBLOCK means another holder; the status stays clear, which tells this from a real
        // failure.
        if (err != EWOULDBLOCK)
            m_status = IoStatus::fromErrno(err, QStringLiteral("Cannot lock"), path);
        return false;
    }
}

void NamedMutex::leave()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

} // namespace fw

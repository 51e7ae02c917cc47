#include "instructor/scripting/Sandbox.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace instructor::Sandbox {

fw::FolderItem folder(const fw::FolderItem &courseFolder)
{
    if (courseFolder.isNull() || !courseFolder.isFolder())
        return {};
    const QString path = courseFolder.path() + QStringLiteral("/Sandbox");
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0) {
        if (errno != ENOENT || ::mkdir(native.constData(), 0700) != 0)
            return {};
        if (::lstat(native.constData(), &st) != 0)
            return {};
    }
    if (!S_ISDIR(st.st_mode))
        return {}; // a link or a file in its place
    return fw::FolderItem(path);
}

bool append(const fw::FolderItem &courseFolder, const QString &name, const QByteArray &bytes)
{
    if (!fw::FolderItem::isPlainName(name) || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    fw::FolderItem sandbox = folder(courseFolder);
    if (sandbox.isNull())
        return false;
    const QByteArray native = QFile::encodeName(sandbox.path() + QLatin1Char('/') + name);
    int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    qsizetype done = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += n;
    }
    ::close(fd);
    return ok;
}

QString reducedName(const QString &name)
{
    QString reduced = name;
    for (QChar separator : {QLatin1Char(':'), QLatin1Char('/'), QLatin1Char('\\')}) {
        int at = reduced.lastIndexOf(separator);
        if (at >= 0)
            reduced = reduced.mid(at + 1);
    }
    if (reduced.isEmpty() || reduced == QLatin1String(".") || reduced == QLatin1String("..")
        || reduced.contains(QChar(0)))
        return QString();
    return reduced;
}

namespace {

QByteArray nativePath(const fw::FolderItem &courseFolder, const QString &name)
{
    if (name.isEmpty() || !fw::FolderItem::isPlainName(name))
        return {};
    fw::FolderItem sandbox = folder(courseFolder);
    if (sandbox.isNull())
        return {};
    return QFile::encodeName(sandbox.path() + QLatin1Char('/') + name);
}

} // namespace

QByteArray read(const fw::FolderItem &courseFolder, const QString &name, qint64 start)
{
    const QByteArray path = nativePath(courseFolder, name);
    if (path.isEmpty())
        return {};
    int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray out;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && start >= 0 && start < st.st_size
        && ::lseek(fd, static_cast<off_t>(start), SEEK_SET) == static_cast<off_t>(start)) {
        qint64 want = std::min<qint64>(st.st_size - start, maxReadBytes);
        out.resize(static_cast<qsizetype>(want));
        qint64 done = 0;
        while (done < want) {
            ssize_t n = ::read(fd, out.data() + done, static_cast<size_t>(want - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        out.truncate(static_cast<qsizetype>(done));
    }
    ::close(fd);
    return out;
}

qint64 size(const fw::FolderItem &courseFolder, const QString &name)
{
    const QByteArray path = nativePath(courseFolder, name);
    struct stat st;
    if (path.isEmpty() || ::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    return st.st_size;
}

void remove(const fw::FolderItem &courseFolder, const QString &name)
{
    const QByteArray path = nativePath(courseFolder, name);
    struct stat st;
    if (!path.isEmpty() && ::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(path.constData());
}

} // namespace instructor::Sandbox

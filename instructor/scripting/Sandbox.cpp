#include "instructor/scripting/Sandbox.h"

#include <QFile>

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

} // namespace instructor::Sandbox

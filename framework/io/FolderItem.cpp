/*
 * Carries out file and folder operations on absolute, lexically cleaned paths through POSIX calls,
 * looking at the disk afresh on each query instead of caching anything. Whether an item exists,
 * its kind and its size are judged through symbolic links, while deleting and moving look at the
 * link itself. Folder scans go through one sorted listing, which name lookup, recursive copying
 * and recursive deletion share. Copied file contents are handed to writeBytes, so a target file is
 * replaced whole or left alone; a recursive operation stops at its first error and keeps what it
 * has done so far.
 */
#include "framework/io/FolderItem.h"

#include "framework/core/Text.h"
#include "framework/io/FdIo.h"
#include "framework/io/FileData.h"
#include "framework/io/IoFault.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

namespace {

using detail::nativePath;

// With followLinks false a dangling link still counts as present. Callers report errno after a
// false result, so nothing that could change it belongs between the stat call and the return.
bool statPath(const QString &path, struct stat *st, bool followLinks = true)
{
    const QByteArray p = nativePath(path);
    return (followLinks ? ::stat(p.constData(), st) : ::lstat(p.constData(), st)) == 0;
}

// The exact comparison breaks ties between names that differ in case only, such as "Readme" and
// "README". Without it their order would depend on what readdir returned, and child() could pick a
// different entry from run to run.
bool nameLess(const QString &a, const QString &b)
{
    const int blind = fw::compare(a, b);
    return blind != 0 ? blind < 0 : fw::compareExact(a, b) < 0;
}

// Names in a folder, in the stable order (empty when it cannot be read).
QStringList entryNames(const QString &folder)
{
    // The names are collected and the folder closed before the caller acts on them, so
    // removeRecursively() can delete entries without disturbing a running scan, and deep recursion
    // keeps no folder handles open.
    QStringList names;
    DIR *dir = ::opendir(nativePath(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

// The root already ends in a slash: "/" and "a" give "/a", not "//a", which would not compare
// equal to the cleaned path.
QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

IoStatus nullItem(const char *what)
{
    return IoStatus::failure(EINVAL, QStringLiteral("%1: no file").arg(QLatin1String(what)));
}

IoStatus copyFile(const QString &from, const FolderItem &to, FolderItem::Existing existing)
{
    // exists() follows links and so misses a dangling one; the isSymLink() test makes that count
    // as an occupied target too.
    if (existing == FolderItem::Existing::Fail && (to.exists() || QFileInfo(to.path()).isSymLink()))
        return IoStatus::fromErrno(EEXIST, QStringLiteral("Cannot copy to"), to.path());
    // The source is read to its end before the target is touched, so a read error leaves the
    // target unchanged. The whole file is held in memory meanwhile.
    auto bytes = readBytes(FolderItem(from));
    if (!bytes)
        return bytes.status();
    struct stat st {};
    WriteOptions options;
    // The mask drops the file type bits: 0100644 becomes 0644. If the stat fails, permissions
    // stays -1 and writeBytes chooses the mode.
    if (statPath(from, &st))
        options.permissions = int(st.st_mode & 07777);
    return writeBytes(to, bytes.value(), options);
}

// Copies into an existing folder merge with what it holds; entries found only in the target stay.
// The `existing` choice applies to files, not to folders.
IoStatus copyRecursively(const FolderItem &from, const FolderItem &to, FolderItem::Existing existing)
{
    if (!from.isFolder())
        return copyFile(from.path(), to, existing);
    if (to.exists() && !to.isFolder())
        return IoStatus::fromErrno(EEXIST, QStringLiteral("Cannot copy a folder over the file"), to.path());
    if (IoStatus s = to.createFolder(); !s)
        return s;
    for (const FolderItem &item : from.items()) {
        // The target path is joined from the entry's exact name instead of going through child(),
        // so "A" and "a" in the source remain two entries.
        if (IoStatus s = copyRecursively(item, FolderItem(joinPath(to.path(), item.name())), existing); !s)
            return s;
    }
    return {};
}

} // namespace

IoStatus IoStatus::fromErrno(int code, const QString &what, const QString &path)
{
    // All three values are filled in by one arg() call, so a path that itself contains "%1" is not
    // taken for a placeholder.
    return failure(code, QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(code))));
}

FolderItem::FolderItem(const QString &path)
{
    // A NUL would cut the path short in the system calls, which would then act on another file;
    // such a path gives a null item.
    if (path.isEmpty() || path.contains(QChar(0)))
        return;
    // Cleaning removes trailing slashes and dot parts, as in "/a/./b/../c/" to "/a/c". name(),
    // parent() and operator== rely on this form. Links are not resolved.
    m_path = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

QString FolderItem::name() const
{
    if (m_path == QLatin1String("/"))
        return m_path;
    return m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1);
}

FolderItem FolderItem::parent() const
{
    if (isNull() || m_path == QLatin1String("/"))
        return {};
    const qsizetype slash = m_path.lastIndexOf(QLatin1Char('/'));
    FolderItem p;
    // "/a/b" has its last slash at 2 and gives "/a"; "/a" has it at 0, where left(0) would be
    // empty and make a null item, so the root is set explicitly.
    p.m_path = slash <= 0 ? QStringLiteral("/") : m_path.left(slash);
    return p;
}

bool FolderItem::isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

FolderItem FolderItem::child(const QString &name) const
{
    if (isNull() || !isPlainName(name))
        return {};
    FolderItem exact;
    exact.m_path = joinPath(m_path, name);
    struct stat st {};
    // Does not follow links, so a dangling link with the exact name is found here, ahead of the
    // scan.
    if (statPath(exact.m_path, &st, false))
        return exact;
    for (const QString &entry : entryNames(m_path)) {
        if (fw::equals(entry, name)) {
            FolderItem found;
            found.m_path = joinPath(m_path, entry);
            return found;
        }
    }
    return exact;
}

bool FolderItem::exists() const
{
    struct stat st {};
    return !isNull() && statPath(m_path, &st);
}

bool FolderItem::isFolder() const
{
    struct stat st {};
    return !isNull() && statPath(m_path, &st) && S_ISDIR(st.st_mode);
}

bool FolderItem::isFile() const
{
    struct stat st {};
    return !isNull() && statPath(m_path, &st) && !S_ISDIR(st.st_mode);
}

bool FolderItem::isReadable() const
{
    // access() tests the rights of the real user id at this moment; opening the file later can
    // still fail.
    return !isNull() && ::access(nativePath(m_path).constData(), R_OK) == 0;
}

bool FolderItem::isWriteable() const
{
    return !isNull() && ::access(nativePath(m_path).constData(), W_OK) == 0;
}

qint64 FolderItem::length() const
{
    struct stat st {};
    if (isNull() || !statPath(m_path, &st) || S_ISDIR(st.st_mode))
        return 0;
    return qint64(st.st_size);
}

QDateTime FolderItem::modificationDate() const
{
    struct stat st {};
    if (isNull() || !statPath(m_path, &st))
        return {};
    // Nanoseconds are cut down to whole milliseconds: 5 s and 250999999 ns give 5250.
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms);
}

QDateTime FolderItem::creationDate() const
{
    if (isNull())
        return {};
    struct statx sx {};
    if (::statx(AT_FDCWD, nativePath(m_path).constData(), 0, STATX_BTIME | STATX_MTIME, &sx) != 0)
        return {};
    // statx can succeed without supplying a birth time, so the returned mask decides which stamp
    // is used.
    const struct statx_timestamp &t = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
    return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

IoStatus FolderItem::createFolder(bool withParents) const
{
    if (isNull())
        return nullItem("Cannot create a folder");
    if (withParents) {
        const FolderItem up = parent();
        // The recursion climbs until it meets an ancestor that exists, then creates folders on the
        // way back down.
        if (!up.isNull() && !up.exists()) {
            if (IoStatus s = up.createFolder(true); !s)
                return s;
        }
    }
    if (!isFolder()) {
        if (IoStatus s = injectedFault(m_path, IoFault::MakeFolder); !s)
            return s;
    }
    // Private to the user, as every file the framework creates (see FileData.h).
    if (::mkdir(nativePath(m_path).constData(), 0700) == 0)
        return {};
    // errno is saved first because isFolder() makes a system call that may overwrite it. EEXIST is
    // success only if a folder is there, including one another process has just made; a file in
    // its place is an error.
    const int err = errno;
    if (err == EEXIST && isFolder())
        return {};
    return IoStatus::fromErrno(err, QStringLiteral("Cannot create the folder"), m_path);
}

IoStatus FolderItem::remove() const
{
    if (isNull())
        return nullItem("Cannot delete");
    struct stat st {};
    if (!statPath(m_path, &st, false))
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot delete"), m_path);
    if (IoStatus s = injectedFault(m_path, IoFault::Remove); !s)
        return s;
    // rmdir refuses a folder that still has entries, so contents are deleted only through
    // removeRecursively().
    const int rc = S_ISDIR(st.st_mode) ? ::rmdir(nativePath(m_path).constData()) : ::unlink(nativePath(m_path).constData());
    if (rc != 0)
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot delete"), m_path);
    return {};
}

IoStatus FolderItem::removeRecursively() const
{
    if (isNull())
        return nullItem("Cannot delete");
    struct stat st {};
    // A link to a folder is not descended into; remove() unlinks it and the folder it points to
    // keeps its contents. A missing item also falls through to remove(), which reports the error.
    if (statPath(m_path, &st, false) && S_ISDIR(st.st_mode)) {
        for (const QString &entry : entryNames(m_path)) {
            if (IoStatus s = FolderItem(joinPath(m_path, entry)).removeRecursively(); !s)
                return s;
        }
    }
    return remove();
}

IoStatus FolderItem::copyTo(const FolderItem &destination, Existing existing) const
{
    if (isNull() || destination.isNull())
        return nullItem("Cannot copy");
    if (!exists())
        return IoStatus::fromErrno(ENOENT, QStringLiteral("Cannot copy"), m_path);
    FolderItem target = destination.isFolder() ? FolderItem(joinPath(destination.path(), name())) : destination;
    if (target == *this)
        return IoStatus::fromErrno(EINVAL, QStringLiteral("Cannot copy a file onto itself:"), m_path);
    // The added slashes make the prefix test respect whole names: "/a/bc/" does not start with
    // "/a/b/", but "/a/b/c/" does. Copying into its own subtree would keep adding to the folder
    // being copied.
    if (isFolder() && (target.m_path + QLatin1Char('/')).startsWith(m_path + QLatin1Char('/')))
        return IoStatus::fromErrno(EINVAL, QStringLiteral("Cannot copy a folder into itself:"), m_path);
    return copyRecursively(*this, target, existing);
}

IoStatus FolderItem::replaceCopy(const FolderItem &destination, QByteArrayView contents) const
{
    // Anything but a file copied onto another file goes the long way, with its checks.
    if (!isFile() || destination.isNull() || destination.isFolder() || destination == *this)
        return copyTo(destination, Existing::Replace);
    struct stat st {};
    WriteOptions options;
    // The bytes come from the caller but the mode still comes from this item, so the result
    // matches what copyTo() would give.
    if (statPath(m_path, &st))
        options.permissions = int(st.st_mode & 07777);
    return writeBytes(destination, contents, options);
}

IoStatus FolderItem::moveTo(const FolderItem &destination, Existing existing) const
{
    if (isNull() || destination.isNull())
        return nullItem("Cannot move");
    struct stat st {};
    if (!statPath(m_path, &st, false))
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot move"), m_path);
    // A folder moved onto its own path must not become a move into itself, "/a/b" to "/a/b/b";
    // excluding that case lets the equality test below return success.
    FolderItem target = destination.isFolder() && destination != *this
        ? FolderItem(joinPath(destination.path(), name()))
        : destination;
    if (target == *this)
        return {};
    // A move onto a path is a write of it.
    if (IoStatus s = injectedFault(target.m_path, IoFault::Write); !s)
        return s;
    struct stat tst {};
    if (statPath(target.m_path, &tst, false) && existing == Existing::Fail)
        return IoStatus::fromErrno(EEXIST, QStringLiteral("Cannot move to"), target.m_path);
    if (::rename(nativePath(m_path).constData(), nativePath(target.m_path).constData()) == 0)
        return {};
    const int err = errno;
    if (err != EXDEV)
        return IoStatus::fromErrno(err, QStringLiteral("Cannot move %1 to").arg(m_path), target.m_path);
    // Another file system: copy, then delete the original.
    if (IoStatus s = copyRecursively(*this, target, existing); !s)
        return s;
    // Reached only once the whole copy has succeeded, so a failed copy leaves the original in
    // place.
    return removeRecursively();
}

QList<FolderItem> FolderItem::items() const
{
    QList<FolderItem> result;
    if (isNull())
        return result;
    for (const QString &entry : entryNames(m_path)) {
        FolderItem item;
        item.m_path = joinPath(m_path, entry);
        result.append(item);
    }
    return result;
}

int FolderItem::count() const
{
    return isNull() ? 0 : int(entryNames(m_path).size());
}

} // namespace fw

/*
 * Does the file work behind event scripts, confined to one folder inside the course folder. Calls
 * that take a file name for access check it first, then open the folder afresh through open() and
 * act relative to that handle, so no state is kept between calls. Failures come back as empty,
 * zero or false values.
 */
#include "instructor/scripting/Sandbox.h"

#include <algorithm>

#include <cerrno>

namespace instructor::Sandbox {

fw::SafeFolder open(const fw::FolderItem &courseFolder)
{
    if (courseFolder.isNull())
        return {};
    // Since a missing folder is made here, even a read or a size query can create it.
    return fw::SafeFolder::openChild(courseFolder.path(), QStringLiteral("Sandbox"), true, 0700);
}

fw::FolderItem folder(const fw::FolderItem &courseFolder)
{
    const fw::SafeFolder sandbox = open(courseFolder);
    return sandbox.isOpen() ? fw::FolderItem(sandbox.path()) : fw::FolderItem();
}

bool append(const fw::FolderItem &courseFolder, const QString &name, const QByteArray &bytes)
{
    if (!fw::SafeFolder::isPlainName(name))
        return false;
    const fw::SafeFolder sandbox = open(courseFolder);
    return sandbox.isOpen() && sandbox.appendFile(name, bytes, 0600).ok();
}

bool replace(const fw::FolderItem &courseFolder, const QString &name, const QByteArray &bytes)
{
    if (!fw::SafeFolder::isPlainName(name))
        return false;
    const fw::SafeFolder sandbox = open(courseFolder);
    return sandbox.isOpen() && sandbox.replaceFile(name, bytes, 0600).ok();
}

QString reducedName(const QString &name)
{
    QString reduced = name;
    // Whatever the order of separators, what stays is the text after the last of them:
    // "C:\notes/a.txt" becomes "\notes/a.txt", then "a.txt". A name ending in a separator leaves
    // nothing and is turned down below.
    for (QChar separator : {QLatin1Char(':'), QLatin1Char('/'), QLatin1Char('\\')}) {
        int at = reduced.lastIndexOf(separator);
        if (at >= 0)
            reduced = reduced.mid(at + 1);
    }
    if (!fw::SafeFolder::isPlainName(reduced))
        return QString();
    return reduced;
}

ReadResult read(const fw::FolderItem &courseFolder, const QString &name, qint64 start, qint64 maxBytes)
{
    if (!fw::SafeFolder::isPlainName(name))
        return {};
    const fw::SafeFolder sandbox = open(courseFolder);
    if (!sandbox.isOpen())
        return {};
    fw::IoResult<QByteArray> bytes = sandbox.readFileWhole(name, start, maxBytes);
    // Only EFBIG sets tooLarge; any other failure looks to the caller like an empty file.
    if (!bytes.ok())
        return {QByteArray(), bytes.status().code() == EFBIG};
    return {std::move(bytes).value(), false};
}

qint64 size(const fw::FolderItem &courseFolder, const QString &name)
{
    if (!fw::SafeFolder::isPlainName(name))
        return 0;
    const fw::SafeFolder sandbox = open(courseFolder);
    // A negative size is raised to 0, so a missing file and an empty one give the same answer.
    return std::max<qint64>(sandbox.isOpen() ? sandbox.fileSize(name) : 0, 0);
}

void remove(const fw::FolderItem &courseFolder, const QString &name)
{
    if (!fw::SafeFolder::isPlainName(name))
        return;
    const fw::SafeFolder sandbox = open(courseFolder);
    // FileDelete gives the script no result; a file it could not delete stays as it was.
    if (sandbox.isOpen())
        (void)sandbox.removeFile(name);
}

} // namespace instructor::Sandbox

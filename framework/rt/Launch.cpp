/*
 * Hands URLs and documents to the desktop and starts detached programs, with replaceable hooks in
 * front of both. Each form of openUrl ends in the same scheme check; file URLs then take the way
 * of launchDocument, so a missing file is refused before the desktop sees it. The hooks are
 * process-wide and have no lock.
 */
#include "framework/rt/Launch.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>

namespace fw {

namespace {

OpenUrlHook &openHook()
{
    static OpenUrlHook hook;
    return hook;
}

StartProgramHook &startHook()
{
    static StartProgramHook hook;
    return hook;
}

bool allowedScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("mailto") || scheme == QLatin1String("file");
}

bool open(const QUrl &url)
{
    if (const OpenUrlHook &hook = openHook())
        return hook(url);
    return QDesktopServices::openUrl(url);
}

} // namespace

bool openUrl(const QUrl &url)
{
    if (!url.isValid() || url.isRelative() || !allowedScheme(url))
        return false;
    if (url.isLocalFile())
        return launchDocument(FolderItem(url.toLocalFile()));
    return open(url);
}

bool openUrl(const QString &address)
{
    // Strict parsing makes a malformed address invalid instead of repairing it; one without a
    // scheme is relative and refused too.
    return openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
}

bool launchDocument(const FolderItem &document)
{
    if (!document.exists())
        return false;
    return open(QUrl::fromLocalFile(document.path()));
}

IoResult<qint64> startProgram(const FolderItem &program, const QStringList &arguments, const FolderItem &workingFolder)
{
    // The hook comes before the checks, so a test also sees programs that are null or do not
    // exist.
    if (const StartProgramHook &hook = startHook())
        return hook(program.path(), arguments, workingFolder.path());
    if (program.isNull())
        return IoStatus::failure(EINVAL, QStringLiteral("Cannot start a program: none given"));
    const QFileInfo info(program.path());
    // A folder exists but is no file, so it gives EACCES; a missing path gives ENOENT.
    if (!info.isFile() || !info.isExecutable())
        return IoStatus::fromErrno(info.exists() ? EACCES : ENOENT, QStringLiteral("Cannot start"), program.path());
    qint64 pid = 0;
    // startDetached tells only whether it worked, so there is no errno to pass on.
    if (!QProcess::startDetached(program.path(), arguments, workingFolder.path(), &pid))
        return IoStatus::failure(-1, QStringLiteral("Cannot start %1").arg(program.path()));
    return pid;
}

OpenUrlHook setOpenUrlHook(OpenUrlHook hook)
{
    return std::exchange(openHook(), std::move(hook));
}

StartProgramHook setStartProgramHook(StartProgramHook hook)
{
    return std::exchange(startHook(), std::move(hook));
}

} // namespace fw

/*
 * Works out folder paths from environment variables, the home folder and the running executable,
 * anew on each call. The class folders hang below dataFolder() and the resources below
 * installRoot(), so moving either base moves what is under it. The only state is the item kept by
 * setInstallRoot(). runtimeFolder() differs from the rest: it creates and checks the folder it
 * returns, and it can fail.
 */
#include "framework/io/Places.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace fw::places {

namespace {

// A relative value counts as unset: "data" gives an empty string just as a missing variable does,
// so callers need one test before they fall back.
QString envPath(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? value : QString();
}

// Makes sure the folder exists, is a real folder owned by us, and has mode 0700.
IoStatus ensurePrivateFolder(const FolderItem &folder)
{
    const QByteArray path = QFile::encodeName(folder.path());
    // An entry that is already there passes here; the checks below decide whether it may be used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot create the folder"), folder.path());
    struct stat st {};
    // lstat() describes a link itself, so a link under this name fails the S_ISDIR test even when
    // it leads to a folder.
    if (::lstat(path.constData(), &st) != 0)
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot use the folder"), folder.path());
    // No system call failed at this point, so errno says nothing and EPERM is given instead.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return IoStatus::fromErrno(EPERM, QStringLiteral("Not a private folder:"), folder.path());
    // The mask takes in the setuid, setgid and sticky bits, so 01700 is set to 0700 just as 0755
    // is.
    if ((st.st_mode & 07777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        return IoStatus::fromErrno(errno, QStringLiteral("Cannot make private"), folder.path());
    return {};
}

} // namespace

FolderItem executableFolder()
{
    // applicationDirPath() needs the application object; before that exists, the /proc link names
    // the executable.
    if (QCoreApplication::instance())
        return FolderItem(QCoreApplication::applicationDirPath());
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return exe.isEmpty() ? FolderItem(QDir::currentPath()) : FolderItem(exe).parent();
}

namespace {
FolderItem &installRootOverride()
{
    static FolderItem folder;
    return folder;
}
} // namespace

void setInstallRoot(const FolderItem &folder) { installRootOverride() = folder; }

FolderItem installRoot()
{
    // The programs' own files never follow CLASSROOM_ROOT: it moves the course data only.
    const FolderItem &set = installRootOverride();
    return set.isNull() ? executableFolder() : set;
}

FolderItem resourcesFolder()
{
    return installRoot().child(QStringLiteral("Resources"));
}

FolderItem dataFolder()
{
    // The variable names the data folder itself, so no suite folder is added: with /srv/x the
    // classes are in /srv/x/Classes.
    const QString root = envPath(rootVariable);
    if (!root.isEmpty())
        return FolderItem(root);
    QString data = envPath("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return FolderItem(data).child(QString::fromLatin1(suiteFolderName));
}

FolderItem classesFolder()
{
    return dataFolder().child(QStringLiteral("Classes"));
}

FolderItem deletedClassesFolder()
{
    return dataFolder().child(QStringLiteral("DeletedClasses"));
}

FolderItem tempFolder()
{
    return FolderItem(QDir::tempPath());
}

FolderItem homeFolder()
{
    return FolderItem(QDir::homePath());
}

// Tries three places in turn and returns the first that ensurePrivateFolder() accepts. Errors of
// the first two are dropped; when nothing works, the caller gets the error from the place under
// the home folder.
IoResult<FolderItem> runtimeFolder()
{
    const QString name = QString::fromLatin1(suiteFolderName);
    IoStatus last;
    const QString xdg = envPath("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && FolderItem(xdg).isFolder()) {
        const FolderItem folder = FolderItem(xdg).child(name);
        if (last = ensurePrivateFolder(folder); last)
            return folder;
    }
    {
        // The user id keeps users apart in a shared temporary folder: user 1000 gets
        // classroom-1000.
        const FolderItem folder = tempFolder().child(QStringLiteral("%1-%2").arg(name).arg(::geteuid()));
        if (last = ensurePrivateFolder(folder); last)
            return folder;
    }
    const FolderItem cache = homeFolder().child(QStringLiteral(".cache")).child(name);
    // The levels above must stand first, because ensurePrivateFolder() makes one level only.
    if (IoStatus s = cache.createFolder(true); !s)
        return s;
    const FolderItem folder = cache.child(QStringLiteral("runtime"));
    if (last = ensurePrivateFolder(folder); last)
        return folder;
    return last;
}

FolderItem logFolder()
{
    QString state = envPath("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return FolderItem(state).child(QString::fromLatin1(suiteFolderName)).child(QStringLiteral("Logs"));
}

} // namespace fw::places

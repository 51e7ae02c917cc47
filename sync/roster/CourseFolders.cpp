#include "sync/roster/CourseFolders.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"

#include <QFile>

#include <sys/stat.h>

namespace pontivo {

namespace {

QStringList textLines(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

fw::FolderItem classes(const fw::FolderItem &base)
{
    return base.child(QStringLiteral("Classes"));
}

// GetOptions of the "Options.csv" found.
QString optionsOf(const fw::FolderItem &options)
{
    if (!options.isFile())
        return {};
    const auto text = fw::readText(options);
    if (!text)
        return {};
    const QString line = textLines(text.value()).value(0);
    if (fw::trim(line).isEmpty())
        return {};
    const QStringList fields = line.split(u',');
    if (fields.size() < 2)
        return {};
    return fw::trim(fw::replaceAll(fields[1], QStringLiteral("(*)"), QString()));
}

QString folderNameOf(const QString &options)
{
    return fw::trim(QString(options).remove(u'"'));
}

// The folder in "Classes" that "Options.csv" names: a plain child name whose entry is not a
// link (which could lead anywhere outside "Classes"). A null item otherwise; `folder` tells
// whether the entry is a folder.
fw::FolderItem namedCourse(const fw::FolderItem &classesFolder, bool *folder = nullptr)
{
    if (folder)
        *folder = false;
    const QString name = folderNameOf(optionsOf(classesFolder.child(QStringLiteral("Options.csv"))));
    if (!fw::FolderItem::isPlainName(name))
        return {};
    const fw::FolderItem course = classesFolder.child(name);
    if (course.isNull())
        return {};
    // One look at the entry itself: a link is refused, and what is no link is a folder as itself.
    struct stat st {};
    const bool found = ::lstat(QFile::encodeName(course.path()).constData(), &st) == 0;
    if (found && S_ISLNK(st.st_mode))
        return {};
    if (folder)
        *folder = found && S_ISDIR(st.st_mode);
    return course;
}

} // namespace

QString ModDataUpload::GetOptions(const fw::FolderItem &baseFolder)
{
    return optionsOf(classes(baseFolder).child(QStringLiteral("Options.csv")));
}

QString courseFolderName(const fw::FolderItem &baseFolder)
{
    return folderNameOf(ModDataUpload::GetOptions(baseFolder));
}

fw::FolderItem courseFolder(const fw::FolderItem &baseFolder)
{
    const fw::FolderItem classesFolder = classes(baseFolder);
    if (!classesFolder.isFolder())
        return baseFolder;
    bool folder = false;
    const fw::FolderItem course = namedCourse(classesFolder, &folder);
    return folder ? course : baseFolder;
}

fw::FolderItem CheckSessionDataFolder(const fw::FolderItem &baseFolder)
{
    const fw::FolderItem data = courseFolder(baseFolder).child(QStringLiteral("SessionData"));
    if (!data.exists())
        (void)data.createFolder(); // a folder not made fails the writes into it, which tell it
    return data;
}

QString GetConfigCmsType(const fw::FolderItem &baseFolder)
{
    fw::FolderItem settings;
    const fw::FolderItem classesFolder = classes(baseFolder);
    if (classesFolder.isFolder()) {
        const fw::FolderItem course = namedCourse(classesFolder);
        if (!course.isNull())
            settings = course.child(QStringLiteral("SessionData")).child(QStringLiteral("Config.csv"));
    } else {
        settings = baseFolder.child(QStringLiteral("SessionData")).child(QStringLiteral("Config.Csv"));
    }
    if (!settings.isFile())
        return QStringLiteral("BB70");
    const auto text = fw::readText(settings);
    if (!text)
        return QStringLiteral("BB70");
    QString value = QStringLiteral("BB70");
    for (const QString &raw : textLines(text.value())) {
        const QStringList fields = fw::trim(raw).remove(u'"').split(u',');
        if (fields.size() < 2)
            continue;
        if (fw::upper(fw::trim(fields[0])) == QLatin1String("CMS")) {
            value = fw::upper(fw::trim(fields[1]));
            break;
        }
    }
    return fw::upper(fw::trim(value)) == QLatin1String("BB80") ? QStringLiteral("BB80") : QStringLiteral("BB70");
}

} // namespace pontivo

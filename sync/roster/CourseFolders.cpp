#include "sync/roster/CourseFolders.h"

#include "framework/core/Text.h"
#include "framework/io/FileData.h"

#include <QFileInfo>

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

// The folder in "Classes" that "Options.csv" names: a plain child name whose entry is a real
// folder, not a link (which could lead anywhere outside "Classes"). A null item otherwise.
fw::FolderItem namedCourse(const fw::FolderItem &classesFolder, const fw::FolderItem &baseFolder)
{
    if (!classesFolder.child(QStringLiteral("Options.csv")).isFile())
        return {};
    const QString name = courseFolderName(baseFolder);
    if (!fw::FolderItem::isPlainName(name))
        return {};
    const fw::FolderItem course = classesFolder.child(name);
    if (course.isNull() || QFileInfo(course.path()).isSymLink())
        return {};
    return course;
}

} // namespace

QString ModDataUpload::GetOptions(const fw::FolderItem &baseFolder)
{
    const fw::FolderItem options = classes(baseFolder).child(QStringLiteral("Options.csv"));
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

QString courseFolderName(const fw::FolderItem &baseFolder)
{
    return fw::trim(QString(ModDataUpload::GetOptions(baseFolder)).remove(u'"'));
}

fw::FolderItem courseFolder(const fw::FolderItem &baseFolder)
{
    const fw::FolderItem classesFolder = classes(baseFolder);
    if (!classesFolder.isFolder())
        return baseFolder;
    const fw::FolderItem course = namedCourse(classesFolder, baseFolder);
    return !course.isNull() && course.isFolder() ? course : baseFolder;
}

fw::FolderItem CheckSessionDataFolder(const fw::FolderItem &baseFolder)
{
    const fw::FolderItem data = courseFolder(baseFolder).child(QStringLiteral("SessionData"));
    if (!data.exists())
        (void)data.createFolder();
    return data;
}

QString GetConfigCmsType(const fw::FolderItem &baseFolder)
{
    fw::FolderItem settings;
    const fw::FolderItem classesFolder = classes(baseFolder);
    if (classesFolder.isFolder()) {
        const fw::FolderItem course = namedCourse(classesFolder, baseFolder);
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

// The course-system kind of a course and the name of its roster file.
#include "common/roster/StudentRoster.h"

#include "common/coursesystem/CourseSystems.h"

#include "framework/core/Text.h"
#include "framework/io/FolderItem.h"

// The course-system table (common/coursesystem) says which kind a setting names, which
// file each kind reads and how it is called; other kinds read "Roster.txt" and have no name.

int StudentRoster::typeForSetting(const QString& cms)
{
    const CourseSystems::System* row = CourseSystems::forSetting(cms);
    return row ? row->rosterKind : General;
}

QString StudentRoster::cmsNameForSetting(const QString& cms)
{
    const QString value = fw::trim(cms);
    if (fw::equals(value, QStringLiteral("BB")))
        return QStringLiteral("BlackBoard");
    return value;
}

QString StudentRoster::rosterFileName(int kind)
{
    const CourseSystems::System* row = CourseSystems::forRosterKind(kind);
    return QLatin1String(row ? row->rosterFile : "Roster.txt");
}

QString StudentRoster::courseSystemName(int kind)
{
    const CourseSystems::System* row = CourseSystems::forRosterKind(kind);
    return row ? QString(QLatin1String(row->systemName)) : QString();
}

int StudentRoster::type() const
{
    return typeForSetting(m_env.cmsSetting ? m_env.cmsSetting() : QStringLiteral("General"));
}

QString StudentRoster::cmsName() const
{
    return cmsNameForSetting(m_env.cmsSetting ? m_env.cmsSetting() : QStringLiteral("General"));
}

QString StudentRoster::rosterFile() const
{
    const QString folder = m_env.courseFolder ? m_env.courseFolder() : QString();
    if (folder.isEmpty())
        return QString();
    return fw::FolderItem(folder).child(rosterFileName(type())).path();
}

// The course-system kind of a course and the name of its roster file.
#include "common/roster/StudentRoster.h"

#include "framework/core/Text.h"
#include "framework/io/FolderItem.h"

namespace {

struct CourseSystemRow {
    const char* setting;
    int kind;
};

// In the order in which a setting value is matched.
constexpr CourseSystemRow kCourseSystems[] = {
    {"Web CT V", StudentRoster::WebCTVista},
    {"BLACKBOARD", StudentRoster::Blackboard},
    {"BB", StudentRoster::Blackboard},
    {"ANGEL", StudentRoster::Angel},
    {"MOODLE", StudentRoster::Moodle},
    {"Web CT CE 4.1", StudentRoster::WebCTCE4},
    {"Web CT CE 6.1", StudentRoster::WebCTCE6},
    {"BB73", StudentRoster::Blackboard73},
    {"BB80", StudentRoster::Blackboard80},
    {"SAKAI", StudentRoster::Sakai},
    {"D2L", StudentRoster::Desire2Learn},
    {"CANVAS", StudentRoster::Canvas},
};

} // namespace

int StudentRoster::typeForSetting(const QString& cms)
{
    const QString value = fw::trim(cms);
    for (const auto& row : kCourseSystems) {
        if (fw::equals(value, QLatin1String(row.setting)))
            return row.kind;
    }
    return General;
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
    switch (kind) {
    case WebCTVista:
    case WebCTCE4:
    case WebCTCE6:
        return QStringLiteral("class.txt");
    case Blackboard:
    case Blackboard73:
    case Blackboard80:
        return QStringLiteral("gb_export.csv");
    case Angel:
        return QStringLiteral("gradebook.csv");
    case Moodle:
        return QStringLiteral("MoodleRoster.txt");
    case Sakai:
        return QStringLiteral("sakaigradebook.csv");
    case Desire2Learn:
        return QStringLiteral("gradesexport.csv");
    case Canvas:
        return QStringLiteral("roster_canvas.csv");
    default:
        return QStringLiteral("Roster.txt");
    }
}

QString StudentRoster::courseSystemName(int kind)
{
    switch (kind) {
    case Angel:
        return QStringLiteral("ANGEL");
    case Moodle:
        return QStringLiteral("Moodle");
    case Blackboard:
    case Blackboard73:
    case Blackboard80:
        return QStringLiteral("Blackboard");
    case Sakai:
        return QStringLiteral("Sakai");
    case Desire2Learn:
        return QStringLiteral("Desire2Learn");
    case Canvas:
        return QStringLiteral("Canvas");
    case WebCTVista:
    case WebCTCE4:
    case WebCTCE6:
        return QStringLiteral("WebCT");
    default:
        return QString();
    }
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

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

struct KindRow {
    int kind;
    const char* rosterFile;
    const char* systemName;
};

// What each course-system kind reads and how it is called; other kinds read "Roster.txt"
// and have no name.
constexpr KindRow kKinds[] = {
    {StudentRoster::WebCTVista, "class.txt", "WebCT"},
    {StudentRoster::WebCTCE4, "class.txt", "WebCT"},
    {StudentRoster::WebCTCE6, "class.txt", "WebCT"},
    {StudentRoster::Blackboard, "gb_export.csv", "Blackboard"},
    {StudentRoster::Blackboard73, "gb_export.csv", "Blackboard"},
    {StudentRoster::Blackboard80, "gb_export.csv", "Blackboard"},
    {StudentRoster::Angel, "gradebook.csv", "ANGEL"},
    {StudentRoster::Moodle, "MoodleRoster.txt", "Moodle"},
    {StudentRoster::Sakai, "sakaigradebook.csv", "Sakai"},
    {StudentRoster::Desire2Learn, "gradesexport.csv", "Desire2Learn"},
    {StudentRoster::Canvas, "roster_canvas.csv", "Canvas"},
};

const KindRow* rowForKind(int kind)
{
    for (const auto& row : kKinds) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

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
    const KindRow* row = rowForKind(kind);
    return QLatin1String(row ? row->rosterFile : "Roster.txt");
}

QString StudentRoster::courseSystemName(int kind)
{
    const KindRow* row = rowForKind(kind);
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

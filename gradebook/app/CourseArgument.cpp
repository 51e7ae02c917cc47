/*
 * Turns a course name given as text into a course folder and records the choice. The argument
 * lookup yields the raw name, findCourse matches it against the folders that the shared course
 * list reports, and rememberCourse stores a folder name in the options. A lookup that fails is
 * returned as a problem text beside a null folder, so callers test the folder first.
 */
#include "gradebook/app/CourseArgument.h"

#include "common/base/CourseOptions.h"
#include "common/base/Preferences.h"
#include "common/ui/CourseList.h"
#include "common/ui/DialogUtils.h"
#include "framework/core/Text.h"

namespace gradebook {

namespace {
QStringList courseNames(const fw::FolderItem &classes)
{
    QStringList names;
    for (const CourseList::Row &row : CourseList::courseRows(classes, {}))
        names << row.folder.name();
    return names;
}
} // namespace

bool rememberCourse(const fw::FolderItem &classes, const QString &folderName, bool tell)
{
    CourseOptions options(classes);
    // The callback has to be in place before save() runs, since it is what shows the message box
    // with the reason.
    if (tell)
        options.tellFailure = [](const QString &message, const QString &reason) {
            DialogUtils::ShowMessage(message, QStringLiteral("Scorva"), nullptr, reason);
        };
    options.setSelectedClass(folderName);
    return options.save();
}

NamedCourse findCourse(const fw::FolderItem &classes, const QString &name)
{
    const QString wanted = fw::trim(name);
    NamedCourse found;
    if (wanted.isEmpty()) {
        found.problem = QStringLiteral("No course was named.");
        return found;
    }
    const QStringList folders = courseNames(classes);
    // Folder names are tried in a pass of their own, so a folder "Physics-101" wins even if
    // another course shows that text as its CourseName.
    for (const QString &folder : folders) {
        if (fw::equals(fw::trim(folder), wanted)) {
            found.folder = classes.child(folder);
            return found;
        }
    }
    QStringList shown;
    for (const QString &folder : folders) {
        const fw::FolderItem course = classes.child(folder);
        Preferences::SettingsStore settings(Preferences::SettingsProfile::gradebook(), [course] {
            return course.child(QStringLiteral("SessionData")).child(QStringLiteral("Config.csv"));
        });
        if (fw::equals(fw::trim(settings.PrefsString(QStringLiteral("CourseName"))), wanted)) {
            shown.append(folder);
            // Each match overwrites the last, so this holds the right folder only when exactly one
            // course matched; the count below settles that.
            found.folder = course;
        }
    }
    if (shown.size() > 1) {
        found.folder = {};
        found.problem = QStringLiteral("Several courses are named ") + wanted + QStringLiteral(" (in the folders ")
                        + shown.join(QStringLiteral(", ")) + QStringLiteral("); name the course by its folder.");
    } else if (shown.isEmpty()) {
        found.problem = QStringLiteral("There is no course named ") + wanted + QStringLiteral(".");
    }
    return found;
}

QString courseArgument(const QStringList &arguments)
{
    // The check on -1 matters: without it, value(0) would return the first argument. When
    // "--course" comes last, value() is out of range and gives "".
    const qsizetype at = arguments.indexOf(QStringLiteral("--course"));
    return at >= 0 ? arguments.value(at + 1) : QString();
}

} // namespace gradebook

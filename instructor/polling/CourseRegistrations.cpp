/*
 * Keeps one registration table and one roster for the open course and makes each when it is first
 * asked for. Access through remotes() or roster() first compares the open course with m_course
 * and, if they differ, saves the table and drops both before anything new is made. Whichever
 * object is made first sets m_course and the other takes it over, so the two never belong to
 * different courses.
 */
#include "instructor/polling/CourseRegistrations.h"

#include "framework/io/FolderItem.h"

#include <QDir>
#include <QFileInfo>

CourseRegistrations::CourseRegistrations(Environment environment)
    : m_env(std::move(environment))
{
}

CourseRegistrations::~CourseRegistrations() = default;

QString CourseRegistrations::openCourse() const
{
    return m_env.courseFolder ? m_env.courseFolder() : QString();
}

QString CourseRegistrations::remotesFile() const { return remotesFileOf(openCourse()); }

QString CourseRegistrations::remotesFileOf(const QString &course)
{
    if (course.isEmpty())
        return QString();
    // Asking for the path also creates the SessionData folder; with no course open nothing is
    // created and the path is empty.
    const QString data = QDir(course).filePath(QStringLiteral("SessionData"));
    QDir().mkpath(data);
    return fw::FolderItem(data).child(QStringLiteral("RemoteID.csv")).path();
}

void CourseRegistrations::follow()
{
    if ((!m_remotes && !m_roster) || openCourse() == m_course)
        return;
    // The old table is dropped even when its save fails; the failure is only reported.
    const fw::IoStatus saved = changeCourse();
    if (!saved.ok() && m_env.showMessage)
        m_env.showMessage(QStringLiteral("Error saving remote information."), QStringLiteral("Vottle"),
                          saved.message());
}

// The reference holds only until the course changes, because changeCourse destroys the table; call
// again rather than keep it.
RemoteTranslation &CourseRegistrations::remotes()
{
    follow();
    if (!m_remotes) {
        if (!m_roster)
            m_course = openCourse();
        // Captured by value, so the table still saves into its own course's file after another
        // course has opened.
        const QString course = m_course;
        const QString cms = m_env.cmsSetting ? m_env.cmsSetting() : QStringLiteral("General");
        const bool desire2Learn = StudentRoster::typeForSetting(cms) == StudentRoster::Desire2Learn;
        m_remotes = std::make_unique<RemoteTranslation>(
            RemoteTranslation::Environment{[course] { return remotesFileOf(course); }, {}, {}, m_env.lentTo},
            RegistrationOptions::instructor(desire2Learn));
    }
    return *m_remotes;
}

StudentRoster &CourseRegistrations::roster()
{
    follow();
    if (!m_roster) {
        if (!m_remotes)
            m_course = openCourse();
        const QString course = m_course;
        m_roster = std::make_unique<StudentRoster>(
            StudentRoster::Environment{[course] { return course; }, m_env.cmsSetting, m_env.syncProgramInstalled,
                                       [this](const QString &message) {
                                           if (m_env.showMessage)
                                               m_env.showMessage(message, QString(), QString());
                                       }},
            RosterOptions::instructor());
    }
    return *m_roster;
}

fw::IoStatus CourseRegistrations::saveRemotes()
{
    return remotes().saveRemotes();
}

bool CourseRegistrations::checkRemotesFile()
{
    const QFileInfo file(remotesFile());
    if (!file.exists() || file.isWritable())
        return true;
    if (m_env.showMessage)
        m_env.showMessage(QStringLiteral("Error saving remote information."), QStringLiteral("Vottle"),
                          QStringLiteral("Could not open remotes file for writing, it is already open."));
    return false;
}

fw::IoStatus CourseRegistrations::changeCourse()
{
    fw::IoStatus saved;
    // A table that was never read, or whose reading failed, is not saved, so it cannot replace the
    // registrations on disk.
    if (m_remotes && m_remotes->isLoaded() && !m_remotes->loadFailed())
        saved = m_remotes->saveRemotes();
    m_remotes.reset();
    m_roster.reset();
    m_course.clear();
    return saved;
}

QString CourseRegistrations::studentForRemote(const QString &remote) const
{
    // The lookup interface is const, yet this call may make or drop the table, hence the cast.
    return const_cast<CourseRegistrations *>(this)->remotes().studentForRemote(remote);
}

QStringList CourseRegistrations::remotesForStudent(const QString &student) const
{
    return const_cast<CourseRegistrations *>(this)->remotes().remotesForStudent(student);
}

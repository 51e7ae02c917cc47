#include "instructor/polling/CourseRegistrations.h"

#include "framework/io/FolderItem.h"

#include <QDir>
#include <QFileInfo>

CourseRegistrations::CourseRegistrations(Environment environment)
    : m_env(std::move(environment))
{
}

CourseRegistrations::~CourseRegistrations() = default;

QString CourseRegistrations::remotesFile() const
{
    const QString course = m_env.courseFolder ? m_env.courseFolder() : QString();
    if (course.isEmpty())
        return QString();
    const QString data = QDir(course).filePath(QStringLiteral("SessionData"));
    QDir().mkpath(data);
    return fw::FolderItem(data).child(QStringLiteral("RemoteID.csv")).path();
}

RemoteTranslation &CourseRegistrations::remotes()
{
    if (!m_remotes) {
        const QString cms = m_env.cmsSetting ? m_env.cmsSetting() : QStringLiteral("General");
        const bool desire2Learn = StudentRoster::typeForSetting(cms) == StudentRoster::Desire2Learn;
        m_remotes = std::make_unique<RemoteTranslation>(
            RemoteTranslation::Environment{[this] { return remotesFile(); }, {}, {}, m_env.lentTo},
            RegistrationOptions::instructor(desire2Learn));
    }
    return *m_remotes;
}

StudentRoster &CourseRegistrations::roster()
{
    if (!m_roster) {
        m_roster = std::make_unique<StudentRoster>(
            StudentRoster::Environment{m_env.courseFolder, m_env.cmsSetting, m_env.syncProgramInstalled,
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
    if (m_remotes && m_remotes->isLoaded() && !m_remotes->loadFailed())
        saved = m_remotes->saveRemotes();
    m_remotes.reset();
    m_roster.reset();
    return saved;
}

QString CourseRegistrations::studentForRemote(const QString &remote) const
{
    return const_cast<CourseRegistrations *>(this)->remotes().studentForRemote(remote);
}

QStringList CourseRegistrations::remotesForStudent(const QString &student) const
{
    return const_cast<CourseRegistrations *>(this)->remotes().remotesForStudent(student);
}

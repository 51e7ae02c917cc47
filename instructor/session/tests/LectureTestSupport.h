#pragma once
// A course folder in a temporary place and an instructor context over it, with settings and
// registrations held in memory, for the session record tests.
#include "instructor/session/InstructorContext.h"
#include "instructor/session/Lecture.h"
#include "instructor/session/PollData.h"

#include "common/session/LectureCore.h"

#include "framework/core/Clock.h"
#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"
#include "framework/testing/TempDir.h"

#include <QFile>
#include <QHash>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace lecturetest {

class MemoryRegistration : public session::RegistrationLookup
{
public:
    void add(const QString &remote, const QString &student) { m_rows.append({remote, student}); }
    QString studentForRemote(const QString &remote) const override
    {
        for (const auto &row : m_rows) {
            if (row.first.compare(remote, Qt::CaseInsensitive) == 0)
                return row.second;
        }
        return {};
    }
    QStringList remotesForStudent(const QString &student) const override
    {
        QStringList remotes;
        for (const auto &row : m_rows) {
            if (row.second.compare(student, Qt::CaseInsensitive) == 0)
                remotes.append(row.first);
        }
        return remotes;
    }

private:
    QList<QPair<QString, QString>> m_rows;
};

// A local date and time in seconds since 1904, as the clock counts them.
inline double at(int year, int month, int day, int hour, int minute)
{
    return fw::Date(year, month, day, hour, minute, 0).totalSeconds();
}

class LectureFixture : public ::testing::Test
{
protected:
    LectureFixture()
        : clock(fw::VirtualClock::defaultStartMicroseconds, at(2011, 3, 15, 10, 30))
    {
        context.rootFolder = fw::FolderItem(dir.path());
        context.settings = [this](const QString &key) -> std::optional<QString> {
            const auto it = settings.constFind(key);
            if (it == settings.constEnd())
                return std::nullopt;
            return *it;
        };
        context.registration = &registration;
        context.keepsBackupCopy = true;
        context.showMessage = [this](const QString &text) { messages.append(text); };
        context.logError = [this](const QString &line) { errors.append(line); };
        context.currentSession = [this](bool) { return current; };
    }

    fw::FolderItem sessionData() { return session::LectureCore::lectureLogsFolder(context); }
    fw::FolderItem images() { return session::LectureCore::lecturePicsFolder(context); }

    void writeSessionFile(const QString &name, const QByteArray &bytes)
    {
        ASSERT_TRUE(fw::writeBytes(sessionData().child(name), bytes).ok());
    }
    QByteArray readSessionFile(const QString &name)
    {
        return fw::readBytes(sessionData().child(name)).valueOr(QByteArray());
    }
    static QByteArray fixture(const QString &name)
    {
        QFile file(QStringLiteral(TEST_DATA_DIR "/") + name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    // A new session made current.
    instructor::Lecture &newSession(const QString &id = QStringLiteral("L1103151030"))
    {
        owned = std::make_unique<instructor::Lecture>(context, id);
        current = owned.get();
        return *owned;
    }
    // The session read back from its file under the ID.
    std::unique_ptr<instructor::Lecture> reread(const QString &id = QStringLiteral("L1103151030"))
    {
        return std::make_unique<instructor::Lecture>(context, id);
    }

    fw::ScopedVirtualClock clock;
    fw::testing::TempDir dir;
    QHash<QString, QString> settings;
    MemoryRegistration registration;
    instructor::InstructorContext context;
    QStringList messages;
    QStringList errors;
    std::unique_ptr<instructor::Lecture> owned;
    instructor::Lecture *current = nullptr;
};

} // namespace lecturetest

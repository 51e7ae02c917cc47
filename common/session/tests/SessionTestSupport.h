#pragma once
// A course folder in a temporary place, a context over it with settings and registrations
// held in memory, and small helpers for the session tests.
#include "common/session/Lecture.h"
#include "common/session/SessionContext.h"

#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"
#include "framework/testing/TempDir.h"

#include <QFile>
#include <QHash>
#include <array>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace sessiontest {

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

class CourseFixture : public ::testing::Test
{
protected:
    CourseFixture()
    {
        context.rootFolder = fw::FolderItem(dir.path());
        context.settings = [this](const QString &key) -> std::optional<QString> {
            const auto it = settings.constFind(key);
            if (it == settings.constEnd())
                return std::nullopt;
            return *it;
        };
        context.registration = &registration;
        context.showMessage = [this](const QString &text) { messages.append(text); };
        context.logError = [this](const QString &line) { errors.append(line); };
    }

    fw::FolderItem sessionData() { return session::LectureCore::lectureLogsFolder(context); }
    fw::FolderItem images() { return session::LectureCore::lecturePicsFolder(context); }

    // Writes a file into "SessionData".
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

    fw::testing::TempDir dir;
    QHash<QString, QString> settings;
    MemoryRegistration registration;
    session::SessionContext context;
    QStringList messages;
    QStringList errors;
};

} // namespace sessiontest

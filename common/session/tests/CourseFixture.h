#pragma once
// What the session tests of every program share: a course folder in a temporary place, a
// context over it (the program's own context type) with settings and registrations held in
// memory and messages and errors collected, and a builder of small session files.
#include "common/session/LectureCore.h"
#include "common/session/SessionContext.h"

#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"
#include "framework/testing/TempDir.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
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

// A course in a temporary folder and a context of the program's type over it.
template <class Context>
class CourseFixtureOf : public ::testing::Test
{
protected:
    CourseFixtureOf()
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

    // A file of the test's own data folder, or nothing.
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
    Context context;
    QStringList messages;
    QStringList errors;
};

// A session file with the given question headers, blank start and stop times, the
// accepted-answer cells and the further lines (response and student lines), each line
// ended by CR LF.
inline QByteArray sessionFile(
    const QList<QByteArray> &headers, const QList<QByteArray> &more, const QList<QByteArray> &corrects = {},
    const QByteArray &scoring = "Scoring, Performance = -1, Participation = 0, Min Reply = 0, Min Correct = 0, \"\"")
{
    const QByteArray titles = "Score, Final Answer Time, Number of Attempts, First Response, Time";
    QByteArray questions = "Question, , ,";
    QByteArray blanks, answers;
    for (int i = 0; i < headers.size(); ++i) {
        questions += (i ? ", \"" : "\"") + headers.at(i) + "\", " + titles;
        blanks += QByteArray(i ? ", " : "") + ", , , , , ";
        answers += QByteArray(i ? ", " : "") + corrects.value(i) + ", , , , , ";
    }
    QByteArray out = scoring + "\r\n" + questions + "\r\n";
    out += "Start Time, , , " + blanks + "\r\n";
    out += "Stop Time, , ," + blanks + "\r\n";
    out += "Correct Answer, , ," + answers + "\r\n";
    for (const QByteArray &line : more)
        out += line + "\r\n";
    return out;
}

} // namespace sessiontest

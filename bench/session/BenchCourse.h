#pragma once
// The course the session benchmarks of every program work in: a temporary course folder, a
// context of the program's type over it, and N remotes of which every second one is
// registered to a student, held in a hashed table as the registration table keeps them;
// and the answers of the generated sessions.
#include "common/session/SessionContext.h"

#include "common/roster/DaviderChecksum.h"

#include "framework/core/Date.h"
#include "framework/core/Text.h"
#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace sessionbench {

class HashedRegistration : public session::RegistrationLookup
{
public:
    void add(const QString &remote, const QString &student)
    {
        m_students.insert(fw::caseKey(remote), student);
        m_remotes[fw::caseKey(student)].append(remote);
    }
    QString studentForRemote(const QString &remote) const override { return m_students.value(fw::caseKey(remote)); }
    QStringList remotesForStudent(const QString &student) const override
    {
        return m_remotes.value(fw::caseKey(student));
    }

private:
    QHash<QString, QString> m_students;
    QHash<QString, QStringList> m_remotes;
};

template <class Context>
struct BenchCourseOf
{
    explicit BenchCourseOf(int remotes)
    {
        context.rootFolder = fw::FolderItem(dir.path());
        context.registration = &registration;
        for (int r = 0; r < remotes; ++r) {
            const QString remote = DaviderChecksum::normalisedRemoteID(0x010000 + r * 7);
            ids.append(remote);
            if (r % 2 == 0)
                registration.add(remote, QStringLiteral("S") + QString::number(100000 + r));
        }
    }

    // ---- the generated sessions' questions and answers ----------------------------------

    static constexpr int kQuestions = 60;

    // Each question runs 45 seconds; a third of them each are multiple choice (q % 3 == 0),
    // numeric and alphanumeric.
    template <class Poll>
    static void setTimes(Poll &p, int q)
    {
        p.StartDate = fw::Date(2024, 3, 4, 10, q % 60, 0);
        p.StopDate = fw::Date(2024, 3, 4, 10, q % 60, 45);
    }
    // Every remote answers about nine questions in ten.
    static bool answers(int r, int q) { return (r * 31 + q * 7) % 10 != 0; }
    // A letter to a multiple-choice question, else a number from 40 to 43.
    static QString answer(int r, int q)
    {
        static const char *letters[] = {"A", "B", "C", "D", "E"};
        return q % 3 == 0 ? QString::fromLatin1(letters[(r + q) % 5]) : QString::number(40 + (r + q) % 4);
    }
    // Some answers are given more than once.
    static int tries(int r, int q) { return 1 + (r + q) % 3; }

    QTemporaryDir dir;
    HashedRegistration registration;
    Context context;
    QStringList ids;
};

} // namespace sessionbench

// ---- yardsticks, measured in the same run as the session code ---------------------------

#include <QByteArray>

#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace sessionbench {

// A plain reader: one pass over the bytes, character by character, that splits them into
// lines and comma cells, each cell its own string in a list per line. Returns the number of
// cells.
inline std::size_t plainSplit(std::string_view bytes)
{
    std::size_t total = 0;
    std::vector<std::string> cells;
    std::string cell;
    for (const char c : bytes) {
        if (c == '\n') {
            cells.push_back(cell);
            total += cells.size();
            cells = {};
            cell.clear();
        } else if (c == ',') {
            cells.push_back(cell);
            cell.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    return total + cells.size();
}

// A plain durable write: a temporary file beside the target, written, synced and renamed.
inline bool plainDurableWrite(const std::string &path, const QByteArray &bytes)
{
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return written && synced && ::rename(temporary.c_str(), path.c_str()) == 0;
}

} // namespace sessionbench

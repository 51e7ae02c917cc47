#pragma once
// The course the session benchmarks of every program work in: a temporary course folder, a
// context of the program's type over it, and N remotes of which every second one is
// registered to a student, held in a hashed table as the registration table keeps them.
#include "common/session/SessionContext.h"

#include "common/roster/DaviderChecksum.h"

#include "framework/core/Text.h"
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

    QTemporaryDir dir;
    HashedRegistration registration;
    Context context;
    QStringList ids;
};

} // namespace sessionbench

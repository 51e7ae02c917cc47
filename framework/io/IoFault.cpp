/*
 * Keeps one process-wide list of planted faults behind a mutex. Constructing a ScopedIoFault
 * appends an entry, destroying it takes that entry out, and injectedFault() searches the list by
 * path and kind. renameNoReplace() and writeBytesIfFree() ask it before they touch the disk.
 */
#include "framework/io/IoFault.h"

#include <QList>

#include <mutex>

namespace fw {

namespace {

struct Fault
{
    int id;
    QString path;
    IoFault kind;
    int code;
};

struct Faults
{
    std::mutex lock;
    QList<Fault> list;
    int nextId = 1;
};

Faults &faults()
{
    static Faults f;
    return f;
}

} // namespace

ScopedIoFault::ScopedIoFault(const FolderItem &item, IoFault kind, int code)
{
    Faults &f = faults();
    std::lock_guard guard(f.lock);
    m_id = f.nextId++;
    f.list.append({m_id, item.path(), kind, code});
}

ScopedIoFault::~ScopedIoFault()
{
    Faults &f = faults();
    std::lock_guard guard(f.lock);
    // Matched by id, so two equal faults on one path stay independent and may end in any order.
    f.list.removeIf([this](const Fault &fault) { return fault.id == m_id; });
}

IoStatus injectedFault(const QString &path, IoFault kind)
{
    Faults &f = faults();
    std::lock_guard guard(f.lock);
    for (const Fault &fault : f.list) {
        // The added slash keeps a fault on /a/b from hitting /a/bc, while /a/b/c still matches.
        // The earliest planted match wins.
        if (fault.kind == kind && !fault.path.isEmpty()
            && (path == fault.path || path.startsWith(fault.path + QLatin1Char('/')))) {
            const QString what = kind == IoFault::Read    ? QStringLiteral("Cannot read")
                                 : kind == IoFault::Write ? QStringLiteral("Cannot write")
                                 : kind == IoFault::Remove ? QStringLiteral("Cannot delete")
                                                          : QStringLiteral("Cannot create the folder");
            return IoStatus::fromErrno(fault.code, what, path);
        }
    }
    return {};
}

} // namespace fw

// "RemoteID.csv" as any bytes, loaded from a course folder with the alias pass: the pass keeps
// a copy of the file as it was before it rewrites it, and neither the load nor a save loses or
// changes a registration the file held (each remote's student and the lines that a later line
// of the same remote overrides).
#include "common/roster/RegistrationFile.h"
#include "common/roster/RemoteTranslation.h"

#include "framework/core/Text.h"
#include "framework/io/TextCodec.h"

#include "fuzz/ScratchFolder.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Names the check that failed before the run stops, so that a report says what was lost.
[[noreturn]] void fail(int line)
{
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

using RegistrationFile::Registration;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList backups(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("RemoteID_Copy_*")}, QDir::Files, QDir::Name);
}

// What a table answers: its registrations in order and, for each remote, the lines of it
// that a later line overrides, in file order (a save writes them before the remote's own line,
// so lines of different remotes may change places).
struct Reading {
    QStringList remotes;
    QStringList students;
    QList<Registration> overridden;
    friend bool operator==(const Reading &, const Reading &) = default;
};

QList<Registration> byRemote(QList<Registration> lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const Registration &a, const Registration &b) {
        return fw::caseKey(a.remote) < fw::caseKey(b.remote);
    });
    return lines;
}

Reading readingOf(RemoteTranslation &table)
{
    return {table.remotes(), table.students(), byRemote(table.overriddenLines())};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const fuzzing::ScratchFolder folder;
    folder.clear();
    const QString path = folder.path() + QStringLiteral("/RemoteID.csv");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            fail(__LINE__);
    }
    // The gradebook's reading, or the instructor program's (with and without the Desire2Learn rule).
    const int which = int(size % 3);
    const RegistrationOptions options =
        which == 0 ? RegistrationOptions::gradebook() : RegistrationOptions::instructor(which == 2);
    const RegistrationFile::Table held = RegistrationFile::parseTable(fw::decodeText(bytes).text, options);

    auto table = [&](bool aliasPass) {
        return RemoteTranslation({[path] { return path; }, [aliasPass] { return aliasPass; }, {}, {}}, options);
    };

    RemoteTranslation loaded = table(true);
    if (!loaded.loadRemotes().ok() || loaded.loadFailed())
        fail(__LINE__); // the folder takes the copy and the rewrite
    // Every registration of the file answers as it did; the aliases come on top.
    for (const Registration &r : held.registrations)
        if (!fw::equals(loaded.studentForRemote(r.remote), r.student))
            fail(__LINE__);
    if (loaded.overriddenLines() != held.overridden)
        fail(__LINE__);
    const auto &pass = loaded.aliasPassResult();
    if (loaded.count() != held.registrations.size() + pass.added.size())
        fail(__LINE__);
    // Rewritten only after a copy of what it held; left alone when there is nothing to add.
    const QStringList copies = backups(folder.path());
    if (pass.added.isEmpty() ? (!copies.isEmpty() || contents(path) != bytes)
                             : (copies.size() != 1 || contents(folder.path() + QLatin1Char('/') + copies.first()) != bytes))
        fail(__LINE__);

    // The file read again, and read after a save, gives the table that was loaded.
    const Reading first = readingOf(loaded);
    RemoteTranslation again = table(false);
    if (readingOf(again) != first)
        fail(__LINE__);
    if (!loaded.saveRemotes().ok())
        fail(__LINE__);
    RemoteTranslation saved = table(true);
    if (readingOf(saved) != first || !saved.aliasPassResult().added.isEmpty())
        fail(__LINE__);
    return 0;
}

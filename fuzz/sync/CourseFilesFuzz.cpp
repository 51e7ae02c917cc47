// The course files the sync program reads: the first line of "Options.csv" and the lines of
// "Config.csv" (the course never leaves "Classes"), and "RemoteID.csv" through the merge
// (every line it writes begins with "#" and holds no line end, and no complete registration
// of the table is lost).
#include "sync/roster/CourseFolders.h"
#include "sync/roster/ModGeneralDeclarations.h"

#include "framework/core/Text.h"
#include "framework/io/TextCodec.h"
#include "sync/helpers/TextHelpers.h"

#include "fuzz/ScratchFolder.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static fuzzing::ScratchFolder dir;
    dir.clear();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const fw::FolderItem base(dir.filePath(QStringLiteral("base")));
    QDir().mkpath(dir.filePath(QStringLiteral("base/Classes/Biology")));
    writeFile(dir.filePath(QStringLiteral("base/Classes/Options.csv")), bytes);
    writeFile(dir.filePath(QStringLiteral("base/Classes/Biology/SessionData/Config.csv")), bytes);

    const fw::FolderItem course = pontivo::courseFolder(base);
    if (course != base && course.parent() != base.child(QStringLiteral("Classes")))
        std::abort();
    const QString layout = pontivo::GetConfigCmsType(base);
    if (layout != QLatin1String("BB80") && layout != QLatin1String("BB70"))
        std::abort();

    const QString table = pontivo::CheckSessionDataFolder(base).child(QStringLiteral("RemoteID.csv")).path();
    writeFile(table, bytes);
    pontivo::ModGeneralDeclarations::Links links;
    links.baseFolder = base;
    pontivo::ModGeneralDeclarations state(links);
    state.Roster = {{QString(), QString(), QStringLiteral("s1"), QString::fromUtf8(bytes.left(40)), QString()}};
    using M = pontivo::ModGeneralDeclarations;
    QList<QByteArray> kept; // the table's complete registrations, as the merge writes them
    QString tableText = fw::decodeText(bytes).text;
    tableText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    tableText.replace(u'\r', u'\n');
    for (const QString &line : tableText.split(u'\n')) {
        const QStringList f = pontivo::HandleCSV::SplitCSVLine(line);
        if (f.size() < 2)
            continue;
        const QString remote = fw::trim(M::NormaliseRemoteForRead(f[0]));
        if (!remote.isEmpty() && !fw::trim(f[1]).isEmpty())
            kept << fw::encodeUtf8(M::NormaliseRemoteForWriting(remote) + u',' + fw::trim(f[1]));
    }
    if (state.WriteToRemoteID() == pontivo::ModGeneralDeclarations::MergeOutcome::Written) {
        QFile f(table);
        if (!f.open(QIODevice::ReadOnly))
            std::abort();
        const QByteArray written = f.readAll();
        QList<QByteArray> lines = written.split('\n');
        if (!written.isEmpty() && !written.endsWith("\r\n"))
            std::abort();
        lines.removeLast();
        for (QByteArray &line : lines) {
            if (!line.endsWith('\r') || !line.startsWith('#'))
                std::abort();
            line.chop(1);
            if (line.contains('\r'))
                std::abort();
        }
        for (const QByteArray &registration : kept)
            if (!lines.contains(registration))
                std::abort(); // a registration of the table was lost
    }
    return 0;
}

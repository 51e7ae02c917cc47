// "Pontivo.xml" and "Config.xml": any bytes answer every accessor; a file that does not parse
// is never written over, and a save of one that does keeps it readable.
#include "sync/settings/ModXML.h"

#include "framework/crypto/SecretStore.h"
#include "framework/xml/Dom.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    static QTemporaryDir runtime; // the save lock's file stays out of the user's runtime folder
    static const bool runtimeSet = qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    (void)runtimeSet;
    static fw::crypto::MemorySecretStore secrets;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString registry = dir.filePath(QStringLiteral("Pontivo.xml"));
    writeFile(registry, bytes);
    writeFile(dir.filePath(QStringLiteral("Config.xml")), bytes);
    pontivo::ModXML store{fw::FolderItem(dir.path())};
    store.setSecretStore(&secrets);

    const QString keys = store.FetchKeys();
    const QString first = keys.section(u'|', 0, 0);
    store.FetchDescription(first);
    store.FetchPassword(first);
    store.FetchAdminSSOKey(first);
    store.FetchLastSelectedIndex();
    store.FetchGradeLastIndex(QStringLiteral("Bio"));
    store.getConfig_ConnectionTimeOut();
    store.CheckActivateSSO(QStringLiteral("CANVAS"), first);
    store.GetConfig_D2L_CourseOfferingOption();
    store.FetchPointsPossible();
    if (store.getConfig_ConnectionTimeOut() < 30)
        std::abort();

    const bool parses = fw::xml::Document::parse(bytes).has_value();
    store.SaveGradeLastIndex(QStringLiteral("7"), QStringLiteral("Bio"));
    store.SaveLoginInfo(QStringLiteral("u"), QStringLiteral("p"), first);
    const QByteArray after = readFile(registry);
    if (!parses && after != bytes)
        std::abort(); // an unreadable file is never written over
    if (parses && !fw::xml::Document::parse(after))
        std::abort();
    if (parses && store.FetchGradeLastIndex(QStringLiteral("Bio")) != QLatin1String("7")
        && fw::xml::Document::parse(bytes)->root()->elementAt(0) != nullptr)
        std::abort();
    return 0;
}

// Any bytes as a downloaded version-history file and as a program's version file: the
// update check must give a status text (one line, or the details text) and a version, never
// crash. The first byte picks the reader.
#include "gradebook/summary/UpdateCheck.h"

#include "framework/io/TextCodec.h"

#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QString text = fw::decodeText(bytes).text;
    if (data[0] % 2 == 0) {
        const QString version = gradebook::UpdateCheck::versionFromPlist(text);
        if (version.isEmpty())
            std::abort();
        (void)gradebook::UpdateCheck::normalisedVersionNumber(version);
        return 0;
    }
    static QTemporaryDir app;
    gradebook::UpdateCheck::Environment environment;
    environment.appFolder = fw::FolderItem(app.path());
    gradebook::UpdateCheck check(environment);
    const QString status = check.processVersionHistory(text, QStringLiteral("Vottle.app"));
    if (!check.versions.isEmpty() && check.latestVersion.isEmpty() && status.isEmpty())
        std::abort();
    return 0;
}

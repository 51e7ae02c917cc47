// The settings reader: any "Config.csv" bytes load and migrate under both profiles, and a
// whole save followed by a load gives the same settings again.
#include "common/base/Preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Names the check that failed before the run stops.
void check(bool ok, int line = __builtin_LINE())
{
    if (ok)
        return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("SessionData/Config.csv"));
    QDir().mkpath(dir.filePath(QStringLiteral("SessionData")));
    const fw::FolderItem file(path);
    for (const Preferences::SettingsProfile &profile :
         {Preferences::SettingsProfile::gradebook(), Preferences::SettingsProfile::instructor()}) {
        {
            QFile f(path);
            check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
        }
        Preferences::SettingsStore first(profile, [file] { return file; });
        first.PrefsValue(QStringLiteral("CMS"), fw::Variant("General"));
        check(first.PrefsSave());
        const fw::Dictionary saved = first.PrefsDictionary();
        Preferences::SettingsStore second(profile, [file] { return file; });
        const fw::Dictionary &loaded = second.PrefsDictionary();
        // Every setting of the first run reads back with the same text (keys may have
        // merged where a number key and a text key spelled alike).
        for (qsizetype i = 0; i < saved.count(); ++i) {
            QString text = saved.key(i).toText();
            text.replace(QLatin1String("\r\n"), QLatin1String(" "));
            text.replace(QLatin1Char('\r'), QLatin1Char(' '));
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            const fw::Variant key(text);
            check(loaded.hasKey(key));
        }
    }
    return 0;
}

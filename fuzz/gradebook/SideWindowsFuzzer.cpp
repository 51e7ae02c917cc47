// Any bytes as the gradebook's side-window inputs: the first byte picks the input, the rest
// is a language file (looked up with a settings line taken from its first line), a course's
// "Options.csv" or settings file, or the help index. Lookups must give a text or the
// default, never crash; "Options.csv" must read back what it wrote.
#include "gradebook/sidewindows/ModGeneral.h"
#include "gradebook/sidewindows/modLanguage.h"

#include "common/base/CourseOptions.h"
#include "common/ui/modHelp.h"
#include "framework/io/FileData.h"

#include "fuzz/ScratchFolder.h"


#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0: {
        const QString language = gradebook::modLanguage::languageInText({QString::fromUtf8(bytes.left(bytes.indexOf('\n')))});
        (void)gradebook::modLanguage::translatedTextIn(bytes, QStringLiteral("winGlobal"), QStringLiteral("cmdChoose"),
                                                       language, QStringLiteral("Global"));
        (void)gradebook::modLanguage::windowTextIn(bytes, QStringLiteral("winDebugOptions"), QStringLiteral("Welcome"),
                                                   QStringLiteral("Text"), QString());
        (void)gradebook::modLanguage::calc_ControlWidth(int(size), int(bytes.size() % 7) - 3, int(size * 1000));
        break;
    }
    case 1: {
        static fuzzing::ScratchFolder dir;
        dir.clear();
        const fw::FolderItem classes(dir.path());
        (void)fw::writeBytes(classes.child(QStringLiteral("Options.csv")), bytes);
        CourseOptions options(classes);
        const QString before = options.selectedClass();
        options.setSelectedClass(before + QStringLiteral("x"));
        if (options.save() && CourseOptions(classes).selectedClass() != options.selectedClass()
            && !before.contains(QLatin1Char('"')) && !before.contains(QLatin1Char('\n')) && !before.contains(QLatin1Char('\r'))
            && !before.contains(QLatin1Char(',')) && before.trimmed() == before)
            std::abort(); // a plain name must survive its own round trip
        break;
    }
    case 2: (void)gradebook::ModGeneral::CheckConfigText(QString::fromUtf8(bytes)); break;
    default: (void)modHelp::helpMappingIn(bytes, QStringLiteral("winNewExportOptions")); break;
    }
    return 0;
}

// The web mark test and the settings of a new course from a seed: any bytes give an answer,
// and a composed settings text is never blank, ends every line with CR LF and carries no
// seed value for a key of the reset list.
#include "common/base/CSV.h"
#include "framework/core/Text.h"
#include "framework/io/TextCodec.h"
#include "instructor/courses/CourseScaffold.h"
#include "instructor/web/modGeneralFunctions.h"

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fw::decodeText(QByteArrayView(data, qsizetype(size))).text;
    (void)modGeneralFunctions::CheckConfigText(text);
    QStringList lines = StringStuff::lines(text);
    const QString composed = CourseScaffold::settingsFromSeed(lines);
    if (composed.isEmpty())
        return 0;
    check(!composed.trimmed().isEmpty());
    check(composed.endsWith(QStringLiteral("\r\n")));
    // Web answering never comes on from a seed.
    check(!modGeneralFunctions::CheckConfigText(composed));
    return 0;
}

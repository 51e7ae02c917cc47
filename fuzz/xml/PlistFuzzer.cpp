// Property-list reader: any text must end, without crashing, in a value or nil.
#include "framework/xml/PlistUtils.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 16384)
        return 0; // the scanner is quadratic in the worst case; larger inputs add nothing
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)fw::xml::PlistUtils::itemForPListString(text);
    (void)fw::xml::PlistUtils::itemForPListString(QStringLiteral("<plist>") + text + QStringLiteral("</plist>"));
    (void)fw::xml::PlistUtils::dateForPListString(text);
    return 0;
}

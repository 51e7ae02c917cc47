// The chart window's writing out of exponents on any text: it never fails; a text without
// "e" comes back unchanged, any other gives a number or "" (no finite number).
#include "instructor/results/ChartWindowModel.h"

#include "framework/core/Number.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString out = instructor::results::ChartWindowModel::NumberRemoveE(text);
    if (!text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        if (out != text)
            std::abort();
        return 0;
    }
    if (!out.isEmpty() && !fw::isNumeric(out))
        std::abort();
    return 0;
}

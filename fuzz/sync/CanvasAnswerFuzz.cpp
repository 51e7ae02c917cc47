// Canvas assignment answers: any answer reads as assignments or is refused, and every
// assignment read has its three fields.
#include "sync/webservice/ModWebService.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList index;
    if (!pontivo::ModWebService::readCanvasAssignments(answer, index))
        return 0;
    for (const QString &entry : index)
        if (entry.count(u'|') < 2)
            std::abort();
    return 0;
}

// The Link header's page count and size: any text reads, and the counts are never below -1.
#include "sync/helpers/ModHttp.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto pages = pontivo::readLinkPages(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (pages.entries < 1 || pages.pageCount < -1 || pages.pageSize < -1)
        std::abort();
    return 0;
}

// The Link header reader: any text reads, and what it gives is a target the text held.
#include "sync/helpers/ModHttp.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto links = pontivo::readLinkHeader(text);
    if (links.entries < 0 || !text.contains(links.next) || !text.contains(links.last))
        std::abort();
    return 0;
}

// The JSON reader: any bytes parse or raise the unsupported-format error, never anything else.
#include "sync/helpers/Json.h"

#include "framework/core/Exceptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    try {
        pontivo::modJSON_parser::parseUtf8(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const fw::UnsupportedFormatException &) {
    }
    return 0;
}

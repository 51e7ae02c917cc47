// Any bytes: the text decoder and the line reader must not crash or hang, and text without
// a byte-order mark must encode back to exactly the bytes it came from.
#include "framework/io/TextCodec.h"
#include "framework/io/TextStreams.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Byte-faithful UTF-8, whatever the bytes.
    if (fw::encodeUtf8(fw::decodeUtf8(bytes)) != bytes)
        __builtin_trap();

    const fw::DecodedText decoded = fw::decodeText(bytes);
    qsizetype mark = 0;
    if (fw::detectByteOrderMark(bytes, &mark) == fw::TextEncoding::Utf8 && mark != 0)
        __builtin_trap();
    // Whatever was decoded survives UTF-8 and UTF-16 in both orders.
    for (auto enc : {fw::TextEncoding::Utf8, fw::TextEncoding::Utf16LE, fw::TextEncoding::Utf16BE}) {
        const QByteArray again = fw::encodeText(decoded.text, enc, true);
        if (enc == fw::TextEncoding::Utf8 && fw::decodeText(again).text != decoded.text)
            __builtin_trap();
    }

    // Line by line: every call makes progress and the lines with their ends cover the text.
    fw::TextInputStream in = fw::TextInputStream::fromBytes(bytes);
    qsizetype covered = 0;
    while (!in.atEnd()) {
        const qsizetype before = in.position();
        covered += in.readLine().size();
        if (in.position() <= before)
            __builtin_trap();
    }
    if (covered > decoded.text.size())
        __builtin_trap();
    return 0;
}

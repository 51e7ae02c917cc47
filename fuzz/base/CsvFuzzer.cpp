// The CSV splitter under every dialect, and key-value text: any bytes must split without a
// crash, every line yields at least one field, and key-value text written from what was
// read reads back to the same text.
#include "common/base/CSV.h"

#include "framework/io/TextCodec.h"

#include <cstdint>
#include <iterator>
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
    const QString text = fw::decodeUtf8(QByteArrayView(reinterpret_cast<const char *>(data),
                                                       static_cast<qsizetype>(size)));
    // One dialect per input, picked by its length (which mutations change often): every
    // dialect is reached, and an input costs one dialect's reading instead of five.
    const CSV::CsvDialect dialects[] = {
        CSV::CsvDialect::gradebook(),
        CSV::CsvDialect::instructor(),
        CSV::CsvDialect::instructorSpaces(),
        CSV::CsvDialect::keyValue(CSV::CsvDialect::gradebook()),
        CSV::CsvDialect::keyValue(CSV::CsvDialect::instructor()),
    };
    const CSV::CsvDialect &d = dialects[size % std::size(dialects)];
    for (const QString &line : StringStuff::lines(text)) {
        const qsizetype fields = CSV::CSVFields(line, d).size();
        check(fields > 0);
        check(CSV::TypedCSVFields(line, d).size() == fields);
    }
    fw::Dictionary first;
    CSV::setCSVString(first, text, d);
    // After one write every key is quoted text; from then on writing is a fixed point for
    // the key-value dialects.
    fw::Dictionary second;
    CSV::setCSVString(second, CSV::CSVString(first, d), d);
    const QString written = CSV::CSVString(second, d);
    fw::Dictionary third;
    CSV::setCSVString(third, written, d);
    if (d.doubledQuoteEscape)
        check(CSV::CSVString(third, d) == written);
    return 0;
}

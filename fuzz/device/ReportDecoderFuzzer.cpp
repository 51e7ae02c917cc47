// The base station's report decoders on any bytes: nothing may be read outside the report,
// and every record found must lie inside its 64 bytes.
#include "instructor/device/BaseProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace BaseProtocol;
    const QByteArray report(reinterpret_cast<const char *>(data), int(std::min<std::size_t>(size, 96)));
    const NewerReport newer = decodeNewerReport(report);
    for (const NewerRecord &r : newer.records)
        if (r.offset < 4 || r.offset + newerRecordLength(byteAt(report, r.offset)) > kReportSize)
            std::abort();
    for (int slot = 0; slot < 2; ++slot) {
        const MiddleSlot s = decodeMiddleSlot(report, slot, slot == 1);
        if (s.bytes.size() != 32)
            std::abort();
    }
    const OldReport old = decodeOldReport(report);
    if (old.entries.size() > 14)
        std::abort();
    (void)decodeStatus(report);
    (void)statisticsText(decodeStatistics(report), 0);
    (void)decodeDisplayCodes(report);
    (void)decodeAlphaNumeric(report, 0, 200, size % 2 == 0);
    (void)decodeNumeric(report, 60, 8, 70);
    (void)isVoteReport(report, std::int32_t(size % 100) - 1);
    return 0;
}

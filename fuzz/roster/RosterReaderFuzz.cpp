// Roster files of every course system: the first byte picks the kind and the
// options, the rest is the file's bytes.
#include "common/roster/StudentRoster.h"

#include "framework/io/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int kind = data[0] % 12;
    // Bit 0x10: the instructor program's options.
    const RosterOptions options = (data[0] & 0x10) ? RosterOptions::instructor() : RosterOptions::gradebook();
    const bool sync = data[0] & 0x20;
    const QString text = fw::decodeText(QByteArrayView(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))).text;

    const RosterReadResult result = StudentRoster::readRoster(text, kind, options, [sync] { return sync; });
    for (const RosterEntry& entry : result.entries) {
        if (entry.id.isEmpty() && !options.keepEmptyIDs)
            std::abort(); // the gradebook keeps no student under the empty ID
    }
    if (result.headerRejected && !result.entries.isEmpty())
        std::abort();

    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    const FieldPositions always = StudentRoster::fieldPositions(firstLine, kind);
    if (always.first < 0 || always.last < 0 || always.user < 0)
        std::abort(); // the instructor's rule always names the three columns
    const auto positions = StudentRoster::fieldPositions(firstLine);
    const QStringList values = StudentRoster::readRosterLine(text.section(QLatin1Char('\n'), 1, 1),
                                                             positions ? &*positions : nullptr);
    if (values.size() != 1 && values.size() != 4)
        std::abort();
    return 0;
}

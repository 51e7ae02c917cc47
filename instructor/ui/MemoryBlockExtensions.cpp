/*
 * Copies a memory block into a byte vector, clears it, or writes it as text, byte by byte.
 */
#include "instructor/ui/MemoryBlockExtensions.h"

namespace MemoryBlockExtensions {

std::vector<std::uint8_t> byteArray(const fw::MemoryBlock &block)
{
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(block.size()));
    for (qsizetype i = 0; i < block.size(); ++i)
        out.push_back(block.byte(i));
    return out;
}

void bzero(fw::MemoryBlock &block) { block.zeroFill(); }

QString toString(const fw::MemoryBlock &block, bool hex, int count)
{
    (void)count;
    QString out;
    // Four characters per byte cover three digits and a blank, the longer of the two forms.
    out.reserve(int(block.size()) * 4);
    for (qsizetype i = 0; i < block.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(' ');
        const int b = block.byte(i);
        // A byte of 10 becomes "0A" or "010".
        out += hex ? QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper()
                   : QStringLiteral("%1").arg(b, 3, 10, QLatin1Char('0'));
    }
    return out;
}

} // namespace MemoryBlockExtensions

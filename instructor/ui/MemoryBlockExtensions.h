#pragma once
// Byte-level helpers for the 64-byte messages of the base station.
#include "framework/core/MemoryBlock.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace MemoryBlockExtensions {

std::vector<std::uint8_t> byteArray(const fw::MemoryBlock &block);
// Every byte becomes 0; the size stays.
void bzero(fw::MemoryBlock &block);
// Every byte as three decimal digits ("001 016 255") or, with hex, two upper-case
// hexadecimal digits ("01 10 FF"), separated by single blanks. The count has no effect.
QString toString(const fw::MemoryBlock &block, bool hex = false, int count = -1);

} // namespace MemoryBlockExtensions

#include "framework/core/MemoryBlock.h"

#include <bit>
#include <cstring>

namespace fw {

MemoryBlock::MemoryBlock(qsizetype size)
    : m_bytes(size > 0 ? size : 0, '\0')
{
}

MemoryBlock::MemoryBlock(const QByteArray &bytes)
    : m_bytes(bytes)
{
}

void MemoryBlock::setSize(qsizetype size)
{
    if (size < 0)
        size = 0;
    const qsizetype old = m_bytes.size();
    m_bytes.resize(size);
    if (size > old)
        std::memset(m_bytes.data() + old, 0, static_cast<size_t>(size - old));
}

void MemoryBlock::zeroFill()
{
    m_bytes.fill('\0');
}

bool MemoryBlock::inside(qsizetype offset, qsizetype length) const
{
    return offset >= 0 && length >= 0 && offset <= m_bytes.size() && length <= m_bytes.size() - offset;
}

std::uint8_t MemoryBlock::byte(qsizetype offset) const
{
    return inside(offset, 1) ? static_cast<std::uint8_t>(m_bytes[offset]) : 0;
}

bool MemoryBlock::setByte(qsizetype offset, std::uint8_t value)
{
    if (!inside(offset, 1))
        return false;
    m_bytes[offset] = static_cast<char>(value);
    return true;
}

std::int8_t MemoryBlock::int8(qsizetype offset) const
{
    return static_cast<std::int8_t>(byte(offset));
}

bool MemoryBlock::setInt8(qsizetype offset, std::int8_t value)
{
    return setByte(offset, static_cast<std::uint8_t>(value));
}

std::uint64_t MemoryBlock::readUnsigned(qsizetype offset, int width, std::optional<bool> littleEndian) const
{
    if (!inside(offset, width))
        return 0;
    const bool little = littleEndian.value_or(m_littleEndian);
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        const std::uint64_t b = static_cast<std::uint8_t>(m_bytes[offset + i]);
        value |= little ? b << (8 * i) : b << (8 * (width - 1 - i));
    }
    return value;
}

bool MemoryBlock::writeUnsigned(qsizetype offset, int width, std::uint64_t value, std::optional<bool> littleEndian)
{
    if (!inside(offset, width))
        return false;
    const bool little = littleEndian.value_or(m_littleEndian);
    for (int i = 0; i < width; ++i) {
        const int shift = little ? 8 * i : 8 * (width - 1 - i);
        m_bytes[offset + i] = static_cast<char>((value >> shift) & 0xFF);
    }
    return true;
}

std::uint16_t MemoryBlock::uint16(qsizetype offset, std::optional<bool> le) const
{
    return static_cast<std::uint16_t>(readUnsigned(offset, 2, le));
}
std::int16_t MemoryBlock::int16(qsizetype offset, std::optional<bool> le) const
{
    return static_cast<std::int16_t>(uint16(offset, le));
}
std::uint32_t MemoryBlock::uint32(qsizetype offset, std::optional<bool> le) const
{
    return static_cast<std::uint32_t>(readUnsigned(offset, 4, le));
}
std::int32_t MemoryBlock::int32(qsizetype offset, std::optional<bool> le) const
{
    return static_cast<std::int32_t>(uint32(offset, le));
}
std::uint64_t MemoryBlock::uint64(qsizetype offset, std::optional<bool> le) const
{
    return readUnsigned(offset, 8, le);
}
std::int64_t MemoryBlock::int64(qsizetype offset, std::optional<bool> le) const
{
    return static_cast<std::int64_t>(uint64(offset, le));
}
float MemoryBlock::float32(qsizetype offset, std::optional<bool> le) const
{
    return std::bit_cast<float>(uint32(offset, le));
}
double MemoryBlock::float64(qsizetype offset, std::optional<bool> le) const
{
    return std::bit_cast<double>(uint64(offset, le));
}

bool MemoryBlock::setUInt16(qsizetype offset, std::uint16_t value, std::optional<bool> le)
{
    return writeUnsigned(offset, 2, value, le);
}
bool MemoryBlock::setInt16(qsizetype offset, std::int16_t value, std::optional<bool> le)
{
    return writeUnsigned(offset, 2, static_cast<std::uint16_t>(value), le);
}
bool MemoryBlock::setUInt32(qsizetype offset, std::uint32_t value, std::optional<bool> le)
{
    return writeUnsigned(offset, 4, value, le);
}
bool MemoryBlock::setInt32(qsizetype offset, std::int32_t value, std::optional<bool> le)
{
    return writeUnsigned(offset, 4, static_cast<std::uint32_t>(value), le);
}
bool MemoryBlock::setUInt64(qsizetype offset, std::uint64_t value, std::optional<bool> le)
{
    return writeUnsigned(offset, 8, value, le);
}
bool MemoryBlock::setInt64(qsizetype offset, std::int64_t value, std::optional<bool> le)
{
    return writeUnsigned(offset, 8, static_cast<std::uint64_t>(value), le);
}
bool MemoryBlock::setFloat32(qsizetype offset, float value, std::optional<bool> le)
{
    return writeUnsigned(offset, 4, std::bit_cast<std::uint32_t>(value), le);
}
bool MemoryBlock::setFloat64(qsizetype offset, double value, std::optional<bool> le)
{
    return writeUnsigned(offset, 8, std::bit_cast<std::uint64_t>(value), le);
}

QByteArray MemoryBlock::stringValue(qsizetype offset, qsizetype length) const
{
    return inside(offset, length) ? m_bytes.mid(offset, length) : QByteArray();
}

bool MemoryBlock::setStringValue(qsizetype offset, const QByteArray &bytes)
{
    if (!inside(offset, bytes.size()))
        return false;
    if (!bytes.isEmpty())
        std::memcpy(m_bytes.data() + offset, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

QByteArray MemoryBlock::cString(qsizetype offset) const
{
    if (!inside(offset, 0))
        return QByteArray();
    const qsizetype end = m_bytes.indexOf('\0', offset);
    return m_bytes.mid(offset, (end < 0 ? m_bytes.size() : end) - offset);
}

QString MemoryBlock::toText(bool hex) const
{
    static const char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(m_bytes.size() * (hex ? 3 : 4));
    for (qsizetype i = 0; i < m_bytes.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(m_bytes[i]);
        if (i > 0)
            text += QLatin1Char(' ');
        if (hex) {
            text += QLatin1Char(digits[b >> 4]);
            text += QLatin1Char(digits[b & 0xF]);
        } else {
            text += QLatin1Char(static_cast<char>('0' + b / 100));
            text += QLatin1Char(static_cast<char>('0' + b / 10 % 10));
            text += QLatin1Char(static_cast<char>('0' + b % 10));
        }
    }
    return text;
}

} // namespace fw

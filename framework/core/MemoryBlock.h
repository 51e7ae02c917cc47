// The framework's byte buffer.
//
// - A block has a size in bytes; new bytes (from the constructor or from growing the size)
//   are 0. Offsets count from 0.
// - Multi-byte numbers are read and written in the block's byte order: little-endian unless
//   setLittleEndian(false) is called (the order of the machines the system ran on). Each
//   read and write may also name the order explicitly.
// - Bounds: a read that does not lie wholly inside the block gives 0 (or the empty text);
//   a write that does not lie wholly inside the block is ignored and returns false. A block
//   never grows by itself; only setSize() changes its size. Negative offsets and lengths are
//   out of range.
// - Text forms: toText() gives every byte as three decimal digits, toText(true) as two
//   upper-case hex digits, neighbours separated by one blank: "001 016 255", "01 10 FF".
//
// A block is an Object, so that a Variant can hold one; copying a MemoryBlock copies the
// bytes.
#pragma once

#include "framework/core/Object.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace fw {

class MemoryBlock : public Object
{
public:
    explicit MemoryBlock(qsizetype size = 0);
    explicit MemoryBlock(const QByteArray &bytes);

    qsizetype size() const { return m_bytes.size(); }
    // Grows with zero bytes or cuts at the end; a negative size counts as 0.
    void setSize(qsizetype size);

    bool littleEndian() const { return m_littleEndian; }
    void setLittleEndian(bool littleEndian) { m_littleEndian = littleEndian; }

    // The whole block.
    const QByteArray &bytes() const { return m_bytes; }
    const char *data() const { return m_bytes.constData(); }
    char *data() { return m_bytes.data(); }

    // Every byte becomes 0; the size stays.
    void zeroFill();

    // Single bytes: 0..255 (unsigned) or -128..127 (signed).
    std::uint8_t byte(qsizetype offset) const;
    bool setByte(qsizetype offset, std::uint8_t value);
    std::int8_t int8(qsizetype offset) const;
    bool setInt8(qsizetype offset, std::int8_t value);

    std::uint16_t uint16(qsizetype offset, std::optional<bool> littleEndian = {}) const;
    std::int16_t int16(qsizetype offset, std::optional<bool> littleEndian = {}) const;
    std::uint32_t uint32(qsizetype offset, std::optional<bool> littleEndian = {}) const;
    std::int32_t int32(qsizetype offset, std::optional<bool> littleEndian = {}) const;
    std::uint64_t uint64(qsizetype offset, std::optional<bool> littleEndian = {}) const;
    std::int64_t int64(qsizetype offset, std::optional<bool> littleEndian = {}) const;
    float float32(qsizetype offset, std::optional<bool> littleEndian = {}) const;
    double float64(qsizetype offset, std::optional<bool> littleEndian = {}) const;

    bool setUInt16(qsizetype offset, std::uint16_t value, std::optional<bool> littleEndian = {});
    bool setInt16(qsizetype offset, std::int16_t value, std::optional<bool> littleEndian = {});
    bool setUInt32(qsizetype offset, std::uint32_t value, std::optional<bool> littleEndian = {});
    bool setInt32(qsizetype offset, std::int32_t value, std::optional<bool> littleEndian = {});
    bool setUInt64(qsizetype offset, std::uint64_t value, std::optional<bool> littleEndian = {});
    bool setInt64(qsizetype offset, std::int64_t value, std::optional<bool> littleEndian = {});
    bool setFloat32(qsizetype offset, float value, std::optional<bool> littleEndian = {});
    bool setFloat64(qsizetype offset, double value, std::optional<bool> littleEndian = {});

    // Raw bytes at an offset: `length` bytes (the empty array when not wholly inside), and a
    // write of all of `bytes` (ignored when it does not fit).
    QByteArray stringValue(qsizetype offset, qsizetype length) const;
    bool setStringValue(qsizetype offset, const QByteArray &bytes);
    // The bytes from the offset up to the first NUL (or the end of the block).
    QByteArray cString(qsizetype offset) const;

    // "001 016 255" (decimal) or "01 10 FF" (hex); the empty text for an empty block.
    QString toText(bool hex = false) const;

    friend bool operator==(const MemoryBlock &a, const MemoryBlock &b) { return a.m_bytes == b.m_bytes; }

private:
    bool inside(qsizetype offset, qsizetype length) const;
    std::uint64_t readUnsigned(qsizetype offset, int width, std::optional<bool> littleEndian) const;
    bool writeUnsigned(qsizetype offset, int width, std::uint64_t value, std::optional<bool> littleEndian);

    QByteArray m_bytes;
    bool m_littleEndian = true;
};

} // namespace fw

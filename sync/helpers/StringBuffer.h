// A growing byte buffer for the characters of one JSON string value.
//
// The block doubles when an append does not fit (a block of 0 bytes first becomes 1), so
// appending costs amortised constant time per byte. Len counts characters, LenB bytes.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace pontivo {

class StringBuffer
{
public:
    StringBuffer() = default; // no block yet
    explicit StringBuffer(std::uint64_t capacity);
    explicit StringBuffer(const QString &text);

    void Append(const QString &text);
    void AppendBytes(const QByteArray &utf8, std::uint64_t characters);
    QString StringValue() const;
    QByteArray bytes() const { return m_data.left(static_cast<qsizetype>(m_binaryLength)); }
    std::uint64_t Len() const { return m_length; }
    std::uint64_t LenB() const { return m_binaryLength; }
    std::uint64_t capacity() const { return static_cast<std::uint64_t>(m_data.size()); }

    operator QString() const { return StringValue(); }
    // Assignment of text: restarts the content and keeps the block (1024 bytes when none).
    StringBuffer &operator=(const QString &text);

private:
    bool m_hasBlock = false;
    QByteArray m_data;
    std::uint64_t m_length = 0;
    std::uint64_t m_binaryLength = 0;
};

} // namespace pontivo

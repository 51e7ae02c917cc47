#include "sync/helpers/StringBuffer.h"

#include "framework/core/Utf8.h"

namespace pontivo {

StringBuffer::StringBuffer(std::uint64_t capacity) : m_hasBlock(true), m_data(static_cast<qsizetype>(capacity), '\0') {}

StringBuffer::StringBuffer(const QString &text) : StringBuffer(static_cast<std::uint64_t>(text.toUtf8().size()))
{
    Append(text);
}

void StringBuffer::Append(const QString &text)
{
    AppendBytes(text.toUtf8(), static_cast<std::uint64_t>(text.size()));
}

void StringBuffer::AppendBytes(const QByteArray &utf8, std::uint64_t characters)
{
    const auto n = static_cast<std::uint64_t>(utf8.size());
    if (n == 0)
        return;
    std::uint64_t size = capacity();
    if (size < m_binaryLength + n) {
        if (size == 0)
            size = 1;
        while (size < m_binaryLength + n)
            size *= 2;
        m_data.resize(static_cast<qsizetype>(size), '\0');
    }
    m_hasBlock = true;
    memcpy(m_data.data() + m_binaryLength, utf8.constData(), n);
    m_binaryLength += n;
    m_length += characters;
}

QString StringBuffer::StringValue() const
{
    return fw::fromUtf8(QByteArrayView(m_data.constData(), static_cast<qsizetype>(m_binaryLength)));
}

StringBuffer &StringBuffer::operator=(const QString &text)
{
    if (!m_hasBlock) {
        m_data = QByteArray(1024, '\0');
        m_hasBlock = true;
    }
    m_length = 0;
    m_binaryLength = 0;
    Append(text);
    return *this;
}

} // namespace pontivo

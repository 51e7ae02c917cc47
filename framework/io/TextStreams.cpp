/*
 * Reads text files from a fully decoded string and writes them through a UTF-8 buffer. Input is
 * loaded and decoded once, and reading then only moves a position through the text. Output gathers
 * encoded bytes and passes them either to a file descriptor or to an AtomicFile, whichever the
 * open mode set up; having one of them is what makes a stream open. The first error stays in the
 * stream's status and stops later writes, and close() uses it to choose between committing and
 * cancelling a replacement.
 */
#include "framework/io/TextStreams.h"

#include "framework/io/FdIo.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace fw {

namespace {
// Counted in encoded bytes, not characters.
constexpr qsizetype kFlushAt = 64 * 1024;
}

// --- TextInputStream -------------------------------------------------------------------

IoResult<TextInputStream> TextInputStream::open(const FolderItem &file)
{
    auto bytes = readBytes(file);
    if (!bytes)
        return bytes.status();
    return fromBytes(bytes.value());
}

TextInputStream TextInputStream::fromBytes(QByteArrayView bytes)
{
    DecodedText decoded = decodeText(bytes);
    TextInputStream s;
    s.m_text = std::move(decoded.text);
    s.m_encoding = decoded.encoding;
    return s;
}

TextInputStream TextInputStream::fromText(QString text)
{
    TextInputStream s;
    s.m_text = std::move(text);
    return s;
}

QString TextInputStream::readLine()
{
    // An empty line and the end both give an empty string, so loops should test atEnd(). A final
    // line end adds no extra line: "a\r\n\r\nb\n" gives "a", "" and "b".
    const qsizetype n = m_text.size();
    if (m_pos >= n)
        return {};
    const QChar *data = m_text.constData();
    qsizetype end = m_pos;
    while (end < n && data[end] != QLatin1Char('\n') && data[end] != QLatin1Char('\r'))
        ++end;
    QString line = m_text.mid(m_pos, end - m_pos);
    if (end < n) {
        // Steps over the CR here and the LF below, so that the pair ends one line and not two.
        if (data[end] == QLatin1Char('\r') && end + 1 < n && data[end + 1] == QLatin1Char('\n'))
            ++end;
        ++end;
    }
    m_pos = end;
    return line;
}

QString TextInputStream::readAll()
{
    // From the start, the string is shared instead of copied.
    QString rest = m_pos == 0 ? m_text : m_text.mid(m_pos);
    m_pos = m_text.size();
    return rest;
}

// --- TextOutputStream ------------------------------------------------------------------

IoResult<TextOutputStream> TextOutputStream::create(const FolderItem &file, WriteOptions options)
{
    return open(file, Mode::Create, options);
}

IoResult<TextOutputStream> TextOutputStream::append(const FolderItem &file, WriteOptions options)
{
    return open(file, Mode::Append, options);
}

IoResult<TextOutputStream> TextOutputStream::replace(const FolderItem &file, WriteOptions options)
{
    return open(file, Mode::Replace, options);
}

IoResult<TextOutputStream> TextOutputStream::open(const FolderItem &file, Mode mode, WriteOptions options)
{
    if (file.isNull())
        return IoStatus::failure(EINVAL, QStringLiteral("Cannot write: no file"));
    TextOutputStream s;
    s.m_file = file;
    if (mode == Mode::Replace) {
        s.m_atomic = std::make_unique<AtomicFile>(file, options);
        if (IoStatus st = s.m_atomic->open(); !st)
            return st;
        return s;
    }
    // Create and append differ only in this flag: one empties an existing file, the other keeps it
    // and writes at its end.
    const IoResult<int> opened = detail::openForWriting(file, mode == Mode::Append ? O_APPEND : O_TRUNC, options);
    if (!opened.ok())
        return opened.status();
    s.m_fd = opened.value();
    return s;
}

TextOutputStream::TextOutputStream(TextOutputStream &&other) noexcept
    : m_file(std::move(other.m_file))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_atomic(std::move(other.m_atomic))
    , m_buffer(std::move(other.m_buffer))
    , m_delimiter(std::move(other.m_delimiter))
    , m_status(std::move(other.m_status))
{
}

TextOutputStream &TextOutputStream::operator=(TextOutputStream &&other) noexcept
{
    // Without this test, assigning a stream to itself would close it.
    if (this != &other) {
        (void)close(); // a caller that wants the outcome closes the stream itself
        m_file = std::move(other.m_file);
        m_fd = std::exchange(other.m_fd, -1);
        m_atomic = std::move(other.m_atomic);
        m_buffer = std::move(other.m_buffer);
        m_delimiter = std::move(other.m_delimiter);
        m_status = std::move(other.m_status);
    }
    return *this;
}

TextOutputStream::~TextOutputStream()
{
    (void)close(); // a caller that wants the outcome closes the stream itself
}

IoStatus TextOutputStream::write(QStringView text)
{
    // An earlier error is kept; only a stream closed without one gets EBADF.
    if (!isOpen() && m_status)
        m_status = IoStatus::failure(EBADF, QStringLiteral("Cannot write %1: closed").arg(m_file.path()));
    if (!m_status)
        return m_status;
    // Each call is encoded on its own, so a surrogate pair must not be split between two calls.
    m_buffer.append(encodeUtf8(text));
    if (m_buffer.size() >= kFlushAt)
        return flushBuffer();
    // Success here may only mean that the text is buffered; a write error can show up in a later
    // call.
    return m_status;
}

IoStatus TextOutputStream::writeLine(QStringView text)
{
    if (IoStatus s = write(text); !s)
        return s;
    return write(m_delimiter);
}

IoStatus TextOutputStream::flush()
{
    return flushBuffer();
}

IoStatus TextOutputStream::flushBuffer()
{
    if (m_buffer.isEmpty() || !m_status)
        return m_status;
    if (m_atomic) {
        m_status = m_atomic->write(m_buffer);
    } else if (m_fd >= 0) {
        m_status = detail::writeAll(m_fd, m_buffer, m_file.path());
    }
    // Emptied after a failure too. The status then blocks further writes, so no bytes are sent
    // twice.
    m_buffer.clear();
    return m_status;
}

IoStatus TextOutputStream::close()
{
    if (!isOpen())
        return m_status;
    // The result can be ignored because it is also kept in m_status, which is tested next.
    flushBuffer();
    if (m_atomic) {
        if (m_status)
            m_status = m_atomic->commit();
        else
            m_atomic->cancel();
        // Makes isOpen() false, so a second close() returns at the top with the same status.
        m_atomic.reset();
    } else {
        // A failing close() is recorded only when no earlier error is, so the first cause
        // survives.
        if (::close(m_fd) != 0 && m_status)
            m_status = IoStatus::fromErrno(errno, QStringLiteral("Cannot write"), m_file.path());
        // Cleared even when close() failed, since the number may by then belong to another file.
        m_fd = -1;
    }
    return m_status;
}

} // namespace fw

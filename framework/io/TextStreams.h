// Text files read and written as text.
//
// TextInputStream reads a whole file when it opens it and decodes it with decodeText():
// a leading byte-order mark chooses UTF-8 or UTF-16 and is removed; text without a mark is
// byte-faithful UTF-8 (see TextCodec.h). A line ends at CR, LF or CR LF; the line end is not
// part of the line.
//
// TextOutputStream writes UTF-8 without a byte-order mark. writeLine() adds the stream's line
// delimiter: CR LF unless set otherwise (data files); logs set LF. Three ways to open:
//   create   a new, empty file (an existing one is emptied), written as the stream goes;
//   append   at the end of the file, creating it when missing;
//   replace  a new version of the file, written to a temporary file and renamed over the
//            old one by close(): until then, and after any failure, the old file stays as it
//            was.
// Writes are buffered; errors are kept and returned by flush() and close(). A stream that is
// destroyed while open is closed (for replace: committed unless a write failed).
#pragma once

#include "framework/io/FileData.h"
#include "framework/io/FolderItem.h"
#include "framework/io/IoResult.h"
#include "framework/io/TextCodec.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace fw {

class TextInputStream
{
public:
    TextInputStream() = default; // an empty stream, at its end
    static IoResult<TextInputStream> open(const FolderItem &file);
    static TextInputStream fromBytes(QByteArrayView bytes);
    static TextInputStream fromText(QString text);

    TextEncoding encoding() const { return m_encoding; }
    bool atEnd() const { return m_pos >= m_text.size(); }
    bool eof() const { return atEnd(); }
    // The next line without its line end; "" at the end.
    QString readLine();
    // Everything not yet read.
    QString readAll();
    // Position in characters of the decoded text (0 = start).
    qsizetype position() const { return m_pos; }
    void close() { m_text.clear(); m_pos = 0; }

private:
    QString m_text;
    qsizetype m_pos = 0;
    TextEncoding m_encoding = TextEncoding::Utf8;
};

class TextOutputStream
{
public:
    enum class Mode { Create, Append, Replace };

    static IoResult<TextOutputStream> create(const FolderItem &file, WriteOptions options = {});
    static IoResult<TextOutputStream> append(const FolderItem &file, WriteOptions options = {});
    static IoResult<TextOutputStream> replace(const FolderItem &file, WriteOptions options = {});
    static IoResult<TextOutputStream> open(const FolderItem &file, Mode mode, WriteOptions options = {});

    TextOutputStream(TextOutputStream &&other) noexcept;
    TextOutputStream &operator=(TextOutputStream &&other) noexcept;
    ~TextOutputStream();

    static inline const QString crlf = QStringLiteral("\r\n");
    static inline const QString lf = QStringLiteral("\n");
    void setDelimiter(const QString &delimiter) { m_delimiter = delimiter; }
    const QString &delimiter() const { return m_delimiter; }

    // Both return the stream's status: the first error since it opened.
    IoStatus write(QStringView text);
    IoStatus writeLine(QStringView text = {});
    IoStatus flush();
    // Flushes and closes; for replace, renames the new file over the old one. Returns the
    // first error of the stream's life. Closing twice returns the same status.
    IoStatus close();

    bool isOpen() const { return m_fd >= 0 || m_atomic != nullptr; }
    const IoStatus &status() const { return m_status; }
    const FolderItem &file() const { return m_file; }

private:
    TextOutputStream() = default;
    IoStatus flushBuffer();

    FolderItem m_file;
    int m_fd = -1;
    std::unique_ptr<AtomicFile> m_atomic;
    QByteArray m_buffer;
    QString m_delimiter = crlf;
    IoStatus m_status;
};

} // namespace fw

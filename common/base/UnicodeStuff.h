// Reading text files whatever Unicode form they come in: UTF-8 with or without a byte-order
// mark, or UTF-16 in either byte order with its mark. Text without a mark is taken as UTF-8
// byte-faithfully (bytes that are not UTF-8 survive a read and a write unchanged).
#pragma once

#include "framework/io/FolderItem.h"
#include "framework/io/TextStreams.h"

#include <QByteArray>
#include <QString>

namespace UnicodeStuff {

// The whole file as text: FF FE / FE FF announce UTF-16 (the mark is dropped; an odd last
// byte is dropped); EF BB BF announces UTF-8 (the mark is dropped; EF BB followed by any
// other byte is kept as text); anything else is UTF-8 from the first byte. Line ends stay
// as they are. A null item, a missing or unreadable file and an empty file give "".
QString unicodeStringData(const fw::FolderItem &file);
// The same; `droppedOddByte` (when given) tells whether a UTF-16 file's odd last byte was
// dropped, a character cut in two.
QString unicodeStringData(const fw::FolderItem &file, bool *droppedOddByte);

// The stream's next line (read in the stream's own encoding) without its NUL characters, so
// that UTF-16 text read as single bytes loses the zero bytes between its characters.
QString readLineWithoutZeros(fw::TextInputStream &stream);

// The text without any NUL characters (all of them, not only trailing ones).
QString truncateZeros(const QString &text);

// The bytes with the two bytes of every pair swapped (an odd last byte stays in place).
QByteArray fixUTF16Endianness(const QByteArray &bytes);

} // namespace UnicodeStuff

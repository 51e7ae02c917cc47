// UTF-8 text that keeps every character.
//
// QString::fromUtf8 drops a U+FEFF at the start of the bytes and QString::fromUcs4 drops it
// everywhere, as if it were a byte-order mark. Inside a text (a value, a field, a header, a
// string of a JSON answer) it is a character like any other; a byte-order mark is skipped
// only where a whole file or body is decoded (fw::decodeText). Every decode of UTF-8 text
// inside something goes through fromUtf8 here; fw::chr makes one code point.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace fw {

// The bytes as text, U+FEFF kept wherever it stands; malformed bytes become U+FFFD.
QString fromUtf8(QByteArrayView utf8);

} // namespace fw

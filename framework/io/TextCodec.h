// Text encodings of files.
//
// Files arrive as UTF-8 with or without a byte-order mark, or as UTF-16 in either byte order
// with a mark. decodeText() detects and removes a leading mark (EF BB BF, FF FE, FE FF) and
// decodes by it; text without a mark is read as UTF-8.
//
// UTF-8 is decoded byte-faithfully: a byte that is not part of a well-formed UTF-8 sequence
// (a stray continuation byte, a truncated sequence, an overlong form, an encoded surrogate, a
// value above U+10FFFF, bytes F5..FF) becomes the lone low surrogate U+DC00 + byte
// (U+DC80..U+DCFF), and encodeUtf8() turns that code unit back into the same byte. So any
// byte string read with decodeUtf8() and written with encodeUtf8() comes back unchanged, the
// way Python's "surrogateescape" error handler works. Lone surrogates never come out of
// well-formed UTF-8 or UTF-16, so the escapes cannot be confused with real characters; a
// UTF-16 file's own unpaired surrogates are replaced by U+FFFD when it is decoded, to keep
// that range for escapes. Other lone surrogates (which no decoder here produces) are written
// as U+FFFD.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace fw {

enum class TextEncoding {
    Utf8,     // no byte-order mark (the default for everything the system writes)
    Utf8Bom,  // EF BB BF
    Utf16LE,  // FF FE
    Utf16BE,  // FE FF
};

struct DecodedText
{
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// The encoding named by a leading byte-order mark (Utf8 when there is none) and the mark's
// length in bytes.
TextEncoding detectByteOrderMark(QByteArrayView bytes, qsizetype *markLength = nullptr);

// Decodes a whole file's bytes: removes a leading mark and decodes by it.
DecodedText decodeText(QByteArrayView bytes);
// Decodes bytes with the given encoding (no mark expected at the front).
QString decodeText(QByteArrayView bytes, TextEncoding encoding);

// Byte-faithful UTF-8 (see above).
QString decodeUtf8(QByteArrayView bytes);
QByteArray encodeUtf8(QStringView text);
// The same bytes written at `out`, which has room for three bytes per code unit of the text;
// returns the end of what was written.
char *encodeUtf8To(char *out, QStringView text);

// Encodes text in an encoding, with its byte-order mark when withMark is set.
QByteArray encodeText(QStringView text, TextEncoding encoding, bool withMark = false);

// True for the code units that stand for a raw byte (U+DC80..U+DCFF).
constexpr bool isEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

} // namespace fw

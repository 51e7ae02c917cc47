#include "framework/io/TextCodec.h"

namespace fw {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

inline bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

inline void appendCodePoint(QString &out, char32_t cp)
{
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.append(QChar(char16_t(0xD800 + (cp >> 10))));
        out.append(QChar(char16_t(0xDC00 + (cp & 0x3FF))));
    } else {
        out.append(QChar(char16_t(cp)));
    }
}

inline void appendUtf8(QByteArray &out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

// The length of the well-formed UTF-8 sequence at p (0 when the byte there does not start
// one), following the table of well-formed byte sequences of the Unicode standard.
qsizetype wellFormedLength(const unsigned char *p, qsizetype left, char32_t *cp)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (left < 2 || !isContinuation(p[1]))
            return 0;
        *cp = char32_t(b0 & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (left < 3)
            return 0;
        const unsigned char b1 = p[1];
        const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80; // no overlong forms
        const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF; // no surrogates
        if (b1 < lo || b1 > hi || !isContinuation(p[2]))
            return 0;
        *cp = char32_t(b0 & 0x0F) << 12 | char32_t(b1 & 0x3F) << 6 | (p[2] & 0x3F);
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (left < 4)
            return 0;
        const unsigned char b1 = p[1];
        const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80; // no overlong forms
        const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
        if (b1 < lo || b1 > hi || !isContinuation(p[2]) || !isContinuation(p[3]))
            return 0;
        *cp = char32_t(b0 & 0x07) << 18 | char32_t(b1 & 0x3F) << 12
            | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
        return 4;
    }
    return 0;
}

QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    QString out;
    const qsizetype units = bytes.size() / 2;
    out.reserve(units + 1);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    auto unitAt = [&](qsizetype i) -> char16_t {
        const unsigned char a = p[2 * i], b = p[2 * i + 1];
        return bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    };
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unitAt(i);
        if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unitAt(i + 1))) {
            out.append(QChar(u));
            out.append(QChar(unitAt(i + 1)));
            ++i;
        } else if (QChar::isSurrogate(u)) {
            out.append(QChar(kReplacement));
        } else {
            out.append(QChar(u));
        }
    }
    if (bytes.size() % 2) // a dangling last byte
        out.append(QChar(kReplacement));
    return out;
}

QByteArray encodeUtf16(QStringView text, bool bigEndian, bool withMark)
{
    QByteArray out;
    out.reserve((text.size() + 1) * 2);
    auto put = [&](char16_t u) {
        if (bigEndian) {
            out.append(char(u >> 8));
            out.append(char(u & 0xFF));
        } else {
            out.append(char(u & 0xFF));
            out.append(char(u >> 8));
        }
    };
    if (withMark)
        put(0xFEFF);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            put(u);
            put(text[++i].unicode());
        } else {
            put(QChar::isSurrogate(u) ? kReplacement : u);
        }
    }
    return out;
}

} // namespace

TextEncoding detectByteOrderMark(QByteArrayView bytes, qsizetype *markLength)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    TextEncoding enc = TextEncoding::Utf8;
    qsizetype len = 0;
    if (bytes.size() >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        enc = TextEncoding::Utf8Bom;
        len = 3;
    } else if (bytes.size() >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        enc = TextEncoding::Utf16LE;
        len = 2;
    } else if (bytes.size() >= 2 && p[0] == 0xFE && p[1] == 0xFF) {
        enc = TextEncoding::Utf16BE;
        len = 2;
    }
    if (markLength)
        *markLength = len;
    return enc;
}

DecodedText decodeText(QByteArrayView bytes)
{
    qsizetype mark = 0;
    DecodedText result;
    result.encoding = detectByteOrderMark(bytes, &mark);
    result.text = decodeText(bytes.sliced(mark), result.encoding);
    return result;
}

QString decodeText(QByteArrayView bytes, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return decodeUtf16(bytes, false);
    case TextEncoding::Utf16BE:
        return decodeUtf16(bytes, true);
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
        break;
    }
    return decodeUtf8(bytes);
}

QString decodeUtf8(QByteArrayView bytes)
{
    QString out;
    out.reserve(bytes.size());
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII are the common case.
        if (p[i] < 0x80) {
            out.append(QChar(char16_t(p[i])));
            ++i;
            continue;
        }
        char32_t cp = 0;
        const qsizetype len = wellFormedLength(p + i, n - i, &cp);
        if (len == 0) {
            out.append(QChar(char16_t(0xDC00 + p[i])));
            ++i;
        } else {
            appendCodePoint(out, cp);
            i += len;
        }
    }
    return out;
}

QByteArray encodeUtf8(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 2);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            out.append(char(u));
        } else if (!QChar::isSurrogate(u)) {
            appendUtf8(out, u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
            ++i;
        } else if (isEscapedByte(u)) {
            out.append(char(u - 0xDC00));
        } else {
            appendUtf8(out, kReplacement);
        }
    }
    return out;
}

QByteArray encodeText(QStringView text, TextEncoding encoding, bool withMark)
{
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return encodeUtf16(text, false, withMark);
    case TextEncoding::Utf16BE:
        return encodeUtf16(text, true, withMark);
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
        break;
    }
    QByteArray body = encodeUtf8(text);
    if (withMark)
        body.prepend("\xEF\xBB\xBF");
    return body;
}

} // namespace fw

/*
 * Converts between file bytes and QString for UTF-8 and UTF-16, choosing the decoder by the
 * leading mark. On the way in, the mark is measured, cut off, and the rest goes to the UTF-16 or
 * the UTF-8 decoder; on the way out, the encoding picks the encoder and a separate flag decides on
 * the mark. The UTF-8 paths move ASCII in blocks and fall back to one character at a time around
 * anything else. Malformed input never stops a conversion: each bad piece becomes an escape unit,
 * a raw byte or U+FFFD. The functions share no state.
 */
#include "framework/io/TextCodec.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fw {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Continuation bytes have the bit form 10xxxxxx, that is 80..BF.
inline bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Eight ASCII bytes to eight UTF-16 code units, and back; written out, not as loops, so that
// no loop test runs per unit.
inline void widenAscii8(char16_t *dst, const unsigned char *src)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
    dst[3] = src[3];
    dst[4] = src[4];
    dst[5] = src[5];
    dst[6] = src[6];
    dst[7] = src[7];
}

inline void narrowAscii8(unsigned char *dst, const char16_t *src)
{
    // The casts drop the high byte, so the caller must have checked that all eight units are below
    // 0x80.
    dst[0] = static_cast<unsigned char>(src[0]);
    dst[1] = static_cast<unsigned char>(src[1]);
    dst[2] = static_cast<unsigned char>(src[2]);
    dst[3] = static_cast<unsigned char>(src[3]);
    dst[4] = static_cast<unsigned char>(src[4]);
    dst[5] = static_cast<unsigned char>(src[5]);
    dst[6] = static_cast<unsigned char>(src[6]);
    dst[7] = static_cast<unsigned char>(src[7]);
}

// The length of the well-formed UTF-8 sequence at p (0 when the byte there does not start
// one), following the table of well-formed byte sequences of the Unicode standard.
qsizetype wellFormedLength(const unsigned char *p, qsizetype left, char32_t *cp)
{
    // Read before any length test, so left must be at least 1. When the result is 0, *cp is left
    // untouched.
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    // C0 and C1 are left out because they could only encode values below 0x80, which have a
    // one-byte form. Example: C3 A9 gives 0x03 << 6 | 0x29 = U+00E9.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (left < 2 || !isContinuation(p[1]))
            return 0;
        *cp = char32_t(b0 & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    // Example: E2 82 AC gives 2 << 12 | 2 << 6 | 0x2C = U+20AC. The second byte carries the
    // tighter range, since it alone decides whether the value is overlong or a surrogate.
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
    // Reached by stray continuation bytes 80..BF, by C0 and C1, and by F5..FF.
    return 0;
}

QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    QString out;
    const qsizetype units = bytes.size() / 2;
    // One unit more than the whole pairs of bytes, for the U+FFFD that an odd last byte adds.
    out.reserve(units + 1);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    auto unitAt = [&](qsizetype i) -> char16_t {
        const unsigned char a = p[2 * i], b = p[2 * i + 1];
        return bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
    };
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unitAt(i);
        // The bound on i + 1 comes before unitAt(i + 1), which would otherwise read past the end.
        if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unitAt(i + 1))) {
            out.append(QChar(u));
            out.append(QChar(unitAt(i + 1)));
            ++i;
        } else if (QChar::isHighSurrogate(u) && i + 1 == units && bytes.size() % 2) {
            // A pair cut off in its second unit: one truncated character, one U+FFFD.
            out.append(QChar(kReplacement));
            // Returning here skips the odd-byte step below, which would add a second U+FFFD.
            // Example: little-endian 41 00 3D D8 00 gives "A" and one U+FFFD.
            return out;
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
    // Two bytes per unit, plus two for the mark.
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
            // Escape units for raw bytes are surrogates too, so they also become U+FFFD here; only
            // the UTF-8 encoder turns them back into bytes.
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
    // Each size test guards the reads after it, so short and empty input falls through to Utf8
    // with length 0. The three marks start with different bytes, so the order of the tests does
    // not matter.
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
    // Detection has to run first, because it sets mark. The mark is never longer than the input,
    // so the slice stays in range.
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
    // Both UTF-8 kinds decode alike. A mark still in front would not be skipped but come out as
    // the character U+FEFF.
    case TextEncoding::Utf8Bom:
        break;
    }
    return decodeUtf8(bytes);
}

QString decodeUtf8(QByteArrayView bytes)
{
    // At most one UTF-16 code unit per byte: write straight into a buffer of that size.
    const qsizetype n = bytes.size();
    // The size holds because one to three bytes make one unit, four make two, and a bad byte makes
    // one. So dst never gets ahead of i, and the block writes below stay inside the buffer.
    QString out(n, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    char16_t *const begin = dst;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype i = 0;
    while (i < n) {
        // Runs of ASCII, the common case, go across sixteen bytes (then eight) at a time with
        // one test.
#if defined(__SSE2__)
        while (i + 16 <= n) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            // The mask collects the top bit of each byte, so zero means sixteen ASCII bytes.
            if (_mm_movemask_epi8(chunk) != 0)
                break;
            const __m128i zero = _mm_setzero_si128();
            // Interleaving with zero bytes widens each byte to a little-endian unit: 41 becomes 41
            // 00. The low half gives the first eight units, the high half the next eight.
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), _mm_unpacklo_epi8(chunk, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 8), _mm_unpackhi_epi8(chunk, zero));
            dst += 16;
            i += 16;
        }
#endif
        // Also picks up eight ASCII bytes that stand before the byte that stopped the sixteen-byte
        // loop.
        while (i + 8 <= n) {
            std::uint64_t word;
            // Copied rather than read through a cast pointer, since p + i may not be aligned for a
            // 64-bit word.
            std::memcpy(&word, p + i, sizeof word);
            if ((word & 0x8080808080808080ULL) != 0)
                break;
            widenAscii8(dst, p + i);
            dst += 8;
            i += 8;
        }
        if (i >= n)
            break;
        if (p[i] < 0x80) {
            *dst++ = p[i++];
            continue;
        }
        char32_t cp = 0;
        const qsizetype len = wellFormedLength(p + i, n - i, &cp);
        // Only one byte is consumed, and the next is judged afresh. Example: E2 82 41 gives
        // U+DCE2, U+DC82 and "A".
        if (len == 0) {
            *dst++ = char16_t(0xDC00 + p[i]);
            ++i;
        } else if (cp >= 0x10000) {
            // Example: U+1F600 leaves 0xF600, whose upper ten bits 0x3D give D83D and lower ten
            // bits 0x200 give DE00.
            cp -= 0x10000;
            *dst++ = char16_t(0xD800 + (cp >> 10));
            *dst++ = char16_t(0xDC00 + (cp & 0x3FF));
            i += len;
        } else {
            *dst++ = char16_t(cp);
            i += len;
        }
    }
    out.truncate(dst - begin);
    return out;
}

char *encodeUtf8To(char *out, QStringView text)
{
    unsigned char *dst = reinterpret_cast<unsigned char *>(out);
    const qsizetype n = text.size();
    const char16_t *src = text.utf16();
    // Expects 0x80 or more: ASCII is written before it is called, and would come out here as an
    // overlong two-byte form.
    auto put = [&dst](char32_t cp) {
        if (cp < 0x800) {
            *dst++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
            *dst++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *dst++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
            *dst++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *dst++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        } else {
            *dst++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
            *dst++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *dst++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *dst++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
    };
    for (qsizetype i = 0; i < n; ++i) {
        // Runs of eight ASCII units, the bulk of most texts, go across without a test each.
        while (i + 8 <= n) {
            std::uint64_t low, high;
            std::memcpy(&low, src + i, sizeof low);
            std::memcpy(&high, src + i + 4, sizeof high);
            // The mask is nonzero for any unit of 0x80 or above; OR-ing both halves lets one test
            // cover eight units.
            if (((low | high) & 0xFF80FF80FF80FF80ULL) != 0)
                break;
            narrowAscii8(dst, src + i);
            dst += 8;
            i += 8;
        }
        // The block loop may have used up the text, and src[i] would then lie past its end.
        if (i >= n)
            break;
        const char16_t u = src[i];
        if (u < 0x80) {
            *dst++ = static_cast<unsigned char>(u);
        } else if (!QChar::isSurrogate(u)) {
            put(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(src[i + 1])) {
            // Pairs are tested before escapes because a real low half can fall in the escape
            // range: U+1F480 is D83D DC80, and its DC80 must not be written as the raw byte 80.
            put(QChar::surrogateToUcs4(u, src[i + 1]));
            ++i;
        } else if (isEscapedByte(u)) {
            *dst++ = static_cast<unsigned char>(u - 0xDC00);
        } else {
            // What is left is an unpaired surrogate outside the escape range.
            put(kReplacement);
        }
    }
    return reinterpret_cast<char *>(dst);
}

QByteArray encodeUtf8(QStringView text)
{
    // At most three bytes per UTF-16 code unit (a pair of units makes four).
    QByteArray out(text.size() * 3, Qt::Uninitialized);
    char *const end = encodeUtf8To(out.data(), text);
    // Cuts the worst-case buffer down to the bytes really written.
    out.truncate(end - out.constData());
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
    // Utf8Bom alone adds no mark; withMark decides, and it adds one for plain Utf8 as well.
    QByteArray body = encodeUtf8(text);
    if (withMark)
        body.prepend("\xEF\xBB\xBF");
    return body;
}

} // namespace fw

/*
 * Converts between bytes and the text forms used on the web. The URL and form functions share
 * percentEncode and percentDecode, which work on UTF-8 bytes and differ between the two uses just
 * in whether a blank is written as "+". Text becomes UTF-8 before encoding and is read as UTF-8
 * after decoding, because one character can span several escapes. Malformed input gives a partial
 * or literal result rather than an error.
 */
#include "framework/net/Encoding.h"

#include "framework/core/Number.h"
#include "framework/core/Utf8.h"

namespace fw::net {

QByteArray base64Encode(const QByteArray &bytes, int lineLength)
{
    const QByteArray plain = bytes.toBase64();
    if (lineLength <= 0 || plain.size() <= lineLength)
        return plain;
    QByteArray out;
    // Room for the breaks: 12 characters in lines of 5 need 12 + 2 * 2 = 16 bytes. When the length
    // divides evenly this is two bytes more than needed.
    out.reserve(plain.size() + (plain.size() / lineLength) * 2);
    for (qsizetype i = 0; i < plain.size(); i += lineLength) {
        if (i > 0)
            out += "\r\n";
        out += plain.mid(i, lineLength);
    }
    return out;
}

QByteArray base64Decode(const QByteArray &text)
{
    QByteArray clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '+' || c == '/' || c == '=';
        if (!alphabet)
            break;
        clean += c;
    }
    // The strict decoder goes first; if it refuses the text, for instance for misplaced padding,
    // the lenient one below returns what it can.
    auto result = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
    if (result)
        return *result;
    return QByteArray::fromBase64(clean);
}

namespace {

bool unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

QByteArray percentEncode(const QByteArray &utf8, bool blankAsPlus)
{
    static const char hex[] = "0123456789ABCDEF";
    // The worst case is three bytes out for one in, so the raw pointer cannot run past the end;
    // the unused rest is cut off afterwards.
    QByteArray out(utf8.size() * 3, Qt::Uninitialized);
    char *to = out.data();
    for (char ch : utf8) {
        // Unsigned, since a negative char shifted right would index before the hex table. The byte
        // 0xE9 gives "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            *to++ = ch;
        } else if (c == ' ' && blankAsPlus) {
            *to++ = '+';
        } else {
            *to++ = '%';
            *to++ = hex[c >> 4];
            *to++ = hex[c & 15];
        }
    }
    out.truncate(to - out.constData());
    return out;
}

QByteArray percentDecode(const QByteArray &text, bool plusAsBlank)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text, so a "%4" at the end is copied as it is.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = fw::hexDigit(QChar::fromLatin1(text[i + 1]));
            const int lo = fw::hexDigit(QChar::fromLatin1(text[i + 2]));
            if (hi >= 0 && lo >= 0) {
                // "%2B" gives 2 * 16 + 11 = 43, a "+". The continue keeps this decoded "+" from
                // being turned into a blank below.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (c == '+' && plusAsBlank) ? ' ' : c;
    }
    return out;
}

} // namespace

QByteArray urlEncode(const QString &text)
{
    return percentEncode(text.toUtf8(), false);
}

QString urlDecode(const QByteArray &text)
{
    return fw::fromUtf8(percentDecode(text, false));
}

QByteArray formEncode(const FormFields &fields)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        // A written field leaves at least its "=", so this test works even after a field with
        // empty name and value.
        if (!out.isEmpty())
            out += '&';
        out += percentEncode(name.toUtf8(), true);
        out += '=';
        out += percentEncode(value.toUtf8(), true);
    }
    return out;
}

FormFields formDecode(const QByteArray &body)
{
    FormFields fields;
    // Splitting an empty body would give one empty piece and so one empty field.
    if (body.isEmpty())
        return fields;
    for (const QByteArray &pair : body.split('&')) {
        // The first "=" separates: "a=b=c" is the name "a" with the value "b=c".
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Decoded after the splitting, so an encoded "&" or "=" stays part of its name or value.
        fields.append({fw::fromUtf8(percentDecode(name, true)), fw::fromUtf8(percentDecode(value, true))});
    }
    return fields;
}

} // namespace fw::net

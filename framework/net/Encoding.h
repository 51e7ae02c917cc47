// Text encodings of the web: Base64, percent-encoding and HTML form bodies.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace fw::net {

// Standard Base64 (RFC 4648 alphabet, "=" padding). With a positive lineLength, a line
// break (CR LF) follows every lineLength characters of output, but not the last line.
QByteArray base64Encode(const QByteArray &bytes, int lineLength = 0);
// Decodes Base64, skipping line ends, blanks and tabs anywhere in the text. Characters
// outside the alphabet end the data (what came before is kept).
QByteArray base64Decode(const QByteArray &text);

// Percent-encodes every byte of the UTF-8 text except the unreserved characters
// (A-Z a-z 0-9 - . _ ~). Suitable for one segment of a URL path or one query value: "/",
// "?", "&", "#" and "%" are all encoded.
QByteArray urlEncode(const QString &text);
// Reverses urlEncode (and "%XX" in general); a "%" not followed by two hexadecimal digits
// stays as it is.
QString urlDecode(const QByteArray &text);

// One field of an HTML form.
using FormField = QPair<QString, QString>;
using FormFields = QList<FormField>;

// The application/x-www-form-urlencoded body: names and values percent-encoded (a blank as
// "+"), "name=value" pairs joined by "&", in the given order.
QByteArray formEncode(const FormFields &fields);
// Reads such a body back ("+" is a blank); a pair without "=" is a name with an empty value.
FormFields formDecode(const QByteArray &body);

} // namespace fw::net

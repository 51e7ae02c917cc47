// Small text helpers of the sync program: entity encoding for XML (modHTML), the line split
// of the registration file (HandleCSV) and the SHA-1 digest of single-sign-on keys
// (modGeneralSecurity).
#pragma once

#include <QString>
#include <QStringList>

namespace pontivo {

namespace modHTML {
// "&", double quote, "<", ">" to their entities, in that order (the apostrophe is kept).
QString HtmlEncode(const QString &text);
// "&amp;" (any case, and a bare "amp;") to two ampersands, "&quot;" to a double quote,
// "&lt;" and "&gt;" to angle brackets; nothing else.
QString HtmlDecode(const QString &text);
// Named entities of HTML 4's Latin-1 set (and the XML ones) to numeric references, names
// matched exactly, the whole text trimmed.
QString convertHTMLtoXMl_Encoding(const QString &text);
} // namespace modHTML

namespace HandleCSV {
// Drops every "#" and double quote, then splits at every comma.
QStringList SplitCSVLine(const QString &line);
} // namespace HandleCSV

namespace modGeneralSecurity {
// The SHA-1 digest of the text's UTF-8 bytes as 40 lower-case hexadecimal digits.
QString encodeToSha1(const QString &text);
} // namespace modGeneralSecurity

} // namespace pontivo

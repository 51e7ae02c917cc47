#pragma once
// The text decoders of web answers and stored question texts: the percent escapes of the
// characters that a course name or a web answer may not carry, and the HTML character
// entities the editors write. Both replace without regard to letter case.
#include <QString>
#include <QStringList>

namespace modHTML {

// Every "%" followed by the upper-case hexadecimal code (no leading zero) of one of the
// characters of the comma-separated set becomes that character, character by character in
// the order of the set.
QString decode_SpecialChars(const QString &text, const QString &characterSet);

// "&amp;", "amp;" -> "&&"; "&quot;" -> '"'; "&lt;" -> "<"; "&gt;" -> ">"; "&apos;" -> "'".
QString HtmlDecode(const QString &text);

} // namespace modHTML

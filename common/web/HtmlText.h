// The text helpers of the web polling screens: entity escapes for the service's XML
// payloads and their reversal, the percent escapes of the demographic question file, and
// the removal of characters that names may not hold. Pure functions; every replacement is
// a plain left-to-right replacement of every occurrence that ignores letter case.
#pragma once

#include <QString>

namespace modGeneralFunctions {

// "&", '"', "<", ">" become "&amp;", "&quot;", "&lt;", "&gt;" (the ampersand first).
QString HtmlEncode(const QString &text);
// "&amp;", "&quot;", "&lt;", "&gt;" become "&", '"', "<", ">" (the ampersand first, so a
// twice-encoded entity is decoded twice).
QString HtmlDecode(const QString &text);
// Removes every character of the invalid character set, then every comma; true when
// something was removed.
bool global_handleSpecialChars(QString &text);

} // namespace modGeneralFunctions

namespace modHTML {

// For lists that draw "&" as a mnemonic: an ampersand entity (and any other "amp;") becomes
// "&&"; "&quot;", "&lt;", "&gt;", "&apos;" become their characters.
QString HtmlDecode(const QString &text);
// "%XX" of the 27 characters of the invalid character set becomes the character.
QString decode_SpecialChars(const QString &text);

} // namespace modHTML

namespace web {
// The characters names may not hold, comma-separated, in their fixed order.
const QString &invalidCharacterSet();
} // namespace web

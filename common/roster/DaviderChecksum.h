#pragma once

#include <QString>
#include <cstdint>

// Rules for the written form of a remote ID.
//
// A handheld remote identifies itself by a 24-bit number. It is written as six
// hexadecimal ID digits followed by two check digits (the exclusive-or of the
// three ID bytes). The registration table and the session files store it in
// normalised form: "#" and the eight characters. Students who answer through
// the web carry a 12-character web ID instead, which has no check digits and
// the numeric value 0.
//
// None of these functions fails for any text.
namespace DaviderChecksum {

// The two check digits of the first six ID digits (a leading "#" is dropped,
// short texts are filled with leading zeros, characters after the sixth are
// ignored). Always two upper-case hexadecimal digits.
QString checkDigits(const QString& id);

// Whether an ID as typed is acceptable: a 12-character web ID (not counting
// "#" marks), or eight characters (after one optional leading "#") whose last
// two are the check digits of the first six, compared case-blind.
bool isValidRemoteID(const QString& id);

// Text form: "#" plus the ID filled with leading zeros or cut to its last
// eight characters; a web ID keeps its 12 characters. Letter case is kept and
// check digits are not computed. Blank input gives empty text.
QString normalisedRemoteID(const QString& id);

// Number form: "#", six upper-case ID digits and the correct check digits.
QString normalisedRemoteID(std::int32_t number);

// The 24-bit number of an ID; 0 for a web ID (12 characters, "#" marks not
// counted).
std::int32_t numericRemoteID(const QString& id);

// Reads the hexadecimal number the text begins with (0 when it begins with no
// hexadecimal digit); a text of exactly 12 characters gives 0. Values beyond
// the range of a signed 32-bit integer are clamped to its maximum.
std::int32_t valHex(const QString& text);
// The hexadecimal number the text begins with (0 when none), stopping at the first other
// character and saturating at the largest int32. valHex without the web-ID rule.
std::int32_t leadingHexValue(const QString& text);

// The canonical normalised form under which the registration table stores a
// handheld remote: upper-case ID digits with check digits recomputed.
QString canonicalRemoteID(const QString& id);

// The text with every "#" mark removed.
QString withoutMarks(const QString& id);

// Whether the text, with every "#" removed and trimmed, is a 12-character web ID.
bool isWebID(const QString& id);

} // namespace DaviderChecksum

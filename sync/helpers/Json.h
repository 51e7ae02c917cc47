// The JSON reader of the course systems' answers (modJSON_parser).
//
// parse() reads a text whose top level is an object into a Dictionary: nested objects are
// Dictionary objects, arrays Collection objects numbered from 1, strings text, numbers
// Int32 / Int64 / Double, true and false Bool, null Nil. Keys ignore case (a later key
// wins). Anything malformed raises fw::UnsupportedFormatException; so does nesting deeper
// than maxDepth. What follows the top-level object is not examined.
//
// Numbers: an integer (no fraction, no exponent) within the 32-bit range is an Int32, else
// within the 64-bit range an exact Int64 (9007199254740993 stays odd), beyond it the
// nearest double. A number with a fraction or an exponent is the nearest double; one too
// small for a double is 0 (1e-400), one too large is refused (1e400: there is no infinity
// in JSON).
//
// Deliberate leniencies of the course systems' reader, kept, where RFC 8259 is stricter:
// the keywords ignore case; a leading zero ends a number; an exponent mark without digits
// is ignored ("1e" reads 1); control characters inside a string are taken as they are;
// escapes of the "u" form read hexadecimal digits only up to the first non-digit, and each
// such escape is one code point (a surrogate, paired or not, becomes U+FFFD). Every other
// character is kept, U+FEFF included, escaped or not.
#pragma once

#include "framework/core/Collection.h"
#include "framework/core/Dictionary.h"

#include <QString>

#include <memory>

namespace pontivo::modJSON_parser {

inline constexpr int maxDepth = 512;

std::shared_ptr<fw::Dictionary> parse(const QString &text);
std::shared_ptr<fw::Dictionary> parseUtf8(const QByteArray &utf8);
// A JSON array (a list answer, one page of it), read as the only member of an object, the one
// form the reader takes; null when the text is no JSON array.
std::shared_ptr<fw::Collection> parseList(const QString &text);

} // namespace pontivo::modJSON_parser

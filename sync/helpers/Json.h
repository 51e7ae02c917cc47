// The JSON reader of the course systems' answers (modJSON_parser).
//
// parse() reads a text whose top level is an object into a Dictionary: nested objects are
// Dictionary objects, arrays Collection objects numbered from 1, strings text, numbers
// Int32 / Int64 / Double, true and false Bool, null Nil. Keys ignore case (a later key
// wins). Anything malformed raises fw::UnsupportedFormatException; so does nesting deeper
// than maxDepth. What follows the top-level object is not examined.
//
// Deliberate leniencies of the course systems' reader, kept: the keywords ignore case, a
// leading zero ends a number, escapes of the "u" form read hexadecimal digits only up to the
// first non-digit, and each such escape is one code point (a surrogate, paired or not,
// becomes U+FFFD). An integer beyond the 64-bit range becomes a double.
#pragma once

#include "framework/core/Dictionary.h"

#include <QString>

#include <memory>

namespace pontivo::modJSON_parser {

inline constexpr int maxDepth = 512;

std::shared_ptr<fw::Dictionary> parse(const QString &text);
std::shared_ptr<fw::Dictionary> parseUtf8(const QByteArray &utf8);

} // namespace pontivo::modJSON_parser

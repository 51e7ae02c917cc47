#pragma once
// Reading XML property lists into variants and dictionaries. This is a small text scanner,
// not an XML parser: it finds the <plist ...> wrapper, takes the first element inside it and
// decodes it by its tag name (compared without regard to case), recursing into <dict> and
// <array>:
//   <string>        the text, with &lt; &gt; &amp; &quot; &apos; decoded (once, in that order)
//   <integer> <real> a double: the number the content begins with, 0 when none
//   <true/> <false/> booleans (any tag name beginning with "true" / "false")
//   <date>          characters 1-10 and 12-19 read by fw::Date::fromStdDateTime (the
//                   program's one lenient date reader); a text ending in "Z" is universal
//                   time and is converted to local time
//   <dict>          a dictionary of <key> -> value (an element where a key is expected is
//                   skipped; a later duplicate key wins)
//   <array>         a dictionary keyed 0, 1, 2 ... in element order
//   <dict/> <array/> <string/>   an empty dictionary, array or text, at any depth (a
//                   self-closing element opens nothing, so it never upsets the nesting count)
//   anything else   nil
// A tag name is everything between "<" and ">", attributes included. Positions are 1-based
// character positions; 0 means "from the start" when searching and "nothing found" when
// returned. Any input is safe: the scan always moves forward, an element without its closing
// tag takes the rest of the text, and containers nested deeper than maxDepth read as nil.
// Reading is linear in the text: one pass pairs the "dict" and "array" tags, contents are
// windows of the one text (never copies), and other elements are read once for their end. Tag
// names holding "<" (cut off before their ">") share a budget of work in proportion to the
// text; past it such an element takes the rest of its container. Each call of nextTagInfo or
// decodeTagValue reads its whole text once.
#include "framework/core/Date.h"
#include "framework/core/Variant.h"
#include "framework/io/FolderItem.h"

#include <QString>
#include <optional>

namespace fw::xml::PlistUtils {

inline constexpr int maxDepth = 256;

// Reads a property-list file; true when an item was read (item set). A missing or
// unreadable file answers false and leaves item alone.
bool readItemFromFile(const fw::FolderItem &file, fw::Variant &item);
// The root item of a whole property-list text, or nil.
fw::Variant itemForPListString(const QString &text);
// Finds the next element at or after position (see above).
void nextTagInfo(const QString &text, int &position, QString &tagName, int &contentStart, int &contentLength);
fw::Variant decodeTagValue(const QString &tagName, const QString &content);
QString plistUnescapedString(const QString &text);
std::optional<fw::Date> dateForPListString(const QString &text);

} // namespace fw::xml::PlistUtils

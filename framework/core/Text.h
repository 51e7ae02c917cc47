#pragma once
// Text with the framework's semantics, over QString.
//
// The rules that a plain Qt translation gets wrong silently live here, in one place:
//  - comparison, search, replace and split ignore case unless a function says otherwise;
//  - positions (inStr, inStrRev, mid) and fields (nthField, countFields) count from 1;
//  - a field past the last one is "", never an error; counts and positions out of range
//    (zero, negative, past the end) are clamped, never undefined;
//  - "characters" are UTF-16 code units of QString (a character outside the BMP counts as
//    two), which is what the text was measured in when it was written.
//
// Case-blind comparison uses one canonical folding, caseKey(): simple Unicode case folding,
// one character to one (QString::toCaseFolded), so "ß" and "ss" stay different. Every hash
// key, dictionary key and case-blind comparison in the system goes through it, so "STRASSE"
// and "strasse" are one key everywhere.
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

namespace fw {

// ---- case-blind identity -------------------------------------------------------------

// The canonical case-blind form of a text: the key used for hashing and for case-blind
// equality. Two texts are case-blind equal exactly when their caseKeys are equal.
QString caseKey(const QString &text);

// Case-blind equality (the framework's "=" on texts).
bool equals(const QString &a, const QString &b);
// Exact, case-sensitive equality (the framework's binary comparison).
bool equalsExact(const QString &a, const QString &b);

// Case-blind three-way comparison: < 0, 0, > 0. Texts that differ only in case compare 0.
// The order is that of the case-folded UTF-16 code units (no locale), so it is stable
// across machines: "100" < "20" < "3", "a" < "B" < "c".
int compare(const QString &a, const QString &b);
// Case-sensitive three-way comparison by UTF-16 code units.
int compareExact(const QString &a, const QString &b);

// Functors for hashed containers keyed case-blind:
//   std::unordered_map<QString, V, fw::CaseBlindHash, fw::CaseBlindEqual>
// For QHash, wrap keys in fw::CaseBlindKey (it hashes and compares through caseKey) or
// store caseKey(text) as the key.
struct CaseBlindHash {
    std::size_t operator()(const QString &text) const noexcept;
};
struct CaseBlindEqual {
    bool operator()(const QString &a, const QString &b) const { return equals(a, b); }
};
struct CaseBlindLess {
    bool operator()(const QString &a, const QString &b) const { return compare(a, b) < 0; }
};

// A QString that hashes and compares case-blind; keeps its original spelling in text().
class CaseBlindKey {
public:
    CaseBlindKey() = default;
    CaseBlindKey(const QString &text) : text_(text), key_(caseKey(text)) {} // NOLINT: implicit by intent
    const QString &text() const { return text_; }
    const QString &key() const { return key_; }
    friend bool operator==(const CaseBlindKey &a, const CaseBlindKey &b) { return a.key_ == b.key_; }
    friend bool operator<(const CaseBlindKey &a, const CaseBlindKey &b) { return a.key_ < b.key_; }

private:
    QString text_;
    QString key_;
};
inline size_t qHash(const CaseBlindKey &k, size_t seed = 0) noexcept { return ::qHash(k.key(), seed); }

// A QString used as a QHash key case-blind, without a folded copy: it hashes with
// CaseBlindHash and compares with equals(). Keeps the text as given.
//
// `hash` may carry CaseBlindHash{}(text) computed once by the caller (0: computed on use), so
// that one key looked up in many tables (a remote across a session's questions) is hashed
// once: see caseBlindKey().
struct CaseBlindText {
    QString text;
    std::size_t hash = 0;
    friend bool operator==(const CaseBlindText &a, const CaseBlindText &b) { return equals(a.text, b.text); }
};
inline size_t qHash(const CaseBlindText &k, size_t seed = 0) noexcept
{
    return (k.hash ? k.hash : CaseBlindHash{}(k.text)) ^ seed;
}
// The key of a text with its case-blind hash computed now.
inline CaseBlindText caseBlindKey(const QString &text) { return CaseBlindText{text, CaseBlindHash{}(text)}; }

// ---- search ---------------------------------------------------------------------------

// 1-based position of the first case-blind occurrence of `find` in `text` at or after
// position `start` (1 = the first character); 0 when absent. A start below 1 counts as 1.
// An empty `find` is found at `start` when start <= len(text) + 1, else 0.
int inStr(int start, const QString &text, const QString &find);
inline int inStr(const QString &text, const QString &find) { return inStr(1, text, find); }
// Case-sensitive variant.
int inStrExact(int start, const QString &text, const QString &find);

// 1-based position of the last case-blind occurrence of `find` that begins at or before
// position `start`; start -1 (the default) means the whole text. 0 when absent.
// An empty `find` gives min(start, len(text) + 1) (len + 1 for start -1).
int inStrRev(const QString &text, const QString &find, int start = -1);

// Case-blind containment / prefix / suffix.
bool contains(const QString &text, const QString &find);
bool startsWith(const QString &text, const QString &prefix);
bool endsWith(const QString &text, const QString &suffix);

// ---- replace --------------------------------------------------------------------------

// Replaces the first case-blind occurrence of `find` by `with`. An empty `find` changes
// nothing.
QString replace(const QString &text, const QString &find, const QString &with);
// Replaces every case-blind occurrence, scanning left to right without re-scanning the
// inserted text. An empty `find` changes nothing.
QString replaceAll(const QString &text, const QString &find, const QString &with);
// Case-sensitive variants.
QString replaceExact(const QString &text, const QString &find, const QString &with);
QString replaceAllExact(const QString &text, const QString &find, const QString &with);

// ---- split and fields -----------------------------------------------------------------

// Splits at every case-blind occurrence of `separator`, keeping empty parts:
// split("a,,b", ",") = {"a", "", "b"}; split("", ",") = {""}. An empty separator splits
// into single characters ("" then gives {}).
QStringList split(const QString &text, const QString &separator);
// Case-sensitive variant.
QStringList splitExact(const QString &text, const QString &separator);
// Joins parts with a separator.
QString join(const QStringList &parts, const QString &separator);

// Number of fields of `text` separated by `separator` (case-blind): one more than the
// number of separators. "" has 1 field; an empty separator gives 1.
int countFields(const QString &text, const QString &separator);
// The field at 1-based `index`; "" when index < 1 or past the last field. With an empty
// separator the whole text is field 1.
QString nthField(const QString &text, const QString &separator, int index);

// ---- pieces by character count ----------------------------------------------------------

// The first `count` characters; "" for count <= 0, the whole text when count >= len.
QString left(const QString &text, int count);
// The last `count` characters; "" for count <= 0, the whole text when count >= len.
QString right(const QString &text, int count);
// From 1-based `start`, `count` characters (count < 0: to the end). A start below 1 counts
// from 1 without shifting the window (mid("abc", 0, 2) = "a"); a start past the end is "".
QString mid(const QString &text, int start, int count = -1);
// Length in characters.
inline int len(const QString &text) { return int(text.size()); }

// ---- trimming and case --------------------------------------------------------------------

// Removes Unicode white space (QChar::isSpace: blanks, tabs, CR, LF, NBSP, ...) from both
// ends / the start / the end. NUL is not white space and stays.
QString trim(const QString &text);
QString trimLeft(const QString &text);
QString trimRight(const QString &text);

QString upper(const QString &text);
QString lower(const QString &text);
// First letter of every word upper-cased, the rest lower-cased.
QString titleCase(const QString &text);

// Removes every NUL (U+0000) character.
QString removeNuls(const QString &text);

// ---- sorting --------------------------------------------------------------------------------

// Stable case-blind sort by compare(): texts equal but for case keep their order.
// Character order, not numeric: "100" < "20" < "3".
void sortCaseBlind(QStringList &texts);
QStringList sortedCaseBlind(QStringList texts);

// ---- characters and codes ------------------------------------------------------------------

// The text of one Unicode code point (0..0x10FFFF, surrogates excluded; anything else gives "").
QString chr(int codePoint);
// The code point of the first character (a surrogate pair counts as one); 0 for "".
int asc(const QString &text);

} // namespace fw

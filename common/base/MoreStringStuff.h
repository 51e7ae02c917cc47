// Small text helpers shared by the programs: first and last field of a text, hexadecimal
// digits, and the letters of multiple-choice answers.
#pragma once

#include <QString>
#include <cstdint>

namespace MoreStringStuff {

// How a program names answer choices. Both programs call choices 1 to 5 "A" to "E" and 6
// "L"; they differ in the anonymous choice 7, in the label of any other number and in
// whether a label is trimmed before it is read back.
struct VoteLabelStyle
{
    QString anonymousLabel;   // label of choice 7 ("" = treated as any other number)
    QString unknownLabel;     // label of every other number
    bool trimWhenReading = true;

    // The gradebook: 7 is "AP", others "?", labels are trimmed when read.
    static VoteLabelStyle gradebook() { return {QStringLiteral("AP"), QStringLiteral("?"), true}; }
    // The instructor program: "" for everything outside 1 to 6, labels read untrimmed.
    static VoteLabelStyle instructor() { return {QString(), QString(), false}; }
};

// Field 1 / the last field of a text divided at every occurrence of the separator (which
// may be longer than one character); a text without the separator is one field.
QString firstField(const QString &text, const QString &separator);
QString lastField(const QString &text, const QString &separator);

// The value of the hexadecimal digits in the text (any case); other characters are skipped;
// more than eight digits wrap modulo 2^32, read as signed.
std::int32_t Hex2Dec(const QString &text);
// True when every character is a hexadecimal digit (any case). An empty text gives true.
bool isHex(const QString &text);

// "A".."E" for 1..5, "L" for 6, then as the style says.
QString VoteLabel(std::int32_t choice, const VoteLabelStyle &style = VoteLabelStyle::gradebook());
// 1..6 for "A".."E" and "L" (any case), 0 for anything else ("AP" included).
std::int32_t VoteNumber(const QString &label, const VoteLabelStyle &style = VoteLabelStyle::gradebook());

} // namespace MoreStringStuff

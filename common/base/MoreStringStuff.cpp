/*
 * Picks fields out of texts, reads hexadecimal digits and turns answer choices into letters and
 * back. VoteLabel and VoteNumber mirror each other for 1 to 6 only; the style decides the other
 * labels and the trimming.
 */
#include "common/base/MoreStringStuff.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

namespace MoreStringStuff {

QString firstField(const QString &text, const QString &separator)
{
    return fw::nthField(text, separator, 1);
}

QString lastField(const QString &text, const QString &separator)
{
    // Fields count from 1, so the number of fields is also the last one's index.
    return fw::nthField(text, separator, fw::countFields(text, separator));
}

std::int32_t Hex2Dec(const QString &text)
{
    return static_cast<std::int32_t>(fw::hexValSkip(text));
}

bool isHex(const QString &text)
{
    for (QChar c : text) {
        if (fw::hexDigit(c) < 0)
            return false;
    }
    return true;
}

QString VoteLabel(std::int32_t choice, const VoteLabelStyle &style)
{
    switch (choice) {
    case 1: return QStringLiteral("A");
    case 2: return QStringLiteral("B");
    case 3: return QStringLiteral("C");
    case 4: return QStringLiteral("D");
    case 5: return QStringLiteral("E");
    case 6: return QStringLiteral("L");
    case 7:
        if (!style.anonymousLabel.isEmpty())
            return style.anonymousLabel;
        // Without an anonymous label, 7 ends at unknownLabel like other numbers.
        break;
    default:
        break;
    }
    return style.unknownLabel;
}

std::int32_t VoteNumber(const QString &label, const VoteLabelStyle &style)
{
    const QString l = style.trimWhenReading ? fw::trim(label) : label;
    static const char16_t letters[] = {u'A', u'B', u'C', u'D', u'E', u'L'};
    // The length test keeps "AP" from being read as "A".
    if (l.size() != 1)
        return 0;
    const QChar c = l.at(0).toUpper();
    for (int i = 0; i < 6; ++i) {
        // "L" sits at index 5 and gives 6.
        if (c.unicode() == letters[i])
            return i + 1;
    }
    return 0;
}

} // namespace MoreStringStuff

#include "common/roster/DaviderChecksum.h"

#include "framework/core/Number.h"
#include "framework/core/Text.h"

#include <limits>

namespace DaviderChecksum {

namespace {

constexpr int kWebIDLength = 12;

QString dropLeadingMark(const QString& s)
{
    return s.startsWith(QLatin1Char('#')) ? s.mid(1) : s;
}

} // namespace

QString withoutMarks(const QString& id)
{
    return QString(id).remove(QLatin1Char('#'));
}

std::int32_t valHex(const QString& text)
{
    return text.size() == kWebIDLength ? 0 : leadingHexValue(text);
}

std::int32_t leadingHexValue(const QString& text)
{
    std::int64_t value = 0;
    for (QChar c : text) {
        const int d = fw::hexDigit(c);
        if (d < 0)
            break;
        value = value * 16 + d;
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

QString checkDigits(const QString& id)
{
    QString s = dropLeadingMark(id.trimmed());
    if (s.size() < 6)
        s = QString(6 - s.size(), QLatin1Char('0')) + s;
    const int sum = valHex(s.mid(0, 2)) ^ valHex(s.mid(2, 2)) ^ valHex(s.mid(4, 2));
    return QStringLiteral("%1").arg(sum, 2, 16, QLatin1Char('0')).toUpper();
}

bool isValidRemoteID(const QString& id)
{
    if (withoutMarks(id).size() == kWebIDLength)
        return true;
    const QString s = dropLeadingMark(id);
    if (s.size() != 8)
        return false;
    return fw::equals(s.right(2), checkDigits(s.left(6)));
}

QString normalisedRemoteID(const QString& id)
{
    QString s = id.trimmed();
    if (s.isEmpty())
        return QString();
    s = dropLeadingMark(s);
    if (s.size() == kWebIDLength)
        return QLatin1Char('#') + withoutMarks(s);
    return QLatin1Char('#') + (QStringLiteral("00000000") + s).right(8);
}

QString normalisedRemoteID(std::int32_t number)
{
    // A remote's 24-bit number (every press carries one): "#", its six hexadecimal digits and
    // the check digits, the exclusive or of its three bytes, built without the text steps.
    if (number >= 0 && number <= 0xFFFFFF) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        const int sum = ((number >> 16) ^ (number >> 8) ^ number) & 0xFF;
        const std::uint32_t all = (std::uint32_t(number) << 8) | std::uint32_t(sum);
        QString id(9, QLatin1Char('#'));
        QChar *out = id.data();
        for (int i = 0; i < 8; ++i)
            out[1 + i] = QLatin1Char(kHex[(all >> (28 - 4 * i)) & 0xF]);
        return id;
    }
    const QString digits = QString::number(static_cast<std::uint32_t>(number), 16).toUpper();
    return normalisedRemoteID(digits + checkDigits(digits));
}

bool isWebID(const QString& id)
{
    return withoutMarks(id).trimmed().size() == kWebIDLength;
}

std::int32_t numericRemoteID(const QString& id)
{
    // A web ID has no number, whether or not it is written with "#" marks.
    if (id.size() == kWebIDLength || isWebID(id))
        return 0;
    return valHex(normalisedRemoteID(id).mid(1, 6));
}

QString canonicalRemoteID(const QString& id)
{
    return normalisedRemoteID(numericRemoteID(normalisedRemoteID(id)));
}

} // namespace DaviderChecksum

#include "instructor/device/InstructorRemoteID.h"

#include "common/roster/DaviderChecksum.h"

namespace DaviderChecksum::instructor {

namespace {
QString dropHash(QString text)
{
    if (text.startsWith(QLatin1Char('#')))
        text.remove(0, 1);
    return text;
}
} // namespace

// No 12-character case here: the instructor program reads every text as hexadecimal.
std::int32_t valHex(const QString &text)
{
    return ::DaviderChecksum::leadingHexValue(text);
}

// The check digits and the written form of a number are the same in every program.
QString checkDigits(const QString &id) { return ::DaviderChecksum::checkDigits(id); }

QString normalisedRemoteID(std::int32_t number) { return ::DaviderChecksum::normalisedRemoteID(number); }

bool isValidRemoteID(const QString &id)
{
    const QString text = dropHash(id);
    if (text.size() != 8)
        return false;
    return text.right(2).compare(checkDigits(text.left(6)), Qt::CaseInsensitive) == 0;
}

QString normalisedRemoteID(const QString &id)
{
    const QString text = dropHash(id.trimmed());
    if (text.isEmpty())
        return QString();
    return QLatin1Char('#') + (QStringLiteral("00000000") + text).right(8);
}

std::int32_t numericRemoteID(const QString &id)
{
    const QString n = normalisedRemoteID(id);
    return n.isEmpty() ? 0 : valHex(n.mid(1, 6));
}

} // namespace DaviderChecksum::instructor

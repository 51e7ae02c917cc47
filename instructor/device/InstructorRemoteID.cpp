#include "instructor/device/InstructorRemoteID.h"

#include <limits>

namespace DaviderChecksum::instructor {

namespace {
QString dropHash(QString text)
{
    if (text.startsWith(QLatin1Char('#')))
        text.remove(0, 1);
    return text;
}
} // namespace

std::int32_t valHex(const QString &text)
{
    std::int64_t value = 0;
    for (QChar c : text) {
        const int d = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                      : (c.unicode() >= 'a' && c.unicode() <= 'f') ? c.unicode() - 'a' + 10
                      : (c.unicode() >= 'A' && c.unicode() <= 'F') ? c.unicode() - 'A' + 10
                                                                   : -1;
        if (d < 0)
            break;
        value = value * 16 + d;
        if (value > std::numeric_limits<std::int32_t>::max())
            return std::numeric_limits<std::int32_t>::max();
    }
    return std::int32_t(value);
}

QString checkDigits(const QString &id)
{
    QString text = dropHash(id.trimmed());
    while (text.size() < 6)
        text.prepend(QLatin1Char('0'));
    int x = 0;
    for (int i = 0; i < 6; i += 2)
        x ^= valHex(text.mid(i, 2));
    return QStringLiteral("%1").arg(x, 2, 16, QLatin1Char('0')).toUpper();
}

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

QString normalisedRemoteID(std::int32_t number)
{
    const QString h = QString::number(std::uint32_t(number), 16).toUpper();
    return normalisedRemoteID(h + checkDigits(h));
}

std::int32_t numericRemoteID(const QString &id)
{
    const QString n = normalisedRemoteID(id);
    return n.isEmpty() ? 0 : valHex(n.mid(1, 6));
}

} // namespace DaviderChecksum::instructor

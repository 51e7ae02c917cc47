#include "common/roster/BlackBoard.h"

#include "framework/core/Text.h"

namespace BlackBoard {

QString UserName(const QString& cell)
{
    const qsizetype open = cell.indexOf(QLatin1Char('('));
    const qsizetype close = cell.indexOf(QLatin1Char(')'));
    if (open < 0 || close <= open + 1)
        return QString();
    return fw::trim(cell.mid(open + 1, close - open - 1));
}

QString FullName(const QString& cell)
{
    const qsizetype open = cell.indexOf(QLatin1Char('('));
    const QString before = fw::trim(open < 0 ? cell : cell.left(open));
    const QStringList pieces = before.split(QLatin1Char(','));
    const QString last = fw::trim(pieces.value(0));
    const QString first = fw::trim(pieces.value(1));
    return fw::trim(first + QLatin1Char(' ') + last);
}

} // namespace BlackBoard

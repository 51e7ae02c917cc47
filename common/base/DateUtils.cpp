/*
 * Shortens the year inside the finished short date, leaving the order of its parts alone.
 */
#include "common/base/DateUtils.h"

#include "framework/core/Text.h"

namespace DateUtils {

QString veryShortDate(const fw::Date &d)
{
    const QString year = QString::number(d.year());
    return fw::replace(d.shortDate(), year, fw::right(year, 2));
}

} // namespace DateUtils

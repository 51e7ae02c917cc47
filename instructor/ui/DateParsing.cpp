/*
 * Hands date texts to fw::Date; ParseStdDateTime first creates the date when the optional is
 * empty, as the reader fills an existing one.
 */
#include "instructor/ui/DateParsing.h"

namespace DateUtils {

bool ParseStdDateTime(const QString &text, std::optional<fw::Date> &date)
{
    if (!date)
        date.emplace();
    return fw::Date::parseStdDateTime(text, *date);
}

std::optional<fw::Date> DateForString(const QString &text)
{
    return fw::Date::fromStdDateTime(text);
}

} // namespace DateUtils

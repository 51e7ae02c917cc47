#pragma once
// Reading "YYYY-MM-DD" dates and "HH:MM:SS" times (the property-list reader hands its dates
// here). veryShortDate is the shared one (common/base/DateUtils.h).
#include "common/base/DateUtils.h"
#include "framework/core/Date.h"

#include <QString>
#include <optional>

namespace DateUtils {

// fw::Date::parseStdDateTime, the one reader of these texts (the property-list reader uses it
// too). Tabs, line ends and commas count as blanks; the first blank-separated field is the date
// part, the last the time part. The date is reset to 1 January 1904 00:00:00 (created when
// empty), then the year, month and day (a 10-character field of three "-" parts) and the
// hour, minute and second (2 to 8 characters, two or three ":" parts) found are set in that
// order, unchecked (the date's setters normalise). True when a date or a time was found.
bool ParseStdDateTime(const QString &text, std::optional<fw::Date> &date);
// The date for the text, or nothing when it holds neither a date nor a time.
std::optional<fw::Date> DateForString(const QString &text);

} // namespace DateUtils

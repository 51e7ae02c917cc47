// Compact date texts.
#pragma once

#include "framework/core/Date.h"

#include <QString>

namespace DateUtils {

// The short date with the first occurrence of the year's decimal text replaced by the
// year text's last two characters: 3/5/2012 gives 3/5/12, and year 999 gives 99. A short
// date that does not hold the year text comes back unchanged.
QString veryShortDate(const fw::Date &d);

} // namespace DateUtils

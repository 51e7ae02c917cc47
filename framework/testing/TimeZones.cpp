#include "framework/testing/TimeZones.h"

#include <QtGlobal>

#include <ctime>

namespace fw::testing {

ScopedTimeZone::ScopedTimeZone(const char *tz)
{
    if (qEnvironmentVariableIsSet("TZ"))
        m_previous = qgetenv("TZ");
    qputenv("TZ", tz);
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_previous)
        qputenv("TZ", *m_previous);
    else
        qunsetenv("TZ");
    ::tzset();
}

} // namespace fw::testing

#pragma once
// Local time for tests: a test that turns universal time into local time (or reads the local
// clock) runs in zones of its own, so that it passes wherever the suite runs.
#include <QByteArray>

#include <optional>

namespace fw::testing {

// A fixed zone as a POSIX TZ rule: needs no time-zone database.
struct TestZone
{
    const char *label;
    const char *tz;
};

// Whole-hour offsets on both sides of UTC, half-hour and quarter-hour offsets, and zones
// with a daylight-saving change in either hemisphere.
inline constexpr TestZone kTestZones[] = {
    {"UTC", "UTC0"},
    {"nine hours east", "XST-9"},
    {"five hours west", "XWT5"},
    {"half hour east (+5:30)", "IST-5:30"},
    {"half hour west (-3:30)", "NST3:30"},
    {"quarter hour east (+5:45)", "NPT-5:45"},
    {"quarter hour with daylight saving (+12:45/+13:45)", "CHAST-12:45CHADT,M9.5.0/2:45,M4.1.0/3:45"},
    {"daylight saving, north (-5/-4)", "EST5EDT,M3.2.0,M11.1.0"},
};

// Sets the process's local zone (TZ) for its lifetime and puts the previous one back.
class ScopedTimeZone
{
public:
    explicit ScopedTimeZone(const char *tz);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    std::optional<QByteArray> m_previous;
};

} // namespace fw::testing

#include "framework/core/Date.h"

#include "framework/core/Clock.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

constexpr double kMaxSeconds = 1e15;

long long floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12, any day).
long long daysFromCivil(long long y, int m, long long d)
{
    y -= m <= 2;
    const long long era = floorDiv(y, 400);
    const long long yoe = y - era * 400;                                   // [0, 399]
    const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;         // [0, 365]
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
    return era * 146097 + doe - 719468 + (d - 1);
}

void civilFromDays(long long z, long long &y, int &m, int &d)
{
    z += 719468;
    const long long era = floorDiv(z, 146097);
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

const long long kEpochDay = daysFromCivil(1904, 1, 1);

double fraction(double seconds)
{
    return seconds - std::floor(seconds);
}

double clampSeconds(double s)
{
    if (std::isnan(s))
        return 0;
    if (s > kMaxSeconds)
        return kMaxSeconds;
    if (s < -kMaxSeconds)
        return -kMaxSeconds;
    return s;
}

QString pad(long long value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// A field of ASCII digits (1 to 9 of them).
bool readDigits(const QString &text, int &value)
{
    if (text.isEmpty() || text.size() > 9)
        return false;
    int v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
    }
    value = v;
    return true;
}

bool readDatePart(const QString &text, int &y, int &m, int &d)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    return parts.size() == 3 && readDigits(parts[0], y) && readDigits(parts[1], m)
        && readDigits(parts[2], d);
}

bool readTimePart(const QString &text, int &h, int &mi, int &s)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2 && parts.size() != 3)
        return false;
    s = 0;
    return readDigits(parts[0], h) && readDigits(parts[1], mi)
        && (parts.size() == 2 || readDigits(parts[2], s));
}

std::optional<Date> readSql(const QString &text, bool allowTime)
{
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > (allowTime ? 2 : 1))
        return std::nullopt;
    int y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!readDatePart(parts[0], y, m, d))
        return std::nullopt;
    if (parts.size() == 2 && !readTimePart(parts[1], h, mi, s))
        return std::nullopt;
    return Date(y, m, d, h, mi, s);
}

} // namespace

Date::Date(double totalSeconds)
    : m_seconds(clampSeconds(totalSeconds))
{
}

Date::Date(int year, int month, int day, int hour, int minute, double second)
{
    setFields(year, month, day, hour, minute, second);
}

Date Date::now()
{
    return Date(nowSeconds());
}

Date now()
{
    return Date::now();
}

Date Date::fromQDateTime(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return Date();
    const QDateTime local = dateTime.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    return Date(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0);
}

QDateTime Date::toQDateTime() const
{
    const Fields f = fields();
    const int ms = static_cast<int>(std::floor(fraction(m_seconds) * 1000.0));
    if (f.year < -9999999 || f.year > 9999999)
        return QDateTime();
    return QDateTime(QDate(static_cast<int>(f.year), f.month, f.day),
                     QTime(f.hour, f.minute, f.second, std::min(ms, 999)));
}

void Date::setTotalSeconds(double seconds)
{
    m_seconds = clampSeconds(seconds);
}

Date::Fields Date::fields() const
{
    const long long s = static_cast<long long>(std::floor(m_seconds));
    const long long days = floorDiv(s, 86400);
    const long long rem = s - days * 86400;
    Fields f{};
    const long long absDay = days + kEpochDay;
    civilFromDays(absDay, f.year, f.month, f.day);
    f.hour = static_cast<int>(rem / 3600);
    f.minute = static_cast<int>(rem / 60 % 60);
    f.second = static_cast<int>(rem % 60);
    // 1904-01-01 was a Friday (6 with Sunday = 1).
    f.dayOfWeek = static_cast<int>((days % 7 + 7 + 5) % 7) + 1;
    f.dayOfYear = static_cast<int>(absDay - daysFromCivil(f.year, 1, 1)) + 1;
    return f;
}

void Date::setFields(long long year, long long month, long long day, long long hour,
                     long long minute, double second)
{
    year += floorDiv(month - 1, 12);
    const int m = static_cast<int>(month - 1 - floorDiv(month - 1, 12) * 12) + 1;
    const long long days = daysFromCivil(year, m, day) - kEpochDay;
    const double total = static_cast<double>(days) * 86400.0 + static_cast<double>(hour) * 3600.0
        + static_cast<double>(minute) * 60.0 + second;
    m_seconds = clampSeconds(total);
}

int Date::year() const { return static_cast<int>(fields().year); }
int Date::month() const { return fields().month; }
int Date::day() const { return fields().day; }
int Date::hour() const { return fields().hour; }
int Date::minute() const { return fields().minute; }
int Date::second() const { return fields().second; }
int Date::dayOfWeek() const { return fields().dayOfWeek; }
int Date::dayOfYear() const { return fields().dayOfYear; }

void Date::setYear(int year)
{
    const Fields f = fields();
    setFields(year, f.month, f.day, f.hour, f.minute, f.second + fraction(m_seconds));
}

void Date::setMonth(int month)
{
    const Fields f = fields();
    setFields(f.year, month, f.day, f.hour, f.minute, f.second + fraction(m_seconds));
}

void Date::setDay(int day)
{
    const Fields f = fields();
    setFields(f.year, f.month, day, f.hour, f.minute, f.second + fraction(m_seconds));
}

void Date::setHour(int hour)
{
    const Fields f = fields();
    setFields(f.year, f.month, f.day, hour, f.minute, f.second + fraction(m_seconds));
}

void Date::setMinute(int minute)
{
    const Fields f = fields();
    setFields(f.year, f.month, f.day, f.hour, minute, f.second + fraction(m_seconds));
}

void Date::setSecond(double second)
{
    const Fields f = fields();
    setFields(f.year, f.month, f.day, f.hour, f.minute, std::isfinite(second) ? second : 0);
}

void Date::set(int year, int month, int day, int hour, int minute, double second)
{
    setFields(year, month, day, hour, minute, std::isfinite(second) ? second : 0);
}

Date Date::datePart() const
{
    return Date(std::floor(m_seconds / 86400.0) * 86400.0);
}

QString Date::sqlDate() const
{
    const Fields f = fields();
    return pad(f.year, 4) + QLatin1Char('-') + pad(f.month, 2) + QLatin1Char('-') + pad(f.day, 2);
}

QString Date::sqlDateTime() const
{
    const Fields f = fields();
    return sqlDate() + QLatin1Char(' ') + pad(f.hour, 2) + QLatin1Char(':') + pad(f.minute, 2)
        + QLatin1Char(':') + pad(f.second, 2);
}

QString Date::shortDate() const
{
    const Fields f = fields();
    return QString::number(f.month) + QLatin1Char('/') + QString::number(f.day) + QLatin1Char('/')
        + QString::number(f.year);
}

namespace {
QString twelveHour(int hour)
{
    const int h = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(h);
}
QString amPm(int hour)
{
    return hour < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM");
}
} // namespace

QString Date::longTime() const
{
    const Fields f = fields();
    return twelveHour(f.hour) + QLatin1Char(':') + pad(f.minute, 2) + QLatin1Char(':')
        + pad(f.second, 2) + amPm(f.hour);
}

QString Date::shortTime() const
{
    const Fields f = fields();
    return twelveHour(f.hour) + QLatin1Char(':') + pad(f.minute, 2) + amPm(f.hour);
}

std::optional<Date> Date::fromSqlDate(const QString &text)
{
    return readSql(text, false);
}

std::optional<Date> Date::fromSqlDateTime(const QString &text)
{
    return readSql(text, true);
}

bool Date::setSqlDate(const QString &text)
{
    const auto d = fromSqlDate(text);
    if (d)
        *this = *d;
    return d.has_value();
}

bool Date::setSqlDateTime(const QString &text)
{
    const auto d = fromSqlDateTime(text);
    if (d)
        *this = *d;
    return d.has_value();
}

} // namespace fw

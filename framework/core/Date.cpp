/*
 * Turns a count of seconds since 1904-01-01 00:00, held as one double in m_seconds, into calendar
 * fields and text, and back again. fields() splits the count into year to second, and setFields()
 * builds a count from such numbers, carrying values outside their usual range into the next larger
 * unit. The getters, setters, formatters and SQL readers go through these two, which rest on the
 * day-number arithmetic at the top. The count is clamped on its way in, so later conversions to
 * integers stay in range. Time-zone conversion is left to QDateTime.
 */
#include "framework/core/Date.h"

#include "framework/core/Clock.h"
#include "framework/core/Number.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

// Below 2^53, so a double holds whole seconds exactly up to here, though near the limit fractions
// come in steps of 1/8 s. It also keeps the cast to long long in fields() in range and the year
// within about 32 million, which fits an int.
constexpr double kMaxSeconds = 1e15;

// Rounds towards minus infinity, where C++ division rounds towards zero: -1 / 86400 is 0, but one
// second before the epoch belongs to day -1. The quotient is lowered when there is a remainder and
// the signs differ.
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
    // Years are counted from March here, so that a leap day is the last day of its year and cannot
    // shift the months after it. January and February therefore belong to the year before.
    y -= m <= 2;
    const long long era = floorDiv(y, 400);
    const long long yoe = y - era * 400;                                   // [0, 399]
    const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;         // [0, 365]
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
    // 146097 is the number of days in 400 years, and 719468 the days from 0000-03-01 to
    // 1970-01-01. The day is added last and unchecked, so day 0 or day 40 lands in a neighbouring
    // month; setFields() relies on this.
    return era * 146097 + doe - 719468 + (d - 1);
}

// The inverse of daysFromCivil(): takes days since 1970-01-01 and finds the 400-year era, the year
// in it, then the March-based month and day.
void civilFromDays(long long z, long long &y, int &m, int &d)
{
    z += 719468;
    const long long era = floorDiv(z, 146097);
    const long long doe = z - era * 146097;
    // The subtracted terms take out leap days before dividing by 365. Day 1460 of an era is the 29
    // February ending its fourth year: (1460 - 1) / 365 gives year 3, where 1460 / 365 would give
    // 4.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// Converts between the 1970 day numbers above and days since 1904. The value is -24107: 66 years
// of 365 days plus 17 leap days before 1970.
const long long kEpochDay = daysFromCivil(1904, 1, 1);

// Measured up from the floor, to match fields(): -0.25 gives 0.75, the part after second -1.
double fraction(double seconds)
{
    return seconds - std::floor(seconds);
}

double clampSeconds(double s)
{
    // NaN compares false with both limits and would pass them, so it is caught first and becomes
    // the epoch. Infinities end at the limits.
    if (std::isnan(s))
        return 0;
    if (s > kMaxSeconds)
        return kMaxSeconds;
    if (s < -kMaxSeconds)
        return -kMaxSeconds;
    return s;
}

// At least `width` digits, the sign in front of them: -5 gives "-0005", not "00-5".
void appendPadded(QString &out, long long value, int width)
{
    char digits[24];
    int n = 0;
    // Negating as unsigned gives the right magnitude even for the smallest long long, whose
    // positive value does not fit the signed type.
    unsigned long long v = value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (value < 0)
        out += QLatin1Char('-');
    for (int i = n; i < width; ++i)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(digits[--n]);
}

QString pad(long long value, int width)
{
    QString text;
    appendPadded(text, value, width);
    return text;
}

// "YYYY-MM-DD" of the fields.
void appendSqlDate(QString &out, long long year, int month, int day)
{
    appendPadded(out, year, 4);
    out += QLatin1Char('-');
    appendPadded(out, month, 2);
    out += QLatin1Char('-');
    appendPadded(out, day, 2);
}

// Field values beyond this are all past the range of a date; reading stops growing there,
// so that any number of digits reads without overflow.
constexpr long long kFieldLimit = 1000000000000000LL; // 1e15

// A field of one or more ASCII digits.
bool readDigits(QStringView text, long long &value)
{
    if (text.isEmpty())
        return false;
    long long v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = std::min(kFieldLimit, v * 10 + (c.unicode() - '0'));
    }
    value = v;
    return true;
}

// The text's parts between the separators, up to N of them: their count, or N + 1 when there
// are more.
template <size_t N>
int splitParts(QStringView text, QChar separator, QStringView (&parts)[N])
{
    int count = 0;
    qsizetype start = 0;
    // A separator after the Nth part brings the loop round once more, and N + 1 is returned before
    // anything is written past the array. Empty parts are kept, so "2024--15" has three, and
    // readDigits() then refuses the empty one.
    for (;;) {
        if (count == int(N))
            return count + 1;
        const qsizetype end = text.indexOf(separator, start);
        parts[count++] = text.sliced(start, (end < 0 ? text.size() : end) - start);
        if (end < 0)
            return count;
        start = end + 1;
    }
}

// "Y-M-D", the year with an optional leading "-".
bool readDatePart(QStringView text, long long &y, long long &m, long long &d)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    // The sign is taken off before splitting, since its "-" would otherwise count as a separator
    // and give a fourth part.
    if (negative)
        text = text.mid(1);
    QStringView parts[3];
    if (splitParts(text, QLatin1Char('-'), parts) != 3 || !readDigits(parts[0], y) || !readDigits(parts[1], m)
        || !readDigits(parts[2], d))
        return false;
    if (negative)
        y = -y;
    return true;
}

// Reads "H:M" or "H:M:S", with seconds 0 when absent. Ranges are not checked: 25:00 passes and
// setFields() carries it into the next day.
bool readTimePart(QStringView text, long long &h, long long &mi, long long &s)
{
    QStringView parts[3];
    const int count = splitParts(text, QLatin1Char(':'), parts);
    if (count != 2 && count != 3)
        return false;
    s = 0;
    return readDigits(parts[0], h) && readDigits(parts[1], mi) && (count == 2 || readDigits(parts[2], s));
}

// Qt counts the years before 1 as -1, -2, ... (no year 0); this date, as the proleptic
// Gregorian calendar of ISO 8601, as 0, -1, ...
int qtYear(long long year) { return int(year <= 0 ? year - 1 : year); }
long long isoYear(int qtYearValue) { return qtYearValue < 0 ? qtYearValue + 1 : qtYearValue; }

} // namespace

Date::Date(double totalSeconds)
    : m_seconds(clampSeconds(totalSeconds))
{
}

Date::Date(int year, int month, int day, int hour, int minute, double second)
{
    set(year, month, day, hour, minute, second);
}

// Reads the current clock, so an installed VirtualClock decides the result.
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
    Date result;
    result.setFields(isoYear(d.year()), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0);
    return result;
}

Date Date::fromUniversalTime(const Date &utc)
{
    const Fields f = utc.fields();
    // The clamp allows years past this range, so a Date can fail this test; it is then returned
    // unconverted.
    if (f.year < -9999999 || f.year > 9999999)
        return utc;
    const QDateTime moment(QDate(qtYear(f.year), f.month, f.day), QTime(f.hour, f.minute, f.second), Qt::UTC);
    if (!moment.isValid())
        return utc;
    Date local = fromQDateTime(moment);
    // The QDateTime was built from whole seconds, so the fraction is put back from the original,
    // keeping more than milliseconds.
    local.m_seconds = clampSeconds(local.m_seconds + fraction(utc.m_seconds));
    return local;
}

QDateTime Date::toQDateTime() const
{
    const Fields f = fields();
    const int ms = static_cast<int>(std::floor(fraction(m_seconds) * 1000.0));
    if (f.year < -9999999 || f.year > 9999999)
        return QDateTime();
    // For a tiny negative count such as -1e-20, fraction() rounds to exactly 1.0 and ms becomes
    // 1000, which QTime would treat as invalid; hence the cap.
    return QDateTime(QDate(qtYear(f.year), f.month, f.day),
                     QTime(f.hour, f.minute, f.second, std::min(ms, 999)));
}

void Date::setTotalSeconds(double seconds)
{
    m_seconds = clampSeconds(seconds);
}

// Floors first, so times before 1904 also split into a day and a non-negative rest: -1 gives day
// -1 and 86399 s, which is 1903-12-31 23:59:59.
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
    // Months outside 1..12 move the year: month 14 of 2023 becomes February 2024, and month 0
    // becomes December of the year before.
    year += floorDiv(month - 1, 12);
    const int m = static_cast<int>(month - 1 - floorDiv(month - 1, 12) * 12) + 1;
    const long long days = daysFromCivil(year, m, day) - kEpochDay;
    // Summed in double, so large hours or minutes cannot overflow an integer; days, hours, minutes
    // and seconds beyond their range simply add up, and the total is clamped.
    const double total = static_cast<double>(days) * 86400.0 + static_cast<double>(hour) * 3600.0
        + static_cast<double>(minute) * 60.0 + second;
    m_seconds = clampSeconds(total);
}

// Every getter splits the whole count again; inside the class, call fields() once when several
// values are needed.
int Date::year() const { return static_cast<int>(fields().year); }
int Date::month() const { return fields().month; }
int Date::day() const { return fields().day; }
int Date::hour() const { return fields().hour; }
int Date::minute() const { return fields().minute; }
int Date::second() const { return fields().second; }
int Date::dayOfWeek() const { return fields().dayOfWeek; }
int Date::dayOfYear() const { return fields().dayOfYear; }

// The setters keep the other fields and let setFields() carry: 29 February moved to a non-leap
// year becomes 1 March. The fraction is added back because fields() holds whole seconds.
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
    // The new value replaces the old fraction too. A NaN let through would make the total NaN, and
    // clamping would then reset the whole date to 1904.
    setFields(f.year, f.month, f.day, f.hour, f.minute, std::isfinite(second) ? second : 0);
}

void Date::set(int year, int month, int day, int hour, int minute, double second)
{
    setFields(year, month, day, hour, minute, std::isfinite(second) ? second : 0);
}

// Midnight at or before the moment, also ahead of the epoch: -1 gives -86400, the start of
// 1903-12-31.
Date Date::datePart() const
{
    return Date(std::floor(m_seconds / 86400.0) * 86400.0);
}

QString Date::sqlDate() const
{
    const Fields f = fields();
    QString text;
    text.reserve(10);
    appendSqlDate(text, f.year, f.month, f.day);
    return text;
}

QString Date::sqlDateTime() const
{
    const Fields f = fields();
    QString text;
    text.reserve(19);
    appendSqlDate(text, f.year, f.month, f.day);
    text += QLatin1Char(' ');
    appendPadded(text, f.hour, 2);
    text += QLatin1Char(':');
    appendPadded(text, f.minute, 2);
    text += QLatin1Char(':');
    appendPadded(text, f.second, 2);
    return text;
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
    // Hours 0 and 12 both show as 12; amPm() tells them apart.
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

std::optional<Date> Date::readSql(const QString &text, bool allowTime)
{
    // The runs of characters between white space (as QString::simplified() tells it).
    QStringView parts[2];
    int count = 0;
    for (qsizetype i = 0, n = text.size(); i < n;) {
        if (text.at(i).isSpace()) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && !text.at(end).isSpace())
            ++end;
        // Checked before storing, so a surplus run is refused and never written past parts. With
        // allowTime the time remains optional, and a date alone means midnight.
        if (count == (allowTime ? 2 : 1))
            return std::nullopt;
        parts[count++] = QStringView(text).sliced(i, end - i);
        i = end;
    }
    if (count == 0)
        return std::nullopt;
    long long y = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!readDatePart(parts[0], y, m, d))
        return std::nullopt;
    if (count == 2 && !readTimePart(parts[1], h, mi, s))
        return std::nullopt;
    Date result;
    // Digits are checked but not ranges, so "2024-02-30" reads as 2024-03-01.
    result.setFields(y, m, d, h, mi, double(s));
    return result;
}

std::optional<Date> Date::fromSqlDate(const QString &text)
{
    return readSql(text, false);
}

std::optional<Date> Date::fromSqlDateTime(const QString &text)
{
    return readSql(text, true);
}

// More lenient than readSql(): commas count as blanks, the first field is tried as a date and the
// last as a time, and fields between are ignored. With one field both tries see the same text. The
// date is overwritten even when false is returned.
bool Date::parseStdDateTime(const QString &text, Date &date)
{
    QString t = text.trimmed();
    for (QChar c : {QChar(9), QChar(10), QChar(13), QChar(',')})
        t.replace(c, QLatin1Char(' '));
    while (t.contains(QLatin1String("  ")))
        t.replace(QLatin1String("  "), QLatin1String(" "));
    // Commas at either end have become blanks by now; left in place they would make the first or
    // last field empty.
    t = t.trimmed();

    const QStringList fields = t.split(QLatin1Char(' '));
    const QString datePart = fields.first().trimmed();
    const QString timePart = fields.last().trimmed();
    const QStringList d = datePart.split(QLatin1Char('-'));
    const QStringList h = timePart.split(QLatin1Char(':'));
    const bool foundDate = datePart.size() == 10 && d.size() == 3;
    const bool foundTime = timePart.size() >= 2 && timePart.size() <= 8 && (h.size() == 2 || h.size() == 3);
    auto number = [](const QString &field) { return int(toInt32(val(field))); };

    // Starting from 1 January keeps the steps below from spilling over: the day is still 1 while
    // year and month are set. Setting day 31 before month 4 would end in May. A time without a
    // date stays on 1904-01-01.
    date.setTotalSeconds(0);
    if (foundDate) {
        date.setYear(number(d[0]));
        date.setMonth(number(d[1]));
        date.setDay(number(d[2]));
    }
    if (foundTime) {
        date.setHour(number(h[0]));
        date.setMinute(number(h[1]));
        date.setSecond(h.size() == 3 ? number(h[2]) : 0);
    }
    return foundDate || foundTime;
}

std::optional<Date> Date::fromStdDateTime(const QString &text)
{
    Date date;
    if (parseStdDateTime(text, date))
        return date;
    return std::nullopt;
}

// On failure the object keeps its value; on success the time of day becomes midnight as well.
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

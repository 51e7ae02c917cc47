// The framework's date value: a count of seconds since 1904-01-01 00:00:00 local time.
//
// The count is of local wall-clock seconds: every day has 86400 seconds, and the fields are
// read from the count by the proleptic Gregorian calendar with no time-zone or daylight
// saving offset in between. So 2024-03-31 03:00 minus 2024-03-31 01:00 is always 7200
// seconds, whatever the machine's zone; the zone enters only where the system clock is read
// (fw::Clock). The count may hold a fraction of a second; the second field is the whole part.
//
// Setters normalise out-of-range values by carrying into the larger fields: month 13 is
// January of the next year, month 0 December of the previous one; day 0 is the last day of
// the previous month and day 32 of January is 1 February; hour 24 is midnight of the next
// day; minute 75 is 1 hour 15 minutes; negative values borrow. Setting the month or year
// keeps the day number, so 31 January with month set to 2 becomes 2 or 3 March.
//
// Years count as in ISO 8601: the year before 1 is 0, then -1 (Qt's QDate, which has no year
// 0, calls them -1 and -2; the conversions with QDateTime translate).
//
// Texts:
//   sqlDate()      "YYYY-MM-DD"            2012-03-05   (year -5: "-0005-01-01")
//   sqlDateTime()  "YYYY-MM-DD HH:MM:SS"   2012-03-05 14:07:09   (24-hour clock)
//   shortDate()    "M/D/YYYY"              3/5/2012              (no leading zeros)
//   longTime()     "H:MM:SS AM"            2:07:09 PM            (12-hour clock, 12:00:00 AM
//                                                               is midnight, 12:00:00 PM noon)
//   shortTime()    "H:MM AM"               2:07 PM
// The short date and the times have this one fixed form, independent of the user's locale.
// The default text of a date (Variant::toText) is sqlDateTime(), which fromSqlDateTime()
// reads back.
//
// Counts are kept within +/-1e15 seconds (about 31 million years); anything beyond, and
// NaN, is clamped, so that no field computation overflows.
#pragma once

#include <QString>

#include <compare>
#include <optional>

QT_BEGIN_NAMESPACE
class QDateTime;
QT_END_NAMESPACE

namespace fw {

class Date
{
public:
    // The zero point: 1904-01-01 00:00:00.
    Date() = default;
    explicit Date(double totalSeconds);
    // From fields, normalised as set() does (a non-finite second counts as 0).
    Date(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);

    // The current date and time from the current fw::Clock.
    static Date now();

    // Conversions with Qt's date-times: the local wall-clock fields of the QDateTime
    // (converted to local time first), whole seconds and milliseconds; an invalid QDateTime
    // gives the zero point. toQDateTime() gives a local QDateTime with the same fields
    // (within a daylight-saving gap Qt moves it to a valid local time).
    static Date fromQDateTime(const QDateTime &dateTime);
    QDateTime toQDateTime() const;

    double totalSeconds() const { return m_seconds; }
    void setTotalSeconds(double seconds);

    int year() const;
    int month() const;      // 1..12
    int day() const;        // 1..31
    int hour() const;       // 0..23
    int minute() const;     // 0..59
    int second() const;     // 0..59
    int dayOfWeek() const;  // 1 = Sunday .. 7 = Saturday
    int dayOfYear() const;  // 1..366

    // Each setter keeps the other fields and normalises (see above). The fraction of a
    // second is kept by all of them but setSecond().
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);
    void setHour(int hour);
    void setMinute(int minute);
    void setSecond(double second);
    // All fields at once, normalised together (setting them one by one can normalise in
    // between: day 31 set before month 4 of a February date lands elsewhere).
    void set(int year, int month, int day, int hour, int minute, double second);

    // The date with the time of day 00:00:00.
    Date datePart() const;

    QString sqlDate() const;
    QString sqlDateTime() const;
    QString shortDate() const;
    QString longTime() const;
    QString shortTime() const;

    // Reads "YYYY-MM-DD" (time 00:00:00) or "YYYY-MM-DD HH:MM:SS" (also "HH:MM"), white
    // space at both ends ignored, one or more blanks between the parts. Each field is one or
    // more ASCII digits, any number of them (the year may carry a leading "-", as
    // sqlDate() writes it: "-0005-01-01"); values out of range are normalised as the setters
    // do (2009-02-30 is 2 March 2009). Anything else: nullopt.
    static std::optional<Date> fromSqlDate(const QString &text);
    static std::optional<Date> fromSqlDateTime(const QString &text);
    // The program's lenient reader of a date and a time in one text: tabs, line ends and
    // commas count as blanks; the first blank-separated field is the date part, the last the
    // time part. The date is set to the zero point, then the year, month and day (when the
    // date part is 10 characters of three "-" parts) and the hour, minute and second (when
    // the time part is 2 to 8 characters of two or three ":" parts) are set in that order,
    // each the number its part begins with, unchecked (the setters normalise). True when a
    // date or a time was found ("2009-5-12T 4:30:00Z" is 12 May 2009 04:30:00).
    static bool parseStdDateTime(const QString &text, Date &date);
    // The same, or nullopt when the text holds neither a date nor a time.
    static std::optional<Date> fromStdDateTime(const QString &text);
    // The local date and time of the moment whose universal time has the fields of `utc`
    // (the fraction of a second kept); `utc` itself when the moment is out of range.
    static Date fromUniversalTime(const Date &utc);

    // Sets this date from the text; false (and the date unchanged) when it is not readable.
    bool setSqlDate(const QString &text);
    bool setSqlDateTime(const QString &text);

    friend bool operator==(const Date &a, const Date &b) { return a.m_seconds == b.m_seconds; }
    friend std::partial_ordering operator<=>(const Date &a, const Date &b)
    {
        return a.m_seconds <=> b.m_seconds;
    }

private:
    struct Fields
    {
        long long year;
        int month, day, hour, minute, second;
        int dayOfWeek, dayOfYear;
    };
    Fields fields() const;
    static std::optional<Date> readSql(const QString &text, bool allowTime);
    void setFields(long long year, long long month, long long day, long long hour,
                   long long minute, double second);

    double m_seconds = 0;
};

// The current date and time (Date::now()).
Date now();

} // namespace fw

/*
 * Checks fw::Date, a count of wall-clock seconds from the start of 1904 that can be read and set
 * as calendar fields. The tests go from fields to seconds and back, through the setters that carry
 * excess into neighbouring fields, through the text forms, and to the limits of the range. The
 * last ones convert to and from Qt date-times and from universal time. Those depend on the process
 * time zone, and the test of now() on the current clock, so both are replaced only through scoped
 * objects that put them back.
 */
#include "framework/core/Clock.h"
#include "framework/core/Date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>

// Lets a QString be streamed into a failure message. It stands outside the unnamed namespace, in
// the namespace of QString itself, so that lookup by argument finds it from inside GoogleTest.
static std::ostream &operator<<(std::ostream &os, const QString &text)
{
    return os << text.toStdString();
}
// GoogleTest calls this to print the two sides of a failed comparison; the quotes make empty texts
// and stray blanks visible.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString show(const fw::Date &d)
{
    return d.sqlDateTime();
}

TEST(Date, ZeroPointIs1904)
{
    const fw::Date zero;
    EXPECT_EQ(zero.totalSeconds(), 0);
    EXPECT_EQ(show(zero), "1904-01-01 00:00:00");
    // Days count from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(zero.dayOfWeek(), 6); // a Friday
    EXPECT_EQ(zero.dayOfYear(), 1);
    // One second below zero has to borrow through day, month and year, so negative totals round
    // down to the day before, not toward zero.
    EXPECT_EQ(show(fw::Date(-1)), "1903-12-31 23:59:59");
}

TEST(Date, TotalSecondsAreWallClockSecondsWithNoZoneOrDaylightSaving)
{
    struct Case { int y, mo, d, h, mi, s; double total; };
    const Case cases[] = {
        {1904, 1, 2, 0, 0, 0, 86400},
        {1904, 3, 1, 0, 0, 0, 60 * 86400},    // 1904 is a leap year
        {2001, 9, 9, 1, 46, 40, 3082844800},  // 1e9 s after 1970 (2082844800 s after 1904)
        {2024, 1, 15, 9, 0, 0, fw::VirtualClock::defaultStartSeconds},
    };
    for (const Case &c : cases) {
        const fw::Date d(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(d.totalSeconds(), c.total) << c.y << "-" << c.mo << "-" << c.d;
        // The way back starts from the expected total, not from d, so an error in one direction
        // cannot cancel one in the other.
        const fw::Date back(c.total);
        EXPECT_EQ(back.year(), c.y);
        EXPECT_EQ(back.month(), c.mo);
        EXPECT_EQ(back.day(), c.d);
        EXPECT_EQ(back.hour(), c.h);
        EXPECT_EQ(back.minute(), c.mi);
        EXPECT_EQ(back.second(), c.s);
    }
    // Days around the spring and autumn clock changes are 86400 s like any other, and the
    // hours across them are 3600 s each.
    for (auto [y, m, d] : {std::tuple{2024, 3, 10}, {2024, 3, 31}, {2024, 10, 27}, {2024, 11, 3}}) {
        // For 31 March, d + 1 is day 32, which the constructor carries over to 1 April.
        EXPECT_EQ(fw::Date(y, m, d + 1).totalSeconds() - fw::Date(y, m, d).totalSeconds(), 86400);
        EXPECT_EQ(fw::Date(y, m, d, 3).totalSeconds() - fw::Date(y, m, d, 1).totalSeconds(), 7200);
    }
}

TEST(Date, SettersNormaliseOutOfRangeFields)
{
    const fw::Date base(2009, 1, 31, 10, 30, 15);
    // Each case applies one change to a copy of base, and the whole date-time is compared, so a
    // setter that disturbs another field is noticed too.
    struct Case { const char *what; std::function<void(fw::Date &)> set; const char *expected; };
    // Fields count on past their ends. Month 0 of 2009 is December 2008, so month -13 is thirteen
    // months earlier, November 2007; its day 31 does not exist and becomes 1 December. In the same
    // way 31 February 2009 is three days past the 28th, 3 March. Setting a field replaces it:
    // second 3600 drops the old 15 and gives 10:30:00 plus an hour.
    const Case cases[] = {
        {"month 13", [](fw::Date &d) { d.setMonth(13); }, "2010-01-31 10:30:15"},
        {"month 0", [](fw::Date &d) { d.setMonth(0); }, "2008-12-31 10:30:15"},
        {"month -13 (Nov 31)", [](fw::Date &d) { d.setMonth(-13); }, "2007-12-01 10:30:15"},
        {"month 2 keeps day 31", [](fw::Date &d) { d.setMonth(2); }, "2009-03-03 10:30:15"},
        {"day 0", [](fw::Date &d) { d.setDay(0); }, "2008-12-31 10:30:15"},
        {"day 32", [](fw::Date &d) { d.setDay(32); }, "2009-02-01 10:30:15"},
        {"day -1", [](fw::Date &d) { d.setDay(-1); }, "2008-12-30 10:30:15"},
        {"day 366", [](fw::Date &d) { d.setDay(366); }, "2010-01-01 10:30:15"},
        {"hour 24", [](fw::Date &d) { d.setHour(24); }, "2009-02-01 00:30:15"},
        {"hour -1", [](fw::Date &d) { d.setHour(-1); }, "2009-01-30 23:30:15"},
        {"minute 75", [](fw::Date &d) { d.setMinute(75); }, "2009-01-31 11:15:15"},
        {"minute -30", [](fw::Date &d) { d.setMinute(-30); }, "2009-01-31 09:30:15"},
        {"second 3600", [](fw::Date &d) { d.setSecond(3600); }, "2009-01-31 11:30:00"},
        {"second -1", [](fw::Date &d) { d.setSecond(-1); }, "2009-01-31 10:29:59"},
        {"year to leap 2008 Feb 29", [](fw::Date &d) { d.set(2008, 2, 29, 0, 0, 0); }, "2008-02-29 00:00:00"},
        {"2009 Feb 29", [](fw::Date &d) { d.set(2009, 2, 29, 0, 0, 0); }, "2009-03-01 00:00:00"},
        {"1900 is not leap", [](fw::Date &d) { d.set(1900, 2, 29, 0, 0, 0); }, "1900-03-01 00:00:00"},
        {"2000 is leap", [](fw::Date &d) { d.set(2000, 2, 29, 0, 0, 0); }, "2000-02-29 00:00:00"},
        {"all carry at once", [](fw::Date &d) { d.set(2009, 12, 31, 23, 59, 60); }, "2010-01-01 00:00:00"},
        {"setYear on Feb 29", [](fw::Date &d) { d.set(2008, 2, 29, 0, 0, 0); d.setYear(2009); }, "2009-03-01 00:00:00"},
    };
    for (const Case &c : cases) {
        fw::Date d = base;
        c.set(d);
        EXPECT_EQ(show(d), c.expected) << c.what;
    }
}

TEST(Date, SettersKeepTheFractionOfASecond)
{
    // 100.25 s is 00:01:40.25. Setting the minute leaves 40.25 alone, while setting the second
    // replaces it together with its fraction, so the total ends at 307.
    fw::Date d(100.25);
    d.setMinute(5);
    EXPECT_EQ(d.totalSeconds(), 5 * 60 + 40.25);
    d.setSecond(7);
    EXPECT_EQ(d.totalSeconds(), 5 * 60 + 7);
}

TEST(Date, DayOfWeekAndDayOfYear)
{
    struct Case { int y, m, d, dow, doy; };
    // The day of the year starts at 1: 1 March 2000 is 31 + 29 + 1 = 61.
    const Case cases[] = {
        {2024, 1, 15, 2, 15},   // Monday
        {2024, 12, 31, 3, 366}, // Tuesday, leap year
        {2023, 12, 31, 1, 365}, // Sunday
        {2000, 3, 1, 4, 61},    // Wednesday
        {1903, 12, 31, 5, 365}, // Thursday, before the zero point
    };
    for (const Case &c : cases) {
        // Noon, so that the time of day must drop out of the result. For 1903 the total is -43200,
        // where a division cut toward zero would give the wrong day.
        const fw::Date d(c.y, c.m, c.d, 12);
        EXPECT_EQ(d.dayOfWeek(), c.dow) << show(d);
        EXPECT_EQ(d.dayOfYear(), c.doy) << show(d);
    }
}

TEST(Date, FixedTextForms)
{
    struct Case { fw::Date d; const char *sqlDate, *shortDate, *longTime, *shortTime; };
    // Hour 0 is written as 12 AM and hour 12 as 12 PM. The SQL form pads the year to four digits,
    // the short form pads nothing. The short time cuts the seconds off without rounding: 11:59:59
    // PM stays 11:59 PM.
    const Case cases[] = {
        {fw::Date(2012, 3, 5, 14, 7, 9), "2012-03-05", "3/5/2012", "2:07:09 PM", "2:07 PM"},
        {fw::Date(2009, 12, 16, 11, 41, 3), "2009-12-16", "12/16/2009", "11:41:03 AM", "11:41 AM"},
        {fw::Date(2009, 12, 16, 0, 0, 0), "2009-12-16", "12/16/2009", "12:00:00 AM", "12:00 AM"},
        {fw::Date(2009, 12, 16, 12, 0, 5), "2009-12-16", "12/16/2009", "12:00:05 PM", "12:00 PM"},
        {fw::Date(999, 1, 2, 23, 59, 59), "0999-01-02", "1/2/999", "11:59:59 PM", "11:59 PM"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.d.sqlDate(), c.sqlDate);
        EXPECT_EQ(c.d.shortDate(), c.shortDate);
        EXPECT_EQ(c.d.longTime(), c.longTime);
        EXPECT_EQ(c.d.shortTime(), c.shortTime);
    }
}

TEST(Date, SqlTextsRoundTripAndRejectOtherShapes)
{
    struct Case { const char *text; const char *expected; };  // nullptr: not readable
    // A date alone means midnight, and a time needs at least hour and minute. Only the year may
    // carry a sign, and only a minus. 30 February 2009 is 2 March, and hour 25 moves it on to 3
    // March 01:00. The literal with the non-ASCII spaces is split before "10:30" because a hex
    // escape takes in every hex digit after it: joined, \x80 would swallow the "10".
    const Case dateTimes[] = {
        {"2009-01-05 10:30:00", "2009-01-05 10:30:00"},
        {"  2009-01-05   10:30:07 ", "2009-01-05 10:30:07"},
        {"2009-01-05\t10:30", "2009-01-05 10:30:00"},
        {"2009-01-05", "2009-01-05 00:00:00"},
        {"2009-1-5 9:5:3", "2009-01-05 09:05:03"},
        {"2009-02-30 25:00:00", "2009-03-03 01:00:00"},   // normalised like the setters
        {"2008-03-14T10:20:30Z", nullptr},
        {"2009-01-05 10:30:00 PM", nullptr},
        {"2009/01/05 10:30:00", nullptr},
        {"2009-01 10:30:00", nullptr},
        {"2009-01-05 10", nullptr},
        {"2009-01-05 10:30:00:00", nullptr},
        {"2009-01-05-01 10:30:00", nullptr},
        {"2009-01-05 10:30:00 ", "2009-01-05 10:30:00"},
        {"2009-01-05\xc2\xa0\xe3\x80\x80" "10:30", "2009-01-05 10:30:00"}, // no-break and ideographic spaces
        {"2009-01-05 10:3a:00", nullptr},
        {"+2009-01-05", nullptr},
        {"2009-01-05 -1:00:00", nullptr},
        {"0000000002009-05-12 000000000010:00000000030:0000000000009", "2009-05-12 10:30:09"},
        {"-2009-01-05 10:30:00", "-2009-01-05 10:30:00"},
        {"-0005-1-1", "-0005-01-01 00:00:00"},
        {"--5-01-01", nullptr},
        {"-", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const Case &c : dateTimes) {
        const auto d = fw::Date::fromSqlDateTime(QString::fromUtf8(c.text));
        if (c.expected) {
            // Stops the test here on failure, since the next lines dereference d.
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(d->sqlDateTime(), c.expected) << c.text;
            // Whatever spelling was read, the text written from it must read back as an equal
            // date.
            EXPECT_EQ(fw::Date::fromSqlDateTime(d->sqlDateTime()), d);
        } else {
            EXPECT_FALSE(d.has_value()) << c.text;
        }
    }
    EXPECT_EQ(fw::Date::fromSqlDate("2012-03-05")->sqlDate(), "2012-03-05");
    // The date-only reader refuses a text that also has a time; it does not drop the time.
    EXPECT_FALSE(fw::Date::fromSqlDate("2012-03-05 10:00:00").has_value());

    fw::Date d(2001, 2, 3);
    EXPECT_FALSE(d.setSqlDateTime("garbage"));
    // A text that cannot be read leaves the date as it was.
    EXPECT_EQ(d.sqlDate(), "2001-02-03");
    EXPECT_TRUE(d.setSqlDateTime("2010-11-12 13:14:15"));
    EXPECT_EQ(d, fw::Date(2010, 11, 12, 13, 14, 15));
}

TEST(Date, TextsOfYearsBeforeOneAndOfLongFields)
{
    // The sign goes before the padded digits, and what is written reads back.
    EXPECT_EQ(fw::Date(-5, 1, 1).sqlDate(), "-0005-01-01");
    // Years are counted through zero: year 0 comes directly before year 1.
    EXPECT_EQ(fw::Date(0, 12, 31, 23, 59, 59).sqlDateTime(), "0000-12-31 23:59:59");
    // Four digits are a minimum width, not a limit.
    EXPECT_EQ(fw::Date(-12345, 6, 7).sqlDate(), "-12345-06-07");
    for (int year : {-5, -1, 0, 1, -12345}) {
        const fw::Date d(year, 3, 4, 5, 6, 7);
        EXPECT_EQ(fw::Date::fromSqlDateTime(d.sqlDateTime()), d) << year;
    }
    // Any number of digits: beyond the range of a date the value is the clamped one.
    const auto far = fw::Date::fromSqlDate("99999999999999999999999-01-01");
    ASSERT_TRUE(far);
    // Totals are held within plus and minus 1e15 seconds, so an oversized year still gives a date,
    // not nullopt.
    EXPECT_EQ(far->totalSeconds(), 1e15);
    EXPECT_EQ(fw::Date::fromSqlDate("-99999999999999999999999-01-01")->totalSeconds(), -1e15);
}

TEST(Date, ConstructorAndSetAgreeOnANonFiniteSecond)
{
    // A second that is not finite counts as 0 and leaves the other fields alone, hence 10:30:00
    // below. The constructor and set() must agree on this.
    for (double second : {double(NAN), double(INFINITY), -double(INFINITY)}) {
        fw::Date set;
        set.set(2009, 5, 12, 10, 30, second);
        EXPECT_EQ(fw::Date(2009, 5, 12, 10, 30, second), set) << second;
        EXPECT_EQ(set.sqlDateTime(), "2009-05-12 10:30:00") << second;
    }
}

TEST(Date, ExtremeValuesAreClampedNotUndefined)
{
    for (double s : {1e300, -1e300, double(NAN), double(INFINITY), -double(INFINITY)}) {
        const fw::Date d(s);
        EXPECT_TRUE(std::isfinite(d.totalSeconds()));
        // Even a clamped value has to break down into a real calendar month.
        EXPECT_GE(d.month(), 1);
        EXPECT_LE(d.month(), 12);
        EXPECT_FALSE(d.sqlDateTime().isEmpty());
    }
    fw::Date d;
    // Fields at the top of int make any carrying done in int overflow. The exact result is left
    // open; it only has to be finite.
    d.set(2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 1e308);
    EXPECT_TRUE(std::isfinite(d.totalSeconds()));
    d.setSecond(NAN);
    EXPECT_EQ(d.second(), 0);
}

TEST(Date, NowComesFromTheCurrentClock)
{
    fw::ScopedVirtualClock clock;
    EXPECT_EQ(fw::now().sqlDateTime(), "2024-01-15 09:00:00");
    // 90 * 1000 ms are 90 s, so 09:00:00 becomes 09:01:30. fw::now() and Date::now() are both
    // used, as they must follow the same clock.
    clock.advance(90 * 1000);
    EXPECT_EQ(fw::Date::now().sqlDateTime(), "2024-01-15 09:01:30");
    clock->setNowSeconds(fw::Date(2013, 1, 15, 10, 30).totalSeconds());
    EXPECT_EQ(fw::now().longTime(), "10:30:00 AM");
}

} // namespace

#include "framework/testing/TimeZones.h"

#include <QDateTime>

namespace {

TEST(Date, QtDateTimeConversionsKeepTheLocalFields)
{
    for (const fw::testing::TestZone &zone : fw::testing::kTestZones) {
        // Has to come before local is built: a QDateTime without a zone of its own is read in the
        // zone that is current.
        const fw::testing::ScopedTimeZone scoped(zone.tz);
        const QDateTime local(QDate(2012, 3, 5), QTime(14, 7, 9, 250));
        const fw::Date d = fw::Date::fromQDateTime(local);
        EXPECT_EQ(d.sqlDateTime(), "2012-03-05 14:07:09") << zone.label;
        // The text form leaves out the fraction, so the 250 ms are checked through the total:
        // second 9.25.
        EXPECT_EQ(d.totalSeconds(), fw::Date(2012, 3, 5, 14, 7, 9.25).totalSeconds()) << zone.label;
        EXPECT_EQ(d.toQDateTime(), local) << zone.label;
        // An invalid QDateTime becomes the zero point.
        EXPECT_EQ(fw::Date::fromQDateTime(QDateTime()), fw::Date());
        // A UTC date-time is turned into local fields first.
        const QDateTime utc = local.toUTC();
        EXPECT_EQ(fw::Date::fromQDateTime(utc), d) << zone.label;
    }
    // Qt has no year 0: its -1 is the year before 1.
    const fw::testing::ScopedTimeZone utc("UTC0");
    const fw::Date beforeOne = fw::Date::fromQDateTime(QDateTime(QDate(-1, 12, 31), QTime(12, 0)));
    EXPECT_EQ(beforeOne.sqlDate(), "0000-12-31");
    EXPECT_EQ(beforeOne.toQDateTime().date(), QDate(-1, 12, 31));
    // From year 1 on both countings agree; only earlier years are shifted by one.
    EXPECT_EQ(fw::Date(1, 1, 1).toQDateTime().date(), QDate(1, 1, 1));
}

TEST(Date, UniversalTimeBecomesLocalTime)
{
    struct Case
    {
        const char *tz;
        const char *utc, *local;
    };
    // In these POSIX zone texts the sign is what must be added to local time to get UTC: XWT5 is
    // five hours behind UTC, XST-9 nine hours ahead. The first two rows cross between year 0 and
    // year 1, and the third crosses a leap day: 20:00 plus 5:45 is 01:45 on 1 March. In the last
    // two, daylight time ends at 06:00 UTC, so UTC times an hour apart both give 01:30 and the
    // conversion cannot be reversed there.
    const Case cases[] = {
        {"XWT5", "0001-01-01 00:00:00", "0000-12-31 19:00:00"},
        {"XST-9", "0000-12-31 20:00:00", "0001-01-01 05:00:00"},
        {"NPT-5:45", "2024-02-29 20:00:00", "2024-03-01 01:45:00"},
        {"EST5EDT,M3.2.0,M11.1.0", "2009-11-01 05:30:00", "2009-11-01 01:30:00"}, // daylight time
        {"EST5EDT,M3.2.0,M11.1.0", "2009-11-01 06:30:00", "2009-11-01 01:30:00"}, // standard again
    };
    for (const Case &c : cases) {
        const fw::testing::ScopedTimeZone zone(c.tz);
        // The result of the reader is dereferenced unchecked, so the utc texts in the table must
        // be readable.
        EXPECT_EQ(fw::Date::fromUniversalTime(*fw::Date::fromSqlDateTime(c.utc)).sqlDateTime(), c.local)
            << c.tz << " " << c.utc;
    }
    const fw::testing::ScopedTimeZone zone("IST-5:30");
    // The fraction of the second survives the shift of five and a half hours.
    EXPECT_EQ(fw::Date::fromUniversalTime(fw::Date(2009, 5, 12, 14, 30, 1.5)), fw::Date(2009, 5, 12, 20, 0, 1.5));
}

} // namespace

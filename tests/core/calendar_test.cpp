// Tests of the calendar: every day of years 1 to 9999, weeks of a month, calendar seconds.
#include "calendar.h"
#include <gtest/gtest.h>
#include <climits>
#include <ctime>

namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month0) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month0 == 1 && IsLeap(year) ? 29 : days[month0];
}

// The C library's own conversion of UTC fields, as a reference.
int64_t Timegm(int year, int month0, int day, int hour = 0, int minute = 0, int second = 0) {
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month0;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<int64_t>(timegm(&tm));
}

// Every day from 0001-01-01 to 9999-12-31 against a count of its own: the day number one
// more each day, the weekday cycling from a Monday, months as long as the leap rule says,
// and each day the n-th (or last) of its weekday in its month.
TEST(Calendar, EveryDayOfYears1To9999) {
    const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int64_t expectedDays = -719162;  // 0001-01-01, 1969 years of 365.2425 days before 1970
    int weekday = 1;                 // 0001-01-01 was a Monday
    for (int year = 1; year <= 9999; ++year) {
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        ASSERT_EQ(IsLeapYear(year), leap) << year;
        for (int month = 1; month <= 12; ++month) {
            const int length = lengths[month - 1] + (month == 2 && leap);
            ASSERT_EQ(DaysInMonth(year, month), length) << year << "-" << month;
            int seen[7] = {};  // how often each weekday came so far this month
            for (int day = 1; day <= length; ++day) {
                const int nth = ++seen[weekday];
                const int week = day + 7 > length ? 5 : nth;
                int64_t civilYear = 0;
                int civilMonth = 0, civilDay = 0;
                CivilFromDays(expectedDays, &civilYear, &civilMonth, &civilDay);
                if (DaysFromCivil(year, month, day) != expectedDays || WeekdayOfDays(expectedDays) != weekday ||
                    WeekdayOf(year, month, day) != weekday || WeekOfMonth(year, month, day) != week ||
                    NthWeekdayOfMonth(year, month, weekday, nth) != day ||
                    NthWeekdayOfMonth(year, month, weekday, week) != day || civilYear != year ||
                    civilMonth != month || civilDay != day) {
                    ADD_FAILURE() << year << "-" << month << "-" << day << ": day " << DaysFromCivil(year, month, day)
                                  << ", weekday " << WeekdayOf(year, month, day) << ", week "
                                  << WeekOfMonth(year, month, day);
                    return;
                }
                ++expectedDays;
                weekday = (weekday + 1) % 7;
            }
        }
    }
    EXPECT_EQ(expectedDays, DaysFromCivil(10000, 1, 1));
    EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
}

// A month or day outside its range carries into the next or the previous one.
TEST(Calendar, MonthsAndDaysOutsideTheirRangesCarryOver) {
    EXPECT_EQ(DaysFromCivil(2006, 13, 1), DaysFromCivil(2007, 1, 1));
    EXPECT_EQ(DaysFromCivil(2006, 0, 1), DaysFromCivil(2005, 12, 1));
    EXPECT_EQ(DaysFromCivil(2006, -11, 1), DaysFromCivil(2005, 1, 1));
    EXPECT_EQ(DaysFromCivil(2006, 3, 0), DaysFromCivil(2006, 2, 28));
    EXPECT_EQ(DaysFromCivil(2006, 2, 31), DaysFromCivil(2006, 3, 3));
    EXPECT_EQ(DaysInMonth(2004, 14), 28);  // February 2005
    EXPECT_EQ(DaysInMonth(2003, 14), 29);  // February 2004
}

TEST(CalendarSeconds, EveryDayFrom1970Through2037IsOneDayAfterTheLast) {
    int64_t previous = CalendarSeconds(1969, 11, 31, 0, 0, 0);
    int weekday = 3;  // 1969-12-31 was a Wednesday
    int days = 0;
    for (int year = 1970; year <= 2037; ++year)
        for (int month = 0; month < 12; ++month)
            for (int day = 1; day <= DaysIn(year, month); ++day) {
                const int64_t t = CalendarSeconds(year, month, day, 0, 0, 0);
                weekday = (weekday + 1) % 7;
                ++days;
                if (t != previous + 86400 || t != Timegm(year, month, day) ||
                    ((t / 86400) % 7 + 11) % 7 != weekday) {
                    ADD_FAILURE() << year << "-" << month + 1 << "-" << day << " gives " << t << " after "
                                  << previous;
                    return;
                }
                previous = t;
            }
    EXPECT_EQ(days, 68 * 365 + 17);
    EXPECT_EQ(previous, 2145830400);  // 2037-12-31
}

TEST(CalendarSeconds, KnownMoments) {
    struct Case {
        int year, month, day, hour, minute, second;
        int64_t expected;
    };
    const Case cases[] = {
        {1970, 0, 1, 0, 0, 0, 0},
        {1970, 0, 1, 23, 59, 59, 86399},
        {1972, 1, 29, 0, 0, 0, 68169600},
        {2000, 0, 1, 0, 0, 0, 946684800},
        {2000, 1, 29, 12, 0, 0, 951825600},
        {2006, 2, 26, 1, 0, 0, 1143334800},
        {2037, 11, 31, 23, 59, 59, 2145916799},
        {2038, 0, 19, 3, 14, 7, INT32_MAX},
        {2038, 0, 19, 3, 14, 8, int64_t{INT32_MAX} + 1},
        {1901, 11, 13, 20, 45, 52, INT32_MIN},
        {1901, 11, 13, 20, 45, 51, int64_t{INT32_MIN} - 1},
        {2040, 6, 4, 12, 0, 0, 2225016000},
        {1900, 0, 1, 0, 0, 0, -2208988800},
        {9999, 11, 31, 23, 59, 59, 253402300799},
        {1, 0, 1, 0, 0, 0, -62135596800},
        {0, 0, 1, 0, 0, 0, -62167219200},    // a leap year, 366 days before year 1
        {-999, 0, 1, 0, 0, 0, -93692592000},  // the smallest year the Year field holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month + 1 << "-" << c.day << " " << c.hour << ":"
                                        << c.minute << ":" << c.second);
        EXPECT_EQ(CalendarSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected);
    }
}

TEST(CalendarSeconds, FieldsOutsideTheirRangesCarryOver) {
    struct Case {
        const char* what;
        int year, month, day, hour, minute, second;
        int year2, month2, day2, hour2, minute2, second2;  // the same moment in range
    };
    const Case cases[] = {
        {"31 February", 2006, 1, 31, 0, 0, 0, 2006, 2, 3, 0, 0, 0},
        {"31 February of a leap year", 2004, 1, 31, 0, 0, 0, 2004, 2, 2, 0, 0, 0},
        {"35 September", 2006, 8, 35, 0, 0, 0, 2006, 9, 5, 0, 0, 0},
        {"day 0 of March", 2006, 2, 0, 0, 0, 0, 2006, 1, 28, 0, 0, 0},
        {"day 0 of March in a leap year", 2000, 2, 0, 0, 0, 0, 2000, 1, 29, 0, 0, 0},
        {"day 0 of January", 2006, 0, 0, 12, 0, 0, 2005, 11, 31, 12, 0, 0},
        {"32 December", 2006, 11, 32, 0, 0, 0, 2007, 0, 1, 0, 0, 0},
        {"hour 24", 2006, 0, 1, 24, 0, 0, 2006, 0, 2, 0, 0, 0},
        {"hour 99", 2006, 0, 1, 99, 0, 0, 2006, 0, 5, 3, 0, 0},
        {"minute 60", 2006, 5, 30, 23, 60, 0, 2006, 6, 1, 0, 0, 0},
        {"second 60", 2006, 11, 31, 23, 59, 60, 2007, 0, 1, 0, 0, 0},
        {"second -1", 2006, 0, 1, 0, 0, -1, 2005, 11, 31, 23, 59, 59},
        {"month 12", 2006, 12, 1, 0, 0, 0, 2007, 0, 1, 0, 0, 0},
        {"month -1", 2006, -1, 1, 0, 0, 0, 2005, 11, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CalendarSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second),
                  CalendarSeconds(c.year2, c.month2, c.day2, c.hour2, c.minute2, c.second2));
        EXPECT_EQ(CalendarSeconds(c.year, c.month, c.day, c.hour, c.minute, c.second),
                  Timegm(c.year2, c.month2, c.day2, c.hour2, c.minute2, c.second2));
    }
}

// The widest fields a record can give (two-digit days, hours, minutes and seconds of either
// sign, a four-character year) stay exact, agreeing with the C library's 64-bit reading.
TEST(CalendarSeconds, ExactForEveryFieldARecordCanHold) {
    const int years[] = {-999, 0, 1, 1900, 1901, 2038, 2040, 9999};
    const int fields[] = {-9, 0, 99};
    for (int year : years)
        for (int f : fields) {
            SCOPED_TRACE(testing::Message() << year << " with fields " << f);
            EXPECT_EQ(CalendarSeconds(year, 11, f, f, f, f), Timegm(year, 11, f, f, f, f));
        }
}

}  // namespace

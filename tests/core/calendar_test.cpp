// Tests of the calendar arithmetic: every supported day, carried-over fields and transition days.
#include "instant.h"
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

TEST(DstTransitionInstant, ExamplesOf2006) {
    struct Case {
        const char* what;
        TransitionRule rule;  // month, week, weekday, hour code
        int month0, day, hour;
    };
    const Case cases[] = {
        {"last Sunday of March, day 29 is a Wednesday", {3, 5, 0, 2}, 2, 26, 2},
        {"last Sunday of October, day 29 is a Sunday", {10, 5, 0, 2}, 9, 29, 2},
        {"last Thursday of September at 23:00", {9, 5, 4, 7}, 8, 28, 23},
        {"first Sunday of April", {4, 1, 0, 2}, 3, 2, 2},
        {"second Sunday of March, day 8 is a Wednesday", {3, 2, 0, 2}, 2, 12, 2},
        {"first Sunday of October, day 1 is a Sunday", {10, 1, 0, 2}, 9, 1, 2},
        {"fourth Friday of April at 00:00", {4, 4, 5, 0}, 3, 28, 0},
        {"last Sunday of February in a common year", {2, 5, 0, 0}, 1, 26, 0},
        {"first Saturday of July at 22:00", {7, 1, 6, 6}, 6, 1, 22},
        {"last Friday of June, day 29 is a Thursday", {6, 5, 5, 5}, 5, 30, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DstTransitionInstant(c.rule, 2006), CalendarSeconds(2006, c.month0, c.day, c.hour, 0, 0));
    }
    // The 29th of a leap February is its last Sunday in 2004, and stays in February.
    EXPECT_EQ(DstTransitionInstant({2, 5, 0, 1}, 2004), CalendarSeconds(2004, 1, 29, 1, 0, 0));
}

// Every rule of every supported year lands on its weekday, in its month, in its week.
TEST(DstTransitionInstant, EveryRuleOfEverySupportedYear) {
    const int hours[] = {0, 1, 2, 3, 4, 5, 22, 23};
    for (int year = 1970; year <= 2037; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int weekday = 0; weekday < 7; ++weekday)
                for (int week = 1; week <= 5; ++week) {
                    const int hourCode = (year + month + weekday + week) % 8;
                    const time_t t = DstTransitionInstant({month, week, weekday, hourCode}, year);
                    struct tm tm;
                    gmtime_r(&t, &tm);
                    const bool inWeek = week == 5 ? tm.tm_mday + 7 > DaysIn(year, month - 1)
                                                  : (tm.tm_mday - 1) / 7 + 1 == week;
                    if (tm.tm_year + 1900 != year || tm.tm_mon + 1 != month || tm.tm_wday != weekday || !inWeek ||
                        tm.tm_hour != hours[hourCode] || tm.tm_min != 0 || tm.tm_sec != 0) {
                        ADD_FAILURE() << "year " << year << " month " << month << " weekday " << weekday
                                      << " week " << week << " gives " << tm.tm_year + 1900 << "-"
                                      << tm.tm_mon + 1 << "-" << tm.tm_mday << " " << tm.tm_hour << ":00";
                        return;
                    }
                }
}

}  // namespace

// The proleptic Gregorian calendar: day numbers, weekdays, month lengths, weeks of a month.
#include "calendar.h"

// Floor division, so that month -1 is December of the year before.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1970-01-01 to year-m-01, m from 1 to 12, in the years' 400-year cycles:
// era: any; yoe: [0, 399]; doy: [0, 365] counted from 1 March; doe: [0, 146096].
static int64_t DaysToFirstOfMonth(int64_t y, int64_t m) {
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    const int64_t carry = FloorDiv(month - 1, 12);  // whole years in a month outside 1-12
    return DaysToFirstOfMonth(year + carry, month - carry * 12) + day - 1;
}

int64_t CalendarSeconds(int64_t year, int64_t month0, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    const int64_t days = DaysFromCivil(year, month0 + 1, day);
    return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int64_t year, int64_t month) {
    return static_cast<int>(DaysFromCivil(year, month + 1, 1) - DaysFromCivil(year, month, 1));
}

int WeekdayOfDays(int64_t days) { return static_cast<int>(((days + 4) % 7 + 7) % 7); }  // 1970-01-01: a Thursday

int WeekdayOf(int64_t year, int64_t month, int64_t day) { return WeekdayOfDays(DaysFromCivil(year, month, day)); }

// From the first day of the week-th seven, forward to the weekday; past the month's end
// (only week 5 gets there) back one week, to the last one.
int64_t NthWeekdayOfMonth(int64_t year, int64_t month, int weekday, int week) {
    int64_t day = 7 * (week - 1) + 1;
    const int x = WeekdayOf(year, month, day);
    if (x > weekday) day += 7 - (x - weekday);
    else if (x < weekday) day += weekday - x;
    if (day > 28 && DaysInMonth(year, month) < day) day -= 7;
    return day;
}

int WeekOfMonth(int64_t year, int64_t month, int64_t day) {
    return day + 7 > DaysInMonth(year, month) ? 5 : static_cast<int>((day - 1) / 7 + 1);
}

// The civil-from-days algorithm over 400-year eras, the inverse of DaysFromCivil.
void CivilFromDays(int64_t days, int64_t* year, int* month, int* day) {
    days += 719468;                                                       // from 0000-03-01
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;                         // [0, 146096]
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // [0, 399]
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);  // [0, 365]
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;             // [0, 11]
    *day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    *month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

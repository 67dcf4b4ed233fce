// The proleptic Gregorian calendar: day numbers, weekdays, month lengths, weeks of a month.
#pragma once
#include <cstdint>

// Months count from 1 (January) to 12 here; a month or day outside its usual range carries
// over by the same arithmetic (month 13 is January of the next year, day 0 the last day of
// the month before), as the fields of a hand-edited event may.

// a / b rounded toward negative infinity (b nonzero): -1 / 12 gives -1.
int64_t FloorDiv(int64_t a, int64_t b);

// Days from 1970-01-01 to the given date; negative before it.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);

// Seconds from 1970-01-01 00:00:00 to the given fields, all read in one zone, with the month
// counted from 0. Exact for any 32-bit fields: even year 2^31 is some 6.8e16 seconds, far
// inside 64 bits.
int64_t CalendarSeconds(int64_t year, int64_t month0, int64_t day, int64_t hour, int64_t minute, int64_t second);

// The year, month (1-12) and day of a count of days since 1970-01-01.
void CivilFromDays(int64_t days, int64_t* year, int* month, int* day);

bool IsLeapYear(int64_t year);
int DaysInMonth(int64_t year, int64_t month);

int WeekdayOfDays(int64_t days);                          // of a DaysFromCivil count, 0 = Sunday
int WeekdayOf(int64_t year, int64_t month, int64_t day);  // 0 = Sunday

// The day of the month of its week-th weekday (0 = Sunday): week 1 to 4 is the first to the
// fourth, week 5 the last one.
int64_t NthWeekdayOfMonth(int64_t year, int64_t month, int weekday, int week);

// The week that NthWeekdayOfMonth needs to name this day again: 5 ("the last") for a day in
// the month's last seven days, else 1 to 4.
int WeekOfMonth(int64_t year, int64_t month, int64_t day);

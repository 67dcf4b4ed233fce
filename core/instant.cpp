// The event instant: an event record's texts read as one moment in its zone.
#include "instant.h"
#include "calendar.h"
#include "text.h"
#include "zone.h"
#include <cstring>

// Hour as AmPm reads it: "am" 12 is midnight, "pm" 1-11 are afternoon hours.
static int ClockHour(int hour, const char* ampm) {
    if (std::strcmp(ampm, "am") == 0 && hour == 12) return 0;
    if (std::strcmp(ampm, "pm") == 0 && hour >= 1 && hour <= 11) return hour + 12;
    return hour;
}

int64_t EventInstant(const EventRecord& event) {
    const int64_t year = LeadingNumber(event.Year);
    const int hour = ClockHour(LeadingNumber(event.Hour), event.AmPm);
    const int64_t local = CalendarSeconds(year, MonthIndex(event.Month), LeadingNumber(event.Day), hour,
                                          LeadingNumber(event.Min), LeadingNumber(event.Sec));
    return LocalTimeToUtc(event.TZ, year, local);
}

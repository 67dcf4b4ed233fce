// The event instant: calendar arithmetic, daylight-saving transitions, selection and stepping.
#include "instant.h"
#include "text.h"
#include <cstdio>
#include <cstring>

int64_t TargetInstant = 0;
char DisplayName[NameWidth] = "";
SelectionHandOffs SelectionLinks = {nullptr, nullptr, nullptr};

// Floor division for the month carry (month -1 is December of the year before).
static int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1970-01-01 to year-month-01 of the Gregorian calendar, month 1-12.
// y: any year; era: 400-year cycle; yoe: [0, 399]; doy: [0, 365]; doe: [0, 146096].
static int64_t DaysFromCivil(int64_t y, int64_t m) {
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Days from 1970-01-01 to the first of a month counted from 0, which may lie outside 0-11
// and then carries into the year.
static int64_t DaysToMonthStart(int64_t year, int64_t month0) {
    return DaysFromCivil(year + FloorDiv(month0, 12), month0 - FloorDiv(month0, 12) * 12 + 1);
}

int64_t CalendarSeconds(int64_t year, int64_t month0, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    const int64_t days = DaysToMonthStart(year, month0) + day - 1;
    return ((days * 24 + hour) * 60 + minute) * 60 + second;
}

static int64_t DaysInMonth(int64_t year, int64_t month0) {
    return DaysToMonthStart(year, month0 + 1) - DaysToMonthStart(year, month0);
}

static int WeekdayOf(int64_t year, int64_t month0, int64_t day) {
    const int64_t days = DaysToMonthStart(year, month0) + day - 1;
    return static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
}

int64_t DstTransitionInstant(const TransitionRule& rule, int64_t year) {
    const int64_t month0 = rule.Month - 1;
    int64_t day = 7 * (rule.Week - 1) + 1;
    const int x = WeekdayOf(year, month0, day);
    if (x > rule.Weekday) day += 7 - (x - rule.Weekday);
    else if (x < rule.Weekday) day += rule.Weekday - x;
    if (day > 28 && DaysInMonth(year, month0) < day) day -= 7;
    return CalendarSeconds(year, month0, day, HourOfHourCode(rule.HourCode), 0, 0);
}

// Hour as AmPm reads it: "am" 12 is midnight, "pm" 1-11 are afternoon hours.
static int ClockHour(int hour, const char* ampm) {
    if (std::strcmp(ampm, "am") == 0 && hour == 12) return 0;
    if (std::strcmp(ampm, "pm") == 0 && hour >= 1 && hour <= 11) return hour + 12;
    return hour;
}

int64_t EventInstant(const EventRecord& event) {
    const int64_t year = LeadingNumber(event.Year);
    const int month = MonthIndex(event.Month);
    const int hour = ClockHour(LeadingNumber(event.Hour), event.AmPm);
    const int64_t local = CalendarSeconds(year, month, LeadingNumber(event.Day), hour, LeadingNumber(event.Min),
                                            LeadingNumber(event.Sec));
    ZoneCode code = ZoneCodeForText(event.TZ);
    // A local-zone event on a machine whose zone has no yearly rules (or cannot be read):
    // the machine's standard offset without daylight time, else UTC.
    if (code == ZoneUnavailable) code = MachineStandardZoneCode();
    int64_t dst = 0;
    if ((code & ZoneRuleBits) != 0) {
        const int64_t s = DstTransitionInstant(UnpackRule(StartRuleBits(code)), year) + 3600;
        const int64_t e = DstTransitionInstant(UnpackRule(EndRuleBits(code)), year);
        if ((s <= local && local < e) || (local < e && e < s) || (e < s && s <= local)) dst = 3600;
    }
    return local + static_cast<int64_t>(ZoneBias(code)) * 1800 - dst;
}

void SelectEvent(int32_t index) {
    if (index < 0 || index >= EventCapacity) index = 0;  // never read outside the list
    CurrentEvent = index;
    TargetInstant = EventInstant(EventList[index]);
    MakeDisplayName(EventList[index].Name, DisplayName);
    if (SelectionLinks.SaveCurrentEvent) SelectionLinks.SaveCurrentEvent(CurrentEvent);
    if (SelectionLinks.SetTitle) {
        char title[TitleWidth];
        std::snprintf(title, sizeof title, "%s %s", DisplayName, "Tavrin");
        SelectionLinks.SetTitle(title);
    }
}

static void RepaintWhole() {
    if (SelectionLinks.RepaintWhole) SelectionLinks.RepaintWhole();
}

void SelectPreviousEvent() {
    SelectEvent(CurrentEvent == 0 ? LastEventIndex(EventList) : CurrentEvent - 1);
    RepaintWhole();
}

void SelectNextEvent() {
    SelectEvent(CurrentEvent >= LastEventIndex(EventList) ? 0 : CurrentEvent + 1);
    RepaintWhole();
}

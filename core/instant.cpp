// The event instant from the record's texts, then selection and stepping.
#include "instant.h"
#include "text.h"
#include <cstdio>
#include <cstring>

int64_t TargetInstant = 0;
char DisplayName[NameWidth] = "";
SelectionHandOffs SelectionLinks = {nullptr, nullptr, nullptr};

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

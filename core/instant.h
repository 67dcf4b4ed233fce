// The event instant: calendar arithmetic, daylight-saving transitions, selection and stepping.
#pragma once
#include <cstdint>
#include "event_list.h"
#include "zone.h"

// Seconds from 1970-01-01 00:00:00 to the given fields, all read in one zone. Month counts
// from 0; out-of-range fields carry over (day 0 is the last day of the month before). Exact
// for any 32-bit fields: even year 2^31 is some 6.8e16 seconds, far inside 64 bits.
int64_t CalendarSeconds(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);

// The CalendarSeconds of a rule's moment in a year, in the zone's own local time.
int64_t DstTransitionInstant(const TransitionRule& rule, int64_t year);

// The event's instant in seconds since 1970-01-01 00:00:00 UTC, exact for every year the
// Year field can hold (-999 to 9999).
int64_t EventInstant(const EventRecord& event);

// The links that selection hands off to the layers above: the settings store saves the
// index, the window sets its title and repaints. Unset entries are skipped.
struct SelectionHandOffs {
    void (*SaveCurrentEvent)(int32_t index);
    void (*SetTitle)(const char* title);
    void (*RepaintWhole)();
};
extern SelectionHandOffs SelectionLinks;

constexpr int TitleWidth = NameWidth + 7;  // DisplayName, a blank, "Tavrin", terminator
extern int64_t TargetInstant;
extern char DisplayName[NameWidth];

// Makes slot `index` of the EventList current: instant, display name, then the hand-offs.
void SelectEvent(int32_t index);
void SelectPreviousEvent();  // wraps from 0 to the last event, then repaints
void SelectNextEvent();      // wraps from the last event to 0, then repaints

// The event instant: calendar arithmetic, daylight-saving transitions, selection and stepping.
#pragma once
#include <cstdint>
#include "event_list.h"
#include "zone.h"

// Seconds from 1970-01-01 00:00:00 to the given fields, all read in one zone. Month counts
// from 0; out-of-range fields carry over (day 0 is the last day of the month before). The
// result wraps to 32 bits, as every instant is a signed 32-bit count.
int32_t CalendarSeconds(int year, int month, int day, int hour, int minute, int second);

// The CalendarSeconds of a rule's moment in a year, in the zone's own local time.
int32_t DstTransitionInstant(const TransitionRule& rule, int year);

// The event's instant in seconds since 1970-01-01 00:00:00 UTC.
int32_t EventInstant(const EventRecord& event);

// The links that selection hands off to the layers above: the settings store saves the
// index, the window sets its title and repaints. Unset entries are skipped.
struct SelectionHandOffs {
    void (*SaveCurrentEvent)(int32_t index);
    void (*SetTitle)(const char* title);
    void (*RepaintWhole)();
};
extern SelectionHandOffs SelectionLinks;

constexpr int TitleWidth = NameWidth + 7;  // DisplayName, a blank, "Tavrin", terminator
extern int32_t TargetInstant;
extern char DisplayName[NameWidth];

// Makes slot `index` of the EventList current: instant, display name, then the hand-offs.
void SelectEvent(int32_t index);
void SelectPreviousEvent();  // wraps from 0 to the last event, then repaints
void SelectNextEvent();      // wraps from the last event to 0, then repaints

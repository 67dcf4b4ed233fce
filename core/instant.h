// The event instant from the record's texts, then selection and stepping.
#pragma once
#include <cstdint>
#include "calendar.h"
#include "event_list.h"
#include "zone.h"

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

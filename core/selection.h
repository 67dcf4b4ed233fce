// The selected event: its index, instant and display name, and the steps through the list.
#pragma once
#include <cstdint>
#include "event_list.h"

// Changed only by SelectEvent; everyone else reads them.
extern int32_t CurrentEvent;         // the selected slot of the EventList
extern int64_t TargetInstant;        // its instant
extern char DisplayName[NameWidth];  // its Name up to the first '|'

// The layers above are told of a new selection by hand-offs that each attaches for itself,
// once and in any order; an unset one is skipped. SelectEvent hands off to the save first,
// then to the window.
void AttachSelectionSave(void (*saveCurrentEvent)(int32_t index));  // the settings store
struct SelectionWindowLinks {
    void (*ShowSelection)();  // after every selection, with the values above current
    void (*RepaintWhole)();   // after each step to another event
};
void AttachSelectionWindow(const SelectionWindowLinks& links);
void DetachSelection();  // unsets every hand-off

// The index to select at start: the saved one, or 0 when the settings are unusable, or
// the index lies outside 0..EventCapacity - 1, or names an empty slot.
int32_t StartEventIndex(int settingsUsable, int32_t savedIndex);

// Makes slot `index` of the EventList current: instant, display name, then the hand-offs.
void SelectEvent(int32_t index);
void SelectPreviousEvent();  // wraps from 0 to the last event, then repaints
void SelectNextEvent();      // wraps from the last event to 0, then repaints

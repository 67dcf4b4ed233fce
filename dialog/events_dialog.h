// The Events dialog: a private copy of the event list, edited and written back on OK.
#pragma once
#include <windows.h>
#include "event_list.h"
#include "zone.h"

// Control ids of the template EVENTSBOX.
enum EventsControl : int {
    IdEventNameList = 200,
    IdAdd = 201,
    IdEdit = 202,
    IdRemove = 203,
    IdMoveUp = 204,
    IdMoveDown = 205,
    IdMonthList = 206,
    IdDayList = 207,
    IdYearList = 208,
    IdHourList = 209,
    IdMinuteList = 210,
    IdSecondList = 211,
    IdAmPmList = 212,
    IdZoneList = 213,
    IdNameEditor = 300,
};

constexpr int DialogEventLimit = EventCapacity - 1;  // the dialog keeps at most 49 events
constexpr int LocalZoneLabelWidth = 18;              // "Local (GMT+13:00)" and its terminator

extern EventRecord* WorkingList;
extern int ShownEvent;
extern char LocalZoneLabel[LocalZoneLabelWidth];
extern bool NameEditorActive;
extern HWND NameEditor;

INT_PTR CALLBACK EventsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Makes a value list show the first row (from the second on, wrapping to the first) that
// begins with text, letters compared without regard to case; false, and no change, when none.
bool ShowValue(HWND list, const char* text);
void ShowSelectedTime();
void StoreShownTime();

// Builds the label of the machine's zone for a ZoneList filled in reverse table order,
// adding its row when the zone's code is not in the table.
void BuildLocalZoneLabel(HWND zoneList, ZoneCode machine);

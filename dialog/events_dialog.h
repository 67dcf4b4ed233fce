// The Events dialog: a private copy of the event list, edited and written back on OK.
#pragma once
#include <windows.h>
#include "event_list.h"
#include "events_box_ids.h"

// Control ids of the template EVENTSBOX; the name editor is made by the code, not the template.
enum EventsControl : int {
    IdEventNameList = IDC_EVENT_NAME_LIST,
    IdAdd = IDC_ADD,
    IdEdit = IDC_EDIT,
    IdRemove = IDC_REMOVE,
    IdMoveUp = IDC_MOVE_UP,
    IdMoveDown = IDC_MOVE_DOWN,
    IdMonthList = IDC_MONTH_LIST,
    IdDayList = IDC_DAY_LIST,
    IdYearList = IDC_YEAR_LIST,
    IdHourList = IDC_HOUR_LIST,
    IdMinuteList = IDC_MINUTE_LIST,
    IdSecondList = IDC_SECOND_LIST,
    IdAmPmList = IDC_AMPM_LIST,
    IdZoneList = IDC_ZONE_LIST,
    IdNameEditor = 300,
};

// Add stops at 49 events; a settings file may hold one more, which the dialog shows and keeps
// like any other, so that nothing the user did not change is dropped.
constexpr int AddEventLimit = EventCapacity - 1;
// "Local (GMT+13:00)": 10 characters of "Local (GMT", sign, 2 + 1 + 2 of hours:minutes, ")", terminator.
constexpr int LocalZoneLabelWidth = 10 + 1 + 5 + 1 + 1;

extern EventRecord* WorkingList;
extern char LocalZoneLabel[LocalZoneLabelWidth];

// Edits the WorkingList it is given; the dialog ends with IDOK when it wrote the list back
// (the caller then lays the face out anew), with 0 when it dropped it.
INT_PTR CALLBACK EventsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Makes a value list show the first row (from the second on, wrapping to the first) that
// begins with text, letters compared without regard to case; false, and no change, when none.
bool ShowValue(HWND list, const char* text);

// The Events dialog's own state and list helpers, shared by its set-up, its value lists and its name editor.
#pragma once
#include "events_dialog.h"
#include "wide_text.h"
#include "zone.h"

enum ValueList { MonthList, DayList, YearList, HourList, MinuteList, SecondList, AmPmList, ZoneList };
constexpr int ValueListCount = IdZoneList - IdMonthList + 1;  // the template's lists 206 to 213
static_assert(ValueListCount == ZoneList + 1, "one value list for each of the record's time fields");

constexpr int VisibleNameRows = 8;
// A value list's row text: the zone labels are the longest rows, and none reaches 63 characters.
constexpr int RowTextWidth = 64;
constexpr int NameLength = MaxNameLength;  // UTF-16 units of a Name, without its terminator
constexpr int NameUnits = NameLength + 1;  // a Name in a wide buffer
// A row: a Name, or a value list's text.
constexpr int RowUnits = RowTextWidth > NameUnits ? RowTextWidth : NameUnits;

// One dialog at a time, so its state is a few process-wide values.
extern HWND EventsDialog;
extern HWND EventNameList;
extern HWND ValueLists[ValueListCount];  // in the order of ValueList
extern int ShownEvent;                   // the record whose time the value lists show
extern HWND NameEditor;                  // the open name editor, or null
extern bool NameEditorActive;            // set while the name editor holds on to the focus

inline int RowCount() { return static_cast<int>(SendMessageW(EventNameList, LB_GETCOUNT, 0, 0)); }
inline int SelectedRow() { return static_cast<int>(SendMessageW(EventNameList, LB_GETCURSEL, 0, 0)); }
inline void SelectRow(int row) { SendMessageW(EventNameList, LB_SETCURSEL, static_cast<WPARAM>(row), 0); }
inline bool IsRow(int row) { return row >= 0 && row < RowCount(); }
// ShownEvent always names a row, so that no command acts on a record outside the list.
inline bool ShownEventIsRow() { return WorkingList && IsRow(ShownEvent); }

inline void AddRow(HWND list, const char* text) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideText<RowUnits>(text).Text));
}
inline void InsertRow(HWND list, int row, const char* text) {
    SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(WideText<RowUnits>(text).Text));
}
// A row's text in UTF-8, into `out` of `width` bytes; empty when the row holds more than
// `units` UTF-16 units.
void RowText(HWND list, int row, char* out, int width, int units);

// The value lists (events_value_lists.cpp).
void FillValueLists();
void BuildLocalZoneLabel(HWND zoneList, ZoneCode machine);
void ShowSelectedTime();  // the selected row's time in the value lists; the row becomes ShownEvent
void StoreShownTime();    // the value lists' top rows into the record ShownEvent
void ShowNewEventTime();  // the time that Add gives a new event
void PutCaretOnShownRow(HWND list);

// The name editor (events_name_editor.cpp).
void EditSelected();
void FinishEditing();

// The event list's commands (events_dialog.cpp).
void RemoveEvent(int row);

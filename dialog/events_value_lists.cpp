// The Events dialog's eight value lists: filling them, the machine zone's label, and showing and storing an event's time.
#include "events_box_fit.h"
#include "events_dialog_state.h"
#include "text.h"
#include <cstdio>

char LocalZoneLabel[LocalZoneLabelWidth];  // zero-filled, so empty

void RowText(HWND list, int row, char* out, int width, int units) {
    out[0] = '\0';
    wchar_t text[RowUnits] = L"";
    if (units > static_cast<int>(sizeof text / sizeof text[0]) - 1) return;
    if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0) > units) return;
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
    ToUtf8(text, out, width);
}

// The Win32 form would be LB_SELECTSTRING; the value lists allow no selection, so the
// match is found and scrolled to the top directly, which is all that the lists rely on.
bool ShowValue(HWND list, const char* text) {
    const LRESULT row = SendMessageW(list, LB_FINDSTRING, 0, reinterpret_cast<LPARAM>(WideText<RowTextWidth>(text).Text));
    if (row == LB_ERR) return false;
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
    return true;
}

// A list box's arrow keys step from its caret, which neither ShowValue nor the scroll bar
// moves. A value list that gains the focus gets its caret on the row it shows, so that the
// keys step on from the value shown. LB_SELECTSTRING is the message that moves the caret
// of a list without selection; searching from the row before the top row finds that row.
void PutCaretOnShownRow(HWND list) {
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    if (top == LB_ERR || SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(top), 0) >= RowTextWidth) return;
    wchar_t text[RowTextWidth] = L"";
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(top), reinterpret_cast<LPARAM>(text));
    SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(top - 1), reinterpret_cast<LPARAM>(text));
    SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
}

// The value lists show the record's fields after its Name, in the record's order.
static_assert(EventFieldCount == 1 + ValueListCount, "a value list for each field but the Name");
static const EventField& ListField(int list) { return EventFields[1 + list]; }

static void ShowZone(const char* tz) {
    if (!ShowValue(ValueLists[ZoneList], tz)) ShowValue(ValueLists[ZoneList], LocalZoneLabel);
}

void ShowSelectedTime() {
    const int row = SelectedRow();
    if (row != LB_ERR) ShownEvent = row;
    if (!ShownEventIsRow()) return;
    const EventRecord* e = &WorkingList[ShownEvent];
    for (int i = MonthList; i <= AmPmList; ++i) ShowValue(ValueLists[i], FieldText(e, ListField(i)));
    ShowZone(e->TZ);
}

void StoreShownTime() {
    if (!ShownEventIsRow()) return;
    EventRecord* e = &WorkingList[ShownEvent];
    for (int i = MonthList; i <= ZoneList; ++i) {
        HWND list = ValueLists[i];
        const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
        if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(top), 0) >= RowTextWidth) continue;
        char text[RowTextWidth] = "";
        RowText(list, static_cast<int>(top), text, RowTextWidth, RowTextWidth - 1);
        CopyText(FieldText(e, ListField(i)), text, static_cast<size_t>(ListField(i).Width));
    }
}

// Builds the label of the machine's zone for a ZoneList filled in reverse table order,
// adding its row when the zone's code is not in the table.
void BuildLocalZoneLabel(HWND zoneList, ZoneCode machine) {
    if (machine == ZoneUnavailable) {
        CopyText(LocalZoneLabel, DefaultEvent.TZ, sizeof LocalZoneLabel);
        return;
    }
    int k = 0;
    while (k < ZoneCount && static_cast<int32_t>(ZoneTable[k].Code) < static_cast<int32_t>(machine)) ++k;
    if (k < ZoneCount && ZoneTable[k].Code == machine) {
        CopyText(LocalZoneLabel, ZoneTable[k].Label, TzWidth);
        return;
    }
    const int bias = ZoneBias(machine);
    const int magnitude = bias < 0 ? -bias : bias;
    std::snprintf(LocalZoneLabel, sizeof LocalZoneLabel, "Local (GMT%s%02d:%s)", bias < 0 ? "+" : "-", magnitude / 2,
                  magnitude % 2 ? "30" : "00");
    const int rows = static_cast<int>(SendMessageW(zoneList, LB_GETCOUNT, 0, 0));
    InsertRow(zoneList, rows - k, LocalZoneLabel);
}

// The years the Year list offers.
constexpr int FirstListedYear = 1971, LastListedYear = 2035;

void FillValueLists() {
    char text[YearWidth];  // the widest number row, a four-digit year
    static_assert(LastListedYear <= 9999, "a listed year fits a Year field");
    for (int m = 11; m >= 0; --m) AddRow(ValueLists[MonthList], MonthNames[m]);
    for (int d = 31; d >= 1; --d) std::snprintf(text, sizeof text, "%02d", d), AddRow(ValueLists[DayList], text);
    for (int y = LastListedYear; y >= FirstListedYear; --y)
        std::snprintf(text, sizeof text, "%04d", y), AddRow(ValueLists[YearList], text);
    for (int h = 23; h >= 0; --h) std::snprintf(text, sizeof text, "%02d", h), AddRow(ValueLists[HourList], text);
    for (int n = 59; n >= 0; --n) {
        std::snprintf(text, sizeof text, "%02d", n);
        AddRow(ValueLists[MinuteList], text);
        AddRow(ValueLists[SecondList], text);
    }
    for (const char* a : {"pm", "24", "am"}) AddRow(ValueLists[AmPmList], a);
    SendMessageW(ValueLists[ZoneList], LB_SETHORIZONTALEXTENT, ZoneListExtent, 0);
    for (int i = 0; ZoneTable[i].Label[0] != '\0'; ++i) InsertRow(ValueLists[ZoneList], 0, ZoneTable[i].Label);
}

// The time a new event starts from, in the lists' order: 12:00:00 am on 1 January 2006.
static const char* const NewEventTime[AmPmList + 1] = {"Jan", "01", "2006", "12", "00", "00", "am"};

void ShowNewEventTime() {
    for (int v = MonthList; v <= AmPmList; ++v) ShowValue(ValueLists[v], NewEventTime[v]);
    ShowValue(ValueLists[ZoneList], LocalZoneLabel);
}

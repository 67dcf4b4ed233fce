// The Events dialog: a private copy of the event list, edited and written back on OK.
#include "events_dialog.h"
#include "events_box_fit.h"
#include "events_box_names.h"
#include "events_box_place.h"
#include "message_box.h"
#include "selection.h"
#include "settings_keys.h"
#include "text.h"
#include "wide_text.h"
#include "zone.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

EventRecord* WorkingList = nullptr;
char LocalZoneLabel[LocalZoneLabelWidth];  // zero-filled, so empty

enum ValueList { MonthList, DayList, YearList, HourList, MinuteList, SecondList, AmPmList, ZoneList };
constexpr int ValueListCount = IdZoneList - IdMonthList + 1;  // the template's lists 206 to 213
static_assert(ValueListCount == ZoneList + 1, "one value list for each of the record's time fields");

static int ShownEvent = 0;
static bool NameEditorActive = false;
static HWND NameEditor = nullptr;
static HWND Dialog = nullptr;
static HWND EventNameList = nullptr;
static HWND ValueLists[ValueListCount];  // in the order of ValueList
static int EditedRow = 0;
static char PendingName[NameWidth];
static WNDPROC EditorBaseProc = nullptr;

constexpr int VisibleNameRows = 8;
// A value list's row text: the zone labels are the longest rows, and none reaches 63 characters.
constexpr int RowTextWidth = 64;
// The name editor: a bordered single-line edit control that scrolls its text sideways.
constexpr DWORD NameEditorStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
static_assert(NameEditorStyle == 0x50800080, "the name editor's style");
constexpr int NameLength = MaxNameLength;  // UTF-16 units of a Name, without its terminator
constexpr int NameUnits = NameLength + 1;  // a Name in a wide buffer

static int RowCount() { return static_cast<int>(SendMessageW(EventNameList, LB_GETCOUNT, 0, 0)); }
static int SelectedRow() { return static_cast<int>(SendMessageW(EventNameList, LB_GETCURSEL, 0, 0)); }
static void SelectRow(int row) { SendMessageW(EventNameList, LB_SETCURSEL, static_cast<WPARAM>(row), 0); }
static bool IsRow(int row) { return row >= 0 && row < RowCount(); }
// A row: a Name, or a value list's text.
constexpr int RowUnits = RowTextWidth > NameUnits ? RowTextWidth : NameUnits;
static void AddRow(HWND list, const char* text) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideText<RowUnits>(text).Text));
}
static void InsertRow(HWND list, int row, const char* text) {
    SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(WideText<RowUnits>(text).Text));
}

// A row's text in UTF-8, into `out` of `width` bytes; empty when the row holds more than
// `units` UTF-16 units.
static void RowText(HWND list, int row, char* out, int width, int units) {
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
static void PutCaretOnShownRow(HWND list) {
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

// ShownEvent always names a row, so that no command acts on a record outside the list.
static bool ShownEventIsRow() { return WorkingList && IsRow(ShownEvent); }

static void ShowZone(const char* tz) {
    if (!ShowValue(ValueLists[ZoneList], tz)) ShowValue(ValueLists[ZoneList], LocalZoneLabel);
}

// Shows the time of the selected row's event in the value lists; the row becomes ShownEvent.
static void ShowSelectedTime() {
    const int row = SelectedRow();
    if (row != LB_ERR) ShownEvent = row;
    if (!ShownEventIsRow()) return;
    const EventRecord* e = &WorkingList[ShownEvent];
    for (int i = MonthList; i <= AmPmList; ++i) ShowValue(ValueLists[i], FieldText(e, ListField(i)));
    ShowZone(e->TZ);
}

// Writes the value lists' top rows into the record ShownEvent.
static void StoreShownTime() {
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
static void BuildLocalZoneLabel(HWND zoneList, ZoneCode machine) {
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

static void FillValueLists() {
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

// The set-up. A list of 50 events whose 50th is current shows only 49 rows: the last row
// shown is then selected, so that ShownEvent names a record of the list.
static void OnInitDialog(HWND dialog) {
    Dialog = dialog;
    EventNameList = GetDlgItem(dialog, IdEventNameList);
    for (int i = 0; i < ValueListCount; ++i) ValueLists[i] = GetDlgItem(dialog, IdMonthList + i);
    NameEditorActive = false;
    NameEditor = nullptr;
    ShownEvent = CurrentEvent;
    int i = 0;
    for (; i < DialogEventLimit && EventList[i].Name[0] != '\0'; ++i) {
        CopyEventFields(&WorkingList[i], &EventList[i]);
        AddRow(EventNameList, WorkingList[i].Name);
    }
    WorkingList[i].Name[0] = '\0';
    if (ShownEvent < 0 || ShownEvent >= i) ShownEvent = i - 1;
    SelectRow(ShownEvent);
    FillValueLists();
    BuildLocalZoneLabel(ValueLists[ZoneList], CurrentZoneCode());
    FitEventsBox(dialog);
    PlaceEventsBox(dialog);
    NameEventsControls(dialog);
    ShowSelectedTime();
    SetFocus(EventNameList);
}

static void RemoveEvent(int row) {
    const int n = RowCount();
    if (n < 2 || row < 0 || row >= n) return;
    SendMessageW(EventNameList, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    std::memmove(&WorkingList[row], &WorkingList[row + 1], sizeof(EventRecord) * static_cast<size_t>(n - 1 - row));
    WorkingList[n - 1].Name[0] = '\0';
    if (row < n - 1) {
        SelectRow(row);
    } else {
        SelectRow(row - 1);
        const int top = row - 1 - (VisibleNameRows - 1);
        SendMessageW(EventNameList, LB_SETTOPINDEX, static_cast<WPARAM>(top < 0 ? 0 : top), 0);
    }
    ShowSelectedTime();
}

// Exchanges neighbouring records a < b and their rows' texts.
static void SwapEvents(int a, int b) {
    EventRecord swap;
    std::memcpy(&swap, &WorkingList[a], sizeof swap);
    std::memcpy(&WorkingList[a], &WorkingList[b], sizeof swap);
    std::memcpy(&WorkingList[b], &swap, sizeof swap);
    char text[NameWidth] = "";
    RowText(EventNameList, a, text, NameWidth, NameLength);
    SendMessageW(EventNameList, LB_DELETESTRING, static_cast<WPARAM>(a), 0);
    InsertRow(EventNameList, b, text);
}

static void MoveShownEvent(int by) {
    const int to = ShownEvent + by;
    if (!ShownEventIsRow() || !IsRow(to)) return;
    StoreShownTime();
    SwapEvents(by < 0 ? to : ShownEvent, by < 0 ? ShownEvent : to);
    ShownEvent = to;
    SelectRow(ShownEvent);
    ShowSelectedTime();
}

// The editor never keeps half a character. The platform delivers a character past U+FFFF
// as two WM_CHAR messages, one for each half of its pair, and the control itself counts,
// deletes and steps over units: at its limit it takes the first half and refuses the second,
// Backspace or Delete takes one half of a pair, and the caret can stop between the halves.
// So after every edit a half left without its partner goes too (the second half of a pair
// refused at the limit, one half deleted, a selection's edge inside a pair, a paste cut at
// the limit), except between the two messages of a typed pair; and a character typed with
// the caret between the halves of a pair goes in after the pair.
static bool AwaitingSecondHalf = false;

// Before a typed character (`typing`): a caret between the halves of a pair moves past it.
// After an edit: the halves without their partners are dropped, the selection kept.
static void KeepWholeCharacters(HWND editor, bool typing) {
    char16_t text[NameUnits + 1];
    DWORD start = 0, end = 0;
    CallWindowProcW(EditorBaseProc, editor, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const size_t length = static_cast<size_t>(CallWindowProcW(EditorBaseProc, editor, WM_GETTEXT, NameUnits + 1, reinterpret_cast<LPARAM>(text)));
    size_t from = start, to = end;
    if (length > static_cast<size_t>(NameLength)) return;
    if (typing) {
        if (from != to || !SplitsPair(text, from)) return;
        from = to = from + 1;
    } else {
        if (DropHalfCharacters(text, &from, &to) == length) return;
        CallWindowProcW(EditorBaseProc, editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    }
    CallWindowProcW(EditorBaseProc, editor, EM_SETSEL, from, to);
}

// Ending the editor applies PendingName, unless the dialog has already let go of its list.
static LRESULT CALLBACK NameEditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC base = EditorBaseProc;
    switch (message) {
    case WM_CHAR:  // typed text, Backspace, and Ctrl with Z, X or V
        AwaitingSecondHalf = IsHighSurrogate(static_cast<uint32_t>(wParam));
        if (wParam >= L' ') KeepWholeCharacters(editor, true);
        [[fallthrough]];
    case WM_KEYDOWN:     // Delete, and Shift with Delete or Insert
    case WM_CONTEXTMENU: {  // the control's own menu: Undo, Cut, Paste, Delete
        const LRESULT result = CallWindowProcW(base, editor, message, wParam, lParam);
        if (!AwaitingSecondHalf) KeepWholeCharacters(editor, false);
        return result;
    }
    }
    if (message == WM_DESTROY) {
        if (WorkingList && IsRow(EditedRow)) {
            if (PendingName[0] != '\0') {
                SendMessageW(EventNameList, LB_DELETESTRING, static_cast<WPARAM>(EditedRow), 0);
                InsertRow(EventNameList, EditedRow, PendingName);
                CopyName(WorkingList[EditedRow].Name, PendingName);
                SelectRow(EditedRow);
            } else {
                RemoveEvent(EditedRow);
            }
        }
        NameEditorActive = false;
        NameEditor = nullptr;
        if (WorkingList) SetFocus(EventNameList);
    } else if (message == WM_KILLFOCUS && NameEditorActive && wParam != 0) {
        SetFocus(editor);  // another control of the program: the editor keeps the focus
        return 0;
    }
    return CallWindowProcW(base, editor, message, wParam, lParam);
}

static void StartNameEditor() {
    RECT row;
    SendMessageW(EventNameList, LB_GETITEMRECT, static_cast<WPARAM>(EditedRow), reinterpret_cast<LPARAM>(&row));
    NameEditor = CreateWindowExW(0, L"edit", L"", NameEditorStyle, row.left, row.top, row.right - row.left,
                                 row.bottom - row.top, EventNameList, reinterpret_cast<HMENU>(IdNameEditor),
                                 reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(EventNameList, GWLP_HINSTANCE)),
                                 nullptr);
    if (!NameEditor) return;
    EditorBaseProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(NameEditor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NameEditorProc)));
    NameEditorActive = true;
    // A control made by the code starts in the stock system font; the editor shows the name
    // in the list's own font, which grows with the scale and takes the linked fonts.
    SendMessageW(NameEditor, WM_SETFONT, static_cast<WPARAM>(SendMessageW(EventNameList, WM_GETFONT, 0, 0)), FALSE);
    SetFocus(NameEditor);
    SendMessageW(NameEditor, EM_LIMITTEXT, NameLength, 0);
    SendMessageW(NameEditor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(WideText<NameUnits>(PendingName).Text));
    UpdateWindow(NameEditor);
}

// One name at a time: Edit while the editor is open leaves the edited row as it is.
static void EditSelected() {
    const int row = SelectedRow();
    if (!WorkingList || !IsRow(row) || NameEditor) return;
    EditedRow = row;
    CopyName(PendingName, WorkingList[EditedRow].Name);
    StartNameEditor();
}

static void AddEvent() {
    StoreShownTime();
    const int n = RowCount();
    if (n >= DialogEventLimit) {
        ShowMessageBox(Dialog, "Can't Add: The list is full.", ProgramName, MB_ICONINFORMATION | MB_OK);
        return;
    }
    ShownEvent = n;
    AddRow(EventNameList, WorkingList[n].Name);
    for (int v = MonthList; v <= AmPmList; ++v) ShowValue(ValueLists[v], NewEventTime[v]);
    ShowValue(ValueLists[ZoneList], LocalZoneLabel);
    SelectRow(n);
    EditSelected();
}

static void FinishEditing() {
    // The editor holds no half character; should one be there all the same (the first half
    // of a pair whose second never came, a text set from outside), it is dropped first.
    KeepWholeCharacters(NameEditor, false);
    wchar_t line[NameUnits] = L"";  // a Name and the terminator that EM_GETLINE does not write
    line[0] = static_cast<wchar_t>(NameLength);  // EM_GETLINE reads the buffer's size from its first unit
    const LRESULT n = SendMessageW(NameEditor, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line));
    line[n > 0 && n < NameUnits ? n : 0] = L'\0';
    char name[NameWidth];
    ToUtf8(line, name, NameWidth);
    CopyName(PendingName, name);
    DestroyWindow(NameEditor);
    ShowSelectedTime();
}

static void ReleaseWorkingList() {
    ReleaseEventBlock(WorkingList);
    WorkingList = nullptr;
}

// OK. The values shown are stored first, so that a value scrolled to just before OK is kept.
static void CommitEvents() {
    StoreShownTime();
    int i = 0;
    for (; i < DialogEventLimit && WorkingList[i].Name[0] != '\0'; ++i) CopyEventFields(&EventList[i], &WorkingList[i]);
    EventList[i].Name[0] = '\0';
    ReleaseWorkingList();
    if (!SaveEventList()) TellSaveFailure(Dialog, "Couldn't save event list.");
    else SaveCurrentEvent(ShownEvent);
    SelectEvent(ShownEvent);
    EndDialog(Dialog, IDOK);
}

static void OnCommand(int id, int code) {
    const bool editing = NameEditor && GetFocus() == NameEditor;
    switch (id) {
    case IDOK:
        if (editing) FinishEditing();
        else if (!NameEditorActive) CommitEvents();
        break;
    case IDCANCEL:
        if (NameEditor) {
            DestroyWindow(NameEditor);
        } else {
            ReleaseWorkingList();
            EndDialog(Dialog, 0);
        }
        break;
    case IdEventNameList:
        if (code == 0) break;
        StoreShownTime();
        ShowSelectedTime();
        // A double-click while a name is being edited is ignored: the edit ends first.
        if (code == LBN_DBLCLK && !NameEditorActive) CommitEvents();
        break;
    case IdAdd: if (!NameEditorActive) AddEvent(); break;
    case IdEdit: EditSelected(); break;
    case IdRemove: if (!NameEditorActive) RemoveEvent(SelectedRow()); break;
    case IdMoveUp: if (!NameEditorActive) MoveShownEvent(-1); break;
    case IdMoveDown: if (!NameEditorActive) MoveShownEvent(+1); break;
    default:
        if (id < IdMonthList || id > IdZoneList) break;
        StoreShownTime();
        if (code == LBN_SETFOCUS) PutCaretOnShownRow(ValueLists[id - IdMonthList]);
        break;
    }
}

// Posted after a change of scale, once the platform has scaled the dialog to the new one.
constexpr UINT RefitMessage = WM_APP + 1;

INT_PTR CALLBACK EventsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        OnInitDialog(dialog);
        return FALSE;  // the set-up placed the focus itself
    }
    // Moved to a monitor of another scale: the platform scales the dialog and its fonts, then
    // the controls that the new scale leaves short are widened again.
    if (message == WM_DPICHANGED) PostMessageW(dialog, RefitMessage, 0, 0);
    if (message == RefitMessage) FitEventsBox(dialog);
    if (message == WM_COMMAND && WorkingList) OnCommand(LOWORD(wParam), HIWORD(wParam));
    return FALSE;
}

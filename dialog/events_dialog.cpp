// The Events dialog: its set-up, the event list's commands (add, remove, move, OK, Cancel) and its dialog procedure.
#include "events_box_fit.h"
#include "events_box_place.h"
#include "events_dialog_state.h"
#include "message_box.h"
#include "selection.h"
#include "settings_keys.h"
#include <cstring>

EventRecord* WorkingList = nullptr;
HWND EventsDialog = nullptr;
HWND EventNameList = nullptr;
HWND ValueLists[ValueListCount];
int ShownEvent = 0;
HWND NameEditor = nullptr;
bool NameEditorActive = false;

// The set-up: a row for every event of the list, all 50 of a full one.
static void OnInitDialog(HWND dialog) {
    EventsDialog = dialog;
    EventNameList = GetDlgItem(dialog, IdEventNameList);
    for (int i = 0; i < ValueListCount; ++i) ValueLists[i] = GetDlgItem(dialog, IdMonthList + i);
    NameEditorActive = false;
    NameEditor = nullptr;
    ShownEvent = CurrentEvent;
    int i = 0;
    for (; i < EventCapacity && EventList[i].Name[0] != '\0'; ++i) {
        CopyEventFields(&WorkingList[i], &EventList[i]);
        AddRow(EventNameList, WorkingList[i].Name);
    }
    if (i < EventCapacity) WorkingList[i].Name[0] = '\0';
    if (ShownEvent < 0 || ShownEvent >= i) ShownEvent = i - 1;
    SelectRow(ShownEvent);
    FillValueLists();
    BuildLocalZoneLabel(ValueLists[ZoneList], CurrentZoneCode());
    FitEventsBox(dialog);
    PlaceEventsBox(dialog);
    ShowSelectedTime();
    SetFocus(EventNameList);
}

void RemoveEvent(int row) {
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

static void AddEvent() {
    StoreShownTime();
    const int n = RowCount();
    if (n >= AddEventLimit) {
        ShowMessageBox(EventsDialog, "Can't Add: The list is full.", ProgramName, MB_ICONINFORMATION | MB_OK);
        return;
    }
    ShownEvent = n;
    AddRow(EventNameList, WorkingList[n].Name);
    ShowNewEventTime();
    SelectRow(n);
    EditSelected();
}

static void ReleaseWorkingList() {
    ReleaseEventBlock(WorkingList);
    WorkingList = nullptr;
}

// OK. The values shown are stored first, so that a value scrolled to just before OK is kept.
static void CommitEvents() {
    StoreShownTime();
    int i = 0;
    for (; i < EventCapacity && WorkingList[i].Name[0] != '\0'; ++i) CopyEventFields(&EventList[i], &WorkingList[i]);
    if (i < EventCapacity) EventList[i].Name[0] = '\0';
    ReleaseWorkingList();
    if (!SaveEventList()) TellSaveFailure(EventsDialog, "Couldn't save event list.");
    else SaveCurrentEvent(ShownEvent);
    SelectEvent(ShownEvent);
    EndDialog(EventsDialog, IDOK);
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
            EndDialog(EventsDialog, 0);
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

// The accessible names of the Events dialog's lists and of its name editor, which the system cannot find by itself.
#include "events_box_names.h"
#include "events_dialog.h"
#include "own_accessible.h"
#include "wide_text.h"
#include <cstdio>

static WNDPROC ListBaseProc = nullptr;    // every list box has the class's own procedure
static int EditorRow = 0;                  // the row the name editor edits, as it last told

// A label's text as its control's name: the mnemonic's "&" dropped, "&&" read as "&".
static bool LabelName(HWND label, char* out, size_t width) {
    wchar_t text[64] = L"", name[64];
    if (!label || !GetWindowTextW(label, text, 64)) return false;
    int n = 0;
    for (const wchar_t* at = text; *at; ++at) {
        if (*at == L'&' && *++at == L'\0') break;
        name[n++] = *at;
    }
    name[n] = L'\0';
    ToUtf8(name, out, static_cast<int>(width));
    return true;
}

// The template puts each group's label before its controls: the event list right after its
// group box, and the labels of the eight value lists, in the lists' order, before the lists.
static HWND LabelOf(HWND list) {
    const int id = GetDlgCtrlID(list);
    if (id == IdEventNameList) return GetWindow(list, GW_HWNDPREV);
    int wanted = id - IdMonthList;
    wchar_t kind[16];
    for (HWND child = GetWindow(GetParent(list), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!GetClassNameW(child, kind, 16) || lstrcmpiW(kind, L"Static") != 0) continue;
        if (wanted-- == 0) return child;
    }
    return nullptr;
}

static bool ListName(HWND list, char* out, size_t width) { return LabelName(LabelOf(list), out, width); }
static const AccessibleAnswers ListAnswers = {0, ListName, nullptr, nullptr, false};

// "Event name, row 3": the row that the editor edits.
static bool EditorName(HWND, char* out, size_t width) {
    std::snprintf(out, width, "Event name, row %d", EditorRow + 1);
    return true;
}
static const AccessibleAnswers EditorAnswers = {0, EditorName, nullptr, nullptr, false};

LRESULT AnswerNameEditorObject(HWND editor, WPARAM wParam, LPARAM lParam, int row) {
    EditorRow = row;
    return AnswerAccessibleObject(editor, wParam, lParam, EditorAnswers);
}

// The lists answer for their names.
static LRESULT CALLBACK NamedListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETOBJECT)
        if (LRESULT object = AnswerAccessibleObject(list, wParam, lParam, ListAnswers)) return object;
    return CallWindowProcW(ListBaseProc, list, message, wParam, lParam);
}

void NameEventsControls(HWND dialog) {
    for (int id = IdEventNameList; id <= IdZoneList; ++id) {
        if (id > IdEventNameList && id < IdMonthList) continue;  // the buttons are named by their texts
        HWND list = GetDlgItem(dialog, id);
        if (!list) continue;
        const LONG_PTR base = SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NamedListProc));
        if (!ListBaseProc) ListBaseProc = reinterpret_cast<WNDPROC>(base);
    }
}

// The Events dialog's name editor: an edit control laid over a row, which renames the row's event or, left empty, removes it.
#include "events_box_names.h"
#include "events_dialog_state.h"

static int EditedRow = 0;
static char PendingName[NameWidth];
static WNDPROC EditorBaseProc = nullptr;

// The name editor: a bordered single-line edit control that scrolls its text sideways.
constexpr DWORD NameEditorStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
static_assert(NameEditorStyle == 0x50800080, "the name editor's style");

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
    if (message == WM_GETOBJECT)
        if (LRESULT object = AnswerNameEditorObject(editor, wParam, lParam, EditedRow)) return object;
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
void EditSelected() {
    const int row = SelectedRow();
    if (!WorkingList || !IsRow(row) || NameEditor) return;
    EditedRow = row;
    CopyName(PendingName, WorkingList[EditedRow].Name);
    StartNameEditor();
}

void FinishEditing() {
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

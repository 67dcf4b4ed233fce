// The accessible names of the Events dialog's lists and of its name editor, which the system cannot find by itself.
#pragma once
#include <windows.h>

// Gives the event list and the value lists of the dialog the names of their labels.
void NameEventsControls(HWND dialog);

// The name editor's answer to WM_GETOBJECT: an accessible object whose name says which row
// it edits ("Event name, row 3" for row 2); 0 for the standard object.
LRESULT AnswerNameEditorObject(HWND editor, WPARAM wParam, LPARAM lParam, int row);

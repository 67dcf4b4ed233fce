// The accessible names of the Events dialog's lists and of its name editor, which the system cannot find by itself.
#pragma once
#include <windows.h>

// Gives the event list and the value lists of the dialog the names of their labels, and the
// name editor, whenever it is opened, a name that says which row it edits.
void NameEventsControls(HWND dialog);

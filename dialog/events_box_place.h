// Puts the Events dialog on the clock's monitor, whole on its work area.
#pragma once
#include <windows.h>

// Run by the set-up once the dialog has its final size. The platform keeps a new dialog on
// the screen, but not necessarily on its owner's monitor: the dialog goes back to where its
// template puts it over the clock, moved as little as it takes to be whole on the work area
// of the monitor that the clock stands on.
void PlaceEventsBox(HWND dialog);

// Widens the Events dialog's controls that the screen's scale leaves too small for their text, and the dialog with them.
#pragma once
#include <windows.h>

// The sideways scrolling width of the zone list at the template's own scale, in pixels.
constexpr int ZoneListExtent = 564;

// Run by the set-up once the lists are filled. Where every text fits, nothing moves.
void FitEventsBox(HWND dialog);

// The clock face's layout and painting: the window sized to its text, the seconds area.
#pragma once
#include <windows.h>
#include <cstdint>

extern int32_t LayoutTextLength;  // ClockPrefix length at the last layout; 0 forces a new one
extern int64_t LayoutDays;        // day count at the last layout
extern SIZE WindowSize;           // outer size of the last layout, frame allowance included
extern RECT SecondsRect;          // client area a tick repaints when only the seconds change
extern bool SecondsRectStale;     // measure SecondsRect again at the next paint
extern int CounterLeft;           // client x where the counter starts, right of the name

// Lays the face of `instant` out when needed, then fills the window and draws it into hdc.
void PaintClockFace(HWND hwnd, HDC hdc, int64_t instant);

// Makes the first layout before the window is shown: created 1 by 1 with a frame, the
// window has no client area yet, so the platform would never ask it to paint.
void LayOutBeforeShowing(HWND hwnd, int64_t instant);

// A new second: repaints the seconds area, or with wholeFace the whole face, measuring the
// seconds area again at that paint. Nothing is erased: the paint fills the window itself.
void RepaintForNewSecond(HWND hwnd, bool wholeFace);

// Returns every layout value to its start (all zero); the window's creation calls it.
void ResetClockFace();
// Frees what the layout holds (the shaper's analyses of the name) and forces a new layout;
// the window's destruction calls it.
void ReleaseFaceLayout();

// Sets LayoutTextLength to 0 and invalidates the whole window with erasing.
void ForceNewLayout(HWND hwnd);

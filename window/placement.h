// The clock window's place on the screen: WindowPos and the only operations that change it.
#pragma once
#include <windows.h>
#include "settings_keys.h"

// The window's top-left corner as the program knows it; saved when the window goes.
extern const ScreenPoint& WindowPos;

void PlaceClock(ScreenPoint pos);  // the position loaded at start (or set by a test)
void TakeWindowRect(HWND hwnd);    // the window's corner as the platform has it now
// Moves the window, of outer size `size`, to pos, or by (dx, dy) from where it is.
void MoveClockTo(HWND hwnd, ScreenPoint pos, SIZE size);
void MoveClockBy(HWND hwnd, int dx, int dy, SIZE size);
// A saved position that leaves a window of `size` on no monitor (one since removed) would
// lose the clock off screen: this brings it onto the nearest work area.
void KeepOnAMonitor(SIZE size);

// The clock window's place on the screen: WindowPos and the only operations that change it.
#pragma once
#include <windows.h>
#include "settings_keys.h"

// The window's top-left corner as the program knows it; saved when the window goes.
extern const ScreenPoint& WindowPos;

void PlaceClock(ScreenPoint pos);  // the position loaded at start (or set by a test)
// Moves the window, of outer size `size`, to pos, or by (dx, dy) from where it is.
void MoveClockTo(HWND hwnd, ScreenPoint pos, SIZE size);
void MoveClockBy(HWND hwnd, int dx, int dy, SIZE size);
// Moves WindowPos just far enough that a window of `size` there stands wholly on the
// monitors' work areas: a saved position partly or wholly off them (a monitor since
// removed), a window at the right or bottom edge that a layout made larger.
void KeepOnScreens(SIZE size);
// The monitors changed (one added or removed, another resolution, a task bar moved): the
// window, of outer size `size`, is moved at once just far enough to be whole on them. A
// minimised window is restored there.
void KeepClockOnScreens(HWND hwnd, SIZE size);
// The window was moved, by the program or by the system (a monitor removed, a new scale):
// WindowPos follows it, so that the position saved is where it stands. A minimised window
// keeps the place it had before.
void FollowWindow(HWND hwnd, const WINDOWPOS& to);

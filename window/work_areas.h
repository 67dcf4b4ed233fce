// The arithmetic of a window on the monitors' work areas: wholly on them, moved as little as it takes.
#pragma once
#include <windows.h>

// The top-left corner for a window of this size now at `at`: `at` itself when the monitors'
// work areas together show all of the window, else the nearest corner (least distance
// moved) at which they do, a place across two or more monitors included. A window that no
// such place holds (larger than the areas together) has its top-left part put on the work
// area nearest to it. With no work areas, `at`.
POINT PlaceWhole(POINT at, SIZE size, const RECT* areas, int count);

// True when every point of the rectangle lies on one of the work areas.
bool ShownWhole(const RECT& window, const RECT* areas, int count);

// The screens the clock stands on: their work areas and scales, read from the system.
#pragma once
#include <windows.h>

// The scale of the whole system (pixels per inch), which the settings file's sizes are in.
UINT SystemDpi();
// The scale of the monitor that the window stands on; the system's where the system has no
// per-monitor scales.
UINT WindowDpi(HWND hwnd);

// A system metric (SM_CXDLGFRAME and the like) at a scale; at the system's where the system
// has no per-monitor scales.
int MetricAtDpi(int index, UINT dpi);

// The top-left corner at which a window of this size now at `at` is wholly on the monitors'
// work areas, moved as little as it takes (PlaceWhole over every monitor, the primary first).
POINT PlaceOnScreens(POINT at, SIZE size);

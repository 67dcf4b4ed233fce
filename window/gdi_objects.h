// The program's few drawing-object creations and deletions, counted so that leaks show.
#pragma once
#include <windows.h>

HBRUSH TrackedSolidBrush(COLORREF color);
HFONT TrackedFont(const LOGFONTA* description);
// Deletes an object made above (or the registration brush); stock objects are left alone.
void TrackedDelete(HGDIOBJ object);
// Objects made here and not yet deleted.
int LiveGdiObjects();

// The program's drawing objects, counted as they are made and deleted.
#pragma once
#include <windows.h>

HBRUSH TrackedSolidBrush(COLORREF color);
HFONT TrackedFont(const LOGFONTW* description);
// Deletes an object made above (or the registration brush); stock objects are left alone.
void TrackedDelete(HGDIOBJ object);
// The platform's creation and deletion under the two above. Tests replace them to model a
// font the platform refuses, or the refusal to delete an object still selected into a context.
extern HFONT (*CreateFontObject)(const LOGFONTW* description);
extern BOOL (*DeleteDrawingObject)(HGDIOBJ object);
// Objects made here and not yet deleted.
int LiveGdiObjects();

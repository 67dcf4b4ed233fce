// The program's drawing objects, counted as they are made and deleted.
#include "tracked_objects.h"

// Keeps a count of GDI brushes and fonts: a creation that succeeds adds one, a deletion that
// succeeds takes one away. Fonts and deletions go through replaceable pointers, brushes straight
// to the platform.
static int Live = 0;

static HFONT PlatformFont(const LOGFONTW* description) { return CreateFontIndirectW(description); }
static BOOL PlatformDelete(HGDIOBJ object) { return DeleteObject(object); }
HFONT (*CreateFontObject)(const LOGFONTW* description) = PlatformFont;
BOOL (*DeleteDrawingObject)(HGDIOBJ object) = PlatformDelete;

HBRUSH TrackedSolidBrush(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    if (brush) ++Live;
    return brush;
}

HFONT TrackedFont(const LOGFONTW* description) {
    HFONT font = CreateFontObject(description);
    if (font) ++Live;
    return font;
}

static bool IsStock(HGDIOBJ object) {
    for (int i = WHITE_BRUSH; i <= DC_PEN; ++i)
        if (GetStockObject(i) == object) return true;
    return false;
}

void TrackedDelete(HGDIOBJ object) {
    // Null goes first, as GetStockObject itself gives null for an index without an object.
    if (!object || IsStock(object)) return;
    if (DeleteDrawingObject(object)) --Live;
}

int LiveGdiObjects() { return Live; }

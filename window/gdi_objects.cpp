// The program's few drawing-object creations and deletions, counted so that leaks show.
#include "gdi_objects.h"

static int Live = 0;

HBRUSH TrackedSolidBrush(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    if (brush) ++Live;
    return brush;
}

HFONT TrackedFont(const LOGFONTA* description) {
    HFONT font = CreateFontIndirectA(description);
    if (font) ++Live;
    return font;
}

static bool IsStock(HGDIOBJ object) {
    for (int i = WHITE_BRUSH; i <= DC_PEN; ++i)
        if (GetStockObject(i) == object) return true;
    return false;
}

void TrackedDelete(HGDIOBJ object) {
    if (!object || IsStock(object)) return;
    if (DeleteObject(object)) --Live;
}

int LiveGdiObjects() { return Live; }

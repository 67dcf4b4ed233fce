// The program's drawing objects: counted creations and deletions, the clock's font, its colours.
#include "gdi_objects.h"
#include "clock_state.h"
#include "font_scale.h"
#include "screens.h"
#include "settings_keys.h"

static_assert(sizeof(FontRecord) == sizeof(LOGFONTA), "FontRecord mirrors LOGFONTA field for field");

HFONT ClockFont = nullptr;
UINT FaceDpi = USER_DEFAULT_SCREEN_DPI;

static int Live = 0;

static HFONT PlatformFont(const LOGFONTA* description) { return CreateFontIndirectA(description); }
static BOOL PlatformDelete(HGDIOBJ object) { return DeleteObject(object); }
HFONT (*CreateFontObject)(const LOGFONTA* description) = PlatformFont;
BOOL (*DeleteDrawingObject)(HGDIOBJ object) = PlatformDelete;

HBRUSH TrackedSolidBrush(COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    if (brush) ++Live;
    return brush;
}

HFONT TrackedFont(const LOGFONTA* description) {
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
    if (!object || IsStock(object)) return;
    if (DeleteDrawingObject(object)) --Live;
}

int LiveGdiObjects() { return Live; }

static const LOGFONTA* Description() { return reinterpret_cast<const LOGFONTA*>(&FontDescription); }

static HFONT StockFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

static void SelectIntoWindow(HWND hwnd, HFONT font) {
    HDC dc = GetDC(hwnd);
    SelectObject(dc, font);
    ReleaseDC(hwnd, dc);
}

// FontDescription's sizes are pixels at the system's scale; the face is drawn at FaceDpi's.
static HFONT FontAtFaceDpi(UINT dpi) {
    const LOGFONTA scaled = FontAtScale(*Description(), dpi, SystemDpi());
    return TrackedFont(&scaled);
}

void CreateClockFont(HWND hwnd) {
    FaceDpi = WindowDpi(hwnd);
    ClockFont = FontAtFaceDpi(FaceDpi);
    if (!ClockFont) ClockFont = StockFont();
    SelectIntoWindow(hwnd, ClockFont);
}

bool ReplaceClockFont(HWND hwnd, UINT dpi) {
    HFONT font = FontAtFaceDpi(dpi);
    if (!font) return false;
    SelectIntoWindow(hwnd, font);
    TrackedDelete(ClockFont);
    ClockFont = font;
    FaceDpi = dpi;
    return true;
}

bool ReplaceClockFont(HWND hwnd) { return ReplaceClockFont(hwnd, FaceDpi); }

// The platform refuses to delete a font that is selected: the stock font takes its place first.
void DeleteClockFont() {
    if (ClockWindow) SelectIntoWindow(ClockWindow, StockFont());
    TrackedDelete(ClockFont);
    ClockFont = nullptr;
}

void ReplaceClassBrush(HWND hwnd, HBRUSH brush) {
    TrackedDelete(reinterpret_cast<HGDIOBJ>(
        SetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush))));
}

void ApplyClockColors(HWND hwnd, bool newClassBrush) {
    if (newClassBrush) ReplaceClassBrush(hwnd, TrackedSolidBrush(BackColor));
    HDC dc = GetDC(hwnd);
    SetBkColor(dc, BackColor);
    SetTextColor(dc, CharColor);
    ReleaseDC(hwnd, dc);
}

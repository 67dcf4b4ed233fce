// The program's drawing objects: counted creations and deletions, the clock's font, its colours.
#include "gdi_objects.h"
#include "clock_state.h"
#include "wide_text.h"
#include <cstring>

HFONT ClockFont = nullptr;
static FontRecord Description = {};
const FontRecord& FontDescription = Description;
static uint32_t Back = 0, Chars = 0;
const uint32_t& BackColor = Back;
const uint32_t& CharColor = Chars;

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
    if (!object || IsStock(object)) return;
    if (DeleteDrawingObject(object)) --Live;
}

int LiveGdiObjects() { return Live; }

LOGFONTW ToLogFont(const FontRecord& f) {
    LOGFONTW w = {};
    w.lfHeight = f.lfHeight, w.lfWidth = f.lfWidth, w.lfEscapement = f.lfEscapement;
    w.lfOrientation = f.lfOrientation, w.lfWeight = f.lfWeight, w.lfItalic = f.lfItalic;
    w.lfUnderline = f.lfUnderline, w.lfStrikeOut = f.lfStrikeOut, w.lfCharSet = f.lfCharSet;
    w.lfOutPrecision = f.lfOutPrecision, w.lfClipPrecision = f.lfClipPrecision, w.lfQuality = f.lfQuality;
    w.lfPitchAndFamily = f.lfPitchAndFamily;
    ToWide(f.lfFaceName, w.lfFaceName, LF_FACESIZE);
    return w;
}

FontRecord FromLogFont(const LOGFONTW& w) {
    FontRecord f = {};
    f.lfHeight = w.lfHeight, f.lfWidth = w.lfWidth, f.lfEscapement = w.lfEscapement;
    f.lfOrientation = w.lfOrientation, f.lfWeight = w.lfWeight, f.lfItalic = w.lfItalic;
    f.lfUnderline = w.lfUnderline, f.lfStrikeOut = w.lfStrikeOut, f.lfCharSet = w.lfCharSet;
    f.lfOutPrecision = w.lfOutPrecision, f.lfClipPrecision = w.lfClipPrecision, f.lfQuality = w.lfQuality;
    f.lfPitchAndFamily = w.lfPitchAndFamily;
    wchar_t face[LF_FACESIZE];
    std::memcpy(face, w.lfFaceName, sizeof face);
    face[LF_FACESIZE - 1] = L'\0';
    ToUtf8(face, f.lfFaceName, sizeof f.lfFaceName);
    return f;
}

static HFONT StockFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

static void SelectIntoWindow(HWND hwnd, HFONT font) {
    HDC dc = GetDC(hwnd);
    SelectObject(dc, font);
    ReleaseDC(hwnd, dc);
}

void CreateClockFont(HWND hwnd, const FontRecord& description) {
    Description = description;
    const LOGFONTW lf = ToLogFont(Description);
    ClockFont = TrackedFont(&lf);
    if (!ClockFont) ClockFont = StockFont();
    SelectIntoWindow(hwnd, ClockFont);
}

bool ReplaceClockFont(HWND hwnd, const FontRecord& description) {
    const LOGFONTW lf = ToLogFont(description);
    HFONT font = TrackedFont(&lf);
    if (!font) return false;
    SelectIntoWindow(hwnd, font);
    TrackedDelete(ClockFont);
    ClockFont = font;
    Description = description;
    return true;
}

// The platform refuses to delete a font that is selected: the stock font takes its place first.
void DeleteClockFont() {
    if (ClockWindow) SelectIntoWindow(ClockWindow, StockFont());
    TrackedDelete(ClockFont);
    ClockFont = nullptr;
}

void ReplaceClassBrush(HWND hwnd, HBRUSH brush) {
    TrackedDelete(reinterpret_cast<HGDIOBJ>(
        SetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush))));
}

static void ApplyColorsToContext(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    SetBkColor(dc, Back);
    SetTextColor(dc, Chars);
    ReleaseDC(hwnd, dc);
}

void SetClockColors(HWND hwnd, uint32_t backColor, uint32_t charColor) {
    Back = backColor;
    Chars = charColor;
    ApplyColorsToContext(hwnd);
}

void SetCharColor(HWND hwnd, uint32_t color) {
    Chars = color;
    ApplyColorsToContext(hwnd);
}

void SetBackColor(HWND hwnd, uint32_t color) {
    Back = color;
    ReplaceClassBrush(hwnd, TrackedSolidBrush(Back));
    ApplyColorsToContext(hwnd);
}

// The clock's drawing objects: its font and its colours.
#include "gdi_objects.h"
#include "clock_state.h"
#include "fallback_fonts.h"
#include "font_scale.h"
#include "screens.h"
#include "wide_text.h"
#include <cstddef>
#include <cstring>

HFONT ClockFont = nullptr;
static FontRecord Description = {};
const FontRecord& FontDescription = Description;
static UINT Dpi = USER_DEFAULT_SCREEN_DPI;
const UINT& FaceDpi = Dpi;
static uint32_t Back = 0, Chars = 0;
const uint32_t& BackColor = Back;
const uint32_t& CharColor = Chars;

// The fields before the face name lie alike in both.
static_assert(offsetof(FontRecord, lfFaceName) == offsetof(LOGFONTW, lfFaceName), "the fields before the face match");

LOGFONTW ToLogFont(const FontRecord& f) {
    LOGFONTW w = {};
    std::memcpy(&w, &f, offsetof(LOGFONTW, lfFaceName));
    ToWide(f.lfFaceName, w.lfFaceName, LF_FACESIZE);
    return w;
}

FontRecord FromLogFont(const LOGFONTW& w) {
    FontRecord f = {};
    std::memcpy(&f, &w, offsetof(LOGFONTW, lfFaceName));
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

// A description's sizes are pixels at the system's scale; the face is drawn at the monitor's.
static HFONT FontAt(const FontRecord& description, UINT dpi) {
    const LOGFONTW scaled = FontAtScale(ToLogFont(description), dpi, SystemDpi());
    return TrackedFont(&scaled);
}

void CreateClockFont(HWND hwnd, const FontRecord& description) {
    Description = description;
    Dpi = WindowDpi(hwnd);
    ClockFont = FontAt(Description, Dpi);
    if (!ClockFont) ClockFont = StockFont();
    SelectIntoWindow(hwnd, ClockFont);
}

// The font in use gives way to one of this description at this scale.
static bool SwapClockFont(HWND hwnd, const FontRecord& description, UINT dpi) {
    HFONT font = FontAt(description, dpi);
    if (!font) return false;
    SelectIntoWindow(hwnd, font);
    TrackedDelete(ClockFont);
    ReleaseFallbackFonts();  // made for the old font's size
    ClockFont = font;
    Description = description;
    Dpi = dpi;
    return true;
}

bool ReplaceClockFont(HWND hwnd, const FontRecord& description) { return SwapClockFont(hwnd, description, Dpi); }

bool RescaleClockFont(HWND hwnd, UINT dpi) { return SwapClockFont(hwnd, Description, dpi); }

// The platform refuses to delete a font that is selected: the stock font takes its place first.
void DeleteClockFont() {
    if (ClockWindow) SelectIntoWindow(ClockWindow, StockFont());
    TrackedDelete(ClockFont);
    ReleaseFallbackFonts();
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
    SetBkMode(dc, TRANSPARENT);  // the paint fills the background; a glyph's overhang stays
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

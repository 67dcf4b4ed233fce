// The clock face's layout and painting: the window sized to its text, the seconds area.
#include "clock_face.h"
#include "face.h"
#include "face_runs.h"
#include "frame.h"
#include "gdi_objects.h"
#include "placement.h"
#include "screens.h"
#include "selection.h"
#include "settings_keys.h"
#include "text.h"
#include "wide_text.h"
#include <cstring>
#include <cwchar>

int32_t LayoutTextLength = 0;
int64_t LayoutDays = 0;
SIZE WindowSize = {0, 0};
RECT SecondsRect = {0, 0, 0, 0};
bool SecondsRectStale = false;

// The face is drawn in three pieces, each where the one before it was measured to end: the
// name, isolated in its own direction; the counter up to its seconds; the seconds and their
// two blanks. So the seconds stand exactly where SecondsRect was measured, in any font.
static FacePiece NamePiece, HeadPiece;
static char LayoutName[NameWidth];  // DisplayName at the last layout
static HFONT LayoutFont = nullptr;  // ClockFont and FaceDpi at the last layout
static UINT LayoutDpi = 0;
static int Baseline = 0;            // of the face's line, from the client area's top
static int FaceAscent = 0;          // of the face's font, which draws the seconds
static int LineBottom = 0;          // below the lowest row the line's fonts draw

int CounterLeft = 0;

void ResetClockFace() {
    LayoutTextLength = LayoutDays = 0;
    WindowSize = {0, 0};
    SecondsRect = {0, 0, 0, 0};
    SecondsRectStale = false;
    CounterLeft = 0;
    LayoutName[0] = '\0';
    LayoutFont = nullptr;
}

void ReleaseFaceLayout() {
    ReleasePiece(&NamePiece);
    ReleasePiece(&HeadPiece);
    LayoutTextLength = 0;
}

void ForceNewLayout(HWND hwnd) {
    LayoutTextLength = 0;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void RepaintForNewSecond(HWND hwnd, bool wholeFace) {
    if (wholeFace) {
        InvalidateRect(hwnd, nullptr, FALSE);
        SecondsRectStale = true;
    } else {
        InvalidateRect(hwnd, &SecondsRect, FALSE);
    }
}

// The counter of a face text: after the leading blank and the name.
static const char* CounterOf(const char* text) { return text + 1 + std::strlen(DisplayName); }

// The counter's part before the seconds ("hh:mm:ss  " ends the text: four units after it),
// measured into HeadPiece.
static void MeasureHead(HDC hdc, const wchar_t* counter, int units) {
    MeasurePiece(hdc, ClockFont, counter, units - 4, false, &HeadPiece);
}

static int TextWidth(HDC hdc, const wchar_t* text, int units) {
    SIZE extent = {0, 0};
    GetTextExtentPoint32W(hdc, text, units, &extent);
    return extent.cx;
}

// The samples measure the prefix, the digits, the separators and one trailing blank (two
// with an italic font, whose last glyph leans past its cell): the time part less its last
// blank. Counted from the part itself, an empty separator never measures past the text.
// Each sample starts with the face's real prefix, so the window covers its day count
// whatever its digits; a face's width holds the longest prefix and a time part.
static void MakeLayout(HWND hwnd, HDC hdc, const ClockFace& face) {
    LayoutTextLength = face.PrefixLength;
    LayoutDays = face.Days;
    CopyText(LayoutName, DisplayName, sizeof LayoutName);
    LayoutFont = ClockFont;
    LayoutDpi = FaceDpi;
    SecondsRectStale = true;
    const WideText<PieceUnits> name(DisplayName);
    MeasurePiece(hdc, ClockFont, name, name.Length, true, &NamePiece);
    CounterLeft = TextWidth(hdc, L" ", 1) + NamePiece.Width;
    int ascent = NamePiece.Ascent, descent = NamePiece.Descent;
    WindowSize = {0, 0};
    const char* counter = CounterOf(face.Text);
    const int counterPrefix = face.PrefixLength - static_cast<int>(counter - face.Text);
    for (int n = 0; n <= 99; n += 11) {
        char sample[ClockFaceWidth];
        std::memcpy(sample, counter, static_cast<size_t>(counterPrefix));
        FormatTimePart(n, n, n, TimeSeparator, sample + counterPrefix);
        const WideText<PieceUnits> wide(sample);
        MeasureHead(hdc, wide, wide.Length);
        const int seconds = TextWidth(hdc, wide + wide.Length - 4, FontDescription.lfItalic ? 4 : 3);
        const LONG width = CounterLeft + HeadPiece.Width + seconds;
        if (width > WindowSize.cx) WindowSize.cx = width;
        if (HeadPiece.Ascent > ascent) ascent = HeadPiece.Ascent;
        if (HeadPiece.Descent > descent) descent = HeadPiece.Descent;
    }
    TEXTMETRICW metrics = {};
    GetTextMetricsW(hdc, &metrics);
    FaceAscent = metrics.tmAscent;
    Baseline = 1 + ascent;
    LineBottom = Baseline + descent;
    WindowSize.cy = ascent + descent;
    if (!NoborderFlag) {
        WindowSize.cx += 2 * MetricAtDpi(SM_CXDLGFRAME, FaceDpi);
        WindowSize.cy += 2 * MetricAtDpi(SM_CYDLGFRAME, FaceDpi);
    }
    WindowSize.cy += 3;
    // Wholly on the monitors' work areas: a saved position at start, and a window at the right
    // or bottom edge that grew, are moved just far enough.
    KeepOnScreens(WindowSize);
    MoveWindow(hwnd, WindowPos.x, WindowPos.y, WindowSize.cx, WindowSize.cy, TRUE);
}

// How far left of its origin a digit's glyph reaches (an italic's foot), in pixels.
static int DigitUnderhang(HDC hdc) {
    ABC widths[10];
    if (!GetCharABCWidthsW(hdc, L'0', L'9', widths)) return 0;
    int most = 0;
    for (const ABC& w : widths)
        if (-w.abcA > most) most = -w.abcA;
    return most;
}

// From one pixel left of the first seconds digit (and as far again as a digit's glyph reaches
// left of it) to the window's right edge, over the rows of the line, for the face's counter
// as it is drawn.
static void MeasureSecondsRect(HWND hwnd, HDC hdc, const wchar_t* counter, int units) {
    MeasureHead(hdc, counter, units);
    RECT client;
    GetClientRect(hwnd, &client);
    SecondsRect = {CounterLeft + HeadPiece.Width - 1 - DigitUnderhang(hdc), 1, client.right, LineBottom};
    SecondsRectStale = false;
}

static ClockFace FaceAt(int64_t instant) {
    return ComposeClockFace(instant, TargetInstant, DisplayName, DateSeparator, TimeSeparator);
}

// The name's runs and their shaping stay with the layout until the name, the font or the
// scale changes.
static bool LayoutIsStale(const ClockFace& face) {
    return face.PrefixLength != LayoutTextLength || face.Days != LayoutDays || std::strcmp(DisplayName, LayoutName) != 0 ||
           ClockFont != LayoutFont || FaceDpi != LayoutDpi;
}

void LayOutBeforeShowing(HWND hwnd, int64_t instant) {
    const ClockFace face = FaceAt(instant);
    HDC dc = GetDC(hwnd);
    if (LayoutIsStale(face)) MakeLayout(hwnd, dc, face);
    ReleaseDC(hwnd, dc);
}

static bool SameHead(const wchar_t* counter, int units) {
    return units - 4 == HeadPiece.Length && std::wmemcmp(counter, HeadPiece.Text, static_cast<size_t>(HeadPiece.Length)) == 0;
}

// Whether the paint's area reaches the name: a repaint of the seconds alone leaves it, and its
// runs, untouched. No glyph reaches further right of its cell than the line is high.
static bool NameIsToRepaint(HDC hdc) {
    RECT area;
    return GetClipBox(hdc, &area) == ERROR || area.left < CounterLeft + LineBottom;
}

void PaintClockFace(HWND hwnd, HDC hdc, int64_t instant) {
    const ClockFace face = FaceAt(instant);
    if (LayoutIsStale(face)) MakeLayout(hwnd, hdc, face);
    const WideText<PieceUnits> counter(CounterOf(face.Text));
    if (SecondsRectStale || !SameHead(counter, counter.Length)) MeasureSecondsRect(hwnd, hdc, counter, counter.Length);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH fill = TrackedSolidBrush(BackColor);
    FillRect(hdc, &client, fill);
    TrackedDelete(fill);
    // An "&" in a name is drawn as typed, as the title bar and the Events dialog show it.
    if (NameIsToRepaint(hdc)) DrawPiece(hdc, ClockFont, NamePiece, CounterLeft - NamePiece.Width, Baseline);
    DrawPiece(hdc, ClockFont, HeadPiece, CounterLeft, Baseline);
    DrawMeasured(hdc, CounterLeft + HeadPiece.Width, Baseline - FaceAscent, counter + counter.Length - 4, 4);
}

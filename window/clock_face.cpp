// The clock face's layout and painting: the window sized to its text, the seconds area.
#include "clock_face.h"
#include "face.h"
#include "frame.h"
#include "gdi_objects.h"
#include "placement.h"
#include "screens.h"
#include "selection.h"
#include "settings_keys.h"
#include "wide_text.h"
#include <cstring>

int32_t LayoutTextLength = 0;
int64_t LayoutDays = 0;
SIZE WindowSize = {0, 0};
RECT SecondsRect = {0, 0, 0, 0};
bool SecondsRectStale = false;

void ResetClockFace() {
    LayoutTextLength = LayoutDays = 0;
    WindowSize = {0, 0};
    SecondsRect = {0, 0, 0, 0};
    SecondsRectStale = false;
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

// The samples measure the prefix, the digits, the separators and one trailing blank (two
// with an italic font, whose last glyph leans past its cell): the time part less its last
// blank. Counted from the part itself, an empty separator never measures past the text.
// Each sample starts with the face's real prefix, so the window covers its day count
// whatever its digits; a face's width holds the longest prefix and a time part.
static void MakeLayout(HWND hwnd, HDC hdc, const ClockFace& face) {
    LayoutTextLength = face.PrefixLength;
    LayoutDays = face.Days;
    SecondsRectStale = true;
    WindowSize = {0, 0};
    for (int n = 0; n <= 99; n += 11) {
        char sample[ClockFaceWidth];
        std::memcpy(sample, face.Text, static_cast<size_t>(face.PrefixLength));
        FormatTimePart(n, n, n, TimeSeparator, sample + face.PrefixLength);
        const WideText<ClockFaceWidth> wide(sample);
        const int count = wide.Length - (FontDescription.lfItalic ? 0 : 1);
        SIZE extent = {0, 0};
        GetTextExtentPoint32W(hdc, wide, count, &extent);
        if (extent.cx > WindowSize.cx) WindowSize.cx = extent.cx;
        if (extent.cy > WindowSize.cy) WindowSize.cy = extent.cy;
    }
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

// From one pixel left of the first seconds digit to the window's right edge. The seconds
// stand four characters before the end of the time part (two digits, two blanks), measured
// on the text as it is drawn.
static void MeasureSecondsRect(HDC hdc, const ClockFace& face) {
    const WideText<ClockFaceWidth> wide(face.Text);
    SIZE extent = {0, 0};
    GetTextExtentPoint32W(hdc, wide, wide.Length - 4, &extent);
    SecondsRect = {extent.cx - 1, 0, WindowSize.cx, extent.cy};
    SecondsRectStale = false;
}

static ClockFace FaceAt(int64_t instant) {
    return ComposeClockFace(instant, TargetInstant, DisplayName, DateSeparator, TimeSeparator);
}

static bool LayoutIsStale(const ClockFace& face) {
    return face.PrefixLength != LayoutTextLength || face.Days != LayoutDays;
}

void LayOutBeforeShowing(HWND hwnd, int64_t instant) {
    const ClockFace face = FaceAt(instant);
    HDC dc = GetDC(hwnd);
    if (LayoutIsStale(face)) MakeLayout(hwnd, dc, face);
    ReleaseDC(hwnd, dc);
}

void PaintClockFace(HWND hwnd, HDC hdc, int64_t instant) {
    const ClockFace face = FaceAt(instant);
    if (LayoutIsStale(face)) MakeLayout(hwnd, hdc, face);
    if (SecondsRectStale) MeasureSecondsRect(hdc, face);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH fill = TrackedSolidBrush(BackColor);
    FillRect(hdc, &client, fill);
    TrackedDelete(fill);
    client.top += 1;
    // No prefix processing: an "&" in a name is drawn as typed, as the title bar and the
    // Events dialog show it, so the text drawn is the text SecondsRect was measured on.
    DrawTextW(hdc, WideText<ClockFaceWidth>(face.Text), -1, &client, DT_NOCLIP | DT_SINGLELINE | DT_NOPREFIX);
}

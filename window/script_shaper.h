// The platform's script shaper (Uniscribe's string functions), loaded at the first text that needs it.
//
// It places what plain text output cannot: characters past U+FFFF, marks over their letters,
// joined and reordered scripts, right-to-left runs. An analysis is made for one run in the
// font selected into a context, and is drawn into that context later as often as needed.
#pragma once
#include <windows.h>

// An analysis of a run; null when there is none.
typedef void* ShapedText;

// Loads usp10.dll from the system folder at the first call and keeps it; false when it or a
// function of it is missing.
bool ShaperReady();

// The shaper's analysis of text in the font selected into hdc, read from right to left or not,
// with the shaper's own font fallback; null when it refuses or is not ready.
ShapedText AnalyseText(HDC hdc, const wchar_t* text, int length, bool rightToLeft);
// Its width in pixels.
int ShapedWidth(ShapedText shaped);
// Draws it into the context it was made in, its top left at (x, y).
void DrawShaped(ShapedText shaped, int x, int y);
// Frees it; null is left alone.
void FreeShaped(ShapedText shaped);

// How many analyses have been made and drawn since the program started.
struct ShaperCounts {
    int Analyses, Draws;
};
ShaperCounts ShaperUse();

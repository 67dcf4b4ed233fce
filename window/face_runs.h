// A piece of the face split into runs by the font that draws each, measured as it is drawn.
//
// The face's font draws every character it has; a run of characters it lacks is drawn with a
// font of their script at the same size (font fallback), made once and kept until the face's
// font changes. A piece is drawn in one direction: the name in that of its first strong
// character (a first-strong isolate), so that it never reorders the counter beside it.
// Each character is drawn at the advance measured for it, so a run takes exactly the width
// measured, whatever the platform's own glyph advances; a run that must be reordered or
// shaped (right to left, Arabic joining, the scripts of India) is measured and drawn by the
// platform's script shaper, loaded at the first such name.
#pragma once
#include <windows.h>

// Enough for the longest name, 50 units, or a counter piece.
constexpr int PieceUnits = 64;
// A name that changes font more often than this draws the rest in its last run's font.
constexpr int MaxPieceRuns = 16;

struct FaceRun {
    int Start, Length;  // in the piece's UTF-16 units
    HFONT Font;
    int Width;   // as GetTextExtentPoint32W measures the run in its font
    int Ascent;  // of its font, to stand the run on the line's baseline
    bool Shaped; // measured and drawn by the script shaper
};

struct FacePiece {
    wchar_t Text[PieceUnits];
    int Length;
    int Advances[PieceUnits];  // of each unit, in a run that is not shaped
    FaceRun Runs[MaxPieceRuns];  // in logical order
    int RunCount;
    bool RightToLeft;  // drawn and read from right to left
    int Width;         // the runs' widths together
    int Ascent, Descent;  // the tallest of its runs' fonts
};

// Splits text (length units, at most PieceUnits - 1) into runs, with font the face's font
// selected into hdc, and measures them. isolated: its direction is that of its first strong
// character; otherwise it reads from left to right.
void MeasurePiece(HDC hdc, HFONT font, const wchar_t* text, int length, bool isolated, FacePiece* piece);

// Draws the piece with its left end at x and the line's baseline at baseline (y), selecting
// each run's font and the face's font again after.
void DrawPiece(HDC hdc, HFONT font, const FacePiece& piece, int x, int baseline);

// Draws text (length units, at most PieceUnits) in the font selected into hdc with its top
// left at (x, y), each unit at the advance GetTextExtentExPointW measures for it; gives the
// width drawn.
int DrawMeasured(HDC hdc, int x, int y, const wchar_t* text, int length);

// Deletes the fallback fonts; the face's font is about to change or be deleted.
void ReleaseFallbackFonts();

// A piece of the face split into runs by the font that draws each, measured as it is drawn.
//
// The face's font draws every cluster it has (a character with its marks, an emoji sequence:
// see text_clusters.h); a cluster it lacks is drawn with a fallback font that has the whole
// of it, or at least its first character (fallback_fonts.h). A letter typed with its accent as
// a separate mark is drawn as the accented letter. A piece is drawn in one direction: the name
// in that of its first strong character (a first-strong isolate), so that it never reorders
// the counter beside it. A plain run draws each unit at the advance measured for it, so it
// takes exactly the width measured, whatever the platform's own glyph advances; a run that
// must be placed by the script shaper (characters past U+FFFF, marks, right to left, joined or
// reordered scripts) is analysed once, when the piece is measured, and that analysis is drawn
// by every paint until the piece is measured again.
#pragma once
#include "script_shaper.h"
#include <windows.h>

// Enough for the longest name, 50 units, or a counter piece.
constexpr int PieceUnits = 64;
// A name that changes font more often than this draws the rest of it in one font that has all
// of it, where one does.
constexpr int MaxPieceRuns = 16;

struct FaceRun {
    int Start, Length;  // in the piece's UTF-16 units
    HFONT Font;
    int Width;   // as drawn in its font
    int Ascent;  // of its font, to stand the run on the line's baseline
    bool Shaped; // measured and drawn by the script shaper
    ShapedText Analysis;  // the shaper's, made in AnalysedIn; null for a plain run
    HDC AnalysedIn;
};

struct FacePiece {
    wchar_t Text[PieceUnits];  // as drawn: clusters composed, ignorable characters its fonts lack left out
    int Length;
    int Advances[PieceUnits];  // of each unit, in a run that is not shaped
    FaceRun Runs[MaxPieceRuns];  // in logical order
    int RunCount;
    bool RightToLeft;  // drawn and read from right to left
    int Width;         // the runs' widths together
    int Ascent, Descent;  // the tallest of its runs' fonts
};

// Splits text (length units, at most PieceUnits - 1) into runs, with font the face's font
// selected into hdc, and measures them; frees what the piece held before. isolated: its
// direction is that of its first strong character; otherwise it reads from left to right.
void MeasurePiece(HDC hdc, HFONT font, const wchar_t* text, int length, bool isolated, FacePiece* piece);

// Draws the piece with its left end at x and the line's baseline at baseline (y), selecting
// each run's font and the face's font again after.
void DrawPiece(HDC hdc, HFONT font, const FacePiece& piece, int x, int baseline);

// Frees the shaper's analyses that the piece holds; it is empty after.
void ReleasePiece(FacePiece* piece);

// Draws text (length units, at most PieceUnits) in the font selected into hdc with its top
// left at (x, y), each unit at the advance GetTextExtentExPointW measures for it; gives the
// width drawn.
int DrawMeasured(HDC hdc, int x, int y, const wchar_t* text, int length);

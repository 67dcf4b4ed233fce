// A piece of the face split into runs by the font that draws each, measured as it is drawn.
#include "face_runs.h"
#include "fallback_fonts.h"
#include "glyph_presence.h"
#include "text_clusters.h"
#include "unicode.h"

static bool Within(wchar_t c, unsigned first, unsigned last) { return c >= first && c <= last; }

static bool FontHasText(HDC hdc, HFONT font, const wchar_t* text, int length) {
    char32_t chars[PieceUnits];
    const int count = CharactersToDraw(text, length, chars);
    SelectObject(hdc, font);
    return SelectedFontHas(hdc, chars, count);
}

// The font that draws a cluster: the face's where it has the whole cluster, else a fallback
// font that has the whole of it (a letter and its mark from one font), else the face's where
// it has the first character, else a fallback that has that. Where no font has it, the
// face's font draws its missing-glyph box.
static HFONT FontForCluster(HDC hdc, HFONT face, const wchar_t* text, int length, BYTE han) {
    char32_t chars[PieceUnits];
    const int count = CharactersToDraw(text, length, chars);
    if (count == 0) return face;
    SelectObject(hdc, face);
    if (SelectedFontHas(hdc, chars, count)) return face;
    if (HFONT whole = FallbackFontWith(hdc, face, chars, count, han)) return whole;
    if (count == 1) return face;
    if (SelectedFontHas(hdc, chars, 1)) return face;
    HFONT first = FallbackFontWith(hdc, face, chars, 1, han);
    return first ? first : face;
}

// Past the cap on runs, the rest of the piece from the last run's start is drawn in one font:
// that run's, the face's, or a fallback, whichever has all of it; else the last run's.
static HFONT FontForRest(HDC hdc, HFONT face, HFONT last, const wchar_t* text, int length, BYTE han) {
    char32_t chars[PieceUnits];
    const int count = CharactersToDraw(text, length, chars);
    const HFONT candidates[] = {last, face};
    for (HFONT font : candidates) {
        SelectObject(hdc, font);
        if (SelectedFontHas(hdc, chars, count)) return font;
    }
    HFONT any = FallbackFontWith(hdc, face, chars, count, han);
    return any ? any : last;
}

// Without a strong direction of its own (a blank, punctuation, digits, most emoji).
static bool IsWeak(const WORD* direction, int length) {
    for (int i = 0; i < length; ++i)
        if (direction[i] == C2_LEFTTORIGHT || direction[i] == C2_RIGHTTOLEFT) return false;
    return true;
}

// A unit that no font maps (a noncharacter): it draws the font's missing-glyph box.
constexpr wchar_t NoGlyph = 0xFFFF;

// Appends a cluster to the piece's last run, leaving out each ignorable character that the
// run's font has no glyph for (it would draw a box), and writing a character past U+FFFF that
// the font lacks as one unit, so that it draws one box, not one for each half.
static void AppendCluster(HDC hdc, FacePiece* piece, const wchar_t* text, int length) {
    FaceRun& run = piece->Runs[piece->RunCount - 1];
    SelectObject(hdc, run.Font);
    int units = 0;
    for (int i = 0; i < length; i += units) {
        const char32_t c = CharacterAt(text, length, i, &units);
        const bool lacks = (IsIgnorable(c) || units == 2) && !SelectedFontHas(hdc, &c, 1);
        if (lacks && IsIgnorable(c)) continue;
        if (lacks) {
            piece->Text[piece->Length++] = NoGlyph;
            ++run.Length;
            continue;
        }
        for (int u = i; u < i + units; ++u) piece->Text[piece->Length++] = text[u];
        run.Length += units;
    }
}

// A blank or other character without a direction stays in the run before it when that run's
// font has it: a blank between two words of a fallback script keeps them one run, which the
// platform then orders as one.
static void SplitRuns(HDC hdc, HFONT face, const wchar_t* text, int length, const WORD* direction, FacePiece* piece) {
    const BYTE han = HanCharset(text, length);
    piece->RunCount = piece->Length = 0;
    int lastFrom = 0;  // where the last run starts in text
    bool capped = false;
    for (int i = 0; i < length;) {
        const int end = ClusterEnd(text, length, i);
        FaceRun* last = piece->RunCount ? &piece->Runs[piece->RunCount - 1] : nullptr;
        HFONT font = capped ? last->Font
                     : last && IsWeak(direction + i, end - i) && FontHasText(hdc, last->Font, text + i, end - i)
                         ? last->Font
                         : FontForCluster(hdc, face, text + i, end - i, han);
        if (!last || font != last->Font) {
            if (piece->RunCount == MaxPieceRuns) {
                last->Font = FontForRest(hdc, face, last->Font, text + lastFrom, length - lastFrom, han);
                piece->Length = last->Start;
                last->Length = 0;
                i = lastFrom;
                capped = true;
                continue;
            }
            piece->Runs[piece->RunCount++] = {piece->Length, 0, font, 0, 0, false, nullptr, nullptr};
            lastFrom = i;
        }
        AppendCluster(hdc, piece, text + i, end - i);
        i = end;
    }
    piece->Text[piece->Length] = L'\0';
    SelectObject(hdc, face);
}

// Units that only the shaper places: right to left, Arabic digits, the scripts whose letters
// join or reorder (Arabic's neighbours, the scripts of India and South-East Asia), halves of
// characters past U+FFFF, marks, and the ignorable characters a run's font has.
static bool NeedsShaping(WORD direction, wchar_t c) {
    return direction == C2_RIGHTTOLEFT || direction == C2_ARABICNUMBER || Within(c, 0x0590, 0x08FF) ||
           Within(c, 0x0900, 0x0DFF) || Within(c, 0x0E00, 0x0EFF) || Within(c, 0x0F00, 0x109F) ||
           Within(c, 0x1780, 0x17FF) || Within(c, 0xFB1D, 0xFEFF) || IsSurrogate(c) ||
           ExtendsCluster(c) || IsIgnorable(c);
}

// The shaper is loaded only for a piece that has a run for it.
static void MarkShapedRuns(FacePiece* piece) {
    WORD direction[PieceUnits] = {};
    GetStringTypeW(CT_CTYPE2, piece->Text, piece->Length, direction);
    for (int r = 0; r < piece->RunCount; ++r) {
        FaceRun& run = piece->Runs[r];
        bool needed = piece->RightToLeft;
        for (int i = run.Start; i < run.Start + run.Length && !needed; ++i)
            needed = NeedsShaping(direction[i], piece->Text[i]);
        run.Shaped = needed && ShaperReady();
    }
}

// Each unit's advance: the differences of the extents of the text up to it.
static int MeasureAdvances(HDC hdc, const wchar_t* text, int length, int* advances) {
    int ends[PieceUnits];
    SIZE extent = {0, 0};
    if (length <= 0 || !GetTextExtentExPointW(hdc, text, length, 0, nullptr, ends, &extent)) {
        for (int i = 0; i < length; ++i) advances[i] = 0;
        return 0;
    }
    for (int i = 0; i < length; ++i) advances[i] = ends[i] - (i ? ends[i - 1] : 0);
    return ends[length - 1];
}

// A run's width in its font, selected into hdc: as the shaper lays it out, its analysis kept
// for the paints, or the sum of its units' advances.
static int RunWidth(HDC hdc, FacePiece& piece, FaceRun& run) {
    if (run.Shaped) {
        run.Analysis = AnalyseText(hdc, piece.Text + run.Start, run.Length, piece.RightToLeft);
        if (run.Analysis) {
            run.AnalysedIn = hdc;
            return ShapedWidth(run.Analysis);
        }
        run.Shaped = false;
    }
    return MeasureAdvances(hdc, piece.Text + run.Start, run.Length, piece.Advances + run.Start);
}

int DrawMeasured(HDC hdc, int x, int y, const wchar_t* text, int length) {
    int advances[PieceUnits];
    if (length > PieceUnits) length = PieceUnits;
    const int width = MeasureAdvances(hdc, text, length, advances);
    ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(length), advances);
    return width;
}

static bool FirstStrongIsRightToLeft(const WORD* direction, int length) {
    for (int i = 0; i < length; ++i) {
        if (direction[i] == C2_RIGHTTOLEFT) return true;
        if (direction[i] == C2_LEFTTORIGHT) return false;
    }
    return false;
}

void ReleasePiece(FacePiece* piece) {
    for (int r = 0; r < piece->RunCount; ++r) FreeShaped(piece->Runs[r].Analysis);
    piece->RunCount = piece->Length = 0;
}

void MeasurePiece(HDC hdc, HFONT font, const wchar_t* text, int length, bool isolated, FacePiece* piece) {
    ReleasePiece(piece);
    if (length > PieceUnits - 1) length = PieceUnits - 1;
    wchar_t composed[PieceUnits];
    length = ComposeClusters(text, length, composed, PieceUnits - 1);
    WORD direction[PieceUnits] = {};
    GetStringTypeW(CT_CTYPE2, composed, length, direction);
    piece->RightToLeft = isolated && FirstStrongIsRightToLeft(direction, length);
    SplitRuns(hdc, font, composed, length, direction, piece);
    MarkShapedRuns(piece);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(hdc, &metrics);
    piece->Width = 0;
    piece->Ascent = metrics.tmAscent;
    piece->Descent = metrics.tmDescent;
    for (int r = 0; r < piece->RunCount; ++r) {
        FaceRun& run = piece->Runs[r];
        SelectObject(hdc, run.Font);
        GetTextMetricsW(hdc, &metrics);
        run.Width = RunWidth(hdc, *piece, run);
        run.Ascent = metrics.tmAscent;
        piece->Width += run.Width;
        if (metrics.tmAscent > piece->Ascent) piece->Ascent = metrics.tmAscent;
        if (metrics.tmDescent > piece->Descent) piece->Descent = metrics.tmDescent;
    }
    SelectObject(hdc, font);
}

// A shaped run is drawn from its analysis when that was made in this context, else analysed
// for this one drawing.
static void DrawRun(HDC hdc, const FacePiece& piece, const FaceRun& run, int x, int y) {
    const wchar_t* text = piece.Text + run.Start;
    if (!run.Shaped) {
        ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(run.Length), piece.Advances + run.Start);
    } else if (run.Analysis && run.AnalysedIn == hdc) {
        DrawShaped(run.Analysis, x, y);
    } else if (ShapedText once = AnalyseText(hdc, text, run.Length, piece.RightToLeft)) {
        DrawShaped(once, x, y);
        FreeShaped(once);
    }
}

// Right to left, the last run in reading order stands leftmost, and each run reads from
// right to left within itself.
void DrawPiece(HDC hdc, HFONT font, const FacePiece& piece, int x, int baseline) {
    for (int n = 0; n < piece.RunCount; ++n) {
        const FaceRun& run = piece.Runs[piece.RightToLeft ? piece.RunCount - 1 - n : n];
        if (run.Font != font) SelectObject(hdc, run.Font);
        DrawRun(hdc, piece, run, x, baseline - run.Ascent);
        if (run.Font != font) SelectObject(hdc, font);
        x += run.Width;
    }
}

// A piece of the face split into runs by the font that draws each, measured as it is drawn.
#include "face_runs.h"
#include "gdi_objects.h"
#include "system_library.h"
#include <usp10.h>

// The script shaper's string functions, from usp10.dll; most names never need it, so it is
// loaded at the first that does, and stays.
struct ScriptShaper {
    decltype(&ScriptStringAnalyse) Analyse;
    decltype(&ScriptStringOut) Out;
    decltype(&ScriptString_pSize) Size;
    decltype(&ScriptStringFree) Free;
};
static ScriptShaper Shaper = {};
static bool ShaperTried = false;

static bool ShaperReady() {
    if (!ShaperTried) {
        ShaperTried = true;
        if (HMODULE library = LoadSystemLibrary(L"usp10.dll")) {
            Shaper.Analyse = EntryPoint<decltype(Shaper.Analyse)>(library, "ScriptStringAnalyse");
            Shaper.Out = EntryPoint<decltype(Shaper.Out)>(library, "ScriptStringOut");
            Shaper.Size = EntryPoint<decltype(Shaper.Size)>(library, "ScriptString_pSize");
            Shaper.Free = EntryPoint<decltype(Shaper.Free)>(library, "ScriptStringFree");
        }
    }
    return Shaper.Analyse && Shaper.Out && Shaper.Size && Shaper.Free;
}

// The shaper's analysis of a run in the font selected into hdc, read from right to left or
// not; null when it refuses.
static SCRIPT_STRING_ANALYSIS Analysed(HDC hdc, const wchar_t* text, int length, bool rightToLeft) {
    SCRIPT_STATE state = {};
    state.uBidiLevel = rightToLeft ? 1 : 0;
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    const DWORD flags = SSA_GLYPHS | (rightToLeft ? SSA_RTL : 0);
    if (Shaper.Analyse(hdc, text, length, length * 3 / 2 + 16, -1, flags, 0, nullptr, &state, nullptr, nullptr,
                       nullptr, &analysis) != S_OK)
        return nullptr;
    return analysis;
}

// The fallback fonts made so far for the face's font, one for each character set asked for
// (a null font where the platform made none) and for each family found to have a character.
struct FallbackFont {
    BYTE Charset;
    wchar_t Face[LF_FACESIZE];  // empty: the platform's choice for the character set
    HFONT Font;
};
constexpr int MaxFallbackFonts = 16;
static FallbackFont Fallbacks[MaxFallbackFonts];
static int FallbackCount = 0;

void ReleaseFallbackFonts() {
    for (int i = 0; i < FallbackCount; ++i) TrackedDelete(Fallbacks[i].Font);
    FallbackCount = 0;
}

static bool Within(wchar_t c, unsigned first, unsigned last) { return c >= first && c <= last; }

// The Han characters of a name are drawn as Japanese with kana beside them, as Korean with
// Hangul, and as Chinese otherwise.
static BYTE HanCharset(const wchar_t* text, int length) {
    for (int i = 0; i < length; ++i) {
        if (Within(text[i], 0x3040, 0x30FF) || Within(text[i], 0x31F0, 0x31FF)) return SHIFTJIS_CHARSET;
        if (Within(text[i], 0xAC00, 0xD7AF) || Within(text[i], 0x1100, 0x11FF) || Within(text[i], 0x3130, 0x318F))
            return HANGEUL_CHARSET;
    }
    return GB2312_CHARSET;
}

// The character set whose fonts draw c; DEFAULT_CHARSET leaves the choice to the platform.
static BYTE ScriptCharset(wchar_t c, BYTE han) {
    if (Within(c, 0x0370, 0x03FF) || Within(c, 0x1F00, 0x1FFF)) return GREEK_CHARSET;
    if (Within(c, 0x0400, 0x052F)) return RUSSIAN_CHARSET;
    if (Within(c, 0x0590, 0x05FF) || Within(c, 0xFB1D, 0xFB4F)) return HEBREW_CHARSET;
    if (Within(c, 0x0600, 0x06FF) || Within(c, 0x0750, 0x077F) || Within(c, 0x08A0, 0x08FF) ||
        Within(c, 0xFB50, 0xFDFF) || Within(c, 0xFE70, 0xFEFF))
        return ARABIC_CHARSET;
    if (Within(c, 0x0E00, 0x0E7F)) return THAI_CHARSET;
    if (Within(c, 0x1100, 0x11FF) || Within(c, 0x3130, 0x318F) || Within(c, 0xAC00, 0xD7AF)) return HANGEUL_CHARSET;
    if (Within(c, 0x3040, 0x30FF) || Within(c, 0x31F0, 0x31FF)) return SHIFTJIS_CHARSET;
    if (Within(c, 0x2E80, 0x2FDF) || Within(c, 0x3000, 0x303F) || Within(c, 0x3400, 0x4DBF) ||
        Within(c, 0x4E00, 0x9FFF) || Within(c, 0xF900, 0xFAFF) || Within(c, 0xFF00, 0xFFEF))
        return han;
    return DEFAULT_CHARSET;
}

static LOGFONTW FallbackDescription(HFONT face, BYTE charset, const wchar_t* name) {
    LOGFONTW description = {};
    GetObjectW(face, sizeof description, &description);
    description.lfWidth = 0;
    description.lfCharSet = charset;
    description.lfOutPrecision = OUT_TT_PRECIS;
    description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    lstrcpynW(description.lfFaceName, name, LF_FACESIZE);
    return description;
}

// A font of the face's size, weight and slant in this character set and face (any face when
// name is empty); made at the first need and kept.
static HFONT FallbackFor(HFONT face, BYTE charset, const wchar_t* name = L"") {
    for (int i = 0; i < FallbackCount; ++i)
        if (Fallbacks[i].Charset == charset && lstrcmpW(Fallbacks[i].Face, name) == 0) return Fallbacks[i].Font;
    if (FallbackCount == MaxFallbackFonts) return nullptr;
    const LOGFONTW description = FallbackDescription(face, charset, name);
    FallbackFont& made = Fallbacks[FallbackCount++];
    made.Charset = charset;
    lstrcpynW(made.Face, name, LF_FACESIZE);
    made.Font = TrackedFont(&description);
    return made.Font;
}

// Whether the font selected into hdc has a glyph for each unit, into has.
static void GlyphsPresent(HDC hdc, const wchar_t* text, int length, bool* has) {
    WORD glyphs[PieceUnits];
    const bool known = GetGlyphIndicesW(hdc, text, length, glyphs, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR;
    for (int i = 0; i < length; ++i) has[i] = !known || glyphs[i] != 0xFFFF;
}

static bool FontHas(HDC hdc, HFONT font, wchar_t c) {
    SelectObject(hdc, font);
    bool has = false;
    GlyphsPresent(hdc, &c, 1, &has);
    return has;
}

// The scalable families installed, for the last resort below.
struct Families {
    wchar_t Names[64][LF_FACESIZE];
    int Count;
};

static int CALLBACK NoteFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM families) {
    Families& f = *reinterpret_cast<Families*>(families);
    if (!(type & TRUETYPE_FONTTYPE) || font->lfFaceName[0] == L'@') return 1;  // '@': set sideways
    for (int i = 0; i < f.Count; ++i)
        if (lstrcmpW(f.Names[i], font->lfFaceName) == 0) return 1;
    lstrcpynW(f.Names[f.Count++], font->lfFaceName, LF_FACESIZE);
    return f.Count < 64;
}

// The first installed family that has c, kept as a fallback; null when none has it. Every
// other font tried is deleted at once.
static HFONT FamilyThatHas(HDC hdc, HFONT face, wchar_t c) {
    static Families families;
    families.Count = 0;
    LOGFONTW all = {};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(hdc, &all, NoteFamily, reinterpret_cast<LPARAM>(&families), 0);
    for (int i = 0; i < families.Count; ++i) {
        const LOGFONTW description = FallbackDescription(face, DEFAULT_CHARSET, families.Names[i]);
        HFONT font = TrackedFont(&description);
        const bool has = font && FontHas(hdc, font, c);
        SelectObject(hdc, face);
        TrackedDelete(font);
        if (has) return FallbackFor(face, DEFAULT_CHARSET, families.Names[i]);
    }
    return nullptr;
}

// The font that draws unit i: the face's where it has it, else the first fallback that has
// it, of its script's character set first, then of any (the platform's choice, then the
// CJK sets, whose fonts cover the most characters), then any installed family that has it.
static HFONT FontFor(HDC hdc, HFONT face, const wchar_t* text, int i, bool faceHas, BYTE han) {
    if (faceHas) return face;
    const BYTE charsets[] = {ScriptCharset(text[i], han), DEFAULT_CHARSET, GB2312_CHARSET, SHIFTJIS_CHARSET,
                             HANGEUL_CHARSET, CHINESEBIG5_CHARSET};
    for (BYTE charset : charsets) {
        HFONT fallback = FallbackFor(face, charset);
        if (fallback && FontHas(hdc, fallback, text[i])) return fallback;
    }
    for (int f = 0; f < FallbackCount; ++f)
        if (Fallbacks[f].Font && Fallbacks[f].Face[0] && FontHas(hdc, Fallbacks[f].Font, text[i])) return Fallbacks[f].Font;
    HFONT family = FamilyThatHas(hdc, face, text[i]);
    return family ? family : face;
}

// The bidirectional and combining types of each unit.
struct UnitTypes {
    WORD Direction[PieceUnits];  // C2_ values
    WORD Marks[PieceUnits];      // C3_ values
};

// Either half of a pair stays in the run before it (the platform draws the pair as one
// character), and so does a mark or a character without a direction of its own when that
// run's font has it: a blank between two words of a fallback script keeps them one run,
// which the platform then orders as one.
static bool StaysInRun(HDC hdc, const FaceRun& last, HFONT face, bool faceHas, const UnitTypes& types, int i, wchar_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) return true;
    const bool weak = (types.Marks[i] & C3_NONSPACING) ||
                      (types.Direction[i] != C2_LEFTTORIGHT && types.Direction[i] != C2_RIGHTTOLEFT);
    return weak && (last.Font == face ? faceHas : FontHas(hdc, last.Font, c));
}

static bool FirstStrongIsRightToLeft(const UnitTypes& types, int length) {
    for (int i = 0; i < length; ++i) {
        if (types.Direction[i] == C2_RIGHTTOLEFT) return true;
        if (types.Direction[i] == C2_LEFTTORIGHT) return false;
    }
    return false;
}

static void SplitRuns(HDC hdc, HFONT face, FacePiece* piece, const UnitTypes& types) {
    bool faceHas[PieceUnits];
    SelectObject(hdc, face);
    GlyphsPresent(hdc, piece->Text, piece->Length, faceHas);
    const BYTE han = HanCharset(piece->Text, piece->Length);
    piece->RunCount = 0;
    for (int i = 0; i < piece->Length; ++i) {
        const wchar_t c = piece->Text[i];
        FaceRun* last = piece->RunCount ? &piece->Runs[piece->RunCount - 1] : nullptr;
        const bool stays = last && StaysInRun(hdc, *last, face, faceHas[i], types, i, c);
        HFONT font = stays ? last->Font : FontFor(hdc, face, piece->Text, i, faceHas[i], han);
        if (last && (font == last->Font || piece->RunCount == MaxPieceRuns)) {
            ++last->Length;
        } else {
            piece->Runs[piece->RunCount++] = {i, 1, font, 0, 0, false};
        }
    }
}

// Characters that the shaper must place: right to left, Arabic digits, and the scripts
// whose letters join or reorder (Arabic's neighbours, the scripts of India and South-East Asia).
static bool NeedsShaping(const UnitTypes& types, int i, wchar_t c) {
    return types.Direction[i] == C2_RIGHTTOLEFT || types.Direction[i] == C2_ARABICNUMBER ||
           Within(c, 0x0590, 0x08FF) || Within(c, 0x0900, 0x0DFF) || Within(c, 0x0E00, 0x0EFF) ||
           Within(c, 0x0F00, 0x109F) || Within(c, 0x1780, 0x17FF) || Within(c, 0xFB1D, 0xFEFF);
}

// Loads the shaper only for a piece that has a run for it.
static bool ShaperReadyIfNeeded(const FacePiece* piece, const UnitTypes& types) {
    bool needed = piece->RightToLeft;
    for (int i = 0; i < piece->Length && !needed; ++i) needed = NeedsShaping(types, i, piece->Text[i]);
    return needed && ShaperReady();
}

static void MarkShapedRuns(FacePiece* piece, const UnitTypes& types) {
    const bool shaper = ShaperReadyIfNeeded(piece, types);
    for (int r = 0; r < piece->RunCount; ++r) {
        FaceRun& run = piece->Runs[r];
        run.Shaped = false;
        for (int i = run.Start; i < run.Start + run.Length && shaper; ++i)
            if (piece->RightToLeft || NeedsShaping(types, i, piece->Text[i])) run.Shaped = true;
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

// A run's width in its font, selected into hdc: as the shaper lays it out, or the sum of
// its units' advances.
static int RunWidth(HDC hdc, FacePiece& piece, FaceRun& run) {
    if (run.Shaped) {
        if (SCRIPT_STRING_ANALYSIS analysis = Analysed(hdc, piece.Text + run.Start, run.Length, piece.RightToLeft)) {
            const SIZE* size = Shaper.Size(analysis);
            const int width = size ? size->cx : 0;
            Shaper.Free(&analysis);
            return width;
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

void MeasurePiece(HDC hdc, HFONT font, const wchar_t* text, int length, bool isolated, FacePiece* piece) {
    if (length > PieceUnits - 1) length = PieceUnits - 1;
    for (int i = 0; i < length; ++i) piece->Text[i] = text[i];
    piece->Text[length] = L'\0';
    piece->Length = length;
    UnitTypes types = {};
    GetStringTypeW(CT_CTYPE2, piece->Text, length, types.Direction);
    GetStringTypeW(CT_CTYPE3, piece->Text, length, types.Marks);
    piece->RightToLeft = isolated && FirstStrongIsRightToLeft(types, length);
    SplitRuns(hdc, font, piece, types);
    piece->Width = piece->Ascent = piece->Descent = 0;
    TEXTMETRICW metrics = {};
    SelectObject(hdc, font);
    GetTextMetricsW(hdc, &metrics);
    piece->Ascent = metrics.tmAscent;
    piece->Descent = metrics.tmDescent;
    MarkShapedRuns(piece, types);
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

// Right to left, the last run in reading order stands leftmost, and each run reads from
// right to left within itself.
void DrawPiece(HDC hdc, HFONT font, const FacePiece& piece, int x, int baseline) {
    for (int n = 0; n < piece.RunCount; ++n) {
        const FaceRun& run = piece.Runs[piece.RightToLeft ? piece.RunCount - 1 - n : n];
        if (run.Font != font) SelectObject(hdc, run.Font);
        const int y = baseline - run.Ascent;
        SCRIPT_STRING_ANALYSIS analysis =
            run.Shaped ? Analysed(hdc, piece.Text + run.Start, run.Length, piece.RightToLeft) : nullptr;
        if (analysis) {
            Shaper.Out(analysis, x, y, 0, nullptr, 0, 0, FALSE);
            Shaper.Free(&analysis);
        } else {
            ExtTextOutW(hdc, x, y, 0, nullptr, piece.Text + run.Start, static_cast<UINT>(run.Length),
                        piece.Advances + run.Start);
        }
        if (run.Font != font) SelectObject(hdc, font);
        x += run.Width;
    }
}

// The platform's script shaper (Uniscribe's string functions), loaded at the first text that needs it.
#include "script_shaper.h"
#include "system_library.h"
#include <usp10.h>

// Most names never need it, so it is loaded at the first that does, and stays.
struct ScriptShaper {
    decltype(&ScriptStringAnalyse) Analyse;
    decltype(&ScriptStringOut) Out;
    decltype(&ScriptString_pSize) Size;
    decltype(&ScriptStringFree) Free;
};
static ScriptShaper Shaper = {};
static bool ShaperTried = false;
static ShaperCounts Counts = {0, 0};

bool ShaperReady() {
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

// SSA_FALLBACK lets the shaper draw what the run's font still lacks in a font of its own.
ShapedText AnalyseText(HDC hdc, const wchar_t* text, int length, bool rightToLeft) {
    if (length <= 0 || !ShaperReady()) return nullptr;
    SCRIPT_STATE state = {};
    state.uBidiLevel = rightToLeft ? 1 : 0;
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    const DWORD flags = SSA_GLYPHS | SSA_FALLBACK | (rightToLeft ? SSA_RTL : 0);
    if (Shaper.Analyse(hdc, text, length, length * 3 / 2 + 16, -1, flags, 0, nullptr, &state, nullptr, nullptr,
                       nullptr, &analysis) != S_OK)
        return nullptr;
    ++Counts.Analyses;
    return analysis;
}

int ShapedWidth(ShapedText shaped) {
    const SIZE* size = shaped ? Shaper.Size(shaped) : nullptr;
    return size ? size->cx : 0;
}

void DrawShaped(ShapedText shaped, int x, int y) {
    if (!shaped) return;
    Shaper.Out(shaped, x, y, 0, nullptr, 0, 0, FALSE);
    ++Counts.Draws;
}

void FreeShaped(ShapedText shaped) {
    if (!shaped) return;
    SCRIPT_STRING_ANALYSIS analysis = shaped;
    Shaper.Free(&analysis);
}

ShaperCounts ShaperUse() { return Counts; }

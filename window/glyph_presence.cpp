// Whether a font has glyphs for characters, those past U+FFFF included.
#include "glyph_presence.h"
#include <cstdint>

constexpr int MaxAsked = 64;
constexpr DWORD CmapTag = 0x70616D63;  // 'cmap', as GetFontData takes a table's tag

// Reads size bytes at offset of the selected font's character map.
static bool ReadCmap(HDC hdc, DWORD offset, BYTE* into, DWORD size) {
    return GetFontData(hdc, CmapTag, offset, into, size) == size;
}
static uint32_t Big16(const BYTE* p) { return uint32_t(p[0]) << 8 | p[1]; }
static uint32_t Big32(const BYTE* p) { return Big16(p) << 16 | Big16(p + 2); }

// The offset of the map's subtable in format 12 (groups of consecutive characters, the one
// that reaches past U+FFFF) for Unicode, or 0 when it has none.
static DWORD FullUnicodeSubtable(HDC hdc) {
    BYTE header[4];
    if (!ReadCmap(hdc, 0, header, sizeof header)) return 0;
    for (uint32_t i = 0, tables = Big16(header + 2); i < tables; ++i) {
        BYTE record[8], format[2];
        if (!ReadCmap(hdc, 4 + 8 * i, record, sizeof record)) return 0;
        const uint32_t platform = Big16(record), encoding = Big16(record + 2), offset = Big32(record + 4);
        const bool unicode = (platform == 3 && encoding == 10) || (platform == 0 && (encoding == 4 || encoding == 6));
        if (unicode && ReadCmap(hdc, offset, format, sizeof format) && Big16(format) == 12) return offset;
    }
    return 0;
}

// Looks c up among the subtable's groups, which are sorted, by halving: a few small reads
// whatever the map's size.
static bool SubtableHas(HDC hdc, DWORD subtable, char32_t c) {
    BYTE header[16];
    if (!ReadCmap(hdc, subtable, header, sizeof header)) return false;
    uint32_t low = 0, high = Big32(header + 12);
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        BYTE group[12];
        if (!ReadCmap(hdc, subtable + 16 + 12 * middle, group, sizeof group)) return false;
        const uint32_t first = Big32(group), last = Big32(group + 4), glyph = Big32(group + 8);
        if (c < first) high = middle;
        else if (c > last) low = middle + 1;
        else return glyph + (c - first) != 0;  // glyph 0 draws the missing-glyph box
    }
    return false;
}

bool SelectedFontHas(HDC hdc, const char32_t* chars, int count) {
    wchar_t units[MaxAsked];
    int plane = 0;
    DWORD subtable = 0;
    bool subtableRead = false;
    for (int i = 0; i < count && i < MaxAsked; ++i) {
        if (chars[i] <= 0xFFFF) {
            units[plane++] = static_cast<wchar_t>(chars[i]);
            continue;
        }
        if (!subtableRead) subtable = FullUnicodeSubtable(hdc), subtableRead = true;
        if (!subtable || !SubtableHas(hdc, subtable, chars[i])) return false;
    }
    WORD glyphs[MaxAsked];
    if (plane == 0 || GetGlyphIndicesW(hdc, units, plane, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return true;  // a font that cannot say is taken to have what it is asked
    for (int i = 0; i < plane; ++i)
        if (glyphs[i] == 0xFFFF) return false;
    return true;
}

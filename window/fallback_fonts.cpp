// The fallback fonts: fonts at the face's size that draw what the face's font lacks, made at the first need and kept until that font changes.
#include "fallback_fonts.h"
#include "glyph_presence.h"
#include "tracked_objects.h"
#include <vector>

struct KeptFont {
    wchar_t Face[LF_FACESIZE];  // as the platform names the face it made
    HFONT Font;
};
static std::vector<KeptFont> Kept;
// For each character set, 0 until a font was asked for it, then the index in Kept plus 1 of
// the face the platform gave, or -1 when it gave none.
static int CharsetChoice[256] = {};
// Characters, or clusters of them, that no installed font has in full: each its number of
// characters, then the characters.
static std::vector<char32_t> Missing;

void ReleaseFallbackFonts() {
    for (const KeptFont& kept : Kept) TrackedDelete(kept.Font);
    Kept.clear();
    Missing.clear();
    for (int& choice : CharsetChoice) choice = 0;
}

static bool Within(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

BYTE HanCharset(const wchar_t* text, int length) {
    for (int i = 0; i < length; ++i) {
        if (Within(text[i], 0x3040, 0x30FF) || Within(text[i], 0x31F0, 0x31FF)) return SHIFTJIS_CHARSET;
        if (Within(text[i], 0xAC00, 0xD7AF) || Within(text[i], 0x1100, 0x11FF) || Within(text[i], 0x3130, 0x318F))
            return HANGEUL_CHARSET;
    }
    return GB2312_CHARSET;
}

// The character set whose fonts draw c; DEFAULT_CHARSET leaves the choice to the platform.
static BYTE ScriptCharset(char32_t c, BYTE han) {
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
        Within(c, 0x4E00, 0x9FFF) || Within(c, 0xF900, 0xFAFF) || Within(c, 0xFF00, 0xFFEF) ||
        Within(c, 0x20000, 0x3FFFF))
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

static bool Has(HDC hdc, HFONT font, const char32_t* chars, int count) {
    SelectObject(hdc, font);
    return SelectedFontHas(hdc, chars, count);
}

// Keeps a font just made, unless its face is kept already: then it is deleted (after the face's
// font takes its place in hdc) and the kept one stands for it. Gives its index in Kept.
static int Keep(HDC hdc, HFONT face, HFONT font) {
    wchar_t name[LF_FACESIZE] = L"";
    SelectObject(hdc, font);
    GetTextFaceW(hdc, LF_FACESIZE, name);
    SelectObject(hdc, face);
    for (size_t i = 0; i < Kept.size(); ++i) {
        if (lstrcmpiW(Kept[i].Face, name) == 0) {
            TrackedDelete(font);
            return static_cast<int>(i);
        }
    }
    KeptFont kept = {};
    lstrcpynW(kept.Face, name, LF_FACESIZE);
    kept.Font = font;
    Kept.push_back(kept);
    return static_cast<int>(Kept.size()) - 1;
}

// The kept font that the platform gives for a character set, made at the first ask; -1 when
// it gives none.
static int CharsetFont(HDC hdc, HFONT face, BYTE charset) {
    int& choice = CharsetChoice[charset];
    if (choice == 0) {
        const LOGFONTW description = FallbackDescription(face, charset, L"");
        HFONT font = TrackedFont(&description);
        choice = font ? Keep(hdc, face, font) + 1 : -1;
    }
    return choice - 1;
}

static bool IsKept(const wchar_t* name) {
    for (const KeptFont& kept : Kept)
        if (lstrcmpiW(kept.Face, name) == 0) return true;
    return false;
}

struct FamilyName {
    wchar_t Name[LF_FACESIZE];
};

// Each scalable family once ('@': a family set sideways, for vertical text).
static int CALLBACK NoteFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM names) {
    std::vector<FamilyName>& families = *reinterpret_cast<std::vector<FamilyName>*>(names);
    if ((type & RASTER_FONTTYPE) || font->lfFaceName[0] == L'@') return 1;
    for (const FamilyName& family : families)
        if (lstrcmpW(family.Name, font->lfFaceName) == 0) return 1;
    FamilyName family = {};
    lstrcpynW(family.Name, font->lfFaceName, LF_FACESIZE);
    families.push_back(family);
    return 1;
}

// The first installed family, of all of them, that has the characters, kept; -1 when none
// has them. Every other font tried is deleted at once.
static int FamilyWith(HDC hdc, HFONT face, const char32_t* chars, int count) {
    std::vector<FamilyName> families;
    LOGFONTW all = {};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(hdc, &all, NoteFamily, reinterpret_cast<LPARAM>(&families), 0);
    for (const FamilyName& family : families) {
        if (IsKept(family.Name)) continue;  // asked already
        const LOGFONTW description = FallbackDescription(face, DEFAULT_CHARSET, family.Name);
        HFONT font = TrackedFont(&description);
        if (!font) continue;
        if (Has(hdc, font, chars, count)) return Keep(hdc, face, font);
        SelectObject(hdc, face);
        TrackedDelete(font);
    }
    return -1;
}

static HFONT FirstWith(HDC hdc, HFONT face, const char32_t* chars, int count, BYTE han) {
    const BYTE charsets[] = {ScriptCharset(chars[0], han), DEFAULT_CHARSET, GB2312_CHARSET, SHIFTJIS_CHARSET,
                             HANGEUL_CHARSET, CHINESEBIG5_CHARSET};
    for (BYTE charset : charsets) {
        const int kept = CharsetFont(hdc, face, charset);
        if (kept >= 0 && Has(hdc, Kept[size_t(kept)].Font, chars, count)) return Kept[size_t(kept)].Font;
    }
    for (const KeptFont& kept : Kept)
        if (Has(hdc, kept.Font, chars, count)) return kept.Font;
    const int family = FamilyWith(hdc, face, chars, count);
    return family >= 0 ? Kept[size_t(family)].Font : nullptr;
}

static bool IsMissing(const char32_t* chars, int count) {
    for (size_t at = 0; at < Missing.size(); at += 1 + Missing[at]) {
        bool same = Missing[at] == char32_t(count);
        for (int i = 0; same && i < count; ++i) same = Missing[at + 1 + size_t(i)] == chars[i];
        if (same) return true;
    }
    return false;
}

HFONT FallbackFontWith(HDC hdc, HFONT face, const char32_t* chars, int count, BYTE han) {
    if (count <= 0 || IsMissing(chars, count)) return nullptr;
    HFONT found = FirstWith(hdc, face, chars, count, han);
    if (!found) {
        Missing.push_back(char32_t(count));
        Missing.insert(Missing.end(), chars, chars + count);
    }
    SelectObject(hdc, face);
    return found;
}

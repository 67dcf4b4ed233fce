// Whether a font has glyphs for characters, those past U+FFFF included.
#pragma once
#include <windows.h>

// Whether the font selected into hdc has a glyph for each of the count characters (at most
// 64). Characters of the Basic Multilingual Plane are asked of the platform; those past it
// are looked up in the font's own character map, which the platform's question cannot name.
// A font that cannot be asked (a raster face asked past U+FFFF) has none of them.
bool SelectedFontHas(HDC hdc, const char32_t* chars, int count);

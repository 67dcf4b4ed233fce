// The fallback fonts: fonts at the face's size that draw what the face's font lacks, made at the first need and kept until that font changes.
//
// This is their one owner: it makes them, keeps each real face once (a font asked for a
// character set that the platform answers with a face already kept is deleted at once, and so
// is every font tried and not kept), remembers what no installed font has, and deletes them
// all when the face's font changes or goes.
#pragma once
#include <windows.h>

// The character set whose Han characters a text draws with: Japanese with kana in it, Korean
// with Hangul, Chinese otherwise.
BYTE HanCharset(const wchar_t* text, int length);

// A kept font that has every one of the count characters (at most 64), face being the face's
// font: the font of the first character's script (its Han characters of character set han)
// first, then the platform's choice for any script and the CJK sets (whose fonts cover the
// most characters), then any kept font, then every installed scalable family. Null when none
// has them all, which is remembered until the face's font changes: they are looked for once.
// Leaves face selected into hdc.
HFONT FallbackFontWith(HDC hdc, HFONT face, const char32_t* chars, int count, BYTE han);

// Deletes every fallback font and forgets what was looked for: the face's font is about to
// change or be deleted.
void ReleaseFallbackFonts();

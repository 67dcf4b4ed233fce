// UTF-8 texts at the Win32 wide functions, for the window and the dialog: converted into fixed buffers at each call.
#pragma once
#include "unicode.h"
#include <windows.h>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide characters are UTF-16 units");

// UTF-8 into a terminated wide buffer of `width` units, cut before a character that does not
// fit; gives the units written.
inline int ToWide(const char* utf8, wchar_t* out, int width) {
    return static_cast<int>(Utf8ToUtf16(utf8, reinterpret_cast<char16_t*>(out), static_cast<size_t>(width)));
}

// A terminated wide text into a UTF-8 buffer of `width` bytes, cut before a character that
// does not fit; gives the bytes written.
inline int ToUtf8(const wchar_t* wide, char* out, int width) {
    return static_cast<int>(Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide), out, static_cast<size_t>(width)));
}

// A UTF-8 text as a wide one for the length of one call: WideText<N>(text).
template <int Width>
struct WideText {
    wchar_t Text[Width];
    int Length;
    explicit WideText(const char* utf8) : Length(ToWide(utf8, Text, Width)) {}
    operator const wchar_t*() const { return Text; }
};

// A wide buffer for the program's own texts: a menu item, a message box's title or text (the
// longest holds a full path of 259 units and a reason).
constexpr int ShortTextUnits = 1024;

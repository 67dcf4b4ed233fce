// The conversions between UTF-8 texts and the wide texts of Win32's functions, made once for
// every Win32 file of the platform seams.
#include "wide_win32.h"
#include "unicode.h"
#include <cwchar>

Wide::Wide(const char* utf8) {
    if (Utf8ToUtf16(utf8, reinterpret_cast<char16_t*>(Text), WideUnits) < Utf16Length(utf8)) Text[0] = L'\0';
}

std::string Utf8(const wchar_t* wide) {
    std::string utf8(3 * std::wcslen(wide) + 1, '\0');
    utf8.resize(Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide), &utf8[0], utf8.size()));
    return utf8;
}

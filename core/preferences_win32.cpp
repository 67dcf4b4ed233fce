// The user's separators and the stock font on Win32 (KERNEL32 and GDI32).
#include "platform.h"
#include "unicode.h"
#include <windows.h>
#include <cstddef>
#include <cstring>

// One UTF-16 unit each (a separator lies in the Basic Multilingual Plane), as UTF-8.
static void ReadSeparator(const wchar_t* key, const wchar_t* fallback, char out[SeparatorWidth]) {
    wchar_t unit[2] = L"";
    GetProfileStringW(L"Intl", key, fallback, unit, 2);
    if (WideCharToMultiByte(CP_UTF8, 0, unit, -1, out, static_cast<int>(SeparatorWidth), nullptr, nullptr) == 0)
        out[0] = '\0';
}

void ReadSystemSeparators(char date[SeparatorWidth], char time[SeparatorWidth]) {
    ReadSeparator(L"sDate", L"/", date);
    ReadSeparator(L"sTime", L":", time);
}

FontRecord ReadSystemFont() {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    FontRecord f{};
    static_assert(offsetof(FontRecord, lfFaceName) == offsetof(LOGFONTW, lfFaceName), "the fields before the face match");
    std::memcpy(&f, &lf, offsetof(LOGFONTW, lfFaceName));
    lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
    Utf16ToUtf8(reinterpret_cast<const char16_t*>(lf.lfFaceName), f.lfFaceName, sizeof f.lfFaceName);
    return f;
}

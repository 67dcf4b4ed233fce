// The ANSI code page's conversions on Win32: the system's, or the one selected.
#include "store_platform.h"
#include <windows.h>
#include <cstdlib>
#include <vector>

// The code page SelectAnsiCodePage chose; CP_ACP until then.
static UINT SelectedCodePage = CP_ACP;

// Text in code page `from` to code page `to` through UTF-16, appended to *out; NUL bytes
// pass as they are. False when a sequence of `from` has no character (the platform's
// replacement then stands in) or a character has no form in `to`: best fit (Ω as O) is
// refused, and so is every use of the default character.
static bool Recode(UINT from, UINT to, const std::string& in, std::string* out) {
    const int size = static_cast<int>(in.size());
    DWORD flags = MB_ERR_INVALID_CHARS;
    int units = MultiByteToWideChar(from, flags, in.data(), size, nullptr, 0);
    const bool whole = units > 0 || size == 0;
    if (!whole) flags = 0, units = MultiByteToWideChar(from, flags, in.data(), size, nullptr, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(units) + 1);
    MultiByteToWideChar(from, flags, in.data(), size, wide.data(), units);
    const bool toUtf8 = (to == CP_ACP ? GetACP() : to) == CP_UTF8;
    BOOL usedDefault = FALSE;
    const DWORD toFlags = toUtf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* used = toUtf8 ? nullptr : &usedDefault;
    const int length = WideCharToMultiByte(to, toFlags, wide.data(), units, nullptr, 0, nullptr, used);
    const size_t start = out->size();
    out->resize(start + static_cast<size_t>(length));
    if (length > 0) WideCharToMultiByte(to, toFlags, wide.data(), units, &(*out)[start], length, nullptr, used);
    return whole && !usedDefault;
}

bool DecodeAnsi(const std::string& bytes, std::string* utf8) {
    std::string decoded, back;
    const bool whole = Recode(SelectedCodePage, CP_UTF8, bytes, &decoded);
    *utf8 += decoded;
    // A page with two forms of one character would change unchanged lines.
    return whole && Recode(CP_UTF8, SelectedCodePage, decoded, &back) && back == bytes;
}

bool EncodeAnsi(const std::string& utf8, std::string* bytes) { return Recode(CP_UTF8, SelectedCodePage, utf8, bytes); }

bool SelectAnsiCodePage(const char* name) {
    if (!name) return false;
    if ((name[0] == 'C' || name[0] == 'c') && (name[1] == 'P' || name[1] == 'p')) name += 2;
    char* end = nullptr;
    const unsigned long page = std::strtoul(name, &end, 10);
    CPINFO info;
    if (end == name || *end != '\0' || page == 0 || page > 65535 || !GetCPInfo(static_cast<UINT>(page), &info))
        return false;
    SelectedCodePage = static_cast<UINT>(page);
    return true;
}

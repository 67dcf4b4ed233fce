// The file that a path finally names on Win32, once links, short names and drives resolve.
#include "store_win32.h"
#include <cwchar>

// Puts the final path of what `path` names into `final`, without the "\\?\" that the system
// puts before it ("\\?\UNC\server\share" becomes "\\server\share"); false when it cannot
// be told.
static bool FinalPathOf(const wchar_t* path, wchar_t* final) {
    HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD n = GetFinalPathNameByHandleW(h, final, WideUnits, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(h);
    if (n == 0 || n >= WideUnits) return false;
    const bool unc = std::wcsncmp(final, L"\\\\?\\UNC\\", 8) == 0;
    if (unc || std::wcsncmp(final, L"\\\\?\\", 4) == 0)
        std::wmemmove(final + (unc ? 1 : 0), final + (unc ? 7 : 4), n - (unc ? 7 : 4) + 1);
    return true;
}

void FinalPath(const char* path, wchar_t* final) {
    const Wide wide(path);
    if (FinalPathOf(wide.data(), final)) return;
    std::wcscpy(final, wide.data());
    // A missing file: its folder's final path (its separator kept: "C:\"), then its name.
    wchar_t* slash = std::wcsrchr(final, L'\\');
    if (wchar_t* forward = std::wcsrchr(final, L'/'); forward > slash) slash = forward;
    if (!slash || slash[1] == L'\0') return;
    slash[1] = L'\0';
    wchar_t folder[WideUnits];
    const wchar_t* name = wide.data() + (slash + 1 - final);
    if (FinalPathOf(final, folder)) {
        const size_t n = std::wcslen(folder);
        if (n + 1 + std::wcslen(name) < WideUnits) {
            std::wcscpy(final, folder);
            if (final[n - 1] != L'\\') final[n] = L'\\', final[n + 1] = L'\0';
            std::wcscat(final, name);
            return;
        }
    }
    std::wcscpy(final, wide.data());
}

uint64_t FoldedPathHash(const wchar_t* path) {
    wchar_t upper[WideUnits];
    const wchar_t* folded = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, path, -1, upper, WideUnits) > 0 ? upper : path;
    uint64_t hash = 14695981039346656037ull;
    for (const wchar_t* c = folded; *c; ++c) hash = (hash ^ static_cast<uint16_t>(*c)) * 1099511628211ull;
    return hash;
}

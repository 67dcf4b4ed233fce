// Loading one of Windows' own libraries at its first need, from the system folder alone.
#include "system_library.h"
#include <cwchar>

// A system without LOAD_LIBRARY_SEARCH_SYSTEM32 refuses the flag; there the library is named
// by its full path in the system folder, and the libraries it needs are then looked for
// beside it first.
HMODULE LoadSystemLibrary(const wchar_t* name) {
    if (HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return library;
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + 1 + wcslen(name) >= MAX_PATH) return nullptr;
    path[length] = L'\\';
    wcscpy(path + length + 1, name);
    return LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

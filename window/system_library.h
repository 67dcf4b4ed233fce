// Loading one of Windows' own libraries at its first need, from the system folder alone.
#pragma once
#include <windows.h>

// Loads the library from the system folder alone, never from the program's folder or the
// current one; null when it cannot be loaded.
HMODULE LoadSystemLibrary(const wchar_t* name);

// The function `name` of library as a pointer of type Entry; null when it has none.
template <typename Entry>
Entry EntryPoint(HMODULE library, const char* name) {
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

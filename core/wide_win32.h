// UTF-8 texts as the wide functions of Win32 take them, and wide texts back as UTF-8: what
// the Win32 files of the platform seams share.
#pragma once
#include <windows.h>
#include <string>

// Every text here is UTF-8; the wide functions get it as UTF-16, in a buffer with room for
// any path that Win32 takes without the long-path prefix, and a name, several times over. A
// longer text becomes empty, so that the call fails rather than name another file.
constexpr size_t WideUnits = 4 * MAX_PATH;
struct Wide {
    wchar_t Text[WideUnits];
    explicit Wide(const char* utf8);
    const wchar_t* data() const { return Text; }
};

// A wide text as UTF-8 (each unit gives at most 3 bytes).
std::string Utf8(const wchar_t* wide);

// Full path names on Win32.
#include "platform.h"
#include "wide_win32.h"
#include <cstring>
#include <vector>

// Resolves a name in UTF-16 and copies it out as UTF-8 only once the whole result fits.
const char CurrentDirectoryPrefix[] = ".\\";

bool FullPathName(const char* relative, char* out, size_t size) {
    std::vector<wchar_t> full(32768);
    const DWORD n = GetFullPathNameW(Wide(relative).data(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    // Zero means the call failed; for a buffer too small, n is the size needed, terminator
    // included.
    if (n == 0 || n >= full.size()) return false;
    const std::string path = Utf8(full.data());
    if (path.size() + 1 > size) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

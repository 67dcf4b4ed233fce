// The copy of a save in place, beside the settings file, on Win32: beside the file that its
// path finally names, where a save in place writes it.
#include "store_win32.h"

// The copy's path: the file's final path with UnsavedSuffix; empty for an empty path.
static std::string CopyOf(const char* path) {
    if (!path || path[0] == '\0') return std::string();
    wchar_t final[WideUnits];
    FinalPath(path, final);
    return Utf8(final) + UnsavedSuffix;
}

bool ReadUnsavedCopy(const char* path, std::string* contents) {
    const std::string copy = CopyOf(path);
    return !copy.empty() && ReadWholeFile(copy.c_str(), contents);
}

void RemoveUnsavedCopy(const char* path) {
    const std::string copy = CopyOf(path);
    if (!copy.empty()) RemoveFile(copy.c_str());
}

// The copy of a save in place, beside the settings file, on Win32.
#include "store_win32.h"

bool ReadUnsavedCopy(const char* path, std::string* contents) {
    return path && path[0] != '\0' && ReadWholeFile((std::string(path) + UnsavedSuffix).c_str(), contents);
}

void RemoveUnsavedCopy(const char* path) {
    if (path && path[0] != '\0') RemoveFile((std::string(path) + UnsavedSuffix).c_str());
}

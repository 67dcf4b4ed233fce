// The settings file's full path, chosen once from the command-line tail.
#include "settings_path.h"
#include "platform.h"
#include <cctype>
#include <cstdio>
#include <cstring>

char SettingsPath[SettingsPathWidth];  // zero-filled, so empty

// The working text holds the two-character prefix, the tail and the terminator: a tail of
// more than SettingsPathLength - 2 (257) characters cannot be taken with its prefix, and is
// ignored as a whole.
constexpr size_t LongestTail = SettingsPathLength - 2;

bool SettingsFullPath(const char* relative, char* out) {
    char full[SettingsPathWidth];
    if (!FullPathName(relative, full, sizeof full) || Utf16Length(full) > SettingsPathLength) return false;
    std::memcpy(out, full, std::strlen(full) + 1);
    return true;
}

void ChooseSettingsPath(const char* tail) {
    char working[SettingsPathWidth];
    std::snprintf(working, sizeof working, "%sTavrin.ini", CurrentDirectoryPrefix);
    SettingsFullPath(working, SettingsPath);  // on failure SettingsPath stays as it was

    const size_t length = std::strlen(tail);
    if (Utf16Length(tail) > LongestTail || length + 3 > sizeof working) return;
    for (size_t i = 0; i <= length; ++i) working[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(tail[i])));
    if (!std::strstr(working, ".ini")) return;
    std::snprintf(working, sizeof working, "%s%s", CurrentDirectoryPrefix, tail);
    SettingsFullPath(working, SettingsPath);
}

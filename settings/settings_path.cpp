// The settings file's full path, chosen once from the command-line tail.
#include "settings_path.h"
#include "platform.h"
#include <cctype>
#include <cstdio>
#include <cstring>

char SettingsPath[SettingsPathWidth] = "";

// The working text holds the two-character prefix, the tail and the terminator: a tail of
// more than SettingsPathWidth - 3 (257) characters cannot be taken with its prefix, and is
// ignored as a whole.
constexpr size_t LongestTail = SettingsPathWidth - 3;

void ChooseSettingsPath(const char* tail) {
    char working[SettingsPathWidth];
    std::snprintf(working, sizeof working, "%sTavrin.ini", CurrentDirectoryPrefix);
    FullPathName(working, SettingsPath, sizeof SettingsPath);  // on failure SettingsPath stays as it was

    const size_t length = std::strlen(tail);
    if (length > LongestTail) return;
    for (size_t i = 0; i <= length; ++i) working[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(tail[i])));
    if (!std::strstr(working, ".ini")) return;
    std::snprintf(working, sizeof working, "%s%s", CurrentDirectoryPrefix, tail);
    FullPathName(working, SettingsPath, sizeof SettingsPath);
}

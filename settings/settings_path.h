// The settings file's full path, chosen once from the command-line tail.
#pragma once
#include <cstddef>

constexpr size_t SettingsPathWidth = 260;  // at most 259 characters and the terminator
extern char SettingsPath[SettingsPathWidth];

// Sets SettingsPath to the full path of "Tavrin.ini" in the current directory, or, when the
// tail contains ".ini" in any letter case, to the full path of the whole tail taken
// relative to the current directory. A tail that does not fit, or a full path that would
// not fit, leaves the default in force.
void ChooseSettingsPath(const char* tail);

// The settings file's full path, chosen once from the command-line tail.
#pragma once
#include "unicode.h"
#include <cstddef>

// A full path of at most 259 characters, counted in UTF-16 units as Win32 counts a path's,
// held in UTF-8: its longest form and the terminator.
constexpr size_t SettingsPathLength = 259;
constexpr size_t SettingsPathWidth = MaxUtf8BytesOfUnits(SettingsPathLength) + 1;
extern char SettingsPath[SettingsPathWidth];

// FullPathName of `relative` into `out` (SettingsPathWidth bytes), when the result holds at
// most SettingsPathLength units; otherwise false, with `out` untouched.
bool SettingsFullPath(const char* relative, char* out);

// Sets SettingsPath to the full path of "Tavrin.ini" in the current directory, or, when the
// tail contains ".ini" in any letter case, to the full path of the whole tail taken
// relative to the current directory. A tail that does not fit, or a full path that would
// not fit, leaves the default in force.
void ChooseSettingsPath(const char* tail);

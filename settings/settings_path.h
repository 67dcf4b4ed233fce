// The settings file's full path, chosen once from the command-line tail.
#pragma once
#include "unicode.h"
#include <cstddef>

// A full path of at most 259 characters, counted in UTF-16 units as Win32 counts a path's,
// held in UTF-8: its longest form and the terminator.
constexpr size_t SettingsPathLength = 259;
constexpr size_t SettingsPathWidth = MaxUtf8BytesOfUnits(SettingsPathLength) + 1;
extern char SettingsPath[SettingsPathWidth];

// Why the file that the command line named (or the default one) cannot be used: empty
// when SettingsPath holds its full path; otherwise SettingsPath is empty, so that nothing is
// read from or written to any other file.
extern const char* SettingsPathProblem;

// The settings file for messages: SettingsPath, or when no full path could be formed the
// name as the command line gave it (a relative one behind CurrentDirectoryPrefix; a name
// past four times the limit cut there).
const char* SettingsFileName();

// FullPathName of `relative` into `out` (SettingsPathWidth bytes), when the result holds at
// most SettingsPathLength units; otherwise false, with `out` untouched.
bool SettingsFullPath(const char* relative, char* out);

// What a command-line tail names, as Windows writes a file name into it (a shortcut, a file
// dropped on the program, "Open with", a shell):
//   - when the text from the tail's first quote to the next one contains ".ini" in any
//     letter case, the name is that quoted text (the quotes around the whole tail, or around
//     the file name within it, are dropped, and so is what lies outside them);
//   - otherwise, when the whole tail contains ".ini" in any letter case, the name is the
//     whole tail, blanks, further words and any other quotes included;
//   - otherwise it names nothing, and the default file stands.
// A name with a drive ("C:\", "C:/") or a UNC start ("\\server\share") is absolute and
// taken as it is; any other name is taken relative to the current directory. Name points
// into the tail, Length bytes; without a name it is the whole tail.
struct TailName {
    bool Named;
    bool Absolute;
    const char* Name;
    size_t Length;
};
TailName NameOfTail(const char* tail);

// Sets SettingsPath to the full path of the file that the tail names (NameOfTail), or of
// "Tavrin.ini" in the current directory when it names none. A full path that cannot be
// formed in SettingsPathLength units leaves SettingsPath empty and says so in
// SettingsPathProblem: a named file is never replaced by another.
void ChooseSettingsPath(const char* tail);

// The platform seam of every part: the UTC clock, the machine's zone, the user's separators
// and stock font, full path names and the library search, the reads that differ between
// Win32 and POSIX.
//
// One implementation file per platform and subject provides them: clock_*.cpp (the clock and
// the zone), preferences_*.cpp (separators and font), paths_*.cpp (full path names) and
// library_search_*.cpp, each as _posix.cpp and _win32.cpp. The settings file's own system
// layer (reads, replacements, stamps, the save lock, code pages) is settings/store_platform.h.
// All texts, paths among them, are UTF-8 (Win32 converts them at the wide functions); no
// function throws, opens a file for writing, renames or locks one.
#pragma once
#include <cstddef>
#include <cstdint>
#include "font_record.h"

// One transition date of the machine's zone, in the fields that Win32's SYSTEMTIME uses for
// yearly rules: month 1-12, weekday 0 = Sunday, week 1-4 or 5 = last, hour 0-23 (local time).
// A nonzero Year marks an absolute date instead of a yearly rule.
struct ZoneTransitionDate {
    int Year, Month, DayOfWeek, Week, Hour;
};

enum MachineZoneKind {
    MachineZoneUnreadable,   // the platform could not describe the zone
    MachineZoneNoDaylight,   // a fixed offset: Bias is valid, the dates are not
    MachineZoneWithDaylight  // Bias and both transition dates are valid
};

struct MachineZone {
    MachineZoneKind Kind;
    int32_t Bias;  // minutes to add to local standard time to get UTC (west positive)
    ZoneTransitionDate DaylightDate;  // daylight time begins, in local standard time
    ZoneTransitionDate StandardDate;  // daylight time ends, in local daylight time
};

// Describes the process's current time zone. Win32: GetTimeZoneInformation. POSIX: the TZ
// setting, with the rules taken from the zone's two transitions of the current year.
MachineZone ReadMachineZone();

// The machine zone's offset east of UTC, in seconds, in force at a UTC instant; false when the
// zone cannot be read. Win32: GetTimeZoneInformationForYear of that instant's year. POSIX: the
// TZ setting (or /etc/localtime) as localtime_r reads it.
bool ReadMachineOffset(int64_t utc, int32_t* offsetEast);

// The system's UTC clock in whole seconds since 1970-01-01 00:00:00 UTC.
int64_t ReadUtcClock();

// A separator is one character in UTF-8 (at most 4 bytes) and its terminator.
constexpr size_t SeparatorWidth = 4 + 1;

// The user's date and time separators: at most one character each, in UTF-8, written into
// SeparatorWidth buffers. Win32: GetProfileStringW of section Intl (keys sDate, sTime;
// defaults "/" and ":"). POSIX: the separators of the user's LC_TIME locale ("/" and ":"
// in the C locale).
void ReadSystemSeparators(char date[SeparatorWidth], char time[SeparatorWidth]);

// The stock system font, its face name in UTF-8.
FontRecord ReadSystemFont();

// The full path name of `relative`: on Win32 GetFullPathNameA's, with "." and ".." resolved
// by name; on POSIX the current directory joined with the name, dropping only "." and empty
// components and leaving ".." to the system, so that the result names the file that opening
// `relative` itself would open, even where a folder on the way is a symbolic link. Writes the
// result and returns true only when it fits in `size` bytes with its terminator; otherwise
// returns false and leaves `out` untouched.
bool FullPathName(const char* relative, char* out, size_t size);

// Keeps every library that the process loads by name from then on to the system folder, so
// that a file planted beside the program or in the current folder is never loaded: called
// first thing at start, before anything can load a library. Win32: SetDefaultDllDirectories
// with LOAD_LIBRARY_SEARCH_SYSTEM32, looked up at run time; where the system lacks it,
// SetDllDirectoryW(L""), which at least takes the current folder out of the search. POSIX:
// nothing (the dynamic loader does not search the current folder).
void RestrictLibrarySearch();

// The prefix that makes a name relative to the current directory (".\" on Win32, "./" else).
extern const char CurrentDirectoryPrefix[];

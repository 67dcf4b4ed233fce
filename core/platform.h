// The platform seam: the few reads and file operations that differ between Win32 and POSIX.
//
// One implementation file per platform (platform_win32.cpp, platform_posix.cpp) provides
// every function here; nothing else in core/ or settings/ touches the operating system.
// All texts are 8-bit texts passed through unchanged; no function throws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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

// The system's UTC clock in whole seconds since 1970-01-01 00:00:00 UTC.
int64_t ReadUtcClock();

// The user's date and time separators: at most one character each, written into 2-byte
// buffers. Win32: GetProfileStringA of section Intl (keys sDate, sTime; defaults "/" and
// ":"). POSIX: the separators of the user's LC_TIME locale ("/" and ":" in the C locale).
void ReadSystemSeparators(char date[2], char time[2]);

// The stock system font, described by the LOGFONT fields the settings keep.
struct SystemFontFields {
    int32_t Height, Width, Escapement, Orientation, Weight;
    uint8_t Italic, Underline, StrikeOut, CharSet, OutPrecision, ClipPrecision, Quality, PitchAndFamily;
    char FaceName[32];
};
SystemFontFields ReadSystemFont();

// Joins a relative name to the current directory with "." and ".." resolved. Writes the
// result and returns true only when it fits in `size` bytes with its terminator; otherwise
// returns false and leaves `out` untouched.
bool FullPathName(const char* relative, char* out, size_t size);

// The largest file ReadWholeFile reads; a settings file of 50 events is about 10 KB, and a
// larger file is refused before it is read, so a hostile file cannot exhaust memory.
constexpr size_t MaxWholeFileBytes = size_t{64} << 20;

// Reads a whole regular file of at most MaxWholeFileBytes. Returns false when it does not
// exist or cannot be read (a folder, a pipe, a device or a larger file cannot); `missing`,
// when given, then tells whether the cause is that the file or a folder on its path does not
// exist, which callers may treat as empty, and `reason`, when given, receives the system's
// reason in a few words for messages ("Permission denied", "is a folder").
bool ReadWholeFile(const char* path, std::string* contents, bool* missing = nullptr, std::string* reason = nullptr);

// Replaces (or creates) a file atomically: a new file in the same folder is written,
// flushed and renamed over the old one, so readers see the old file or the new one, never
// a torn one. A read-only file is left as it is and gives false, as does any failure; a
// replaced file keeps its permissions.
bool ReplaceWholeFile(const char* path, const std::string& contents);

// The prefix that makes a name relative to the current directory (".\" on Win32, "./" else).
extern const char CurrentDirectoryPrefix[];

// The platform seam: the few reads and file operations that differ between Win32 and POSIX.
//
// One implementation file per platform (platform_win32.cpp, platform_posix.cpp) provides
// every function here; nothing else in core/ or settings/ touches the operating system.
// All texts are 8-bit texts passed through unchanged; no function throws.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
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

// The system's UTC clock in whole seconds since 1970-01-01 00:00:00 UTC.
int64_t ReadUtcClock();

// The user's date and time separators: at most one character each, written into 2-byte
// buffers. Win32: GetProfileStringA of section Intl (keys sDate, sTime; defaults "/" and
// ":"). POSIX: the separators of the user's LC_TIME locale ("/" and ":" in the C locale).
void ReadSystemSeparators(char date[2], char time[2]);

// The stock system font.
FontRecord ReadSystemFont();

// The full path name of `relative`: on Win32 GetFullPathNameA's, with "." and ".." resolved
// by name; on POSIX the current directory joined with the name, dropping only "." and empty
// components and leaving ".." to the system, so that the result names the file that opening
// `relative` itself would open, even where a folder on the way is a symbolic link. Writes the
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

// What tells one version of a file from another: which file it is (device and file
// number), its size, and its modification and (POSIX) change times. Known is false when the
// file is missing or cannot be asked; an unknown stamp equals no other.
struct FileStamp {
    bool Known;
    uint64_t Device, Index, Size;
    int64_t Modified, Changed;
};
inline bool SameStamp(const FileStamp& a, const FileStamp& b) {
    return a.Known && b.Known && a.Device == b.Device && a.Index == b.Index && a.Size == b.Size &&
           a.Modified == b.Modified && a.Changed == b.Changed;
}

// The stamp of the file that `path` names now (through symbolic links).
FileStamp ReadFileStamp(const char* path);

// Replaces (or creates) a file atomically: a new file in the same folder is written,
// flushed and renamed over the old one, so readers see the old file or the new one, never
// a torn one. A read-only file is left as it is and gives false, as does any failure, and
// so do contents larger than MaxWholeFileBytes, which no load would read back (`reason`,
// when given, then says so). The new file keeps the old one's mode, owner and group and,
// on Linux, every extended attribute (ACLs and security labels among them). `written`,
// when given, receives the stamp of the file written (unknown on failure).
//   - Where a new file would lose something, the file is written in place instead: when it
//     has more than one name (hard links), or (POSIX) when the new file cannot be given its
//     owner, group or attributes. The complete new text is first written beside it as
//     `path` with UnsavedSuffix appended (under a temporary name, then renamed, so that it
//     is whole whenever it is there), then over the file, flushed, and the copy is removed.
//     A crash in between leaves that copy beside the old, the new or a torn file.
//   - POSIX: a symbolic link is followed along its chain and the file it points to is
//     replaced (or created, for a dangling link), in that file's folder, so the link stays
//     a link. On Linux the new file has no name until it is complete (O_TMPFILE), where the
//     file system allows it, so a killed save leaves nothing behind.
//   - Win32: a replacement that another program's open handle blocks for a moment is tried
//     again for about ReplaceRetryMilliseconds.
// Before it writes, a save removes the temporary files that killed saves of this program
// left in that folder (matched by name, older than StaleTemporaryAge seconds); a failed
// save removes the one it made. Should Win32 report the old file gone while the new one
// cannot be moved into place, the new one is the only copy of the settings: it is kept as
// `path` with UnsavedSuffix appended. No save removes a copy it did not make.
bool ReplaceWholeFile(const char* path, const std::string& contents, FileStamp* written = nullptr,
                      std::string* reason = nullptr);
constexpr char UnsavedSuffix[] = ".unsaved";

// Removes at once, whatever their age, the temporary files that killed saves of the file at
// `path` left behind (POSIX: named after the file). Only for a caller that holds the file's
// lock, as no save of it can run then. Win32: nothing; the names do not tell the file.
void RemoveLeftTemporaries(const char* path);

// A temporary file of a save is at most this old while its save still runs: a minute is far
// longer than writing and flushing the largest settings file takes.
constexpr int StaleTemporaryAge = 60;

// How long a replacement that another handle blocks (Win32 sharing) is tried: 10 tries,
// 100 ms apart, about a second in all, the moment a sync client or a scanner holds the file.
constexpr int ReplaceRetryCount = 10;
constexpr int ReplaceRetryPauseMilliseconds = 100;
constexpr int ReplaceRetryMilliseconds = ReplaceRetryCount * ReplaceRetryPauseMilliseconds;

// An advisory lock between the processes that save one settings file; it makes no file.
//   - POSIX: flock on the settings file itself (the file a symbolic link points to, opened
//     without following a link in its place), or on its folder while the file does not
//     exist. Every save renames a new file into place, so once the lock is had, the path
//     must still name what was locked (or still be missing); else the lock is taken anew. Only
//     those who may read the file (or, for a missing one, the folder) can take it.
//   - Win32: a mutex of the session, named after the case-folded full path.
// Handle is -1 when no lock is held; Busy tells that another process kept it for the
// whole wait, and then a save must not go on.
struct FileLock {
    intptr_t Handle;
    bool Busy;
};

// The longest a save waits for another process's lock before it gives up and fails: a save
// never hangs for a lock, and never writes without one that another process holds. 2 s is
// many saves of a large file.
constexpr int LockWaitMilliseconds = 2000;
constexpr int LockPollMilliseconds = 5;

// Takes the lock of the file at `path`, waiting at most `waitMilliseconds`. Gives a lock
// with Handle -1 at once when nothing can be locked (an empty path, a folder that cannot
// be opened), and after the wait, with Busy set, when another process keeps it.
FileLock AcquireFileLock(const char* path, int waitMilliseconds = LockWaitMilliseconds);

// Releases a lock taken by AcquireFileLock (one with Handle -1 too).
void ReleaseFileLock(FileLock* lock);

// Keeps every library that the process loads by name from then on to the system folder, so
// that a file planted beside the program or in the current folder is never loaded: called
// first thing at start, before anything can load a library. Win32: SetDefaultDllDirectories
// with LOAD_LIBRARY_SEARCH_SYSTEM32, looked up at run time; where the system lacks it,
// SetDllDirectoryW(L""), which at least takes the current folder out of the search. POSIX:
// nothing (the dynamic loader does not search the current folder).
void RestrictLibrarySearch();

// The prefix that makes a name relative to the current directory (".\" on Win32, "./" else).
extern const char CurrentDirectoryPrefix[];

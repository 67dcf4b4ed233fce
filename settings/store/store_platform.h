// The settings store's platform seam: whole-file reads, atomic and in-place replacements,
// file stamps, the save lock between processes, and the ANSI code page's conversions.
//
// One implementation file per platform and subject provides them: store_read_*.cpp (reads
// and stamps), store_replace_*.cpp (replacements and their temporary files),
// store_unsaved_*.cpp (the copy of a save in place), store_access_*.cpp (whether a save could
// write), store_lock_*.cpp and
// store_code_page_*.cpp, each as _posix.cpp and _win32.cpp. Paths and texts are UTF-8;
// no function throws. Only the settings store and the terminal clock, which reads the same
// file, use them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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
// flushed and renamed over the old one in one step, so readers see the old file or the new
// one, never a torn one and never none. A read-only file is left as it is and gives false,
// as does any failure, and so do contents larger than MaxWholeFileBytes, which no load would
// read back; `reason`, when given, then says why in a few words. The new file keeps the old
// one's mode, owner and group and, on Linux, every extended attribute (ACLs and security
// labels among them); on Win32 its attributes, creation time and access list. `written`,
// when given, receives the stamp of the file written (unknown on failure).
//   - Where a new file would lose something, the file is written in place instead: when it
//     has more than one name (hard links), (POSIX) when the new file cannot be given its
//     owner, group or attributes, or (Win32) when the old file has named streams or the new
//     one cannot be given its access list. The complete new text is first written beside it
//     as `path` with UnsavedSuffix appended (under a temporary name, then renamed, so that
//     it is whole whenever it is there), then over the file, flushed, and the copy is
//     removed. A crash in between leaves that copy beside the old, the new or a torn file.
//   - A link is followed to the file it names, which is replaced (or created, for a
//     dangling POSIX link) in that file's own folder, so the link stays a link: POSIX
//     follows the chain of symbolic links; Win32 takes the file's final path, through
//     symbolic links, junctions, subst drives and short names alike. POSIX: a link that
//     another user put in a sticky folder that everyone may write is not followed (the
//     kernel's protected-links rule): the save fails with the reason and creates nothing.
//     On Linux the new file has no name until it is complete (O_TMPFILE), where the file
//     system allows it, so a killed save leaves nothing behind.
//   - Win32: a rename (or a write in place) that another program's open handle blocks for a
//     moment is tried again for ReplaceRetryMilliseconds; then the reason is "another
//     program has the file open". Each file has its temporary names ("tvr", a hash of its
//     identity, nothing or "-1" to "-7", ".tmp"), which only the holder of its lock writes; a
//     name taken by a folder, a read-only or another user's file is passed over, and with no
//     name free the file is written in place through its copy.
// POSIX: before it writes, a save removes the temporary files that killed saves of this
// program left in that folder (matched by name, older than StaleTemporaryAge seconds); a
// failed save removes the one it made. No save removes a copy it did not make.
bool ReplaceWholeFile(const char* path, const std::string& contents, FileStamp* written = nullptr,
                      std::string* reason = nullptr);
constexpr char UnsavedSuffix[] = ".unsaved";

// True when ReplaceWholeFile could write the file at `path` now, as far as can be told
// without writing: a save that finds nothing to change asks this instead, so that it still
// fails where a write would. POSIX: the file at the end of its links is a regular file with
// its owner's write bit that this process may write, or is missing, and its folder is
// writable. Win32: the file is not read-only and opens for writing, or is missing.
bool CanReplaceFile(const char* path);

// The copy that a save in place writes beside the file before it writes over it (see
// ReplaceWholeFile). It carries a trailer (store_unsaved_copy.h) with its own length and
// checksum and the identity, size and time of the file state it was made for, and is used
// only when all of that checks against the file as it is now:
//   - None: there is no copy, or none that this process may trust to be a save's: POSIX,
//     one that is not a regular file (a link among them), has more than one name, or belongs
//     to a user other than this process's and the file's owner, so that nobody can plant
//     settings beside another's file. Such a copy is left alone.
//   - Proven: `contents` holds the text that the interrupted save was writing; the file is
//     the same file and in a state that such a save leaves.
//   - Unproven: a copy of this program's that does not prove itself (empty, cut short, of
//     another file state, larger than a load reads). It is never used; a caller that holds
//     the lock sets it aside (SetUnsavedCopyAside), a reader without it only ignores it.
// Win32: the copy is named after the file's identity (volume serial number and file ID), in
// the folder of its final path, so that every name there of one file finds the same copy.
// `name`, when given, receives the copy's path (for a copy that is not None).
enum class UnsavedCopy { None, Proven, Unproven };
UnsavedCopy ReadUnsavedCopy(const char* path, std::string* contents, std::string* name = nullptr);
// Removes the copy of that name, once the file holds its text.
void RemoveUnsavedCopy(const std::string& name);
// Renames the unproven copy of that name aside, never over another file: its name with
// "-YYYYMMDD-HHMMSS" (local time) appended, and "-2", "-3" and so on should that be taken.
// Gives the new path, or an empty text when it could not be renamed. Only for a caller that
// holds the lock.
std::string SetUnsavedCopyAside(const std::string& name);

// Removes at once, whatever their age, the temporary files that killed saves of the file at
// `path` left behind (their names tell the file). Only for a caller that holds the file's
// lock, as no save of it can run then. Win32: only while the file exists, as the temporary
// of a save that never reached a missing file is the only copy of what it was writing.
void RemoveLeftTemporaries(const char* path);

// A temporary file of a save is at most this old while its save still runs: a minute is far
// longer than writing and flushing the largest settings file takes.
constexpr int StaleTemporaryAge = 60;

// An advisory lock between the processes that save one settings file; it makes no file.
//   - POSIX: flock on the settings file itself (the file a symbolic link points to, opened
//     without following a link in its place), or on its folder while the file does not
//     exist. Every save renames a new file into place, so once the lock is had, the path
//     must still name what was locked (or still be missing); else the lock is taken anew. Only
//     those who may read the file (or, for a missing one, the folder) can take it.
//   - Win32: mutexes named after identities, never after a path: that of the file's folder
//     with its name there, which every link, junction, drive and short name of the path
//     leads to and which a replacement keeps, and, for a file of more than one name (hard
//     links, which saves write in place, so its file ID stays), that of the file itself
//     (volume serial number and file ID), which every name of it shares. Each is taken as
//     the session's own mutex and as the one every session and user shares, where this
//     process may have it (see store_lock_win32.cpp). As on POSIX, once they are had the
//     path must still lead to them, else they are taken anew. A lock name that another
//     program holds with an object other than a mutex is a Refusal.
// Handle is -1 when no lock is held; Busy tells that another process kept it for the
// whole wait, and Refusal (when not null) why the lock cannot be had at all; in either case
// a save must not go on.
struct FileLock {
    intptr_t Handle;
    bool Busy;
    const char* Refusal;
};

// The longest a save waits for another process's lock before it gives up and fails: a save
// never hangs for a lock, and never writes without one that another process holds. Measured
// with benchmarks/lock_wait_probe (writers saving one file, one key a save, each save timed
// with its wait): on 15 cores the slowest save took 47 ms idle, 121 ms under `nproc` busy
// loops and 159 ms under three times as many; 5 s is some thirty times that, for slower
// machines and Wine. The wait is measured on the monotonic clock, so slow polls on a busy
// machine do not stretch it; the lock is tried every LockPollMilliseconds.
constexpr int LockWaitMilliseconds = 5000;
constexpr int LockPollMilliseconds = 5;

// How long a replacement that another handle blocks (Win32: a rename or a write refused by a
// sync client's, a scanner's or an indexer's open handle, or a sharing violation) is tried:
// as long as the lock is waited for, with pauses from 10 ms growing to 200 ms. The clock
// paints a step before it saves it, so the face never waits for these.
constexpr int ReplaceRetryMilliseconds = LockWaitMilliseconds;

// Takes the lock of the file at `path`, waiting at most `waitMilliseconds`. Gives a lock
// with Handle -1 at once when nothing can be locked (an empty path, a folder that cannot
// be opened), and after the wait, with Busy set, when another process keeps it.
FileLock AcquireFileLock(const char* path, int waitMilliseconds = LockWaitMilliseconds);

// Releases a lock taken by AcquireFileLock (one with Handle -1 too).
void ReleaseFileLock(FileLock* lock);

// The ANSI code page: on Win32 the system's (CP_ACP), on POSIX Windows-1252 (its five
// unassigned bytes read as the control characters U+0081, U+008D, U+008F, U+0090 and U+009D,
// as Win32 reads them), unless SelectAnsiCodePage named another.
//
// DecodeAnsi turns its bytes into UTF-8. It gives false when a byte sequence has no
// character (U+FFFD then stands in its place), or when the text would not encode back to the
// same bytes; a save must then not write over the file.
bool DecodeAnsi(const std::string& bytes, std::string* utf8);
// EncodeAnsi turns UTF-8 into the code page's bytes; false when a character has no byte form
// in it (nothing is replaced by a look-alike).
bool EncodeAnsi(const std::string& utf8, std::string* bytes);
// Names the code page that DecodeAnsi and EncodeAnsi use from now on: on POSIX an iconv
// name ("CP1251", "WINDOWS-1253", "SHIFT_JIS"), on Win32 a code page number with or without
// "CP" before it ("CP1251", "932"). False, with nothing changed, when there is no such page.
bool SelectAnsiCodePage(const char* name);

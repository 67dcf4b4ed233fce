// What the Win32 store files share: the file functions on UTF-8 paths, the file that a path
// finally names, the system's reason for an error, and file times.
#pragma once
#include "store_platform.h"
#include "wide_win32.h"
#include <windows.h>
#include <string>

// The file operations below, on UTF-8 paths.
inline DWORD FileAttributes(const char* path) { return GetFileAttributesW(Wide(path).data()); }
inline HANDLE OpenFile(const char* path, DWORD access, DWORD share, DWORD creation, DWORD flags) {
    return CreateFileW(Wide(path).data(), access, share, nullptr, creation, flags, nullptr);
}
inline BOOL MoveFileTo(const char* from, const char* to, DWORD flags) {
    return MoveFileExW(Wide(from).data(), Wide(to).data(), flags);
}
inline BOOL RemoveFile(const char* path) { return DeleteFileW(Wide(path).data()); }

// Puts into `final` (WideUnits long) the path of the file that `path` names once every link
// on the way is resolved (symbolic links, junctions, a subst drive, 8.3 short names, a mapped
// drive as its UNC path), as GetFinalPathNameByHandleW gives it, without its "\\?\" prefix.
// For a file that does not exist, the final path of its folder and its own name; `path`
// itself when neither can be opened. Saves replace this file, in its own folder, so that a
// link stays a link, and lock it, so that every name of one file takes one lock.
void FinalPath(const char* path, wchar_t* final);

// What one file is, whatever names it: the volume serial number and file ID of the file that
// `path` finally names or, while it is missing (or with `entry`), of its folder, with the
// hash of its name case-folded (FoldedPathHash; 0 for the file itself). Links counts the
// file's names (0 for a folder's entry). Known is false when it cannot be opened. The lock,
// the temporary file and the recovery copy are named after it, never after a path.
struct FileIdentity {
    bool Known;
    uint32_t Volume, Links;
    uint64_t Index, Name;
};
FileIdentity IdentityOf(const char* path, bool entry = false);
// The identity as hexadecimal digits into `text`: 8 of the volume, '-', 16 of the file ID
// and, for an entry, '-' and 16 of its name's hash. Gives the end.
constexpr size_t IdentityUnits = 8 + 1 + 16 + 1 + 16 + 1;
wchar_t* IdentityText(const FileIdentity& id, wchar_t* text);
// A 32-bit hash of the identity, for short file names.
uint32_t IdentityHash(const FileIdentity& id);
// Writes `digits` lower-case hexadecimal digits of `value` and a terminator at `out`; gives
// the end. (No wide printf: it would pull a formatter of its own into the program.)
wchar_t* HexDigits(uint64_t value, int digits, wchar_t* out);

// The names of the mutexes that lock the file at `path` in `scope` (L"Global" or L"Local"):
// the first after its folder's identity and its name there (empty when it cannot be told),
// the second, only for a file of more than one name, after the file's own identity.
// "Global\Tavrin-settings-", the identity (no wide strings of the library: they would
// swell the program).
constexpr size_t LockNameUnits = 6 + 1 + 16 + IdentityUnits;
void LockNames(const char* path, const wchar_t* scope, wchar_t names[2][LockNameUnits]);

// ReadFileStamp of a wide path.
FileStamp StampOf(const wchar_t* path);

// ReadWholeFile of at most `limit` bytes.
bool ReadWholeFileUpTo(const char* path, std::string* contents, size_t limit, bool* missing = nullptr,
                       std::string* reason = nullptr);

// A 64-bit FNV-1a hash of a path upper-cased as the file system compares names, so that
// paths that differ only in letter case give one hash.
uint64_t FoldedPathHash(const wchar_t* path);

// The system's text for an error code, without its line end.
std::string SystemReason(DWORD error);

// Fails with `text` as the reason, when the caller asked for one.
inline bool StoreFailure(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
    return false;
}

// FILETIME counts 100 ns steps.
constexpr uint64_t FileTimeTicksPerSecond = 10000000;

inline uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// Opens a file or folder only to ask about it, through any handle's sharing.
inline HANDLE OpenToAsk(const char* path) {
    return OpenFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS);
}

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

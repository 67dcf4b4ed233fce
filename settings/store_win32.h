// What the Win32 store files share: the file functions on UTF-8 paths, the system's reason
// for an error, and file times.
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

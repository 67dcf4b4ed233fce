// The save lock between processes on Win32: a session mutex named after the file.
#include "store_win32.h"
#include <cstdio>
#include <vector>

// The name of the session mutex that locks the file at `path`: its full path, upper-cased
// as the file system compares names, and hashed (64-bit FNV-1a), as a mutex name holds no
// backslash and at most MAX_PATH characters.
static std::string LockName(const char* path) {
    const Wide wide(path);
    std::vector<wchar_t> full(32768), upper(2 * 32768);
    const DWORD n = GetFullPathNameW(wide.data(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    const wchar_t* chosen = n > 0 && n < full.size() ? full.data() : wide.data();
    const int m = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, chosen, -1, upper.data(), static_cast<int>(upper.size()));
    const std::string name = Utf8(m > 0 ? upper.data() : chosen);
    uint64_t hash = 14695981039346656037ull;
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char text[64];
    std::snprintf(text, sizeof text, "Local\\Tavrin-settings-%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A mutex leaves no file behind, follows no link and needs no folder it may write; one whose
// owner died (WAIT_ABANDONED) is simply had, as every save leaves a whole file.
FileLock AcquireFileLock(const char* path, int waitMilliseconds) {
    FileLock lock = {-1, false};
    if (!path || path[0] == '\0') return lock;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, Wide(LockName(path).c_str()).data());
    if (!mutex) return lock;
    const DWORD result = WaitForSingleObject(mutex, static_cast<DWORD>(waitMilliseconds));
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
        lock.Handle = reinterpret_cast<intptr_t>(mutex);
        return lock;
    }
    CloseHandle(mutex);
    lock.Busy = result == WAIT_TIMEOUT;
    return lock;
}

void ReleaseFileLock(FileLock* lock) {
    if (lock->Handle == -1) return;
    HANDLE mutex = reinterpret_cast<HANDLE>(lock->Handle);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    lock->Handle = -1;
}

// The save lock between processes on Win32: a mutex named after the file's final path.
#include "store_win32.h"
#include <sddl.h>
#include <cwchar>

// "Global\\Tavrin-settings-", 16 hexadecimal digits, the terminator.
constexpr size_t LockNameUnits = 6 + 1 + 16 + 16 + 1;

// The name of the mutex that locks the file at `path`: the hash of its case-folded final
// path (so that every name of one file gives one lock), as a mutex name holds no backslash
// and at most MAX_PATH characters. `scope` is L"Global" or L"Local".
static void LockName(const char* path, const wchar_t* scope, wchar_t name[LockNameUnits]) {
    wchar_t final[WideUnits];
    FinalPath(path, final);
    std::wcscpy(name, scope);
    std::wcscat(name, L"\\Tavrin-settings-");
    wchar_t* digits = name + std::wcslen(name);
    const uint64_t hash = FoldedPathHash(final);
    for (int i = 0; i < 16; ++i) digits[i] = L"0123456789abcdef"[(hash >> (60 - 4 * i)) & 15];
    digits[16] = L'\0';
}

// What a process needs of the mutex: to wait for it and release it.
constexpr DWORD MutexAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// Opens (or creates) the mutex that every session and every user shares, so that two users
// saving one file meet at one lock; its access list lets every signed-in user wait for it
// and release it (SYNCHRONIZE and MUTEX_MODIFY_STATE), which is all that anyone needs of it.
// Where a global name is refused (creating one from a session other than the services' needs
// SeCreateGlobalPrivilege), the session's own mutex instead: then only the processes of one
// session share the lock.
static HANDLE OpenLockMutex(const char* path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES everyone = {sizeof everyone, nullptr, FALSE};
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x100001;;;AU)",
                                                             SDDL_REVISION_1, &descriptor, nullptr))
        everyone.lpSecurityDescriptor = descriptor;
    wchar_t name[LockNameUnits];
    LockName(path, L"Global", name);
    HANDLE mutex = CreateMutexExW(&everyone, name, 0, MutexAccess);
    if (!mutex && GetLastError() == ERROR_ACCESS_DENIED) {
        LockName(path, L"Local", name);
        mutex = CreateMutexExW(&everyone, name, 0, MutexAccess);
    }
    if (descriptor) LocalFree(descriptor);
    return mutex;
}

// A mutex leaves no file behind and needs no folder it may write; one whose owner died
// (WAIT_ABANDONED) is simply had, as every save leaves a whole file.
FileLock AcquireFileLock(const char* path, int waitMilliseconds) {
    FileLock lock = {-1, false, nullptr};
    if (!path || path[0] == '\0') return lock;
    HANDLE mutex = OpenLockMutex(path);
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

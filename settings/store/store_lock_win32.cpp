// The save lock between processes on Win32: mutexes named after the file's identities.
#include "store_win32.h"
#include <sddl.h>
#include <cwchar>

// One lock name: `scope`, "\Tavrin-settings-" and the identity; empty for an unknown one.
static void LockName(const wchar_t* scope, const FileIdentity& id, wchar_t name[LockNameUnits]) {
    name[0] = L'\0';
    if (!id.Known) return;
    std::wcscpy(name, scope);
    std::wcscat(name, L"\\Tavrin-settings-");
    IdentityText(id, name + std::wcslen(name));
}

void LockNames(const char* path, const wchar_t* scope, wchar_t names[2][LockNameUnits]) {
    const FileIdentity entry = IdentityOf(path, true), file = IdentityOf(path);
    LockName(scope, entry, names[0]);
    LockName(scope, file.Known && file.Name == 0 && file.Links > 1 ? file : FileIdentity{}, names[1]);
}

// The lock names of every session, from the session's own: the same identities under
// "Global" in place of "Local", so that the file's identities are asked for once.
static void GlobalNamesOf(const wchar_t local[2][LockNameUnits], wchar_t global[2][LockNameUnits]) {
    constexpr size_t LocalScopeUnits = 5;  // "Local"
    for (int n = 0; n < 2; ++n) {
        global[n][0] = L'\0';
        if (local[n][0] == L'\0') continue;
        std::wcscpy(global[n], L"Global");
        std::wcscat(global[n], local[n] + LocalScopeUnits);
    }
}

// What a process needs of the mutex: to wait for it and release it.
constexpr DWORD MutexAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// The refusal when the lock's name is held by an object that is not a mutex.
constexpr char NotAMutex[] = "another program holds the name of its lock with an object that is not a lock";

// Opens (or creates) the mutex of `name`, which every signed-in user may wait for and
// release (SYNCHRONIZE and MUTEX_MODIFY_STATE), all that anyone needs of it. Null, with
// *refusal set, when another kind of object holds the name.
static HANDLE OpenMutexNamed(const wchar_t* name, const char** refusal) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES everyone = {sizeof everyone, nullptr, FALSE};
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;0x100001;;;AU)", SDDL_REVISION_1, &descriptor,
                                                             nullptr))
        everyone.lpSecurityDescriptor = descriptor;
    HANDLE mutex = CreateMutexExW(&everyone, name, 0, MutexAccess);
    if (!mutex && GetLastError() == ERROR_INVALID_HANDLE) *refusal = NotAMutex;
    if (descriptor) LocalFree(descriptor);
    return mutex;
}

// The mutexes of one lock, in the order they are taken: for each name, the session's own,
// then the one of every session. Null where there is none.
constexpr int LockMutexes = 4;
struct HeldMutexes {
    HANDLE Mutex[LockMutexes];
    bool Held[LockMutexes];
};

static void DropAll(HeldMutexes* m) {
    for (int i = LockMutexes - 1; i >= 0; --i) {
        if (m->Held[i]) ReleaseMutex(m->Mutex[i]);
        if (m->Mutex[i]) CloseHandle(m->Mutex[i]);
        m->Mutex[i] = nullptr, m->Held[i] = false;
    }
}

// Opens the mutexes of `local` and `global` names; false, with *refusal set, when a name is
// held by another kind of object.
static bool OpenAll(const wchar_t local[2][LockNameUnits], const wchar_t global[2][LockNameUnits], HeldMutexes* m,
                    const char** refusal) {
    for (int n = 0; n < 2; ++n) {
        if (local[n][0] == L'\0') continue;
        m->Mutex[2 * n] = OpenMutexNamed(local[n], refusal);
        m->Mutex[2 * n + 1] = OpenMutexNamed(global[n], refusal);  // null where it is refused
        if (*refusal) return false;
    }
    return true;
}

// Waits for each mutex in turn until `deadline` (GetTickCount64); one whose owner died
// (WAIT_ABANDONED) is simply had, as every save leaves a whole file or a copy that proves
// itself. Gives WAIT_OBJECT_0 when all are had, else what the wait gave.
static DWORD TakeAll(HeldMutexes* m, ULONGLONG deadline) {
    for (int i = 0; i < LockMutexes; ++i) {
        if (!m->Mutex[i]) continue;
        const ULONGLONG now = GetTickCount64();
        const DWORD result = WaitForSingleObject(m->Mutex[i], now < deadline ? static_cast<DWORD>(deadline - now) : 0);
        if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) return result;
        m->Held[i] = true;
    }
    return WAIT_OBJECT_0;
}

// How often the lock is taken anew because the path came to lead to other names while it was
// waited for (the file gained or lost a name, or a link was changed).
constexpr int LockAttempts = 64;

// A mutex leaves no file behind and needs no folder it may write. Every process takes the
// mutexes in one order: two processes of one session always meet at a session's own one, two
// that both may have the global ones meet there too (creating one from a session other than
// the services' needs SeCreateGlobalPrivilege, opening one does not), and none waits for a
// mutex while holding one that another waits for first.
FileLock AcquireFileLock(const char* path, int waitMilliseconds) {
    FileLock lock = {-1, false, nullptr};
    if (!path || path[0] == '\0') return lock;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(waitMilliseconds);
    for (int attempt = 0; attempt < LockAttempts; ++attempt) {
        wchar_t local[2][LockNameUnits], global[2][LockNameUnits], again[2][LockNameUnits];
        LockNames(path, L"Local", local);
        GlobalNamesOf(local, global);
        if (local[0][0] == L'\0') return lock;  // nothing to lock: the save finds out what is wrong
        HeldMutexes* m = static_cast<HeldMutexes*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(HeldMutexes)));
        if (!m) return lock;
        DWORD result = WAIT_FAILED;
        if (OpenAll(local, global, m, &lock.Refusal) && m->Mutex[0]) result = TakeAll(m, deadline);
        if (result == WAIT_OBJECT_0) LockNames(path, L"Local", again);
        if (result == WAIT_OBJECT_0 && std::wcscmp(again[0], local[0]) == 0 && std::wcscmp(again[1], local[1]) == 0) {
            lock.Handle = reinterpret_cast<intptr_t>(m);
            return lock;
        }
        DropAll(m);
        HeapFree(GetProcessHeap(), 0, m);
        if (result != WAIT_OBJECT_0) {
            lock.Busy = result == WAIT_TIMEOUT;
            return lock;
        }
    }
    lock.Busy = true;
    return lock;
}

void ReleaseFileLock(FileLock* lock) {
    if (lock->Handle == -1) return;
    HeldMutexes* m = reinterpret_cast<HeldMutexes*>(lock->Handle);
    DropAll(m);
    HeapFree(GetProcessHeap(), 0, m);
    lock->Handle = -1;
}

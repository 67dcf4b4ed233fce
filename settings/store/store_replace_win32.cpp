// Replacements of a whole file on Win32: a temporary file moved over the old one in one
// rename, or the file written over in place when a new file would lose something of it.
#include "store_win32.h"
#include "store_unsaved_copy.h"
#include <cstring>
#include <cwchar>

// The errors of a replacement that another handle blocks for a while: a file held open
// without delete (or write) sharing by a sync client, a virus scanner, an indexer or an editor.
static bool IsSharingError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

static DWORD LastErrorUnless(BOOL ok) { return ok ? ERROR_SUCCESS : GetLastError(); }

// Runs `attempt` on `context` until it gives anything but a sharing error, for at most
// ReplaceRetryMilliseconds, pausing 10 ms, then twice as long each time, at most 200 ms. A
// sharing error that outlasts the wait comes back as ERROR_SHARING_VIOLATION, whose reason
// says that another program has the file open.
static DWORD Retried(DWORD (*attempt)(void*), void* context) {
    const ULONGLONG deadline = GetTickCount64() + ReplaceRetryMilliseconds;
    for (DWORD pause = 10;; pause = pause < 100 ? 2 * pause : 200) {
        const DWORD error = attempt(context);
        if (!IsSharingError(error)) return error;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return ERROR_SHARING_VIOLATION;
        Sleep(static_cast<DWORD>(deadline - now < pause ? deadline - now : pause));
    }
}

// The paths of a save: the file's final path, its temporary file (once chosen), and the copy
// that guards a write in place, both named after the file's identity in the file's folder.
struct SavePaths {
    wchar_t Target[WideUnits], Temp[WideUnits], Copy[WideUnits];
    size_t Folder;  // the length of Target's folder, its separator included
    uint32_t Hash;  // IdentityHash of the file
};

// How many names a temporary file tries: "tvr", eight hexadecimal digits of the identity's
// hash, then nothing or "-1" to "-7", ".tmp".
constexpr int TemporaryNames = 8;

// Writes into `out` the folder of `p` and "tvr", the hash's digits and `tail`.
static void NameInFolder(const SavePaths& p, const wchar_t* tail, wchar_t* out) {
    std::wmemcpy(out, p.Target, p.Folder);
    std::wcscpy(out + p.Folder, L"tvr");
    std::wcscpy(HexDigits(p.Hash, 8, out + p.Folder + 3), tail);
}

// The tail of the temporary file's name number `n`: ".tmp", or "-n.tmp" from 1 on.
static void TemporaryTail(int n, wchar_t tail[8]) {
    std::wcscpy(tail, L"-0.tmp");
    tail[1] = static_cast<wchar_t>(L'0' + n);
    if (n == 0) std::wcscpy(tail, L".tmp");
}

// Fills the paths of a save; false for a path too long for them.
static bool NameTemporaries(const char* path, SavePaths* p) {
    FinalPath(path, p->Target);
    const wchar_t* slash = std::wcsrchr(p->Target, L'\\');
    if (const wchar_t* forward = std::wcsrchr(p->Target, L'/'); forward > slash) slash = forward;
    p->Folder = slash ? static_cast<size_t>(slash - p->Target + 1) : 0;
    if (p->Folder + 24 >= MAX_PATH) return false;
    p->Hash = IdentityHash(IdentityOf(path));
    NameInFolder(*p, L".unsaved", p->Copy);
    p->Temp[0] = L'\0';
    return true;
}

// Chooses the temporary file's name: the first of its names that is free, or holds a file
// that can be removed (one a killed save left; only a holder of the lock writes these). A
// name taken by a folder, a read-only file or another user's file is passed over. False when
// every name is taken so.
static bool ChooseTemporary(SavePaths* p) {
    for (int n = 0; n < TemporaryNames; ++n) {
        wchar_t tail[8];
        TemporaryTail(n, tail);
        NameInFolder(*p, tail, p->Temp);
        const DWORD attributes = GetFileAttributesW(p->Temp);
        if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_FILE_NOT_FOUND) return true;
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) &&
            DeleteFileW(p->Temp))
            return true;
    }
    p->Temp[0] = L'\0';
    return false;
}

// The number of names (hard links) the file has and whether it has a named (alternate)
// data stream, which a new file would not have.
static bool HasMoreThanItsData(const wchar_t* path) {
    HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    const bool linked = h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info) && info.nNumberOfLinks > 1;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (linked) return true;
    WIN32_FIND_STREAM_DATA stream;
    HANDLE search = FindFirstStreamW(path, FindStreamInfoStandard, &stream, 0);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool named = false;
    do named = std::wcscmp(stream.cStreamName, L"::$DATA") != 0;
    while (!named && FindNextStreamW(search, &stream));
    FindClose(search);
    return named;
}

// The file's access list (DACL) as a self-relative security descriptor, in a buffer of the
// size the system asks for (freed with HeapFree); null when the file system keeps none or it
// cannot be read.
static PSECURITY_DESCRIPTOR AccessList(const wchar_t* path, DWORD* size) {
    *size = 0;
    GetFileSecurityW(path, DACL_SECURITY_INFORMATION, nullptr, 0, size);
    void* descriptor = *size ? HeapAlloc(GetProcessHeap(), 0, *size) : nullptr;
    if (descriptor && GetFileSecurityW(path, DACL_SECURITY_INFORMATION, descriptor, *size, size)) return descriptor;
    if (descriptor) HeapFree(GetProcessHeap(), 0, descriptor);
    return nullptr;
}

// Gives the new file the old one's access list where it differs from the one the new file
// got from its folder (an access list of its own); a list that is the same is left as the
// folder gave it, so it keeps following the folder. False when it cannot be given.
static bool KeepAccessList(const SavePaths& p) {
    DWORD size, freshSize;
    PSECURITY_DESCRIPTOR kept = AccessList(p.Target, &size);
    if (!kept) return true;
    PSECURITY_DESCRIPTOR fresh = AccessList(p.Temp, &freshSize);
    const bool same = fresh && freshSize == size && std::memcmp(kept, fresh, size) == 0;
    const bool ok = same || SetFileSecurityW(p.Temp, DACL_SECURITY_INFORMATION, kept);
    if (fresh) HeapFree(GetProcessHeap(), 0, fresh);
    HeapFree(GetProcessHeap(), 0, kept);
    return ok;
}

// The attributes of the old file that a new one carries too.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Writes all of `data` at the handle's position; a short write is a full disk.
static DWORD WriteAll(HANDLE h, const std::string& data) {
    DWORD written = 0;
    if (!data.empty() && !WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr))
        return GetLastError();
    return written == data.size() ? ERROR_SUCCESS : ERROR_DISK_FULL;
}

// Writes the contents (and a recovery copy's trailer) at the start of an open file, cuts it
// there and flushes it; with `old`, it gets that file's creation time.
static DWORD WriteAndFlush(HANDLE h, const std::string& contents, const std::string* trailer,
                           const WIN32_FILE_ATTRIBUTE_DATA* old) {
    DWORD error = WriteAll(h, contents);
    if (error == ERROR_SUCCESS && trailer) error = WriteAll(h, *trailer);
    if (error != ERROR_SUCCESS) return error;
    if (old && !SetFileTime(h, &old->ftCreationTime, nullptr, nullptr)) return GetLastError();
    return LastErrorUnless(SetEndOfFile(h) && FlushFileBuffers(h));
}

// A file to open for writing, and the handle once it is open.
struct OpenWrite {
    const wchar_t* Path;
    bool InPlace;
    HANDLE Handle;
};

static DWORD TryOpenWrite(void* context) {
    OpenWrite* o = static_cast<OpenWrite*>(context);
    o->Handle = CreateFileW(o->Path, GENERIC_WRITE, o->InPlace ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0,
                            nullptr, o->InPlace ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return o->Handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
}

// Writes a whole file: a new one (`inPlace` false: the temporary file or a copy, with `old`'s
// creation time and attributes) or, in place, the file itself, whose open is tried again
// while another handle blocks it. *touched tells whether the file was opened.
static DWORD WriteFileAt(const wchar_t* path, const std::string& contents, bool inPlace,
                         const WIN32_FILE_ATTRIBUTE_DATA* old, const std::string* trailer = nullptr,
                         bool* touched = nullptr) {
    OpenWrite open = {path, inPlace, INVALID_HANDLE_VALUE};
    DWORD error = inPlace ? Retried(TryOpenWrite, &open) : TryOpenWrite(&open);
    HANDLE h = open.Handle;
    if (touched) *touched = h != INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) return error;
    error = WriteAndFlush(h, contents, trailer, old);
    if (!CloseHandle(h) && error == ERROR_SUCCESS) error = GetLastError();
    if (error == ERROR_SUCCESS && old && (old->dwFileAttributes & KeptAttributes))
        error = LastErrorUnless(SetFileAttributesW(path, old->dwFileAttributes & KeptAttributes));
    return error;
}

// How long a rename is tried that is refused although every handle on the target shares
// deletion, before the file is written in place instead: Windows renames over such a file,
// but Wine refuses while any handle is open on it, and a reader in a tight loop keeps one
// open nearly all the time. Such handles share writing too, so they do not block a write in
// place. MoveOver then gives ERROR_RETRY.
constexpr int RenameRetryMilliseconds = 150;

// Moves the written temporary file over the target in one rename, which other processes see
// as the old file or the new, never as none, trying again while another handle blocks it.
// The target is first opened for deletion, as a rename over it needs: Windows refuses to
// rename over a file that another handle holds without delete sharing, and so does this
// check under Wine, whose rename would not wait for that handle.
struct Move {
    const SavePaths* Paths;
    bool Exists;
    ULONGLONG Start;
};

static DWORD TryMove(void* context) {
    const Move* m = static_cast<const Move*>(context);
    DWORD error = ERROR_SUCCESS;
    if (m->Exists) {
        HANDLE h = CreateFileW(m->Paths->Target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) error = GetLastError();
        else CloseHandle(h);
    }
    if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return error;
    error = LastErrorUnless(MoveFileExW(m->Paths->Temp, m->Paths->Target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    const bool yield = m->Exists && IsSharingError(error) && GetTickCount64() - m->Start >= RenameRetryMilliseconds;
    return yield ? static_cast<DWORD>(ERROR_RETRY) : error;
}

static DWORD MoveOver(const SavePaths& p, bool exists) {
    Move move = {&p, exists, GetTickCount64()};
    return Retried(TryMove, &move);
}

// The trailer of a recovery copy of `contents` for the file as it is now.
static std::string CopyTrailer(const SavePaths& p, const std::string& contents) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return UnsavedTrailer(contents, StampOf(p.Target), static_cast<int64_t>(Ticks(now)));
}

// Writes the contents over the file itself, which keeps its every name, stream, attribute
// and access list: first the copy beside it (the text and the trailer that proves it),
// written and flushed and moved to its name with the move written through, or written at
// its name when no temporary name is free; then over the file, flushed, and the copy goes.
// A failure while the file is written over keeps the copy.
static DWORD WriteInPlace(SavePaths* p, const std::string& contents) {
    const std::string trailer = CopyTrailer(*p, contents);
    DWORD error;
    if (ChooseTemporary(p)) {
        error = WriteFileAt(p->Temp, contents, false, nullptr, &trailer);
        if (error == ERROR_SUCCESS)
            error = LastErrorUnless(MoveFileExW(p->Temp, p->Copy, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
        if (error != ERROR_SUCCESS) DeleteFileW(p->Temp);
    } else {
        error = WriteFileAt(p->Copy, contents, false, nullptr, &trailer);
        if (error != ERROR_SUCCESS) DeleteFileW(p->Copy);  // this save's, and never whole
    }
    if (error != ERROR_SUCCESS) return error;
    bool touched = false;
    error = WriteFileAt(p->Target, contents, true, nullptr, nullptr, &touched);
    if (error == ERROR_SUCCESS || !touched) DeleteFileW(p->Copy);
    return error;
}

// Writes the temporary file with the old file's creation time, attributes and access list,
// and moves it over the old file; or writes in place where the new file cannot have all of
// them, where no temporary name is free, or where handles that share deletion keep refusing
// the rename (see RenameRetryMilliseconds).
// *stamp receives the new file's stamp (unknown when it was written in place).
static DWORD Replace(SavePaths* p, const std::string& contents, const WIN32_FILE_ATTRIBUTE_DATA* old,
                     FileStamp* stamp) {
    if (!ChooseTemporary(p)) return old ? WriteInPlace(p, contents) : WriteFileAt(p->Target, contents, false, nullptr);
    DWORD error = WriteFileAt(p->Temp, contents, false, old);
    if (error == ERROR_SUCCESS && old && !KeepAccessList(*p)) {
        DeleteFileW(p->Temp);
        return WriteInPlace(p, contents);
    }
    // The stamp before the rename, which keeps it: after it another save may come.
    if (error == ERROR_SUCCESS) *stamp = StampOf(p->Temp);
    if (error == ERROR_SUCCESS) error = MoveOver(*p, old != nullptr);
    if (error != ERROR_SUCCESS) {
        DeleteFileW(p->Temp);
        *stamp = FileStamp{};
    }
    if (error == ERROR_RETRY) error = WriteInPlace(p, contents);
    return error;
}

bool ReplaceWholeFile(const char* path, const std::string& contents, FileStamp* written, std::string* reason) {
    if (written) *written = FileStamp{};
    if (contents.size() > MaxWholeFileBytes) return StoreFailure(reason, "would be larger than 64 MB");
    if (!path || path[0] == '\0') return StoreFailure(reason, "no file name could be formed");
    SavePaths p;
    if (!NameTemporaries(path, &p)) return StoreFailure(reason, "its path is too long");
    WIN32_FILE_ATTRIBUTE_DATA old;
    const bool exists = GetFileAttributesExW(p.Target, GetFileExInfoStandard, &old) != 0;
    DWORD error = exists ? ERROR_SUCCESS : GetLastError();
    if (!exists && error != ERROR_FILE_NOT_FOUND) return StoreFailure(reason, SystemReason(error));
    if (exists && (old.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return StoreFailure(reason, "is a folder");
    if (exists && (old.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) return StoreFailure(reason, "the file is read-only");
    FileStamp stamp{};
    const bool inPlace = exists && HasMoreThanItsData(p.Target);
    error = inPlace ? WriteInPlace(&p, contents) : Replace(&p, contents, exists ? &old : nullptr, &stamp);
    if (error != ERROR_SUCCESS) return StoreFailure(reason, SystemReason(error));
    // Written in place, the file keeps its identity, and its lock is held.
    if (written) *written = stamp.Known ? stamp : StampOf(p.Target);
    return true;
}

void RemoveLeftTemporaries(const char* path) {
    SavePaths p;
    if (!path || path[0] == '\0' || !NameTemporaries(path, &p) || GetFileAttributesW(p.Target) == INVALID_FILE_ATTRIBUTES)
        return;
    for (int n = 0; n < TemporaryNames; ++n) {
        wchar_t tail[8];
        TemporaryTail(n, tail);
        NameInFolder(p, tail, p.Temp);
        const DWORD attributes = GetFileAttributesW(p.Temp);
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(p.Temp);
    }
}

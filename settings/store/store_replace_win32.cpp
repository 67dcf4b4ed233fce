// Replacements of a whole file on Win32: a temporary file moved over the old one in one
// rename, or the file written over in place when a new file would lose something of it.
#include "store_win32.h"
#include <cstring>
#include <cwchar>

// The errors of a replacement that another handle blocks for a while: a file held open
// without delete (or write) sharing by a sync client, a virus scanner or an editor.
static bool IsSharingError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

static DWORD LastErrorUnless(BOOL ok) { return ok ? ERROR_SUCCESS : GetLastError(); }

// The three paths of a save: the file's final path, its temporary file and the copy that
// guards a write in place.
struct SavePaths {
    wchar_t Target[WideUnits], Temp[WideUnits], Copy[WideUnits];
};

// The temporary file of saves of the target: "tvr", eight hexadecimal digits of the hash of
// its case-folded final path, ".tmp", in its folder. Only a save that holds the file's lock
// writes it, so one name per file is enough, and a save killed while it writes leaves a file
// that the next save of that file writes over or removes. False for a path too long for it.
static bool NameTemporaries(const char* path, SavePaths* p) {
    FinalPath(path, p->Target);
    const size_t n = std::wcslen(p->Target);
    const wchar_t* slash = std::wcsrchr(p->Target, L'\\');
    if (const wchar_t* forward = std::wcsrchr(p->Target, L'/'); forward > slash) slash = forward;
    const size_t folder = slash ? static_cast<size_t>(slash - p->Target + 1) : 0;
    if (folder + 16 >= MAX_PATH || n + 9 >= WideUnits) return false;
    std::wmemcpy(p->Temp, p->Target, folder);
    wchar_t* name = p->Temp + folder;
    const uint32_t hash = static_cast<uint32_t>(FoldedPathHash(p->Target));
    std::wcscpy(name, L"tvr");
    for (int i = 0; i < 8; ++i) name[3 + i] = L"0123456789abcdef"[(hash >> (28 - 4 * i)) & 15];
    std::wcscpy(name + 11, L".tmp");
    std::wcscpy(p->Copy, p->Target);
    for (const char* c = UnsavedSuffix; *c; ++c) p->Copy[n + (c - UnsavedSuffix)] = static_cast<wchar_t>(*c);
    p->Copy[n + sizeof UnsavedSuffix - 1] = L'\0';
    return true;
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

// The largest access list a replacement carries over; a file with a longer one is written
// in place. A file's list of a few entries takes about a hundred bytes.
constexpr DWORD AccessListBytes = 4096;

// The file's access list (DACL) as a self-relative security descriptor: its size, 0 when the
// file system keeps none, or more than AccessListBytes when it does not fit.
static DWORD AccessList(const wchar_t* path, SECURITY_DESCRIPTOR_RELATIVE* descriptor) {
    DWORD size = 0;
    if (GetFileSecurityW(path, DACL_SECURITY_INFORMATION, descriptor, AccessListBytes, &size)) return size;
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? AccessListBytes + 1 : 0;
}

// Gives the new file the old one's access list where it differs from the one the new file
// got from its folder (an access list of its own); a list that is the same is left as the
// folder gave it, so it keeps following the folder. False when it cannot be given.
static bool KeepAccessList(const SavePaths& p) {
    SECURITY_DESCRIPTOR_RELATIVE kept[AccessListBytes / sizeof(SECURITY_DESCRIPTOR_RELATIVE)],
        fresh[AccessListBytes / sizeof(SECURITY_DESCRIPTOR_RELATIVE)];
    const DWORD size = AccessList(p.Target, kept);
    if (size == 0) return true;
    if (size > AccessListBytes) return false;
    if (AccessList(p.Temp, fresh) == size && std::memcmp(kept, fresh, size) == 0) return true;
    return SetFileSecurityW(p.Temp, DACL_SECURITY_INFORMATION, kept) != 0;
}

// The attributes of the old file that a new one carries too.
constexpr DWORD KeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Writes the contents at the start of an open file, cuts it there and flushes it; with
// `old`, it gets that file's creation time.
static DWORD WriteAndFlush(HANDLE h, const std::string& contents, const WIN32_FILE_ATTRIBUTE_DATA* old) {
    DWORD written = 0;
    if (!contents.empty() && !WriteFile(h, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr))
        return GetLastError();
    if (written != contents.size()) return ERROR_WRITE_FAULT;
    if (old && !SetFileTime(h, &old->ftCreationTime, nullptr, nullptr)) return GetLastError();
    return LastErrorUnless(SetEndOfFile(h) && FlushFileBuffers(h));
}

// Opens a file to write it, trying again while another handle blocks it (with `retry`); the
// handle, or INVALID_HANDLE_VALUE with the error in *error.
static HANDLE OpenToWrite(const wchar_t* path, DWORD creation, bool retry, DWORD* error) {
    for (int attempt = 1;; ++attempt) {
        HANDLE h = CreateFileW(path, GENERIC_WRITE, creation == OPEN_EXISTING ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0,
                               nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
        *error = h == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if (*error == ERROR_SUCCESS || !retry || !IsSharingError(*error) || attempt >= ReplaceRetryCount) return h;
        Sleep(ReplaceRetryPauseMilliseconds);
    }
}

// Writes a whole file: the temporary one (anew, with `old`'s creation time and attributes)
// or, in place, the file itself. *touched tells whether the file was opened.
static DWORD WriteFileAt(const wchar_t* path, const std::string& contents, bool inPlace,
                         const WIN32_FILE_ATTRIBUTE_DATA* old, bool* touched = nullptr) {
    DWORD error;
    if (!inPlace) DeleteFileW(path);  // a killed save's, which may be hidden: CREATE_ALWAYS would refuse it
    HANDLE h = OpenToWrite(path, inPlace ? OPEN_EXISTING : CREATE_ALWAYS, inPlace, &error);
    if (touched) *touched = h != INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) return error;
    error = WriteAndFlush(h, contents, old);
    if (!CloseHandle(h) && error == ERROR_SUCCESS) error = GetLastError();
    if (error == ERROR_SUCCESS && old && (old->dwFileAttributes & KeptAttributes))
        error = LastErrorUnless(SetFileAttributesW(path, old->dwFileAttributes & KeptAttributes));
    return error;
}

// Moves the written temporary file over the target in one rename, which other processes see
// as the old file or the new, never as none, trying again while another handle blocks it.
// The target is first opened for deletion, as a rename over it needs: Windows refuses to
// rename over a file that another handle holds without delete sharing, and so does this
// check under Wine, whose rename would not wait for that handle.
static DWORD MoveOver(const SavePaths& p, bool exists) {
    for (int attempt = 1;; ++attempt) {
        DWORD error = ERROR_SUCCESS;
        if (exists) {
            HANDLE h = CreateFileW(p.Target, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h == INVALID_HANDLE_VALUE) error = GetLastError();
            else CloseHandle(h);
        }
        if (error == ERROR_SUCCESS || error == ERROR_FILE_NOT_FOUND)
            error = LastErrorUnless(MoveFileExW(p.Temp, p.Target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
        if (error == ERROR_SUCCESS || !IsSharingError(error) || attempt >= ReplaceRetryCount) return error;
        Sleep(ReplaceRetryPauseMilliseconds);
    }
}

// Writes the contents over the file itself, which keeps its every name, stream, attribute
// and access list: first the complete text into the copy beside it (through the temporary
// file, so that the copy is whole whenever it is there), then over the file, flushed, and
// the copy goes. A file that another handle keeps from being written is tried again as a
// replacement is. A failure while the file is written over keeps the copy.
static DWORD WriteInPlace(const SavePaths& p, const std::string& contents) {
    DWORD error = WriteFileAt(p.Temp, contents, false, nullptr);
    if (error == ERROR_SUCCESS) error = LastErrorUnless(MoveFileExW(p.Temp, p.Copy, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    if (error != ERROR_SUCCESS) {
        DeleteFileW(p.Temp);
        return error;
    }
    bool touched = false;
    error = WriteFileAt(p.Target, contents, true, nullptr, &touched);
    if (error == ERROR_SUCCESS || !touched) DeleteFileW(p.Copy);
    return error;
}

// Writes the temporary file with the old file's creation time, attributes and access list,
// and moves it over the old file; or writes in place where the new file cannot have all of
// them.
static DWORD Replace(const SavePaths& p, const std::string& contents, const WIN32_FILE_ATTRIBUTE_DATA* old) {
    DWORD error = WriteFileAt(p.Temp, contents, false, old);
    if (error == ERROR_SUCCESS && old && !KeepAccessList(p)) {
        DeleteFileW(p.Temp);
        return WriteInPlace(p, contents);
    }
    if (error == ERROR_SUCCESS) error = MoveOver(p, old != nullptr);
    if (error != ERROR_SUCCESS) DeleteFileW(p.Temp);
    return error;
}

bool ReplaceWholeFile(const char* path, const std::string& contents, FileStamp* written, std::string* reason) {
    if (written) *written = FileStamp{};
    if (contents.size() > MaxWholeFileBytes) return StoreFailure(reason, "would be larger than 64 MB");
    if (path[0] == '\0') return StoreFailure(reason, "no file name could be formed");
    SavePaths p;
    if (!NameTemporaries(path, &p)) return StoreFailure(reason, "its path is too long");
    WIN32_FILE_ATTRIBUTE_DATA old;
    const bool exists = GetFileAttributesExW(p.Target, GetFileExInfoStandard, &old) != 0;
    DWORD error = exists ? ERROR_SUCCESS : GetLastError();
    if (!exists && error != ERROR_FILE_NOT_FOUND) return StoreFailure(reason, SystemReason(error));
    if (exists && (old.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return StoreFailure(reason, "is a folder");
    if (exists && (old.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) return StoreFailure(reason, "the file is read-only");
    error = exists && HasMoreThanItsData(p.Target) ? WriteInPlace(p, contents) : Replace(p, contents, exists ? &old : nullptr);
    if (error != ERROR_SUCCESS) return StoreFailure(reason, SystemReason(error));
    // The file's lock is held, so no other save can have come between.
    if (written) *written = ReadFileStamp(path);
    return true;
}

void RemoveLeftTemporaries(const char* path) {
    SavePaths p;
    if (path && path[0] != '\0' && NameTemporaries(path, &p) && GetFileAttributesW(p.Target) != INVALID_FILE_ATTRIBUTES)
        DeleteFileW(p.Temp);
}

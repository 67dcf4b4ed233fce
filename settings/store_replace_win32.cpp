// Replacements of a whole file on Win32: a temporary file put in place with ReplaceFileW, or
// the file written over in place when it has other names.
#include "store_win32.h"
#include <cctype>
#include <cstring>
#include <vector>

static bool MoveIntoPlace(const char* temp, const char* path) {
    return MoveFileTo(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// A save's temporary file, as GetTempFileNameA names it: "tvr", one to four hexadecimal
// digits (Windows writes four, Wine as many as the number needs), ".tmp" in any case.
static bool IsTemporaryName(const char* name) {
    if (_strnicmp(name, "tvr", 3) != 0) return false;
    const char* digits = name + 3;
    size_t n = 0;
    while (n < 5 && std::isxdigit(static_cast<unsigned char>(digits[n]))) ++n;
    return n >= 1 && n <= 4 && _stricmp(digits + n, ".tmp") == 0;
}

// The number of names (hard links) the file has; 1 when that cannot be told.
static DWORD LinkCount(const char* path) {
    HANDLE h = OpenToAsk(path);
    if (h == INVALID_HANDLE_VALUE) return 1;
    BY_HANDLE_FILE_INFORMATION info;
    const DWORD links = GetFileInformationByHandle(h, &info) ? info.nNumberOfLinks : 1;
    CloseHandle(h);
    return links;
}

// Removes from `folder` the temporary files of saves that were killed before their
// replacement: ours by name, files, unchanged for more than StaleTemporaryAge seconds. A
// younger one may belong to a save that another process is making right now.
static void RemoveStaleTemporaries(const std::string& folder) {
    const std::string prefix = folder.empty() || folder.back() == '\\' || folder.back() == '/' ? folder : folder + "\\";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Wide((prefix + "tvr*.tmp").c_str()).data(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t staleBefore = Ticks(now) - StaleTemporaryAge * FileTimeTicksPerSecond;
    do {
        const std::string name = Utf8(found.cFileName);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY || !IsTemporaryName(name.c_str())) continue;
        if (Ticks(found.ftLastWriteTime) < staleBefore) RemoveFile((prefix + name).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The errors of a replacement that another handle blocks for a while: a file held open
// without delete sharing (by a sync client, a virus scanner, an editor) or being closed.
static bool IsSharingError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// True when the file can be opened for deletion now, which its replacement needs. Trying
// this first keeps a blocked ReplaceFileA from being called at all: under Wine each failed
// call leaves an empty "rf*.tmp" file of its own behind.
static bool DeletableNow(const char* path) {
    HANDLE h = CreateFileW(Wide(path).data(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// One try at putting temp in the place of path; the error, or ERROR_SUCCESS.
static DWORD TryPutInPlace(const char* temp, const char* path, bool exists) {
    if (!exists) return MoveIntoPlace(temp, path) ? ERROR_SUCCESS : GetLastError();
    if (!DeletableNow(path)) return GetLastError();
    return ReplaceFileW(Wide(path).data(), Wide(temp).data(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
               ? ERROR_SUCCESS
                                                                                                 : GetLastError();
}

// Puts the written temporary file in the place of `path`, trying again for about
// ReplaceRetryMilliseconds while another handle blocks it. ReplaceFileA keeps the old file's
// attributes and security; a new file just moves in. `onlyCopy` is set when the old file is
// already gone or moved aside while the new one is still at temp, which must then never be
// deleted, as it is the only copy of the settings.
static bool PutInPlace(const char* temp, const char* path, bool exists, bool* onlyCopy) {
    for (int attempt = 1;; ++attempt) {
        const DWORD error = TryPutInPlace(temp, path, exists);
        if (error == ERROR_SUCCESS) return true;
        if (exists && (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)) {
            *onlyCopy = true;
            exists = false;  // only the move is left to do
            continue;
        }
        if (!IsSharingError(error) || attempt >= ReplaceRetryCount) return false;
        Sleep(ReplaceRetryPauseMilliseconds);
    }
}

// The folder of a path, for the temporary file: a file in a root keeps the root's
// separator, since "C:" alone names the drive's current folder.
static std::string FolderOf(const char* path) {
    std::vector<char> folder(path, path + std::strlen(path) + 1);
    char* slash = std::strrchr(folder.data(), '\\');
    if (char* forward = std::strrchr(folder.data(), '/'); forward > slash) slash = forward;
    if (!slash) return ".";
    if (slash == folder.data() || (slash == folder.data() + 2 && folder[1] == ':')) slash[1] = '\0';
    else *slash = '\0';
    return folder.data();
}

static bool WriteTemporary(const char* temp, const std::string& contents) {
    HANDLE h = OpenFile(temp, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = contents.empty() ||
              (WriteFile(h, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
               written == contents.size());
    ok = FlushFileBuffers(h) && ok;
    return CloseHandle(h) && ok;
}

// Writes the contents over the file itself, which keeps its every name (a replacement would
// leave its other hard links with the old text): first the complete text into the copy
// beside it (through `temp`, so that the copy is whole whenever it is there), then over the
// file, flushed, and the copy goes. A failure while the file is written over keeps the copy.
static bool WriteInPlace(const char* path, const char* temp, const std::string& contents) {
    const std::string copy = std::string(path) + UnsavedSuffix;
    if (!WriteTemporary(temp, contents) ||
        !MoveFileTo(temp, copy.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        RemoveFile(temp);
        return false;
    }
    HANDLE h = OpenFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) {
        RemoveFile(copy.c_str());
        return false;
    }
    DWORD written = 0;
    bool ok = contents.empty() ||
              (WriteFile(h, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
               written == contents.size());
    ok = ok && SetEndOfFile(h) && FlushFileBuffers(h);
    ok = CloseHandle(h) && ok;
    if (ok) RemoveFile(copy.c_str());
    return ok;
}

bool ReplaceWholeFile(const char* path, const std::string& contents, FileStamp* written, std::string* reason) {
    if (written) *written = FileStamp{};
    if (contents.size() > MaxWholeFileBytes) return StoreFailure(reason, "would be larger than 64 MB");
    if (path[0] == '\0') return false;
    const DWORD attributes = FileAttributes(path);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;
    const std::string folder = FolderOf(path);
    const Wide wideFolder(folder.c_str());
    if (std::wcslen(wideFolder.data()) > MAX_PATH - 14) return false;
    RemoveStaleTemporaries(folder);
    wchar_t wideTemp[MAX_PATH + 16];
    if (!GetTempFileNameW(wideFolder.data(), L"tvr", 0, wideTemp)) return false;
    const std::string tempName = Utf8(wideTemp);
    const char* temp = tempName.c_str();
    bool ok = false;
    if (exists && LinkCount(path) > 1) {
        ok = WriteInPlace(path, temp, contents);
    } else {
        bool onlyCopy = false;
        ok = WriteTemporary(temp, contents) && PutInPlace(temp, path, exists, &onlyCopy);
        // The only copy of the settings is kept under a name that no later save sweeps away.
        if (!ok && onlyCopy) MoveFileTo(temp, (std::string(path) + UnsavedSuffix).c_str(), MOVEFILE_REPLACE_EXISTING);
        else if (!ok) RemoveFile(temp);
    }
    // The session's lock is held, so no other save can have come between.
    if (ok && written) *written = ReadFileStamp(path);
    return ok;
}

// GetTempFileNameA's names cannot tell which file a save was writing: only the sweep of
// stale ones that every save makes removes them.
void RemoveLeftTemporaries(const char*) {}

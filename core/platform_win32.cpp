// The platform seam on Win32 (KERNEL32 and GDI32).
#include "platform.h"
#include <windows.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

const char CurrentDirectoryPrefix[] = ".\\";

void RestrictLibrarySearch() {
    using SetDirectoriesEntry = BOOL(WINAPI*)(DWORD);
    const auto setDirectories = reinterpret_cast<SetDirectoriesEntry>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (!setDirectories || !setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) SetDllDirectoryW(L"");
}

static ZoneTransitionDate DateOf(const SYSTEMTIME& st) {
    return {st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour};
}

MachineZone ReadMachineZone() {
    TIME_ZONE_INFORMATION tzi;
    MachineZone zone{};
    const DWORD id = GetTimeZoneInformation(&tzi);
    if (id == TIME_ZONE_ID_INVALID) return zone;
    zone.Bias = tzi.Bias;
    if (id == TIME_ZONE_ID_UNKNOWN || tzi.StandardDate.wMonth == 0) {
        zone.Kind = MachineZoneNoDaylight;
        return zone;
    }
    zone.Kind = MachineZoneWithDaylight;
    zone.DaylightDate = DateOf(tzi.DaylightDate);
    zone.StandardDate = DateOf(tzi.StandardDate);
    return zone;
}

// The UTC clock itself, so that the repeated hour of a daylight-time end is never ambiguous.
int64_t ReadUtcClock() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<int64_t>(ticks / 10000000u) - 11644473600LL;  // 100 ns ticks from 1601
}

void ReadSystemSeparators(char date[2], char time[2]) {
    GetProfileStringA("Intl", "sDate", "/", date, 2);
    GetProfileStringA("Intl", "sTime", ":", time, 2);
}

static_assert(sizeof(FontRecord) == sizeof(LOGFONTA), "FontRecord mirrors LOGFONTA field for field");

FontRecord ReadSystemFont() {
    LOGFONTA lf{};
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    lf.lfFaceName[sizeof lf.lfFaceName - 1] = '\0';
    FontRecord f;
    std::memcpy(&f, &lf, sizeof f);
    return f;
}

bool FullPathName(const char* relative, char* out, size_t size) {
    std::vector<char> full(32768);
    const DWORD n = GetFullPathNameA(relative, static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0 || n >= full.size() || static_cast<size_t>(n) + 1 > size) return false;
    std::memcpy(out, full.data(), static_cast<size_t>(n) + 1);
    return true;
}

// The system's text for an error code, without its line end.
static std::string SystemReason(DWORD error) {
    char text[256] = "";
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                   sizeof text, nullptr);
    std::string reason(text, n);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                               reason.back() == '.'))
        reason.pop_back();
    return reason.empty() ? "error " + std::to_string(error) : reason;
}

static bool ReadFailure(std::string* reason, const std::string& text) {
    if (reason) *reason = text;
    return false;
}

bool ReadWholeFile(const char* path, std::string* contents, bool* missing, std::string* reason) {
    if (missing) *missing = false;
    contents->clear();
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return ReadFailure(reason, "is a folder");
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (missing) *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return ReadFailure(reason, SystemReason(error));
    }
    std::string refusal;
    LARGE_INTEGER size{};
    if (GetFileType(h) != FILE_TYPE_DISK) refusal = "is not a regular file";  // a device such as CON, or a pipe
    else if (!GetFileSizeEx(h, &size)) refusal = SystemReason(GetLastError());
    else if (static_cast<uint64_t>(size.QuadPart) > MaxWholeFileBytes) refusal = "is larger than 64 MB";
    if (refusal.empty()) contents->reserve(static_cast<size_t>(size.QuadPart));
    char buffer[65536];
    DWORD n = 0;
    while (refusal.empty()) {
        if (!ReadFile(h, buffer, sizeof buffer, &n, nullptr)) refusal = SystemReason(GetLastError());
        else if (n == 0) break;
        else if (contents->size() + n > MaxWholeFileBytes) refusal = "is larger than 64 MB";
        else contents->append(buffer, n);
    }
    CloseHandle(h);
    if (!refusal.empty()) {
        contents->clear();
        return ReadFailure(reason, refusal);
    }
    return true;
}

static bool MoveIntoPlace(const char* temp, const char* path) {
    return MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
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

// FILETIME counts 100 ns steps.
constexpr uint64_t FileTimeTicksPerSecond = 10000000;

static uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// Opens a file or folder only to ask about it, through any handle's sharing.
static HANDLE OpenToAsk(const char* path) {
    return CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FileStamp ReadFileStamp(const char* path) {
    HANDLE h = OpenToAsk(path);
    if (h == INVALID_HANDLE_VALUE) return FileStamp{};
    BY_HANDLE_FILE_INFORMATION info;
    FileStamp stamp{};
    if (GetFileInformationByHandle(h, &info))
        stamp = {true,
                 info.dwVolumeSerialNumber,
                 (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                 (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
                 static_cast<int64_t>(Ticks(info.ftLastWriteTime)),
                 0};
    CloseHandle(h);
    return stamp;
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
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((prefix + "tvr*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t staleBefore = Ticks(now) - StaleTemporaryAge * FileTimeTicksPerSecond;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY || !IsTemporaryName(found.cFileName)) continue;
        if (Ticks(found.ftLastWriteTime) < staleBefore) DeleteFileA((prefix + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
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
    HANDLE h = CreateFileA(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// One try at putting temp in the place of path; the error, or ERROR_SUCCESS.
static DWORD TryPutInPlace(const char* temp, const char* path, bool exists) {
    if (!exists) return MoveIntoPlace(temp, path) ? ERROR_SUCCESS : GetLastError();
    if (!DeletableNow(path)) return GetLastError();
    return ReplaceFileA(path, temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) ? ERROR_SUCCESS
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
    HANDLE h = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
        !MoveFileExA(temp, copy.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temp);
        return false;
    }
    HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileA(copy.c_str());
        return false;
    }
    DWORD written = 0;
    bool ok = contents.empty() ||
              (WriteFile(h, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
               written == contents.size());
    ok = ok && SetEndOfFile(h) && FlushFileBuffers(h);
    ok = CloseHandle(h) && ok;
    if (ok) DeleteFileA(copy.c_str());
    return ok;
}

bool ReplaceWholeFile(const char* path, const std::string& contents, FileStamp* written, std::string* reason) {
    if (written) *written = FileStamp{};
    if (contents.size() > MaxWholeFileBytes) return ReadFailure(reason, "would be larger than 64 MB");
    if (path[0] == '\0') return false;
    const DWORD attributes = GetFileAttributesA(path);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;
    const std::string folder = FolderOf(path);
    char temp[MAX_PATH + 16];
    if (folder.size() > MAX_PATH - 14) return false;
    RemoveStaleTemporaries(folder);
    if (!GetTempFileNameA(folder.c_str(), "tvr", 0, temp)) return false;
    bool ok = false;
    if (exists && LinkCount(path) > 1) {
        ok = WriteInPlace(path, temp, contents);
    } else {
        bool onlyCopy = false;
        ok = WriteTemporary(temp, contents) && PutInPlace(temp, path, exists, &onlyCopy);
        // The only copy of the settings is kept under a name that no later save sweeps away.
        if (!ok && onlyCopy) MoveFileExA(temp, (std::string(path) + UnsavedSuffix).c_str(), MOVEFILE_REPLACE_EXISTING);
        else if (!ok) DeleteFileA(temp);
    }
    // The session's lock is held, so no other save can have come between.
    if (ok && written) *written = ReadFileStamp(path);
    return ok;
}

// GetTempFileNameA's names cannot tell which file a save was writing: only the sweep of
// stale ones that every save makes removes them.
void RemoveLeftTemporaries(const char*) {}

// The name of the session mutex that locks the file at `path`: its full path, upper-cased
// as the file system compares names, and hashed (64-bit FNV-1a), as a mutex name holds no
// backslash and at most MAX_PATH characters.
static std::string LockName(const char* path) {
    std::vector<char> full(32768);
    const DWORD n = GetFullPathNameA(path, static_cast<DWORD>(full.size()), full.data(), nullptr);
    std::string name = n > 0 && n < full.size() ? std::string(full.data(), n) : std::string(path);
    std::vector<char> upper(name.size() * 2 + 1);
    const int m = LCMapStringA(LOCALE_INVARIANT, LCMAP_UPPERCASE, name.data(), static_cast<int>(name.size()),
                               upper.data(), static_cast<int>(upper.size()));
    if (m > 0) name.assign(upper.data(), static_cast<size_t>(m));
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
    HANDLE mutex = CreateMutexA(nullptr, FALSE, LockName(path).c_str());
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

// The platform seam on Win32 (KERNEL32 and GDI32).
#include "platform.h"
#include "unicode.h"
#include <windows.h>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

const char CurrentDirectoryPrefix[] = ".\\";

// Every text here is UTF-8; the wide functions get it as UTF-16, in a buffer with room for
// any path that Win32 takes without the long-path prefix, and a name, several times over. A
// longer text becomes empty, so that the call fails rather than name another file.
constexpr size_t WideUnits = 4 * MAX_PATH;
struct Wide {
    wchar_t Text[WideUnits];
    explicit Wide(const char* utf8) {
        if (Utf8ToUtf16(utf8, reinterpret_cast<char16_t*>(Text), WideUnits) < Utf16Length(utf8)) Text[0] = L'\0';
    }
    const wchar_t* data() const { return Text; }
};

// A wide text as UTF-8 (each unit gives at most 3 bytes).
static std::string Utf8(const wchar_t* wide) {
    std::string utf8(3 * std::wcslen(wide) + 1, '\0');
    utf8.resize(Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide), &utf8[0], utf8.size()));
    return utf8;
}

// The file operations below, on UTF-8 paths.
static DWORD FileAttributes(const char* path) { return GetFileAttributesW(Wide(path).data()); }
static HANDLE OpenFile(const char* path, DWORD access, DWORD share, DWORD creation, DWORD flags) {
    return CreateFileW(Wide(path).data(), access, share, nullptr, creation, flags, nullptr);
}
static BOOL MoveFileTo(const char* from, const char* to, DWORD flags) {
    return MoveFileExW(Wide(from).data(), Wide(to).data(), flags);
}
static BOOL RemoveFile(const char* path) { return DeleteFileW(Wide(path).data()); }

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

// One UTF-16 unit each (a separator lies in the Basic Multilingual Plane), as UTF-8.
static void ReadSeparator(const wchar_t* key, const wchar_t* fallback, char out[SeparatorWidth]) {
    wchar_t unit[2] = L"";
    GetProfileStringW(L"Intl", key, fallback, unit, 2);
    if (WideCharToMultiByte(CP_UTF8, 0, unit, -1, out, static_cast<int>(SeparatorWidth), nullptr, nullptr) == 0)
        out[0] = '\0';
}

void ReadSystemSeparators(char date[SeparatorWidth], char time[SeparatorWidth]) {
    ReadSeparator(L"sDate", L"/", date);
    ReadSeparator(L"sTime", L":", time);
}

FontRecord ReadSystemFont() {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    FontRecord f{};
    static_assert(offsetof(FontRecord, lfFaceName) == offsetof(LOGFONTW, lfFaceName), "the fields before the face match");
    std::memcpy(&f, &lf, offsetof(LOGFONTW, lfFaceName));
    lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
    Utf16ToUtf8(reinterpret_cast<const char16_t*>(lf.lfFaceName), f.lfFaceName, sizeof f.lfFaceName);
    return f;
}

bool FullPathName(const char* relative, char* out, size_t size) {
    std::vector<wchar_t> full(32768);
    const DWORD n = GetFullPathNameW(Wide(relative).data(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0 || n >= full.size()) return false;
    const std::string path = Utf8(full.data());
    if (path.size() + 1 > size) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

// The system's text for an error code, without its line end.
static std::string SystemReason(DWORD error) {
    wchar_t text[256] = L"";
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                   sizeof text / sizeof text[0], nullptr);
    std::string reason = Utf8(text);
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
    const DWORD attributes = FileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return ReadFailure(reason, "is a folder");
    HANDLE h = OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL);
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

// FILETIME counts 100 ns steps.
constexpr uint64_t FileTimeTicksPerSecond = 10000000;

static uint64_t Ticks(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// Opens a file or folder only to ask about it, through any handle's sharing.
static HANDLE OpenToAsk(const char* path) {
    return OpenFile(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS);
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
    if (contents.size() > MaxWholeFileBytes) return ReadFailure(reason, "would be larger than 64 MB");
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

// The code page SelectAnsiCodePage chose; CP_ACP until then.
static UINT SelectedCodePage = CP_ACP;

// Text in code page `from` to code page `to` through UTF-16, appended to *out; NUL bytes
// pass as they are. False when a sequence of `from` has no character (the platform's
// replacement then stands in) or a character has no form in `to`: best fit (Ω as O) is
// refused, and so is every use of the default character.
static bool Recode(UINT from, UINT to, const std::string& in, std::string* out) {
    const int size = static_cast<int>(in.size());
    DWORD flags = MB_ERR_INVALID_CHARS;
    int units = MultiByteToWideChar(from, flags, in.data(), size, nullptr, 0);
    const bool whole = units > 0 || size == 0;
    if (!whole) flags = 0, units = MultiByteToWideChar(from, flags, in.data(), size, nullptr, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(units) + 1);
    MultiByteToWideChar(from, flags, in.data(), size, wide.data(), units);
    const bool toUtf8 = (to == CP_ACP ? GetACP() : to) == CP_UTF8;
    BOOL usedDefault = FALSE;
    const DWORD toFlags = toUtf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL* used = toUtf8 ? nullptr : &usedDefault;
    const int length = WideCharToMultiByte(to, toFlags, wide.data(), units, nullptr, 0, nullptr, used);
    const size_t start = out->size();
    out->resize(start + static_cast<size_t>(length));
    if (length > 0) WideCharToMultiByte(to, toFlags, wide.data(), units, &(*out)[start], length, nullptr, used);
    return whole && !usedDefault;
}

bool DecodeAnsi(const std::string& bytes, std::string* utf8) {
    std::string decoded, back;
    const bool whole = Recode(SelectedCodePage, CP_UTF8, bytes, &decoded);
    *utf8 += decoded;
    // A page with two forms of one character would change unchanged lines.
    return whole && Recode(CP_UTF8, SelectedCodePage, decoded, &back) && back == bytes;
}

bool EncodeAnsi(const std::string& utf8, std::string* bytes) { return Recode(CP_UTF8, SelectedCodePage, utf8, bytes); }

bool SelectAnsiCodePage(const char* name) {
    if (!name) return false;
    if ((name[0] == 'C' || name[0] == 'c') && (name[1] == 'P' || name[1] == 'p')) name += 2;
    char* end = nullptr;
    const unsigned long page = std::strtoul(name, &end, 10);
    CPINFO info;
    if (end == name || *end != '\0' || page == 0 || page > 65535 || !GetCPInfo(static_cast<UINT>(page), &info))
        return false;
    SelectedCodePage = static_cast<UINT>(page);
    return true;
}

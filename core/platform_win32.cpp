// The platform seam on Win32 (KERNEL32 and GDI32).
#include "platform.h"
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>

const char CurrentDirectoryPrefix[] = ".\\";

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

SystemFontFields ReadSystemFont() {
    LOGFONTA lf{};
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof lf, &lf);
    SystemFontFields f{};
    f.Height = lf.lfHeight;
    f.Width = lf.lfWidth;
    f.Escapement = lf.lfEscapement;
    f.Orientation = lf.lfOrientation;
    f.Weight = lf.lfWeight;
    f.Italic = lf.lfItalic;
    f.Underline = lf.lfUnderline;
    f.StrikeOut = lf.lfStrikeOut;
    f.CharSet = lf.lfCharSet;
    f.OutPrecision = lf.lfOutPrecision;
    f.ClipPrecision = lf.lfClipPrecision;
    f.Quality = lf.lfQuality;
    f.PitchAndFamily = lf.lfPitchAndFamily;
    std::memcpy(f.FaceName, lf.lfFaceName, sizeof f.FaceName);
    f.FaceName[sizeof f.FaceName - 1] = '\0';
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

bool ReplaceWholeFile(const char* path, const std::string& contents) {
    if (path[0] == '\0') return false;
    const DWORD attributes = GetFileAttributesA(path);
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))) return false;
    std::vector<char> folder(path, path + std::strlen(path) + 1);
    char* slash = std::strrchr(folder.data(), '\\');
    if (char* forward = std::strrchr(folder.data(), '/'); forward > slash) slash = forward;
    // A file in a root keeps the root's separator: "C:" alone names the drive's current folder.
    if (!slash) std::strcpy(folder.data(), ".");
    else if (slash == folder.data() || (slash == folder.data() + 2 && folder[1] == ':')) slash[1] = '\0';
    else *slash = '\0';
    char temp[MAX_PATH + 16];
    if (std::strlen(folder.data()) > MAX_PATH - 14 || !GetTempFileNameA(folder.data(), "tvr", 0, temp)) return false;
    HANDLE h = CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool ok = h != INVALID_HANDLE_VALUE;
    if (ok) {
        DWORD written = 0;
        ok = contents.empty() ||
             (WriteFile(h, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
              written == contents.size());
        ok = FlushFileBuffers(h) && ok;
        ok = CloseHandle(h) && ok;
    }
    // ReplaceFileA keeps the old file's attributes and security; a new file just moves in.
    if (ok && !exists) {
        ok = MoveIntoPlace(temp, path);
    } else if (ok && !ReplaceFileA(path, temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        const DWORD error = GetLastError();
        // Without a backup name these two errors mean the old file is already gone or moved
        // aside while the new one is still at temp: move it into place, and never delete it,
        // since it is then the only copy of the settings.
        if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
            return MoveIntoPlace(temp, path);
        ok = false;
    }
    if (!ok) DeleteFileA(temp);
    return ok;
}

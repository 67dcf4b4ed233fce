// The file that a path finally names on Win32, once links, short names and drives resolve,
// and what identifies that file whatever its name.
#include "store_win32.h"
#include <winioctl.h>
#include <cwchar>

// Puts the final path of what `path` names into `final`, without the "\\?\" that the system
// puts before it ("\\?\UNC\server\share" becomes "\\server\share"); false when it cannot
// be told.
static bool FinalPathOf(const wchar_t* path, wchar_t* final) {
    HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD n = GetFinalPathNameByHandleW(h, final, WideUnits, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(h);
    if (n == 0 || n >= WideUnits) return false;
    const bool unc = std::wcsncmp(final, L"\\\\?\\UNC\\", 8) == 0;
    if (unc || std::wcsncmp(final, L"\\\\?\\", 4) == 0)
        std::wmemmove(final + (unc ? 1 : 0), final + (unc ? 7 : 4), n - (unc ? 7 : 4) + 1);
    return true;
}

// The start of a symbolic link's reparse data (the system keeps its full form in ntifs.h).
struct SymbolicLinkData {
    DWORD Tag;
    WORD DataLength, Reserved, SubstituteOffset, SubstituteLength, PrintOffset, PrintLength;
    DWORD Flags;  // 1: relative to the link's folder
    wchar_t Names[1];
};

// The path that the symbolic link `link` names, whether or not it exists; false when `link`
// is no symbolic link. A relative target is taken from the link's folder.
static bool LinkTarget(const wchar_t* link, wchar_t* target) {
    const DWORD attributes = GetFileAttributesW(link);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    HANDLE h = CreateFileW(link, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    alignas(SymbolicLinkData) unsigned char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
    DWORD size = 0;
    const bool read = DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof buffer, &size, nullptr);
    CloseHandle(h);
    const SymbolicLinkData* data = reinterpret_cast<const SymbolicLinkData*>(buffer);
    if (!read || size < sizeof(SymbolicLinkData) || data->Tag != IO_REPARSE_TAG_SYMLINK) return false;
    const bool printed = data->PrintLength > 0;
    const size_t offset = (printed ? data->PrintOffset : data->SubstituteOffset) / sizeof(wchar_t);
    size_t length = (printed ? data->PrintLength : data->SubstituteLength) / sizeof(wchar_t);
    const wchar_t* name = data->Names + offset;
    if (!printed && length >= 4 && std::wcsncmp(name, L"\\??\\", 4) == 0) name += 4, length -= 4;
    if (reinterpret_cast<const unsigned char*>(name + length) > buffer + size || length == 0) return false;
    size_t at = 0;
    if (data->Flags & 1) {  // relative: from the link's folder
        const wchar_t* slash = std::wcsrchr(link, L'\\');
        at = slash ? static_cast<size_t>(slash - link + 1) : 0;
        std::wmemcpy(target, link, at);
    }
    if (at + length >= WideUnits) return false;
    std::wmemcpy(target + at, name, length);
    target[at + length] = L'\0';
    return true;
}

// The most symbolic links followed to a missing file, as Windows' own limit for one path.
constexpr int LinkHops = 63;

void FinalPath(const char* path, wchar_t* final) {
    Wide wide(path);
    if (FinalPathOf(wide.data(), final)) return;
    // A dangling link: the file it names, so that a save creates it and the link stays.
    wchar_t target[WideUnits];
    for (int hop = 0; hop < LinkHops && LinkTarget(wide.Text, target); ++hop) std::wcscpy(wide.Text, target);
    if (FinalPathOf(wide.data(), final)) return;
    std::wcscpy(final, wide.data());
    // A missing file: its folder's final path (its separator kept: "C:\"), then its name.
    wchar_t* slash = std::wcsrchr(final, L'\\');
    if (wchar_t* forward = std::wcsrchr(final, L'/'); forward > slash) slash = forward;
    if (!slash || slash[1] == L'\0') return;
    slash[1] = L'\0';
    wchar_t folder[WideUnits];
    const wchar_t* name = wide.data() + (slash + 1 - final);
    if (FinalPathOf(final, folder)) {
        const size_t n = std::wcslen(folder);
        if (n + 1 + std::wcslen(name) < WideUnits) {
            std::wcscpy(final, folder);
            if (final[n - 1] != L'\\') final[n] = L'\\', final[n + 1] = L'\0';
            std::wcscat(final, name);
            return;
        }
    }
    std::wcscpy(final, wide.data());
}

uint64_t FoldedPathHash(const wchar_t* path) {
    wchar_t upper[WideUnits];
    const wchar_t* folded = LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, path, -1, upper, WideUnits) > 0 ? upper : path;
    uint64_t hash = 14695981039346656037ull;
    for (const wchar_t* c = folded; *c; ++c) hash = (hash ^ static_cast<uint16_t>(*c)) * 1099511628211ull;
    return hash;
}

// The volume serial number, file ID and number of names of what `path` names (through
// links); false when it cannot be opened.
static bool VolumeAndIndex(const wchar_t* path, FileIdentity* id) {
    HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!ok) return false;
    id->Volume = info.dwVolumeSerialNumber;
    id->Index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    id->Links = info.nNumberOfLinks;
    return true;
}

FileIdentity IdentityOf(const char* path, bool entry) {
    FileIdentity id = {false, 0, 0, 0, 0};
    wchar_t final[WideUnits];
    FinalPath(path, final);
    if (!entry && VolumeAndIndex(final, &id)) {
        id.Known = true;
        return id;
    }
    wchar_t* slash = std::wcsrchr(final, L'\\');
    if (wchar_t* forward = std::wcsrchr(final, L'/'); forward > slash) slash = forward;
    if (!slash || slash[1] == L'\0') return id;
    id.Name = FoldedPathHash(slash + 1);
    const wchar_t kept = slash[1];
    slash[1] = L'\0';  // the folder, its separator kept ("C:\\")
    id.Known = VolumeAndIndex(final, &id);
    id.Links = 0;
    slash[1] = kept;
    return id;
}

wchar_t* HexDigits(uint64_t value, int digits, wchar_t* out) {
    for (int i = 0; i < digits; ++i) out[i] = L"0123456789abcdef"[(value >> (4 * (digits - 1 - i))) & 15];
    out[digits] = L'\0';
    return out + digits;
}

wchar_t* IdentityText(const FileIdentity& id, wchar_t* text) {
    wchar_t* at = HexDigits(id.Volume, 8, text);
    *at++ = L'-';
    at = HexDigits(id.Index, 16, at);
    if (id.Name) *at++ = L'-', at = HexDigits(id.Name, 16, at);
    return at;
}

uint32_t IdentityHash(const FileIdentity& id) {
    uint64_t hash = 14695981039346656037ull;
    const uint64_t parts[3] = {id.Volume, id.Index, id.Name};
    for (const uint64_t part : parts)
        for (int i = 0; i < 8; ++i) hash = (hash ^ ((part >> (8 * i)) & 0xff)) * 1099511628211ull;
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

// Whole-file reads and file stamps on Win32.
#include "store_win32.h"
#include <cstdio>

// Reads whole files and takes file stamps through Win32 handles, with each failure put into a few
// words. A read goes from ReadWholeFile to ReadWholeFileUpTo, which asks SystemReason for the
// words when a system call fails. Stamps go through StampOf, which gives no reason, only an
// unknown stamp.
std::string SystemReason(DWORD error) {
    if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return "the disk is full";
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return "another program has the file open";
    wchar_t text[256] = L"";
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                   sizeof text / sizeof text[0], nullptr);
    std::string reason = Utf8(text);
    // System messages end in a full stop and a line break; "Access is denied.\r\n" becomes "Access
    // is denied", which fits inside a longer message.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ' ||
                               reason.back() == '.'))
        reason.pop_back();
    if (!reason.empty()) return reason;
    char code[24];
    std::snprintf(code, sizeof code, "error %lu", static_cast<unsigned long>(error));
    return code;
}

bool ReadWholeFile(const char* path, std::string* contents, bool* missing, std::string* reason) {
    return ReadWholeFileUpTo(path, contents, MaxWholeFileBytes, missing, reason);
}

bool ReadWholeFileUpTo(const char* path, std::string* contents, size_t limit, bool* missing, std::string* reason) {
    if (missing) *missing = false;
    contents->clear();
    // Asked before the open, as opening a folder for reading without FILE_FLAG_BACKUP_SEMANTICS
    // fails with "access denied", which would hide the real cause.
    const DWORD attributes = FileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return StoreFailure(reason, "is a folder");
    // Sharing everything, delete included, keeps this read from blocking a save that renames over
    // the file.
    HANDLE h = OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (missing) *missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return StoreFailure(reason, SystemReason(error));
    }
    std::string refusal;
    LARGE_INTEGER size{};
    if (GetFileType(h) != FILE_TYPE_DISK) refusal = "is not a regular file";  // a device such as CON, or a pipe
    else if (!GetFileSizeEx(h, &size)) refusal = SystemReason(GetLastError());
    else if (static_cast<uint64_t>(size.QuadPart) > limit) refusal = "is larger than 64 MB";
    if (refusal.empty()) contents->reserve(static_cast<size_t>(size.QuadPart));
    char buffer[65536];
    DWORD n = 0;
    // The size was only a snapshot: a file that grows meanwhile is stopped before the append that
    // would pass `limit`.
    while (refusal.empty()) {
        if (!ReadFile(h, buffer, sizeof buffer, &n, nullptr)) refusal = SystemReason(GetLastError());
        else if (n == 0) break;
        else if (contents->size() + n > limit) refusal = "is larger than 64 MB";
        else contents->append(buffer, n);
    }
    CloseHandle(h);
    if (!refusal.empty()) {
        // A failed read hands back no partial text.
        contents->clear();
        return StoreFailure(reason, refusal);
    }
    return true;
}

FileStamp ReadFileStamp(const char* path) { return StampOf(Wide(path).data()); }

FileStamp StampOf(const wchar_t* path) {
    // Access 0 asks for metadata only, so a handle that denies sharing does not block the stamp.
    HANDLE h = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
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

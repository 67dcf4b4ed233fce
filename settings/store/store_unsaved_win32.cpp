// The copy of a save in place on Win32: named after the file's identity in the folder of its
// final path, read only when it proves itself, set aside when it does not.
#include "store_win32.h"
#include "store_unsaved_copy.h"
#include <cwchar>

// The copy's path: "tvr", eight hexadecimal digits of the identity's hash, ".unsaved", in the
// folder of the file's final path, as a save in place names it; empty when the file is missing.
static std::string CopyOf(const char* path) {
    if (!path || path[0] == '\0') return std::string();
    const FileIdentity id = IdentityOf(path);
    if (!id.Known || id.Name != 0) return std::string();  // a missing file has no copy
    wchar_t final[WideUnits];
    FinalPath(path, final);
    wchar_t* slash = std::wcsrchr(final, L'\\');
    if (wchar_t* forward = std::wcsrchr(final, L'/'); forward > slash) slash = forward;
    wchar_t* name = slash ? slash + 1 : final;
    if (static_cast<size_t>(name - final) + 24 >= WideUnits) return std::string();
    std::wcscpy(name, L"tvr");
    std::wcscpy(HexDigits(IdentityHash(id), 8, name + 3), L".unsaved");
    return Utf8(final);
}

UnsavedCopy ReadUnsavedCopy(const char* path, std::string* contents, std::string* name) {
    contents->clear();
    const std::string copy = CopyOf(path);
    if (copy.empty()) return UnsavedCopy::None;
    const DWORD attributes = FileAttributes(copy.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return UnsavedCopy::None;
    if (name) *name = copy;
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) return UnsavedCopy::None;
    if (!ReadWholeFileUpTo(copy.c_str(), contents, MaxWholeFileBytes + UnsavedTrailerBytes) ||
        !ProveUnsavedCopy(contents, ReadFileStamp(path), static_cast<int64_t>(FileTimeTicksPerSecond))) {
        std::string().swap(*contents);
        return UnsavedCopy::Unproven;
    }
    return UnsavedCopy::Proven;
}

void RemoveUnsavedCopy(const std::string& name) { RemoveFile(name.c_str()); }

std::string SetUnsavedCopyAside(const std::string& name) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    const int when[6] = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = SetAsideName(name, attempt, when);
        if (MoveFileTo(name.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) return aside;
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return std::string();
    }
    return std::string();
}

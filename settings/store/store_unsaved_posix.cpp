// The copy of a save in place, beside the file that symbolic links lead to, on Linux and
// other POSIX systems: read only when it proves itself, set aside when it does not.
#include "store_posix.h"
#include "store_unsaved_copy.h"
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

constexpr int64_t NanosecondsPerSecond = 1000000000;

// The copy's name: beside the end of the link chain, where a save in place writes it.
static bool CopyName(const char* path, std::string* copy, std::string* target = nullptr) {
    std::string end;
    if (!path || path[0] == '\0' || !FollowLinks(path, &end)) return false;
    *copy = end + UnsavedSuffix;
    if (target) *target = end;
    return true;
}

UnsavedCopy ReadUnsavedCopy(const char* path, std::string* contents, std::string* name) {
    contents->clear();
    std::string copy, target;
    if (!CopyName(path, &copy, &target)) return UnsavedCopy::None;
    if (name) *name = copy;
    struct stat st, file;
    if (lstat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1) return UnsavedCopy::None;
    // Ours, or the file's owner's; a missing file's copy only when ours.
    const bool fileKnown = stat(target.c_str(), &file) == 0;
    if (st.st_uid != geteuid() && !(fileKnown && st.st_uid == file.st_uid)) return UnsavedCopy::None;
    // Read through the name checked: a link put in its place meanwhile is not followed.
    const int fd = open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return UnsavedCopy::None;
    struct stat opened;
    if (fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        close(fd);
        return UnsavedCopy::None;
    }
    if (!ReadWholeOpenFile(fd, contents, nullptr, MaxWholeFileBytes + UnsavedTrailerBytes) ||
        !ProveUnsavedCopy(contents, fileKnown ? StampOf(file) : FileStamp{}, NanosecondsPerSecond)) {
        std::string().swap(*contents);
        return UnsavedCopy::Unproven;
    }
    return UnsavedCopy::Proven;
}

void RemoveUnsavedCopy(const std::string& copy) {
    if (unlink(copy.c_str()) == 0) SyncFolder(FolderOf(copy));
}

std::string SetUnsavedCopyAside(const std::string& copy) {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    const int when[6] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = SetAsideName(copy, attempt, when);
        struct stat st;
        if (lstat(aside.c_str(), &st) == 0 || errno != ENOENT) continue;
        if (rename(copy.c_str(), aside.c_str()) != 0) return std::string();
        SyncFolder(FolderOf(copy));
        return aside;
    }
    return std::string();
}

// The copy of a save in place, beside the file that symbolic links lead to, on Linux and
// other POSIX systems.
#include "store_posix.h"
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

// The copy's name: beside the end of the link chain, where a save in place writes it.
static bool CopyName(const char* path, std::string* copy) {
    std::string target;
    if (!path || path[0] == '\0' || !FollowLinks(path, &target)) return false;
    *copy = target + UnsavedSuffix;
    return true;
}

bool ReadUnsavedCopy(const char* path, std::string* contents) {
    std::string copy;
    if (!CopyName(path, &copy)) return false;
    struct stat st, file;
    if (lstat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Ours, or the file's owner's; a missing file's copy only when ours.
    const bool fileKnown = stat(copy.substr(0, copy.size() - (sizeof UnsavedSuffix - 1)).c_str(), &file) == 0;
    if (st.st_uid != geteuid() && !(fileKnown && st.st_uid == file.st_uid)) return false;
    // Read through the name checked: a link put in its place meanwhile is not followed.
    const int fd = open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened;
    if (fstat(fd, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        close(fd);
        return false;
    }
    return ReadWholeOpenFile(fd, contents);
}

void RemoveUnsavedCopy(const char* path) {
    std::string copy;
    if (!CopyName(path, &copy) || unlink(copy.c_str()) != 0) return;
    const int folder = open(FolderOf(copy).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    fsync(folder);  // the removal is durable before anything relies on it
    close(folder);
}

// Whether a save could write the settings file, asked without writing, on Linux and other
// POSIX systems.
#include "store_posix.h"
#include <cerrno>
#include <unistd.h>

// As ReplaceWholeFile decides: a file without its owner's write bit is read-only, even to
// root; every save writes a file in the folder first (the new file, or the copy of a save
// in place).
bool CanReplaceFile(const char* path) {
    std::string target;
    if (!path || path[0] == '\0' || !FollowLinks(path, &target)) return false;
    struct stat st;
    if (stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR) || access(target.c_str(), W_OK) != 0) return false;
    } else if (errno != ENOENT) {
        return false;
    }
    return access(FolderOf(target).c_str(), W_OK | X_OK) == 0;
}

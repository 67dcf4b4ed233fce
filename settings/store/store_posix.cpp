// The helpers the POSIX store files share: folders, links and stamps.
#include "store_posix.h"
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

// The kernel's rule for protected symbolic links: in a sticky folder that everyone may
// write, a link is followed only when it belongs to the follower or to the folder's owner,
// as anyone else may have planted it there.
static bool MayFollow(const std::string& link, const struct stat& st) {
    struct stat folder;
    if (stat(FolderOf(link).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || st.st_uid == geteuid() || st.st_uid == folder.st_uid;
}

bool FollowLinks(const std::string& path, std::string* target) {
    std::string current = path;
    for (int hop = 0; hop <= LinkChainLimit; ++hop) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = current;
            return true;
        }
        if (!MayFollow(current, st)) {
            errno = EACCES;
            return false;
        }
        std::vector<char> link(static_cast<size_t>(st.st_size) + 4096);
        const ssize_t n = readlink(current.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size()) return false;
        const std::string next(link.data(), static_cast<size_t>(n));
        current = next[0] == '/' ? next : FolderOf(current) + "/" + next;
    }
    errno = ELOOP;
    return false;
}

FileStamp StampOf(const struct stat& st) {
    return {true,
            static_cast<uint64_t>(st.st_dev),
            static_cast<uint64_t>(st.st_ino),
            static_cast<uint64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

FileStamp StampOfOpen(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? StampOf(st) : FileStamp{};
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

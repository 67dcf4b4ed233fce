// Whole-file reads and file stamps on Linux and other POSIX systems.
#include "store_posix.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

bool ReadWholeFile(const char* path, std::string* contents, bool* missing, std::string* reason) {
    if (missing) *missing = false;
    contents->clear();
    // Without O_NONBLOCK the open of a FIFO would wait for a writer; only regular files are
    // read at all, so a pipe or a device can neither hang the read nor make it endless.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (missing) *missing = error == ENOENT || error == ENOTDIR;
        return StoreFailure(reason, std::strerror(error));
    }
    return ReadWholeOpenFile(fd, contents, reason);
}

bool ReadWholeOpenFile(int fd, std::string* contents, std::string* reason, size_t limit) {
    contents->clear();
    struct stat st;
    const char* refusal = nullptr;
    if (fstat(fd, &st) != 0) refusal = std::strerror(errno);
    else if (S_ISDIR(st.st_mode)) refusal = "is a folder";
    else if (!S_ISREG(st.st_mode)) refusal = "is not a regular file";
    else if (static_cast<uint64_t>(st.st_size) > limit) refusal = "is larger than 64 MB";
    if (refusal) {
        close(fd);
        return StoreFailure(reason, refusal);
    }
    // Sized once from the file's length, so the text costs the file's size and no more; a file
    // that grows while it is read is still held to the limit.
    contents->reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    while (!refusal) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) refusal = std::strerror(errno);
        else if (n == 0) break;
        else if (contents->size() + static_cast<size_t>(n) > limit) refusal = "is larger than 64 MB";
        else contents->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    if (refusal) {
        contents->clear();
        return StoreFailure(reason, refusal);
    }
    return true;
}

const char* SystemReason(int error) {
    if (error == 0) return "it cannot be written";
    return error == ENOSPC || error == EDQUOT ? "the disk is full" : std::strerror(error);
}

FileStamp ReadFileStamp(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 ? StampOf(st) : FileStamp{};
}

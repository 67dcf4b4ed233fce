// The save lock between processes on Linux and other POSIX systems: flock on the file.
#include "store_posix.h"
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

constexpr int64_t NanosecondsPerMillisecond = 1000000;

// Nanoseconds on the monotonic clock, which neither a busy machine's slow polls nor a
// change of the wall clock can stretch or shorten.
static int64_t Now() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Opens what the lock of `target` is held on: the regular file itself, never through a link
// put in its place, or its folder while the file does not exist. -1 when there is nothing
// to lock; errno is ELOOP when a link stands there now.
static int OpenLockable(const std::string& target, bool* folder) {
    *folder = false;
    int fd = open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        *folder = true;
        fd = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !(*folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)))) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// True when `path` still leads to `target` and that names what `fd` is: the same file, or
// still nothing when `fd` is the folder.
static bool StillNamed(const char* path, const std::string& target, int fd, bool folder) {
    std::string now;
    struct stat named, held;
    if (!FollowLinks(path, &now) || now != target) return false;
    if (folder) return lstat(target.c_str(), &named) != 0 && errno == ENOENT;
    return lstat(target.c_str(), &named) == 0 && fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

enum FlockResult { FlockHad, FlockBusy, FlockUnsupported };

// Tries flock on fd every LockPollMilliseconds until the monotonic clock reaches `deadline`.
static FlockResult TakeFlock(int fd, int64_t deadline) {
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return FlockHad;
        if (errno != EWOULDBLOCK && errno != EINTR) return FlockUnsupported;
        const int64_t left = deadline - Now();
        if (left <= 0) return FlockBusy;
        const int64_t poll = int64_t{LockPollMilliseconds} * NanosecondsPerMillisecond;
        const int64_t pause = left < poll ? left : poll;
        struct timespec ts = {0, static_cast<long>(pause)};
        while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
        }
    }
}

// How often the lock is taken anew because the path came to name another file meanwhile
// (another save renamed its file into place) before the save counts it as kept from it.
constexpr int LockAttempts = 64;

FileLock AcquireFileLock(const char* path, int waitMilliseconds) {
    FileLock lock = {-1, false, nullptr};
    if (!path || path[0] == '\0') return lock;
    // One deadline for every attempt: the whole wait is at most waitMilliseconds by the clock.
    const int64_t deadline = Now() + int64_t{waitMilliseconds} * NanosecondsPerMillisecond;
    for (int attempt = 0; attempt < LockAttempts; ++attempt) {
        std::string target;
        if (!FollowLinks(path, &target)) return lock;
        bool folder = false;
        const int fd = OpenLockable(target, &folder);
        if (fd < 0 && errno == ELOOP && !folder) continue;  // a link was put there: follow it anew
        if (fd < 0) return lock;  // nothing to lock: the save finds out what is wrong
        const FlockResult result = TakeFlock(fd, deadline);
        if (result == FlockHad && StillNamed(path, target, fd, folder)) {
            lock.Handle = fd;
            return lock;
        }
        close(fd);
        if (result == FlockUnsupported) return lock;
        if (result == FlockBusy) break;
    }
    lock.Busy = true;
    return lock;
}

void ReleaseFileLock(FileLock* lock) {
    if (lock->Handle < 0) return;
    close(static_cast<int>(lock->Handle));  // closing the last descriptor releases the flock
    lock->Handle = -1;
}

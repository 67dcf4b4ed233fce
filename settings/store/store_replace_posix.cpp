// Atomic and in-place replacements of a whole file, with their temporary files and the old
// file's attributes, on Linux and other POSIX systems.
#include "store_posix.h"
#include "store_unsaved_copy.h"
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#include <unistd.h>
#include <vector>

static bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A save's temporary file is this prefix, six letters or digits, and the tag of the file it
// is to replace: '-' and eight hexadecimal digits of a hash of that file's name. Names
// without the tag, which earlier saves made, count as ours too.
constexpr char TemporaryPrefix[] = ".Tavrin-";
constexpr size_t TemporaryPrefixLength = sizeof TemporaryPrefix - 1;
constexpr size_t TemporaryUniqueLength = 6;
constexpr size_t TemporaryTagLength = 9;

// The tag of the temporary files of saves of `target`: a 32-bit FNV-1a hash of its name.
static std::string TemporaryTag(const std::string& target) {
    uint32_t hash = 2166136261u;
    for (size_t i = target.rfind('/') + 1; i < target.size(); ++i)
        hash = (hash ^ static_cast<unsigned char>(target[i])) * 16777619u;
    char tag[TemporaryTagLength + 1];
    std::snprintf(tag, sizeof tag, "-%08x", hash);
    return tag;
}

static bool IsTemporaryName(const char* name) {
    if (std::strncmp(name, TemporaryPrefix, TemporaryPrefixLength) != 0) return false;
    const char* unique = name + TemporaryPrefixLength;
    const size_t length = std::strlen(unique);
    if (length != TemporaryUniqueLength && length != TemporaryUniqueLength + TemporaryTagLength) return false;
    for (size_t i = 0; i < TemporaryUniqueLength; ++i)
        if (!std::isalnum(static_cast<unsigned char>(unique[i]))) return false;
    if (length == TemporaryUniqueLength) return true;
    if (unique[TemporaryUniqueLength] != '-') return false;
    for (size_t i = TemporaryUniqueLength + 1; i < length; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(unique[i])) || std::isupper(static_cast<unsigned char>(unique[i])))
            return false;
    return true;
}

// Removes from `folder` the temporary files of saves that were killed before their rename:
// ours by name, regular files, unchanged for more than StaleTemporaryAge seconds, as a
// younger one may belong to a save that another process is making right now; those tagged
// `held` whatever their age, as no save of that file can run while its lock is held.
static void RemoveStaleTemporaries(const std::string& folder, const std::string& held = std::string()) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        const bool mine = !held.empty() && std::strcmp(entry->d_name + TemporaryPrefixLength + TemporaryUniqueLength, held.c_str()) == 0;
        if (mine || now - st.st_mtime > StaleTemporaryAge) unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
}

void RemoveLeftTemporaries(const char* path) {
    std::string target;
    if (path && path[0] != '\0' && FollowLinks(path, &target)) RemoveStaleTemporaries(FolderOf(target), TemporaryTag(target));
}

// The mode the new file gets; false when the old file may not be replaced: a file without
// its owner's write bit is read-only, even to root, as on Windows.
static bool ReplacementMode(const char* path, const struct stat* old, bool exists, mode_t* mode) {
    if (exists) {
        if (!S_ISREG(old->st_mode) || !(old->st_mode & S_IWUSR) || access(path, W_OK) != 0) return false;
        *mode = old->st_mode & 07777;
        return true;
    }
    const mode_t mask = umask(0);
    umask(mask);
    *mode = 0666 & ~mask;
    return true;
}

// Copies every extended attribute of the file at `from` onto `fd` (on Linux, where ACLs and
// security labels are attributes too). False when one cannot be read or set, as a new file
// may not be given another's security label; a file system without attributes has none.
static bool CopyAttributes(const char* from, int fd) {
#ifdef __linux__
    const ssize_t size = listxattr(from, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    std::vector<char> names(static_cast<size_t>(size) + 1, '\0'), value;
    const ssize_t n = listxattr(from, names.data(), names.size());
    if (n < 0) return false;
    for (size_t at = 0; at < static_cast<size_t>(n); at += std::strlen(names.data() + at) + 1) {
        const char* name = names.data() + at;
        const ssize_t length = getxattr(from, name, nullptr, 0);
        if (length < 0) return false;
        value.resize(static_cast<size_t>(length) + 1);
        const ssize_t got = getxattr(from, name, value.data(), value.size());
        if (got < 0 || fsetxattr(fd, name, value.data(), static_cast<size_t>(got), 0) != 0) return false;
    }
#else
    (void)from, (void)fd;
#endif
    return true;
}

// What a temporary file is to become: the replacement of Target (when Exists), with its
// owner, group and attributes, or a new file; either way of mode Mode.
struct Replacement {
    const char* Target;
    const struct stat* Old;
    bool Exists;
    mode_t Mode;
    std::string Tag;  // of the temporary file's name
    const std::string* Trailer = nullptr;  // written behind the contents (a recovery copy's)
};

// Fills the temporary file: the old file's owner and group, the contents, the mode, the
// old file's attributes, a flush. *kept is false when the owner, the group or an attribute
// could not be given to it, so that the file must be written in place instead.
static bool FillTemporary(int fd, const std::string& contents, const Replacement& r, bool* kept) {
    *kept = !r.Exists || fchown(fd, r.Old->st_uid, r.Old->st_gid) == 0;
    if (!WriteAll(fd, contents) || (r.Trailer && !WriteAll(fd, *r.Trailer)) || fchmod(fd, r.Mode) != 0) return false;
    if (r.Exists && *kept) *kept = CopyAttributes(r.Target, fd);
    return fsync(fd) == 0;
}

// Six letters or digits for a temporary name, from the system's random source.
static std::string UniqueLetters() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[TemporaryUniqueLength];
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        const unsigned long seed = static_cast<unsigned long>(getpid()) * 2654435761u ^ static_cast<unsigned long>(clock());
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (4 * i));
    }
    std::string unique;
    for (const unsigned char b : bytes) unique += letters[b % (sizeof letters - 1)];
    return unique;
}

// Names tried for an unnamed temporary file before the save falls back to a named one.
constexpr int NameAttempts = 16;

// A written temporary file, still open.
struct Temporary {
    int Fd = -1;
    std::string Name;
};

// Removes a temporary file and closes it.
static void Discard(Temporary* t) {
    unlink(t->Name.c_str());
    close(t->Fd);
}

// Writes the contents into a file of `folder` that has no name until it is complete (Linux's
// O_TMPFILE), then links it under a temporary name: a save killed while it writes leaves
// nothing behind. False, leaving nothing, where the system or the folder cannot do this.
static bool WriteUnnamed(const std::string& folder, const std::string& contents, const Replacement& r, bool* kept,
                         Temporary* t) {
#ifdef O_TMPFILE
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (FillTemporary(fd, contents, r, kept)) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        for (int attempt = 0; attempt < NameAttempts; ++attempt) {
            t->Name = folder + "/" + TemporaryPrefix + UniqueLetters() + r.Tag;
            if (linkat(AT_FDCWD, self, AT_FDCWD, t->Name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                t->Fd = fd;
                return true;
            }
            if (errno != EEXIST) break;
        }
    }
    close(fd);
    return false;
#else
    (void)folder, (void)contents, (void)r, (void)kept, (void)t;
    return false;
#endif
}

// Writes the contents into a temporary file that mkstemp names at once; false, removing it,
// on any failure.
static bool WriteNamed(const std::string& folder, const std::string& contents, const Replacement& r, bool* kept,
                       Temporary* t) {
    std::string pattern = folder + "/" + TemporaryPrefix + std::string(TemporaryUniqueLength, 'X') + r.Tag;
    const int fd = mkstemps(&pattern[0], static_cast<int>(r.Tag.size()));
    if (fd < 0) return false;
    t->Fd = fd;
    t->Name = pattern;
    if (FillTemporary(fd, contents, r, kept)) return true;
    Discard(t);
    return false;
}

static bool WriteTemporary(const std::string& folder, const std::string& contents, const Replacement& r, bool* kept,
                           Temporary* t) {
    return WriteUnnamed(folder, contents, r, kept, t) || WriteNamed(folder, contents, r, kept, t);
}

// Writes the contents over the file `target` itself, which keeps its every name, owner and
// attribute: first the complete text into the copy beside it, then over the file, flushed,
// and the copy goes. A failure before the file is touched removes the copy; one while it is
// written over keeps it, as the only whole text.
static bool WriteInPlace(const std::string& target, const std::string& folder, const std::string& contents,
                         const struct stat& old, FileStamp* written, std::string* reason) {
    const int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return StoreFailure(reason, SystemReason(errno));
    struct stat now;
    const std::string copy = target + UnsavedSuffix;
    Temporary temp;
    bool kept = true, copied = false, ok = fstat(fd, &now) == 0 && now.st_dev == old.st_dev && now.st_ino == old.st_ino;
    if (!ok) StoreFailure(reason, "the file was replaced while it was saved");
    // The copy's trailer ties it to the file as it is before the write over it begins.
    struct timespec made;
    clock_gettime(CLOCK_REALTIME, &made);
    const std::string trailer =
        ok ? UnsavedTrailer(contents, StampOf(now), static_cast<int64_t>(made.tv_sec) * 1000000000 + made.tv_nsec)
           : std::string();
    Replacement r = {nullptr, nullptr, false, 0600, TemporaryTag(target)};
    r.Trailer = &trailer;
    if (ok && !(ok = WriteTemporary(folder, contents, r, &kept, &temp))) StoreFailure(reason, SystemReason(errno));
    if (ok) {
        copied = rename(temp.Name.c_str(), copy.c_str()) == 0;
        if (copied) close(temp.Fd);
        else Discard(&temp);
        SyncFolder(folder);
        if (!(ok = copied)) StoreFailure(reason, SystemReason(errno));
    }
    // Room for the whole text first, so that the write over the file cannot run out of space.
    if (ok && contents.size() > static_cast<size_t>(now.st_size)) {
        const int error = posix_fallocate(fd, 0, static_cast<off_t>(contents.size()));
        ok = error != ENOSPC && error != EFBIG && error != EIO;
        if (!ok) StoreFailure(reason, SystemReason(error));
    }
    const bool touched = ok;
    // The descriptor is fresh, at offset 0: the text is written from the file's start.
    if (ok && !(ok = WriteAll(fd, contents) && ftruncate(fd, static_cast<off_t>(contents.size())) == 0 && fsync(fd) == 0))
        StoreFailure(reason, SystemReason(errno));
    if (ok && written) *written = StampOfOpen(fd);
    close(fd);
    if (copied && (ok || !touched)) {
        unlink(copy.c_str());
        SyncFolder(folder);
    }
    return ok;
}

bool ReplaceWholeFile(const char* path, const std::string& contents, FileStamp* written, std::string* reason) {
    if (written) *written = FileStamp{};
    if (contents.size() > MaxWholeFileBytes) return StoreFailure(reason, "would be larger than 64 MB");
    std::string target;
    if (!path || path[0] == '\0') return StoreFailure(reason, "no file name could be formed");
    if (!FollowLinks(path, &target))
        return StoreFailure(reason, errno == EACCES ? "is a link that another user made in a shared folder"
                                                    : std::strerror(errno));
    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) return StoreFailure(reason, std::strerror(errno));
    mode_t mode;
    if (!ReplacementMode(target.c_str(), &old, exists, &mode))
        return StoreFailure(reason, !S_ISREG(old.st_mode) ? (S_ISDIR(old.st_mode) ? "is a folder" : "is not a regular file")
                               : !(old.st_mode & S_IWUSR) ? "the file is read-only" : "Permission denied");
    const std::string folder = FolderOf(target);
    struct stat folderStat;
    if (stat(folder.c_str(), &folderStat) != 0) return StoreFailure(reason, std::strerror(errno));  // no folder to write in
    RemoveStaleTemporaries(folder);
    if (exists && old.st_nlink > 1) return WriteInPlace(target, folder, contents, old, written, reason);
    Temporary temp;
    bool kept = true;
    if (!WriteTemporary(folder, contents, {target.c_str(), &old, exists, mode, TemporaryTag(target)}, &kept, &temp))
        return StoreFailure(reason, SystemReason(errno));
    if (!kept) {
        Discard(&temp);
        return WriteInPlace(target, folder, contents, old, written, reason);
    }
    if (rename(temp.Name.c_str(), target.c_str()) != 0) {
        const int error = errno;
        Discard(&temp);
        return StoreFailure(reason, SystemReason(error));
    }
    if (written) *written = StampOfOpen(temp.Fd);  // the file renamed, whoever replaces it next
    close(temp.Fd);
    SyncFolder(folder);
    return true;
}

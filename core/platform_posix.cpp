// The platform seam on Linux and other POSIX systems.
#include "platform.h"
#include "calendar.h"
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
#include <unistd.h>
#include <vector>

const char CurrentDirectoryPrefix[] = "./";

void RestrictLibrarySearch() {}

namespace {

struct LocalState {
    long Offset;  // seconds east of UTC
    bool Daylight;
};

LocalState StateAt(time_t t) {
    struct tm tm;
    localtime_r(&t, &tm);
    return {tm.tm_gmtoff, tm.tm_isdst > 0};
}

bool SameState(const LocalState& a, const LocalState& b) { return a.Offset == b.Offset && a.Daylight == b.Daylight; }

// The first second in (lo, hi] whose state differs from lo's; the state is known to change.
time_t FindChange(time_t lo, time_t hi) {
    const LocalState before = StateAt(lo);
    while (hi - lo > 1) {
        const time_t mid = lo + (hi - lo) / 2;
        if (SameState(StateAt(mid), before)) lo = mid;
        else hi = mid;
    }
    return hi;
}

// The transition instant t seen on a wall clock that runs at `offset` seconds east of UTC,
// as a yearly rule: a day within the month's last seven days counts as "the last".
ZoneTransitionDate RuleDate(time_t t, long offset) {
    const time_t wall = t + offset;
    struct tm tm;
    gmtime_r(&wall, &tm);
    const int month1 = tm.tm_mon + 1;
    return {0, month1, tm.tm_wday, WeekOfMonth(tm.tm_year + 1900, month1, tm.tm_mday), tm.tm_hour};
}

// The first second of the current UTC year and of the next.
void CurrentYear(time_t* start, time_t* end) {
    const time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    struct tm jan1 = {};
    jan1.tm_year = utc.tm_year;
    jan1.tm_mday = 1;
    *start = timegm(&jan1);
    jan1.tm_year += 1;
    *end = timegm(&jan1);
}

// What a walk through one year finds: the standard offset and the two daylight changes.
struct YearChanges {
    long StandardOffset = 0, DaylightOffset = 0;
    bool HaveStandard = false, HaveStart = false, HaveEnd = false;
    time_t Start = 0, End = 0;
};

// Walks [yearStart, yearEnd) a day at a time and pins each change of daylight state down to
// the second; a change of the standard offset alone is no daylight change.
YearChanges WalkYear(time_t yearStart, time_t yearEnd) {
    YearChanges y;
    y.StandardOffset = StateAt(yearStart).Offset;
    y.HaveStandard = !StateAt(yearStart).Daylight;
    for (time_t t = yearStart; t < yearEnd; t += 86400) {
        const time_t next = t + 86400 < yearEnd ? t + 86400 : yearEnd;
        const LocalState a = StateAt(t);
        if (SameState(a, StateAt(next))) continue;
        const time_t change = FindChange(t, next);
        const LocalState after = StateAt(change);
        if (after.Daylight == a.Daylight) continue;
        if (after.Offset > a.Offset && !y.HaveStart) {
            y.HaveStart = y.HaveStandard = true;
            y.Start = change, y.DaylightOffset = after.Offset, y.StandardOffset = a.Offset;
        } else if (after.Offset < a.Offset && !y.HaveEnd) {
            y.HaveEnd = y.HaveStandard = true;
            y.End = change, y.DaylightOffset = a.Offset, y.StandardOffset = after.Offset;
        }
    }
    return y;
}

}  // namespace

// The current year's changes of the TZ setting's local time. A zone with a start and an end
// of daylight time gives those as rules; a zone without daylight time gives its standard
// offset alone. A change that moves the clock forward starts daylight time and one that
// moves it back ends it, whatever the zone calls them: tzdata marks Dublin's winter time,
// one hour behind its summer time, as the daylight state.
MachineZone ReadMachineZone() {
    tzset();
    MachineZone zone{};
    time_t yearStart, yearEnd;
    CurrentYear(&yearStart, &yearEnd);
    const YearChanges y = WalkYear(yearStart, yearEnd);
    if (!y.HaveStandard) return zone;  // daylight time all year: no standard offset to report
    zone.Bias = static_cast<int32_t>(-y.StandardOffset / 60);
    if (!(y.HaveStart && y.HaveEnd)) {
        zone.Kind = MachineZoneNoDaylight;
        return zone;
    }
    zone.Kind = MachineZoneWithDaylight;
    zone.DaylightDate = RuleDate(y.Start, y.StandardOffset);
    zone.StandardDate = RuleDate(y.End, y.DaylightOffset);
    return zone;
}

int64_t ReadUtcClock() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec);
}

// The first ASCII punctuation character of a strftime format outside its % conversions.
static char SeparatorOf(const char* format, char fallback) {
    for (const char* p = format; *p; ++p) {
        if (*p == '%') {
            if (p[1] == 'E' || p[1] == 'O') ++p;
            if (p[1]) ++p;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x80 && std::ispunct(c)) return *p;
    }
    return fallback;
}

void ReadSystemSeparators(char date[2], char time[2]) {
    date[0] = '/', time[0] = ':';
    date[1] = time[1] = '\0';
    locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return;
    date[0] = SeparatorOf(nl_langinfo_l(D_FMT, loc), '/');
    time[0] = SeparatorOf(nl_langinfo_l(T_FMT, loc), ':');
    freelocale(loc);
}

// The values Windows reports for its stock system font.
FontRecord ReadSystemFont() {
    FontRecord f{};
    f.lfHeight = 16;
    f.lfWidth = 7;
    f.lfWeight = 700;
    f.lfPitchAndFamily = 34;
    std::strcpy(f.lfFaceName, "System");
    return f;
}

// ".." stays in the name: the system resolves it from the folder that the components before
// it reach, through any symbolic link among them, as it does when it opens the name itself.
bool FullPathName(const char* relative, char* out, size_t size) {
    std::string joined;
    if (relative[0] != '/') {
        std::vector<char> cwd(4096);
        while (!getcwd(cwd.data(), cwd.size())) {
            if (errno != ERANGE || cwd.size() > (1u << 20)) return false;
            cwd.resize(cwd.size() * 2);
        }
        joined = cwd.data();
        joined += '/';
    }
    joined += relative;
    std::string full;
    size_t i = 0;
    while (i <= joined.size()) {
        size_t j = joined.find('/', i);
        if (j == std::string::npos) j = joined.size();
        if (j > i && joined.compare(i, j - i, ".") != 0) full.append("/").append(joined, i, j - i);
        i = j + 1;
    }
    if (full.empty()) full = "/";
    if (full.size() + 1 > size) return false;
    std::memcpy(out, full.c_str(), full.size() + 1);
    return true;
}

// Fails with `text` as the reason, when the caller asked for one.
static bool Failure(std::string* reason, const char* text) {
    if (reason) *reason = text;
    return false;
}

bool ReadWholeFile(const char* path, std::string* contents, bool* missing, std::string* reason) {
    if (missing) *missing = false;
    contents->clear();
    // Without O_NONBLOCK the open of a FIFO would wait for a writer; only regular files are
    // read at all, so a pipe or a device can neither hang the read nor make it endless.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (missing) *missing = error == ENOENT || error == ENOTDIR;
        return Failure(reason, std::strerror(error));
    }
    struct stat st;
    const char* refusal = nullptr;
    if (fstat(fd, &st) != 0) refusal = std::strerror(errno);
    else if (S_ISDIR(st.st_mode)) refusal = "is a folder";
    else if (!S_ISREG(st.st_mode)) refusal = "is not a regular file";
    else if (static_cast<uint64_t>(st.st_size) > MaxWholeFileBytes) refusal = "is larger than 64 MB";
    if (refusal) {
        close(fd);
        return Failure(reason, refusal);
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
        else if (contents->size() + static_cast<size_t>(n) > MaxWholeFileBytes) refusal = "is larger than 64 MB";
        else contents->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    if (refusal) {
        contents->clear();
        return Failure(reason, refusal);
    }
    return true;
}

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

// The folder of a path: the text before its last '/', "/" for a file in the root, "." for
// a bare name.
static std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

// The most links one chain may hold, as Linux's own limit for one path name.
constexpr int LinkChainLimit = 40;

// The file that `path` names once symbolic links in its last component are followed: the
// path itself when it is no link, else the end of the chain, which need not exist (a
// dangling link). A relative link is taken from the link's own folder. False for a chain
// longer than LinkChainLimit or a link that cannot be read.
static bool FollowLinks(const std::string& path, std::string* target) {
    std::string current = path;
    for (int hop = 0; hop <= LinkChainLimit; ++hop) {
        struct stat st;
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = current;
            return true;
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
};

// Fills the temporary file: the old file's owner and group, the contents, the mode, the
// old file's attributes, a flush. *kept is false when the owner, the group or an attribute
// could not be given to it, so that the file must be written in place instead.
static bool FillTemporary(int fd, const std::string& contents, const Replacement& r, bool* kept) {
    *kept = !r.Exists || fchown(fd, r.Old->st_uid, r.Old->st_gid) == 0;
    if (!WriteAll(fd, contents) || fchmod(fd, r.Mode) != 0) return false;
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

// Makes the renames and removals in a folder durable.
static void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

static FileStamp StampOf(const struct stat& st) {
    return {true,
            static_cast<uint64_t>(st.st_dev),
            static_cast<uint64_t>(st.st_ino),
            static_cast<uint64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

static FileStamp StampOfOpen(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 ? StampOf(st) : FileStamp{};
}

FileStamp ReadFileStamp(const char* path) {
    struct stat st;
    return path && stat(path, &st) == 0 ? StampOf(st) : FileStamp{};
}

static bool WriteAllAt(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the contents over the file `target` itself, which keeps its every name, owner and
// attribute: first the complete text into the copy beside it, then over the file, flushed,
// and the copy goes. A failure before the file is touched removes the copy; one while it is
// written over keeps it, as the only whole text.
static bool WriteInPlace(const std::string& target, const std::string& folder, const std::string& contents,
                         const struct stat& old, FileStamp* written) {
    const int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat now;
    const std::string copy = target + UnsavedSuffix;
    Temporary temp;
    bool kept = true, copied = false, ok = fstat(fd, &now) == 0 && now.st_dev == old.st_dev && now.st_ino == old.st_ino &&
                                          WriteTemporary(folder, contents, {nullptr, nullptr, false, 0600, TemporaryTag(target)}, &kept, &temp);
    if (ok) {
        copied = rename(temp.Name.c_str(), copy.c_str()) == 0;
        if (copied) close(temp.Fd);
        else Discard(&temp);
        SyncFolder(folder);
        ok = copied;
    }
    // Room for the whole text first, so that the write over the file cannot run out of space.
    if (ok && contents.size() > static_cast<size_t>(now.st_size)) {
        const int error = posix_fallocate(fd, 0, static_cast<off_t>(contents.size()));
        ok = error != ENOSPC && error != EFBIG && error != EIO;
    }
    const bool touched = ok;
    ok = ok && WriteAllAt(fd, contents) && ftruncate(fd, static_cast<off_t>(contents.size())) == 0 && fsync(fd) == 0;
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
    if (contents.size() > MaxWholeFileBytes) return Failure(reason, "would be larger than 64 MB");
    std::string target;
    if (path[0] == '\0' || !FollowLinks(path, &target)) return false;
    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    mode_t mode;
    if (!ReplacementMode(target.c_str(), &old, exists, &mode)) return false;
    const std::string folder = FolderOf(target);
    RemoveStaleTemporaries(folder);
    if (exists && old.st_nlink > 1) return WriteInPlace(target, folder, contents, old, written);
    Temporary temp;
    bool kept = true;
    if (!WriteTemporary(folder, contents, {target.c_str(), &old, exists, mode, TemporaryTag(target)}, &kept, &temp))
        return false;
    if (!kept) {
        Discard(&temp);
        return WriteInPlace(target, folder, contents, old, written);
    }
    if (rename(temp.Name.c_str(), target.c_str()) != 0) {
        Discard(&temp);
        return false;
    }
    if (written) *written = StampOfOpen(temp.Fd);  // the file renamed, whoever replaces it next
    close(temp.Fd);
    SyncFolder(folder);
    return true;
}

// Sleeps for the given number of milliseconds.
static void Pause(int milliseconds) {
    struct timespec ts = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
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

// Tries flock on fd until `*waited` reaches `wait` milliseconds.
static FlockResult TakeFlock(int fd, int wait, int* waited) {
    for (;; *waited += LockPollMilliseconds) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return FlockHad;
        if (errno != EWOULDBLOCK && errno != EINTR) return FlockUnsupported;
        if (*waited >= wait) return FlockBusy;
        Pause(LockPollMilliseconds);
    }
}

// How often the lock is taken anew because the path came to name another file meanwhile
// (another save renamed its file into place) before the save counts it as kept from it.
constexpr int LockAttempts = 64;

FileLock AcquireFileLock(const char* path, int waitMilliseconds) {
    FileLock lock = {-1, false};
    if (!path || path[0] == '\0') return lock;
    int waited = 0;
    for (int attempt = 0; attempt < LockAttempts; ++attempt) {
        std::string target;
        if (!FollowLinks(path, &target)) return lock;
        bool folder = false;
        const int fd = OpenLockable(target, &folder);
        if (fd < 0 && errno == ELOOP && !folder) continue;  // a link was put there: follow it anew
        if (fd < 0) return lock;  // nothing to lock: the save finds out what is wrong
        const FlockResult result = TakeFlock(fd, waitMilliseconds, &waited);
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

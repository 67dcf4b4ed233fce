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
static bool ReadFailure(std::string* reason, const char* text) {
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
        return ReadFailure(reason, std::strerror(error));
    }
    struct stat st;
    const char* refusal = nullptr;
    if (fstat(fd, &st) != 0) refusal = std::strerror(errno);
    else if (S_ISDIR(st.st_mode)) refusal = "is a folder";
    else if (!S_ISREG(st.st_mode)) refusal = "is not a regular file";
    else if (static_cast<uint64_t>(st.st_size) > MaxWholeFileBytes) refusal = "is larger than 64 MB";
    if (refusal) {
        close(fd);
        return ReadFailure(reason, refusal);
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
        return ReadFailure(reason, refusal);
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

// A save's temporary file is this prefix and mkstemp's six letters or digits.
constexpr char TemporaryPrefix[] = ".Tavrin-";
constexpr size_t TemporaryPrefixLength = sizeof TemporaryPrefix - 1;
constexpr size_t TemporaryUniqueLength = 6;

static bool IsTemporaryName(const char* name) {
    if (std::strncmp(name, TemporaryPrefix, TemporaryPrefixLength) != 0) return false;
    const char* unique = name + TemporaryPrefixLength;
    if (std::strlen(unique) != TemporaryUniqueLength) return false;
    for (const char* p = unique; *p; ++p)
        if (!std::isalnum(static_cast<unsigned char>(*p))) return false;
    return true;
}

// Removes from `folder` the temporary files of saves that were killed before their rename:
// ours by name, regular files, unchanged for more than StaleTemporaryAge seconds. A younger
// one may belong to a save that another process is making right now.
static void RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(dir)) {
        if (!IsTemporaryName(entry->d_name)) continue;
        struct stat st;
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now - st.st_mtime > StaleTemporaryAge) unlinkat(dirfd(dir), entry->d_name, 0);
    }
    closedir(dir);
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

// Fills the temporary file: contents, the old file's owner where that is allowed (it is for
// root, who would otherwise leave a user's file owned by root), the mode, a flush.
static bool FillTemporary(int fd, const std::string& contents, const struct stat* old, bool exists, mode_t mode) {
    if (exists && fchown(fd, old->st_uid, old->st_gid) != 0) {
        // not allowed: the new file stays the caller's own, as any file it creates
    }
    return WriteAll(fd, contents) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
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

// Writes the contents into a file of `folder` that has no name until it is complete (Linux's
// O_TMPFILE), then links it under a temporary name: a save killed while it writes leaves
// nothing behind. False, leaving nothing, where the system or the folder cannot do this.
static bool WriteUnnamed(const std::string& folder, const std::string& contents, const struct stat* old, bool exists,
                         mode_t mode, std::string* name) {
#ifdef O_TMPFILE
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool named = false;
    if (FillTemporary(fd, contents, old, exists, mode)) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        for (int attempt = 0; attempt < NameAttempts && !named; ++attempt) {
            *name = folder + "/" + TemporaryPrefix + UniqueLetters();
            named = linkat(AT_FDCWD, self, AT_FDCWD, name->c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (!named && errno != EEXIST) break;
        }
    }
    if (close(fd) != 0 && named) {
        unlink(name->c_str());
        named = false;
    }
    return named;
#else
    (void)folder, (void)contents, (void)old, (void)exists, (void)mode, (void)name;
    return false;
#endif
}

// Writes the contents into a temporary file that mkstemp names at once; false, removing it,
// on any failure.
static bool WriteNamed(const std::string& folder, const std::string& contents, const struct stat* old, bool exists,
                       mode_t mode, std::string* name) {
    std::string pattern = folder + "/" + TemporaryPrefix + std::string(TemporaryUniqueLength, 'X');
    const int fd = mkstemp(&pattern[0]);
    if (fd < 0) return false;
    const bool filled = FillTemporary(fd, contents, old, exists, mode);
    if (close(fd) != 0 || !filled) {
        unlink(pattern.c_str());
        return false;
    }
    *name = pattern;
    return true;
}

bool ReplaceWholeFile(const char* path, const std::string& contents) {
    std::string target;
    if (path[0] == '\0' || !FollowLinks(path, &target)) return false;
    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    mode_t mode;
    if (!ReplacementMode(target.c_str(), &old, exists, &mode)) return false;
    const std::string folder = FolderOf(target);
    RemoveStaleTemporaries(folder);
    std::string temp;
    if (!WriteUnnamed(folder, contents, &old, exists, mode, &temp) &&
        !WriteNamed(folder, contents, &old, exists, mode, &temp))
        return false;
    if (rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);  // makes the rename itself durable
        close(dirFd);
    }
    return true;
}

// Sleeps for the given number of milliseconds.
static void Pause(int milliseconds) {
    struct timespec ts = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

FileLock AcquireFileLock(const char* path, int waitMilliseconds) {
    FileLock lock = {-1};
    std::string target;
    if (!path || path[0] == '\0' || !FollowLinks(path, &target)) return lock;
    const std::string name = target + ".lock";
    // Read access is enough for flock, and O_NONBLOCK keeps a FIFO of that name from hanging.
    const int fd = open(name.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return lock;  // a read-only folder: go on without the lock
    for (int waited = 0;; waited += LockPollMilliseconds) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lock.Handle = fd;
            return lock;
        }
        if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= waitMilliseconds) break;
        Pause(LockPollMilliseconds);
    }
    close(fd);
    return lock;
}

void ReleaseFileLock(FileLock* lock) {
    if (lock->Handle < 0) return;
    close(static_cast<int>(lock->Handle));  // closing the last descriptor releases the flock
    lock->Handle = -1;
}

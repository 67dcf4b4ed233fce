// The platform seam on Linux and other POSIX systems.
#include "platform.h"
#include "calendar.h"
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const char CurrentDirectoryPrefix[] = "./";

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

}  // namespace

// Walks the current year a day at a time through the TZ setting's local time and pins each
// change down to the second. A zone with a start and an end of daylight time gives those as
// rules; a zone without daylight time gives its standard offset alone. A change that moves
// the clock forward starts daylight time and one that moves it back ends it, whatever the
// zone calls them: tzdata marks Dublin's winter time, one hour behind its summer time, as
// the daylight state.
MachineZone ReadMachineZone() {
    tzset();
    MachineZone zone{};
    const time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    struct tm jan1 = {};
    jan1.tm_year = utc.tm_year;
    jan1.tm_mday = 1;
    const time_t yearStart = timegm(&jan1);
    jan1.tm_year += 1;
    const time_t yearEnd = timegm(&jan1);

    long standardOffset = StateAt(yearStart).Offset;
    bool haveStandard = !StateAt(yearStart).Daylight;
    bool haveStart = false, haveEnd = false;
    time_t start = 0, end = 0;
    long daylightOffset = 0;
    for (time_t t = yearStart; t < yearEnd; t += 86400) {
        const time_t next = t + 86400 < yearEnd ? t + 86400 : yearEnd;
        const LocalState a = StateAt(t), b = StateAt(next);
        if (SameState(a, b)) continue;
        const time_t change = FindChange(t, next);
        const LocalState after = StateAt(change);
        if (after.Daylight == a.Daylight) continue;  // the standard offset itself changed
        if (after.Offset > a.Offset && !haveStart) {
            haveStart = true, start = change, daylightOffset = after.Offset, standardOffset = a.Offset;
            haveStandard = true;
        } else if (after.Offset < a.Offset && !haveEnd) {
            haveEnd = true, end = change, daylightOffset = a.Offset, standardOffset = after.Offset;
            haveStandard = true;
        }
    }
    if (!haveStandard) return zone;  // daylight time all year: no standard offset to report
    zone.Bias = static_cast<int32_t>(-standardOffset / 60);
    if (!(haveStart && haveEnd)) {
        zone.Kind = MachineZoneNoDaylight;
        return zone;
    }
    zone.Kind = MachineZoneWithDaylight;
    zone.DaylightDate = RuleDate(start, standardOffset);
    zone.StandardDate = RuleDate(end, daylightOffset);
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
SystemFontFields ReadSystemFont() {
    SystemFontFields f{};
    f.Height = 16;
    f.Width = 7;
    f.Weight = 700;
    f.PitchAndFamily = 34;
    std::strcpy(f.FaceName, "System");
    return f;
}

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
    // Resolve "." and ".." by the names alone, as Win32 does.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= joined.size()) {
        size_t j = joined.find('/', i);
        if (j == std::string::npos) j = joined.size();
        const std::string part = joined.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string full;
    for (const std::string& p : parts) full += "/" + p;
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

bool ReplaceWholeFile(const char* path, const std::string& contents) {
    if (path[0] == '\0') return false;
    struct stat old;
    const bool exists = stat(path, &old) == 0;
    mode_t mode;
    if (exists) {
        // A file without its owner's write bit is read-only, even to root, as on Windows.
        if (!S_ISREG(old.st_mode) || !(old.st_mode & S_IWUSR) || access(path, W_OK) != 0) return false;
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    std::string folder = path;
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash == 0 ? 1 : slash);
    std::string temp = folder + "/.Tavrin-XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return false;
    // The new file takes the old one's owner where that is allowed (it is for root, who
    // would otherwise leave a user's file owned by root), then the old mode.
    if (exists && fchown(fd, old.st_uid, old.st_gid) != 0) {
        // not allowed: the new file stays the caller's own, as any file it creates
    }
    bool ok = WriteAll(fd, contents) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(name.data(), path) == 0;
    if (!ok) {
        unlink(name.data());
        return false;
    }
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);  // makes the rename itself durable
        close(dirFd);
    }
    return true;
}

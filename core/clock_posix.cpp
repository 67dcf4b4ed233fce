// The UTC clock and the machine's time zone on Linux and other POSIX systems.
#include "platform.h"
#include "calendar.h"
#include <ctime>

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

bool ReadMachineOffset(int64_t utc, int32_t* offsetEast) {
    tzset();  // a TZ that changed since the last read takes effect
    const time_t t = static_cast<time_t>(utc);
    struct tm tm;
    if (static_cast<int64_t>(t) != utc || !localtime_r(&t, &tm)) return false;
    *offsetEast = static_cast<int32_t>(tm.tm_gmtoff);
    return true;
}

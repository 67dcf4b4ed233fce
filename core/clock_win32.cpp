// The UTC clock and the machine's time zone on Win32.
#include "platform.h"
#include "calendar.h"
#include <windows.h>

static ZoneTransitionDate DateOf(const SYSTEMTIME& st) {
    return {st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour};
}

MachineZone ReadMachineZone() {
    TIME_ZONE_INFORMATION tzi;
    MachineZone zone{};
    const DWORD id = GetTimeZoneInformation(&tzi);
    if (id == TIME_ZONE_ID_INVALID) return zone;
    zone.Bias = tzi.Bias;
    if (id == TIME_ZONE_ID_UNKNOWN || tzi.StandardDate.wMonth == 0) {
        zone.Kind = MachineZoneNoDaylight;
        return zone;
    }
    zone.Kind = MachineZoneWithDaylight;
    zone.DaylightDate = DateOf(tzi.DaylightDate);
    zone.StandardDate = DateOf(tzi.StandardDate);
    return zone;
}

// The UTC clock itself, so that the repeated hour of a daylight-time end is never ambiguous.
int64_t ReadUtcClock() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<int64_t>(ticks / 10000000u) - 11644473600LL;  // 100 ns ticks from 1601
}

namespace {

using ZoneForYear = BOOL(WINAPI*)(USHORT, PDYNAMIC_TIME_ZONE_INFORMATION, LPTIME_ZONE_INFORMATION);

// GetTimeZoneInformationForYear, looked up at its first use (a plain value rather than a
// guarded static, which would bring the threading runtime into the program): systems before
// Vista lack it and give this year's rules for every year.
ZoneForYear ForYear;
bool ForYearLookedUp = false;

bool ZoneOfYear(int64_t year, TIME_ZONE_INFORMATION* tzi) {
    if (!ForYearLookedUp) {
        ForYear = reinterpret_cast<ZoneForYear>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTimeZoneInformationForYear")));
        ForYearLookedUp = true;
    }
    const ZoneForYear forYear = ForYear;
    if (!forYear) return GetTimeZoneInformation(tzi) != TIME_ZONE_ID_INVALID;
    return year >= 1601 && year <= 30827 && forYear(static_cast<USHORT>(year), nullptr, tzi);
}

// The UTC instant of a transition date in a year, on a clock biasMinutes behind UTC: a
// yearly rule names the week-th (5: the last) weekday of its month; a date with its own year
// names its day. A time of 23:59:59.999 is the next midnight.
int64_t TransitionUtc(const SYSTEMTIME& date, int64_t year, int32_t biasMinutes) {
    const int64_t day = date.wYear == 0 ? NthWeekdayOfMonth(year, date.wMonth, date.wDayOfWeek, date.wDay) : date.wDay;
    const int64_t local = CalendarSeconds(year, date.wMonth - 1, day, date.wHour, date.wMinute, date.wSecond) +
                          (date.wMilliseconds + 999) / 1000;
    return local + int64_t{biasMinutes} * 60;
}

}  // namespace

bool ReadMachineOffset(int64_t utc, int32_t* offsetEast) {
    int64_t year;
    int month, day;
    CivilFromDays(FloorDiv(utc, 86400), &year, &month, &day);
    TIME_ZONE_INFORMATION tzi;
    if (!ZoneOfYear(year, &tzi)) return false;
    const int32_t standard = tzi.Bias + tzi.StandardBias, daylight = tzi.Bias + tzi.DaylightBias;
    bool inDaylight = false;
    if (tzi.StandardDate.wMonth != 0 && tzi.DaylightDate.wMonth != 0) {
        const int64_t start = TransitionUtc(tzi.DaylightDate, year, standard);  // read in standard time
        const int64_t end = TransitionUtc(tzi.StandardDate, year, daylight);    // read in daylight time
        inDaylight = start < end ? start <= utc && utc < end : end < start && (utc < end || start <= utc);
    }
    *offsetEast = -(inDaylight ? daylight : standard) * 60;
    return true;
}

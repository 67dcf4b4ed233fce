// The UTC clock and the machine's time zone on Win32.
#include "platform.h"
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

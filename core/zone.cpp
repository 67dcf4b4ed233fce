// The zone table, zone codes and their rules, the machine's zone code, and the month names.
#include "zone.h"
#include "calendar.h"
#include "zone_data.h"
#include <cstring>

namespace {

enum Month : int { Jan = 1, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec };
enum Weekday : int { Sun, Mon, Tue, Wed, Thu, Fri, Sat };
constexpr int Last = 5;  // the week of a month's last such weekday

// A yearly transition as it is written: the week-th weekday of month, at hour (local time).
struct YearlyRule {
    int Month, Week, Weekday, Hour;
};

constexpr uint32_t PackYearlyRule(const YearlyRule& r) {
    return PackRule(TransitionRule{r.Month, r.Week, r.Weekday, HourCodeOf(r.Hour)});
}

// The bias in half hours (UTC = local + bias) of an offset east of UTC in hours and
// minutes, the minutes taking the hours' sign.
constexpr int BiasOf(int hours, int minutes) { return -(hours * 2 + (hours < 0 ? -minutes : minutes) / 30); }

// A zone without daylight time, and one that keeps it from start to end every year.
constexpr ZoneCode Standard(int hours, int minutes) { return PackZoneCode(BiasOf(hours, minutes), 0, 0); }
constexpr ZoneCode Daylight(int hours, int minutes, const YearlyRule& start, const YearlyRule& end) {
    return PackZoneCode(BiasOf(hours, minutes), PackYearlyRule(end), PackYearlyRule(start));
}

}  // namespace

// Each zone's label, its standard offset east of UTC, and the start and end of its daylight
// time; the codes ascend as signed numbers.
const ZoneEntry ZoneTable[ZoneCount + 1] = {
    {"(GMT+12:00) Kamchatka, Marshall Is.", Standard(12, 0)},
    {"(GMT+12:00) Wellington, Auckland", Daylight(12, 0, {Oct, 1, Sun, 2}, {Mar, 3, Sun, 2})},
    {"(GMT+11:00) Magadan, Solomon Is., New Caledonia", Standard(11, 0)},
    {"(GMT+10:00) Guam, Port Moresby, Vladivostok", Standard(10, 0)},
    {"(GMT+10:00) Hobart", Daylight(10, 0, {Oct, 1, Sun, 2}, {Mar, Last, Sun, 2})},
    {"(GMT+10:00) Brisbane, Melbourne, Sydney", Daylight(10, 0, {Oct, Last, Sun, 2}, {Mar, Last, Sun, 2})},
    {"(GMT+09:30) Darwin", Standard(9, 30)},
    {"(GMT+09:30) Adelaide", Daylight(9, 30, {Oct, Last, Sun, 2}, {Mar, Last, Sun, 2})},
    {"(GMT+09:00) Tokyo, Osaka, Sapporo, Seoul, Yakutsk", Standard(9, 0)},
    {"(GMT+08:00) China, Perth, Singapore, Taipei", Standard(8, 0)},
    {"(GMT+07:00) Bangkok, Jakarta, Hanoi", Standard(7, 0)},
    {"(GMT+06:00) Almaty, Dhaka", Standard(6, 0)},
    {"(GMT+05:30) Bombay, Calcutta, Madras, New Delhi, Colombo", Standard(5, 30)},
    {"(GMT+05:00) Islamabad, Karachi, Ekaterinburg, Tashkent", Standard(5, 0)},
    {"(GMT+04:30) Kabul", Standard(4, 30)},
    {"(GMT+04:00) Abu Dhabi, Muscat, Tbilisi, Kazan, Volgograd", Standard(4, 0)},
    {"(GMT+03:30) std", Standard(3, 30)},
    {"(GMT+03:00) Baghdad, Kuwait, Nairobi, Riyadh", Standard(3, 0)},
    {"(GMT+03:00) Moscow, St. Petersburg", Daylight(3, 0, {Mar, Last, Sun, 2}, {Nov, Last, Sun, 2})},
    {"(GMT+02:00) Harare, Pretoria", Standard(2, 0)},
    {"(GMT+02:00) Cairo", Daylight(2, 0, {Apr, 4, Fri, 0}, {Sep, Last, Thu, 23})},
    {"(GMT+02:00) Eastern Europe, Istanbul", Daylight(2, 0, {Mar, Last, Sun, 1}, {Oct, Last, Sun, 1})},
    {"(GMT+01:00) std", Standard(1, 0)},
    {"(GMT+01:00) Europe", Daylight(1, 0, {Mar, Last, Sun, 1}, {Oct, Last, Sun, 1})},
    {"(GMT) Monrovia, Casablanca", Standard(0, 0)},
    {"(GMT) Greenwich Mean Time; Dublin, Edinburgh, London", Daylight(0, 0, {Mar, Last, Sun, 1}, {Oct, Last, Sun, 1})},
    {"(GMT-01:00) std", Standard(-1, 0)},
    {"(GMT-01:00) Azores, Cape Verde Is.", Daylight(-1, 0, {Mar, Last, Sun, 1}, {Oct, Last, Sun, 1})},
    {"(GMT-02:00) std", Standard(-2, 0)},
    {"(GMT-02:00) Mid-Atlantic", Daylight(-2, 0, {Mar, Last, Sun, 1}, {Oct, Last, Sun, 1})},
    {"(GMT-03:00) Buenos Aires, Georgetown", Standard(-3, 0)},
    {"(GMT-03:00) Brasilia", Daylight(-3, 0, {Oct, 2, Sun, 0}, {Feb, 2, Sun, 0})},
    {"(GMT-03:30) std", Standard(-3, 30)},
    {"(GMT-03:30) Newfoundland", Daylight(-3, 30, {Apr, 1, Sun, 2}, {Oct, Last, Sun, 2})},
    {"(GMT-04:00) Caracas, La Paz", Standard(-4, 0)},
    {"(GMT-04:00) Atlantic Time (Canada)", Daylight(-4, 0, {Apr, 1, Sun, 2}, {Oct, Last, Sun, 2})},
    {"(GMT-05:00) Bogota, Lima, Indiana (East)", Standard(-5, 0)},
    {"(GMT-05:00) Eastern Time (US & Canada)", Daylight(-5, 0, {Apr, 1, Sun, 2}, {Oct, Last, Sun, 2})},
    {"(GMT-06:00) Saskatchewan", Standard(-6, 0)},
    {"(GMT-06:00) Central Time (North America)", Daylight(-6, 0, {Apr, 1, Sun, 2}, {Oct, Last, Sun, 2})},
    {"(GMT-07:00) Arizona", Standard(-7, 0)},
    {"(GMT-07:00) Mountain Time (North America)", Daylight(-7, 0, {Apr, 1, Sun, 2}, {Oct, Last, Sun, 2})},
    {"(GMT-08:00) std", Standard(-8, 0)},
    {"(GMT-08:00) Pacific Time (North America)", Daylight(-8, 0, {Apr, 1, Sun, 2}, {Oct, Last, Sun, 2})},
    {"(GMT-09:00) std", Standard(-9, 0)},
    {"(GMT-09:00) Alaska", Daylight(-9, 0, {Apr, 1, Sun, 2}, {Oct, Last, Sun, 2})},
    {"(GMT-10:00) Hawaii", Standard(-10, 0)},
    {"(GMT-11:00) Midway Island, Samoa", Standard(-11, 0)},
    {"(GMT-12:00) std", Standard(-12, 0)},
    {"", 0x00000000u},
};

const char MonthNames[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// An arithmetic right shift written without relying on signed shifts: bits 26-31 as -32..31.
int ZoneBias(ZoneCode code) {
    int top = static_cast<int>(code >> 26);  // 0..63
    return top >= 32 ? top - 64 : top;
}
uint32_t StartRuleBits(ZoneCode code) { return code & 0x1fffu; }
uint32_t EndRuleBits(ZoneCode code) { return (code >> 13) & 0x1fffu; }

TransitionRule UnpackRule(uint32_t bits) {
    TransitionRule r;
    r.HourCode = static_cast<int>(bits & 7u);
    r.Week = static_cast<int>((bits >> 3) & 7u);
    r.Weekday = static_cast<int>((bits >> 6) & 7u);
    r.Month = static_cast<int>((bits >> 9) & 15u);
    return r;
}

int HourOfHourCode(int hourCode) { return hourCode <= 5 ? hourCode : hourCode + 16; }

// Truncating division toward zero (C++ guarantees it): 300 gives 10, -345 gives -11.
static int HalfHoursOf(int32_t biasMinutes) {
    int bias = biasMinutes / 30;
    if (bias < -32) return -32;
    return bias > 31 ? 31 : bias;
}

// A yearly rule names its week directly. An absolute date (a nonzero year, the day of the
// month where the week would be) is read as the yearly rule it falls on: its weekday, and
// its week of the month, a day in the month's last seven counting as "the last".
static uint32_t RuleFromDate(const ZoneTransitionDate& d) {
    TransitionRule r{d.Month, d.Week, d.DayOfWeek, HourCodeOf(d.Hour)};
    if (d.Year != 0 && d.Month >= 1 && d.Month <= 12 && d.Week >= 1 && d.Week <= 31) {
        r.Weekday = WeekdayOf(d.Year, d.Month, d.Week);
        r.Week = WeekOfMonth(d.Year, d.Month, d.Week);
    }
    return PackRule(r);
}

int64_t DstTransitionInstant(const TransitionRule& rule, int64_t year) {
    const int64_t day = NthWeekdayOfMonth(year, rule.Month, rule.Weekday, rule.Week);
    return CalendarSeconds(year, rule.Month - 1, day, HourOfHourCode(rule.HourCode), 0, 0);
}

// Adding an hour to the start makes the wall-clock hour that it skips count as standard
// time; the hour before the end, which the wall clock shows twice, counts as daylight time.
bool DaylightTimeAt(ZoneCode code, int64_t year, int64_t local) {
    if ((code & ZoneRuleBits) == 0) return false;
    const int64_t s = DstTransitionInstant(UnpackRule(StartRuleBits(code)), year) + 3600;
    const int64_t e = DstTransitionInstant(UnpackRule(EndRuleBits(code)), year);
    return (s <= local && local < e) || (local < e && e < s) || (e < s && s <= local);
}

ZoneCode ZoneCodeFromDescription(const MachineZone& zone) {
    if (zone.Kind != MachineZoneWithDaylight) return ZoneUnavailable;
    return PackZoneCode(HalfHoursOf(zone.Bias), RuleFromDate(zone.StandardDate), RuleFromDate(zone.DaylightDate));
}

MachineZone (*MachineZoneSource)() = ReadMachineZone;

ZoneCode CurrentZoneCode() { return ZoneCodeFromDescription(MachineZoneSource()); }

ZoneCode MachineStandardZoneCode() {
    MachineZone zone = MachineZoneSource();
    if (zone.Kind == MachineZoneUnreadable) return 0;
    return PackZoneCode(HalfHoursOf(zone.Bias), 0, 0);
}

// Equal in the first 14 characters, where a shorter text counts up to and including its end.
static bool AgreesIn14(const char* a, const char* b) { return std::strncmp(a, b, 14) == 0; }

bool NamesMachineZone(const char* text) { return std::strncmp(text, "Local (GMT", 10) == 0; }

int ZoneIndexForText(const char* text) {
    int i = 0;
    while (ZoneTable[i].Label[0] != '\0' && !AgreesIn14(ZoneTable[i].Label, text)) ++i;
    return i;
}

ZoneCode ZoneCodeForText(const char* text) {
    if (NamesMachineZone(text)) return CurrentZoneCode();
    return ZoneTable[ZoneIndexForText(text)].Code;
}

bool (*MachineOffsetSource)(int64_t utc, int32_t* offsetEast) = ReadMachineOffset;

static bool ReadPlaceOffset(const void* place, int64_t utc, int32_t* offsetEast) {
    *offsetEast = PlaceOffsetAt(*static_cast<const ZonePlace*>(place), utc);
    return true;
}

static bool ReadMachineOffsetThroughSource(const void*, int64_t utc, int32_t* offsetEast) {
    return MachineOffsetSource(utc, offsetEast);
}

int64_t ZoneCodeLocalTimeToUtc(ZoneCode code, int64_t year, int64_t local) {
    return local + int64_t{ZoneBias(code)} * 1800 - (DaylightTimeAt(code, year, local) ? 3600 : 0);
}

int64_t LocalTimeToUtc(const char* zoneText, int64_t year, int64_t local) {
    int64_t utc;
    if (NamesMachineZone(zoneText)) {
        if (year >= FirstPlaceYear && WallTimeToUtc(local, ReadMachineOffsetThroughSource, nullptr, &utc)) return utc;
        ZoneCode code = CurrentZoneCode();
        if (code == ZoneUnavailable) code = MachineStandardZoneCode();
        return ZoneCodeLocalTimeToUtc(code, year, local);
    }
    const int index = ZoneIndexForText(zoneText);
    if (year >= FirstPlaceYear && index < ZoneCount && ZonePlaces[index].Name && WallTimeToUtc(local, ReadPlaceOffset, &ZonePlaces[index], &utc))
        return utc;
    return ZoneCodeLocalTimeToUtc(ZoneTable[index].Code, year, local);
}

int MonthIndex(const char* month) {
    for (int i = 0; i < 12; ++i)
        if (std::strcmp(month, MonthNames[i]) == 0) return i;
    return 0;
}

// The zone table, zone codes and their rules, the machine's zone code, and the month names.
#include "zone.h"
#include "calendar.h"
#include <cstring>

const ZoneEntry ZoneTable[ZoneCount + 1] = {
    {"(GMT+12:00) Kamchatka, Marshall Is.", 0xa0000000u},
    {"(GMT+12:00) Wellington, Auckland", 0xa0c3540au},
    {"(GMT+11:00) Magadan, Solomon Is., New Caledonia", 0xa8000000u},
    {"(GMT+10:00) Guam, Port Moresby, Vladivostok", 0xb0000000u},
    {"(GMT+10:00) Hobart", 0xb0c5540au},
    {"(GMT+10:00) Brisbane, Melbourne, Sydney", 0xb0c5542au},
    {"(GMT+09:30) Darwin", 0xb4000000u},
    {"(GMT+09:30) Adelaide", 0xb4c5542au},
    {"(GMT+09:00) Tokyo, Osaka, Sapporo, Seoul, Yakutsk", 0xb8000000u},
    {"(GMT+08:00) China, Perth, Singapore, Taipei", 0xc0000000u},
    {"(GMT+07:00) Bangkok, Jakarta, Hanoi", 0xc8000000u},
    {"(GMT+06:00) Almaty, Dhaka", 0xd0000000u},
    {"(GMT+05:30) Bombay, Calcutta, Madras, New Delhi, Colombo", 0xd4000000u},
    {"(GMT+05:00) Islamabad, Karachi, Ekaterinburg, Tashkent", 0xd8000000u},
    {"(GMT+04:30) Kabul", 0xdc000000u},
    {"(GMT+04:00) Abu Dhabi, Muscat, Tbilisi, Kazan, Volgograd", 0xe0000000u},
    {"(GMT+03:30) std", 0xe4000000u},
    {"(GMT+03:00) Baghdad, Kuwait, Nairobi, Riyadh", 0xe8000000u},
    {"(GMT+03:00) Moscow, St. Petersburg", 0xeac5462au},
    {"(GMT+02:00) Harare, Pretoria", 0xf0000000u},
    {"(GMT+02:00) Cairo", 0xf265e960u},
    {"(GMT+02:00) Eastern Europe, Istanbul", 0xf2852629u},
    {"(GMT+01:00) std", 0xf8000000u},
    {"(GMT+01:00) Europe", 0xfa852629u},
    {"(GMT) Monrovia, Casablanca", 0x00000000u},
    {"(GMT) Greenwich Mean Time; Dublin, Edinburgh, London", 0x02852629u},
    {"(GMT-01:00) std", 0x08000000u},
    {"(GMT-01:00) Azores, Cape Verde Is.", 0x0a852629u},
    {"(GMT-02:00) std", 0x10000000u},
    {"(GMT-02:00) Mid-Atlantic", 0x12852629u},
    {"(GMT-03:00) Buenos Aires, Georgetown", 0x18000000u},
    {"(GMT-03:00) Brasilia", 0x18821410u},
    {"(GMT-03:30) std", 0x1c000000u},
    {"(GMT-03:30) Newfoundland", 0x1e85480au},
    {"(GMT-04:00) Caracas, La Paz", 0x20000000u},
    {"(GMT-04:00) Atlantic Time (Canada)", 0x2285480au},
    {"(GMT-05:00) Bogota, Lima, Indiana (East)", 0x28000000u},
    {"(GMT-05:00) Eastern Time (US & Canada)", 0x2a85480au},
    {"(GMT-06:00) Saskatchewan", 0x30000000u},
    {"(GMT-06:00) Central Time (North America)", 0x3285480au},
    {"(GMT-07:00) Arizona", 0x38000000u},
    {"(GMT-07:00) Mountain Time (North America)", 0x3a85480au},
    {"(GMT-08:00) std", 0x40000000u},
    {"(GMT-08:00) Pacific Time (North America)", 0x4285480au},
    {"(GMT-09:00) std", 0x48000000u},
    {"(GMT-09:00) Alaska", 0x4a85480au},
    {"(GMT-10:00) Hawaii", 0x50000000u},
    {"(GMT-11:00) Midway Island, Samoa", 0x58000000u},
    {"(GMT-12:00) std", 0x60000000u},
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

// Each field is masked to its bits, so a description with wild values cannot spill over.
uint32_t PackRule(const TransitionRule& rule) {
    return (static_cast<uint32_t>(rule.HourCode) & 7u) | ((static_cast<uint32_t>(rule.Week) & 7u) << 3) |
           ((static_cast<uint32_t>(rule.Weekday) & 7u) << 6) | ((static_cast<uint32_t>(rule.Month) & 15u) << 9);
}

ZoneCode PackZoneCode(int bias, uint32_t endRule, uint32_t startRule) {
    return ((static_cast<uint32_t>(bias) & 63u) << 26) | ((endRule & 0x1fffu) << 13) | (startRule & 0x1fffu);
}

int HourCodeOf(int hour) {
    if (hour <= 5) return hour < 0 ? 0 : hour;
    int code = hour - 16;
    if (code < 0) return 0;
    return code > 7 ? 7 : code;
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

ZoneCode ZoneCodeForText(const char* text) {
    if (std::strncmp(text, "Local (GMT", 10) == 0) return CurrentZoneCode();
    int i = 0;
    while (ZoneTable[i].Label[0] != '\0' && !AgreesIn14(ZoneTable[i].Label, text)) ++i;
    return ZoneTable[i].Code;
}

int64_t LocalTimeToUtc(const char* zoneText, int64_t year, int64_t local) {
    ZoneCode code = ZoneCodeForText(zoneText);
    if (code == ZoneUnavailable) code = MachineStandardZoneCode();
    return local + int64_t{ZoneBias(code)} * 1800 - (DaylightTimeAt(code, year, local) ? 3600 : 0);
}

int MonthIndex(const char* month) {
    for (int i = 0; i < 12; ++i)
        if (std::strcmp(month, MonthNames[i]) == 0) return i;
    return 0;
}

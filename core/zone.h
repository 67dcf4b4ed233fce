// The zone table, zone codes and their rules, the machine's zone code, and the month names.
#pragma once
#include <cstdint>
#include "platform.h"

// Bits 0-12 start rule, 13-25 end rule, 26-31 signed bias in half hours (UTC = local + bias).
using ZoneCode = uint32_t;
constexpr ZoneCode ZoneUnavailable = 0x80000000u;
constexpr ZoneCode ZoneRuleBits = 0x03ffffffu;

// A yearly moment: the week-th (5 = last) weekday of month, at the hour its HourCode stands for.
struct TransitionRule {
    int Month;    // 1-12
    int Week;     // 1-5
    int Weekday;  // 0 = Sunday
    int HourCode; // 0-7
};

struct ZoneEntry {
    const char* Label;
    ZoneCode Code;
};
constexpr int ZoneCount = 49;
extern const ZoneEntry ZoneTable[ZoneCount + 1];  // ends with an empty label and code 0
extern const char MonthNames[12][4];

int ZoneBias(ZoneCode code);  // the signed top six bits
uint32_t StartRuleBits(ZoneCode code);
uint32_t EndRuleBits(ZoneCode code);
TransitionRule UnpackRule(uint32_t bits);
// Each field is masked to its bits, so a description with wild values cannot spill over.
constexpr uint32_t PackRule(const TransitionRule& rule) {
    return (static_cast<uint32_t>(rule.HourCode) & 7u) | ((static_cast<uint32_t>(rule.Week) & 7u) << 3) |
           ((static_cast<uint32_t>(rule.Weekday) & 7u) << 6) | ((static_cast<uint32_t>(rule.Month) & 15u) << 9);
}
constexpr ZoneCode PackZoneCode(int bias, uint32_t endRule, uint32_t startRule) {
    return ((static_cast<uint32_t>(bias) & 63u) << 26) | ((endRule & 0x1fffu) << 13) | (startRule & 0x1fffu);
}

// 0-5 stay, 6-16 give 0, 17-21 give 1-5, 22 gives 6, 23 gives 7.
constexpr int HourCodeOf(int hour) {
    if (hour <= 5) return hour < 0 ? 0 : hour;
    const int code = hour - 16;
    if (code < 0) return 0;
    return code > 7 ? 7 : code;
}
int HourOfHourCode(int hourCode); // 0-5, then 22 and 23

// The CalendarSeconds of a rule's moment in a year, in the zone's own local time.
int64_t DstTransitionInstant(const TransitionRule& rule, int64_t year);

// Whether daylight time is in force at `local`, the CalendarSeconds of a wall-clock time
// whose fields name `year`. Both transitions are taken in that year: from the start to the
// end when the start comes first (north), before the end and from the start (south).
bool DaylightTimeAt(ZoneCode code, int64_t year, int64_t local);

// Converts a machine zone description into a code; ZoneUnavailable unless it has yearly rules.
ZoneCode ZoneCodeFromDescription(const MachineZone& zone);

// The code of the machine's current zone, computed afresh, or ZoneUnavailable.
// Tests may replace MachineZoneSource to describe any zone.
extern MachineZone (*MachineZoneSource)();
ZoneCode CurrentZoneCode();

// The code that an event in the machine's zone uses when CurrentZoneCode is unavailable:
// the machine's standard offset without daylight time, or UTC when even that is unknown.
ZoneCode MachineStandardZoneCode();

// Whether a TZ text names the machine's zone: "Local (GMT" and anything after it.
bool NamesMachineZone(const char* text);

// The index of the first table label that agrees with a TZ text in its first 14 characters
// (a shorter text up to and including its end), or ZoneCount when none does.
int ZoneIndexForText(const char* text);

// A TZ text's code: "Local (GMT..." is the machine's zone, else the first table label that
// agrees in 14 characters, else 0 (UTC).
ZoneCode ZoneCodeForText(const char* text);

// The UTC instant of a wall-clock time under a code's own rules (`local`, as DaylightTimeAt
// reads it): the reading of the labels without a place and of a machine zone that gives no
// offsets.
int64_t ZoneCodeLocalTimeToUtc(ZoneCode code, int64_t year, int64_t local);

// The machine zone's offsets; tests may replace it (ReadMachineOffset by default).
extern bool (*MachineOffsetSource)(int64_t utc, int32_t* offsetEast);

// The UTC instant of a wall-clock time (`local`, as DaylightTimeAt reads it) in the zone that
// a TZ text names. A table label with a place follows that place's history, the machine's
// zone the offsets the machine gives for that time; both read a doubled hour as its first,
// daylight reading and a skipped hour as standard time. A label without a place keeps its
// code's rule; so does a machine zone whose offsets cannot be read (its code, else its
// standard offset without daylight time, else UTC), and so does every zone in the years before
// FirstPlaceYear, which the places' history does not reach.
constexpr int64_t FirstPlaceYear = 1970;
int64_t LocalTimeToUtc(const char* zoneText, int64_t year, int64_t local);

// The position 0-11 of a month name (exact, case-sensitive); any other text gives 0, January.
int MonthIndex(const char* month);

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
uint32_t PackRule(const TransitionRule& rule);
ZoneCode PackZoneCode(int bias, uint32_t endRule, uint32_t startRule);

int HourCodeOf(int hour);        // 0-5 stay, 6-16 give 0, 17-21 give 1-5, 22 gives 6, 23 gives 7
int HourOfHourCode(int hourCode); // 0-5, then 22 and 23

// Converts a machine zone description into a code; ZoneUnavailable unless it has yearly rules.
ZoneCode ZoneCodeFromDescription(const MachineZone& zone);

// The code of the machine's current zone, computed afresh, or ZoneUnavailable.
// Tests may replace MachineZoneSource to describe any zone.
extern MachineZone (*MachineZoneSource)();
ZoneCode CurrentZoneCode();

// The code that an event in the machine's zone uses when CurrentZoneCode is unavailable:
// the machine's standard offset without daylight time, or UTC when even that is unknown.
ZoneCode MachineStandardZoneCode();

// A TZ text's code: "Local (GMT..." is the machine's zone, else the first table label that
// agrees in 14 characters, else 0 (UTC).
ZoneCode ZoneCodeForText(const char* text);

// The position 0-11 of a month name (exact, case-sensitive); any other text gives 0, January.
int MonthIndex(const char* month);

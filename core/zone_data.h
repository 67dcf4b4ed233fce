// The eras of the zone table's places, taken from the tz database into zone_data.cpp, and
// the reading of a place's local time as UTC.
#pragma once
#include <cstdint>
#include "zone.h"

// How a rule names its day of the month: the day itself, the month's last such weekday, or
// the first such weekday on or after the day, or the last one on or before it.
enum ZoneDayKind : uint8_t { ZoneDayFixed, ZoneDayLast, ZoneDayOnOrAfter, ZoneDayOnOrBefore };
// What clock a rule's time of day is read on: the wall clock, standard time, or UTC.
enum ZoneTimeKind : uint8_t { ZoneTimeWall, ZoneTimeStandard, ZoneTimeUtc };

// A yearly transition as the tz source writes it: from that moment on, Save seconds of
// daylight saving are added to the standard offset.
struct ZoneYearlyRule {
    uint8_t Month;    // 1-12
    uint8_t DayKind;  // ZoneDayKind
    uint8_t Day;      // 1-31, unused for ZoneDayLast
    uint8_t Weekday;  // 0 = Sunday, unused for ZoneDayFixed
    int32_t Time;     // seconds after midnight, on the clock that TimeKind names
    uint8_t TimeKind; // ZoneTimeKind
    int32_t Save;     // seconds
};

// A stretch of a place's history: up to Until it keeps StandardOffset, starts with
// InitialSave, and follows its rules every year.
struct ZoneEra {
    int64_t Until;           // UTC instant at which the era ends
    int32_t StandardOffset;  // seconds east of UTC
    int32_t InitialSave;     // seconds of saving in force when the era begins
    int16_t Rules[2];        // indexes into ZoneRules, -1 for none
};
constexpr int64_t ZoneEraForever = INT64_MAX;

// A zone table label with the place it names: Name is the tz database's zone, or nullptr for
// a label that keeps the table's own rule. Its eras are ZoneEras[FirstEra, FirstEra + EraCount).
struct ZonePlace {
    const char* Label;
    const char* Name;
    int16_t FirstEra, EraCount;
};
constexpr int ZonePlaceCount = ZoneCount;

extern const char ZoneDataVersion[];  // the tz database release, such as "2025b"
extern const ZoneYearlyRule ZoneRules[];
extern const ZoneEra ZoneEras[];
extern const ZonePlace ZonePlaces[ZonePlaceCount];

// The place's offset east of UTC, in seconds, at a UTC instant. Before its first era's start
// (1970) the first era holds.
int32_t PlaceOffsetAt(const ZonePlace& place, int64_t utc);

// Reads a zone's offset east of UTC at a UTC instant; false when it cannot be read.
using OffsetReader = bool (*)(const void* context, int64_t utc, int32_t* offsetEast);

// The UTC instant of a wall-clock time (CalendarSeconds of its fields) in a zone whose offset
// `read` gives: the offset in force at that time, and in a doubled or a skipped hour the one
// in force just before the change (the first, daylight reading of a doubled hour; standard
// time in a skipped one). False when an offset cannot be read.
bool WallTimeToUtc(int64_t local, OffsetReader read, const void* context, int64_t* utc);

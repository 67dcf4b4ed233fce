// The offset of a zone table place from its eras, and the reading of a wall-clock time as UTC.
#include "zone_data.h"
#include "calendar.h"

namespace {

// The day of the month that a rule names in a year; it may fall outside the month (a
// weekday on or after the 29th, say), and CalendarSeconds carries it over.
int64_t RuleDay(const ZoneYearlyRule& rule, int64_t year) {
    if (rule.DayKind == ZoneDayFixed) return rule.Day;
    if (rule.DayKind == ZoneDayLast) return NthWeekdayOfMonth(year, rule.Month, rule.Weekday, 5);
    const int weekday = WeekdayOf(year, rule.Month, rule.Day);
    if (rule.DayKind == ZoneDayOnOrAfter) return rule.Day + (rule.Weekday - weekday + 7) % 7;
    return rule.Day - (weekday - rule.Weekday + 7) % 7;
}

// The UTC instant of a rule's transition in a year, with the saving in force before it.
int64_t RuleInstant(const ZoneYearlyRule& rule, int64_t year, int32_t standard, int32_t saveBefore) {
    const int64_t local = CalendarSeconds(year, rule.Month - 1, RuleDay(rule, year), 0, 0, 0) + rule.Time;
    if (rule.TimeKind == ZoneTimeUtc) return local;
    return local - standard - (rule.TimeKind == ZoneTimeWall ? saveBefore : 0);
}

// The saving at a UTC instant inside an era that begins at `start`: that of the era's latest
// transition at or before it, else the era's first. Two rules take turns, so each one's
// wall-clock time is read with the other's saving.
int32_t SaveAt(const ZoneEra& era, int64_t start, int64_t utc) {
    const int32_t standard = era.StandardOffset;
    int64_t days = FloorDiv(utc + standard, 86400), year;
    int month, day;
    CivilFromDays(days, &year, &month, &day);
    int32_t save = era.InitialSave;
    int64_t latest = INT64_MIN;
    const int ruleCount = era.Rules[1] >= 0 ? 2 : era.Rules[0] >= 0 ? 1 : 0;
    for (int64_t y = year - 1; y <= year + 1; ++y) {
        for (int i = 0; i < ruleCount; ++i) {
            const ZoneYearlyRule& rule = ZoneRules[era.Rules[i]];
            const int32_t before = ruleCount == 2 ? ZoneRules[era.Rules[1 - i]].Save : era.InitialSave;
            const int64_t at = RuleInstant(rule, y, standard, before);
            if (at >= start && at <= utc && at > latest) latest = at, save = rule.Save;
        }
    }
    return save;
}

// The widest reach of a zone's offset, and so of a wall-clock time from its UTC instant.
constexpr int64_t OffsetReach = 16 * 3600;

}  // namespace

int32_t PlaceOffsetAt(const ZonePlace& place, int64_t utc) {
    const ZoneEra* era = &ZoneEras[place.FirstEra];
    const ZoneEra* last = era + place.EraCount - 1;
    int64_t start = INT64_MIN;
    while (era != last && utc >= era->Until) start = era->Until, ++era;
    return era->StandardOffset + SaveAt(*era, start, utc);
}

// Compares the offsets at both ends of the reach around the wall-clock time; where they
// differ, finds the change to the second and takes the offset before it for every wall time
// up to the later of the two readings of the change.
bool WallTimeToUtc(int64_t local, OffsetReader read, const void* context, int64_t* utc) {
    int64_t lo = local - OffsetReach, hi = local + OffsetReach;
    int32_t before, after;
    if (!read(context, lo, &before) || !read(context, hi, &after)) return false;
    if (before == after) return *utc = local - before, true;
    while (hi - lo > 1) {  // the offset changes in (lo, hi]: find the first second of the change
        const int64_t mid = lo + (hi - lo) / 2;
        int32_t offset;
        if (!read(context, mid, &offset)) return false;
        if (offset == before) lo = mid;
        else hi = mid, after = offset;
    }
    const int32_t later = before > after ? before : after;
    *utc = local - (local < hi + later ? before : after);
    return true;
}

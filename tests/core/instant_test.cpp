// Tests of an event's instant: its fields, the hour reading, zones, daylight time and the range.
#include "instant.h"
#include "calendar.h"
#include "zone.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Checks how the text fields of an EventRecord become one UTC instant in seconds. Most tests build
// a record with Event or EventAt, pass it to EventInstant and compare the result with a literal or
// with a moment computed by Utc. Wall-clock times are carried as seconds too, as if their fields
// were UTC, so local time and result differ by just the zone's offset. Tests of the local zone
// first replace the two global sources of machine zone data with functions that read test data,
// and put them back afterwards.
const char* const Months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Fills a record from text as given, with no check of its meaning, so that tests can pass blanks,
// signs or unknown words. Each snprintf cuts at its field's size and terminates it: a TZ of "Local
// (GMT-05:00)" is stored as its first 15 characters, "Local (GMT-05:0".
EventRecord Event(const char* month, const char* day, const char* year, const char* hour, const char* minute,
                  const char* second, const char* ampm, const char* tz) {
    EventRecord e{};
    std::snprintf(e.Name, sizeof e.Name, "%s", "test");
    std::snprintf(e.Month, sizeof e.Month, "%s", month);
    std::snprintf(e.Day, sizeof e.Day, "%s", day);
    std::snprintf(e.Year, sizeof e.Year, "%s", year);
    std::snprintf(e.Hour, sizeof e.Hour, "%s", hour);
    std::snprintf(e.Min, sizeof e.Min, "%s", minute);
    std::snprintf(e.Sec, sizeof e.Sec, "%s", second);
    std::snprintf(e.AmPm, sizeof e.AmPm, "%s", ampm);
    std::snprintf(e.TZ, sizeof e.TZ, "%s", tz);
    return e;
}

// An event at the wall-clock moment `local` (seconds, read as UTC fields) on a 24-hour clock.
EventRecord EventAt(time_t local, const char* tz) {
    // gmtime_r splits the seconds without applying a zone, so the fields are just those that Utc
    // was given; localtime_r would shift them by the zone of the process.
    struct tm tm;
    gmtime_r(&local, &tm);
    char day[3], year[5], hour[3], minute[3], second[3];
    std::snprintf(day, sizeof day, "%02d", tm.tm_mday);
    // Only years 0 to 9999 come through unchanged, as the remainder keeps the text to four digits:
    // 10000 would be written as 0000. Tests of negative years call Event directly.
    std::snprintf(year, sizeof year, "%04u", static_cast<unsigned>(tm.tm_year + 1900) % 10000u);
    std::snprintf(hour, sizeof hour, "%02d", tm.tm_hour);
    std::snprintf(minute, sizeof minute, "%02d", tm.tm_min);
    std::snprintf(second, sizeof second, "%02d", tm.tm_sec);
    return Event(Months[tm.tm_mon], day, year, hour, minute, second, "24", tz);
}

// Takes the month from 1, unlike CalendarSeconds and tm_mon, which count from 0. The result serves
// both as an expected instant and, passed to EventAt, as a wall-clock time.
time_t Utc(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return timegm(&tm);
}

// Midnight UTC of that day is 946684800; New York in winter is five hours west, which adds 18000.
TEST(EventInstant, DefaultEventIsMidnightOfY2kInNewYork) { EXPECT_EQ(EventInstant(DefaultEvent), 946702800); }

TEST(EventInstant, AmPmDecidesHowTheHourIsRead) {
    struct Case {
        const char* hour;
        const char* ampm;
        int expectedHour;
    };
    // Only the exact lower-case words "am" and "pm" change the hour: "am" turns 12 into 0, and
    // "pm" adds 12 to hours 1 to 11. Hours outside that stay as they are, so "00 pm" is 0 and "13
    // pm" is 13. With other text, such as "AM", "p" or none, the hour is read on a 24-hour clock.
    const Case cases[] = {
        {"12", "am", 0}, {"12", "pm", 12}, {"00", "pm", 0},  {"01", "pm", 13}, {"11", "pm", 23},
        {"01", "am", 1}, {"13", "pm", 13}, {"13", "am", 13}, {"05", "24", 5},  {"12", "24", 12},
        {"12", "AM", 12}, {"01", "PM", 1}, {"01", "p", 1},   {"01", "", 1},    {"12", "a", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << " " << c.ampm);
        const EventRecord e = Event("Jan", "01", "2000", c.hour, "00", "00", c.ampm, "(GMT) Monrovia,");
        // The event's zone adds nothing here, so the distance from midnight is the hour alone: 11
        // pm gives 946684800 + 82800.
        EXPECT_EQ(EventInstant(e), 946684800 + c.expectedHour * 3600);
    }
}

TEST(EventInstant, FieldsAreReadAsLeadingNumbers) {
    struct Case {
        const char* what;
        EventRecord event;
        time_t expected;
    };
    const char* utc = "(GMT) Monrovia,";
    // A number ends at the first character that cannot belong to it, so "8x" is 8, and text
    // without digits counts as 0. Values out of range carry over: 99 minutes become 01:39, and an
    // empty day, being day 0 of March, becomes 28 February. Month names must match in case, so
    // "jul" falls back to January.
    const Case cases[] = {
        {"two-digit fields", Event("Jul", "04", "2006", "09", "08", "07", "24", utc), Utc(2006, 7, 4, 9, 8, 7)},
        {"blanks, signs and trailing text", Event("Jul", " 4", "2006", "+9", "8x", "7", "24", utc),
         Utc(2006, 7, 4, 9, 8, 7)},
        {"31 February", Event("Feb", "31", "2006", "00", "00", "00", "24", utc), Utc(2006, 3, 3, 0)},
        {"empty day is day 0", Event("Mar", "", "2006", "00", "00", "00", "24", utc), Utc(2006, 2, 28, 0)},
        {"negative second", Event("Jan", "01", "2006", "00", "00", "-1", "24", utc), Utc(2005, 12, 31, 23, 59, 59)},
        {"99 minutes", Event("Jan", "01", "2006", "00", "99", "00", "24", utc), Utc(2006, 1, 1, 1, 39)},
        {"unknown month is January", Event("jul", "04", "2006", "00", "00", "00", "24", utc), Utc(2006, 1, 4, 0)},
        {"empty month is January", Event("", "04", "2006", "00", "00", "00", "24", utc), Utc(2006, 1, 4, 0)},
        {"unknown zone is UTC", Event("Jul", "04", "2006", "12", "00", "00", "24", "Mars"), Utc(2006, 7, 4, 12)},
        {"empty zone is UTC", Event("Jul", "04", "2006", "12", "00", "00", "24", ""), Utc(2006, 7, 4, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EventInstant(c.event), c.expected);
    }
}

TEST(EventInstant, TableZonesInWinterAndSummer) {
    struct Case {
        const char* tz;
        int month, day;
        time_t expectedUtc;  // of 12:00 local in 2006
    };
    // Each row is noon on the wall clock, so the distance to the expected time is the offset in
    // force. Southern zones have daylight time in January: "Wel" is then 13 hours ahead, which
    // puts noon at 23:00 UTC of the day before. "Bog" stays at five hours in July, while "Eas"
    // with the same standard offset moves to four.
    const Case cases[] = {
        {"(GMT-05:00) Eas", 1, 15, Utc(2006, 1, 15, 17)},  {"(GMT-05:00) Eas", 7, 15, Utc(2006, 7, 15, 16)},
        {"(GMT-05:00) Bog", 7, 15, Utc(2006, 7, 15, 17)},  {"(GMT+01:00) Eur", 1, 15, Utc(2006, 1, 15, 11)},
        {"(GMT+01:00) Eur", 7, 15, Utc(2006, 7, 15, 10)},  {"(GMT+05:30) Bom", 7, 15, Utc(2006, 7, 15, 6, 30)},
        {"(GMT-03:30) New", 7, 15, Utc(2006, 7, 15, 14, 30)}, {"(GMT+10:00) Bri", 1, 15, Utc(2006, 1, 15, 1)},
        {"(GMT+10:00) Bri", 7, 15, Utc(2006, 7, 15, 2)},   {"(GMT-03:00) Bra", 1, 15, Utc(2006, 1, 15, 14)},
        {"(GMT-03:00) Bra", 7, 15, Utc(2006, 7, 15, 15)},  {"(GMT+12:00) Wel", 1, 15, Utc(2006, 1, 14, 23)},
        {"(GMT-12:00) std", 7, 15, Utc(2006, 7, 16, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tz << " 2006-" << c.month << "-" << c.day);
        EXPECT_EQ(EventInstant(EventAt(Utc(2006, c.month, c.day, 12), c.tz)), c.expectedUtc);
    }
}

// The known moments around New York's transitions of 2006 (2 April and 29 October).
TEST(EventInstant, NewYorkSkippedAndRepeatedHoursOf2006) {
    struct Case {
        int month, day, hour, minute;
        time_t expectedUtc;
    };
    // 02:30 on 2 April never shows on a clock and is read with the standard five hours, giving
    // 07:30 UTC, later than the 07:00 of 03:00. 01:30 on 29 October comes twice and means the
    // first, daylight one, at 05:30 UTC. Between 01:59 and 02:00 that day the result therefore
    // jumps by an hour.
    const Case cases[] = {
        {4, 2, 1, 59, Utc(2006, 4, 2, 6, 59)},   {4, 2, 2, 30, Utc(2006, 4, 2, 7, 30)},
        {4, 2, 3, 0, Utc(2006, 4, 2, 7, 0)},     {10, 29, 0, 59, Utc(2006, 10, 29, 4, 59)},
        {10, 29, 1, 30, Utc(2006, 10, 29, 5, 30)}, {10, 29, 2, 0, Utc(2006, 10, 29, 7, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "-" << c.day << " " << c.hour << ":" << c.minute);
        EXPECT_EQ(EventInstant(EventAt(Utc(2006, c.month, c.day, c.hour, c.minute), "(GMT-05:00) Eas")),
                  c.expectedUtc);
    }
}

// Every second of the three hours around each transition: before `change` (local wall-clock
// time) UTC is local + before seconds, from it on local + after.
TEST(EventInstant, EachTransitionSecondBySecond) {
    // The two offsets are added to local time to reach UTC, so they are positive west of Greenwich
    // and negative east of it, the reverse of the machine offsets used further down.
    struct Case {
        const char* what;
        const char* tz;
        time_t change;
        int before, after;
    };
    // For a start, the change is the end of the skipped hour; for an end, it is the end of the
    // repeated hour. Both hours thus lie before it and take the earlier offset. At New York's
    // start 02:59:59 gives 07:59:59 UTC, but 03:00:00 gives 07:00:00, so instants step back there.
    const Case cases[] = {
        {"New York start: 02:00-02:59 is standard time", "(GMT-05:00) Eas", Utc(2006, 4, 2, 3), 18000, 14400},
        {"New York end: 01:00-01:59 is daylight time", "(GMT-05:00) Eas", Utc(2006, 10, 29, 2), 14400, 18000},
        {"Sydney end, a week late for the Commonwealth Games", "(GMT+10:00) Bri", Utc(2006, 4, 2, 3), -39600,
         -36000},
        {"Sydney start in October", "(GMT+10:00) Bri", Utc(2006, 10, 29, 3), -36000, -39600},
        {"Cairo start at 00:00", "(GMT+02:00) Cai", Utc(2006, 4, 28, 1), -7200, -10800},
        {"Cairo end at 24:00 on 21 September", "(GMT+02:00) Cai", Utc(2006, 9, 22, 0), -10800, -7200},
        {"Brasilia end at midnight", "(GMT-03:00) Bra", Utc(2006, 2, 19, 0), 7200, 10800},
        {"Brasilia start at midnight", "(GMT-03:00) Bra", Utc(2006, 11, 5, 1), 10800, 7200},
        {"London start at 01:00 UTC", "(GMT) Greenwich", Utc(2006, 3, 26, 2), 0, -3600},
        {"London end at 01:00 UTC", "(GMT) Greenwich", Utc(2006, 10, 29, 2), -3600, 0},
        {"New York start of 2040, past 2^31", "(GMT-05:00) Eas", Utc(2040, 3, 11, 3), 18000, 14400},
        {"New York end of 2040", "(GMT-05:00) Eas", Utc(2040, 11, 4, 2), 14400, 18000},
        {"New York start of 1900, before -2^31, on the table's rule", "(GMT-05:00) Eas", Utc(1900, 4, 1, 3), 18000,
         14400},
        {"New York end of 1900", "(GMT-05:00) Eas", Utc(1900, 10, 28, 2), 14400, 18000},
        {"Sydney start of 2040", "(GMT+10:00) Bri", Utc(2040, 10, 7, 3), -36000, -39600},
        {"Mid-Atlantic keeps the table's rule in 2027", "(GMT-02:00) Mid", Utc(2027, 3, 28, 2), 7200, 3600},
        {"and its end", "(GMT-02:00) Mid", Utc(2027, 10, 31, 1), 3600, 7200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ninety minutes on each side cover the whole skipped or repeated hour and half an hour
        // before it.
        for (time_t local = c.change - 5400; local < c.change + 5400; ++local) {
            const time_t expected = local + (local < c.change ? c.before : c.after);
            const int64_t got = EventInstant(EventAt(local, c.tz));
            if (got != expected) {
                ADD_FAILURE() << "local " << local - c.change << " s from the change gives " << got - expected
                              << " s off";
                // One wrong offset would fail for thousands of seconds in a row, so the first
                // failure ends the case and the next one still runs.
                break;
            }
        }
    }
}

// The rules are those of the event's own year: New York's start moved from the first Sunday
// of April to the second of March in 2007, and the table's own rule of a label without a
// place holds in every year.
TEST(EventInstant, RulesApplyInTheEventsOwnYear) {
    struct Case {
        const char* tz;
        time_t local, expectedUtc;
    };
    // The pair on 10 March 2030 is adjacent in real time: 01:59:59 is 06:59:59 UTC at five hours,
    // and 03:00 is 07:00 UTC at four. "Mos" needs more than a daylight rule, as its offset in
    // winter also differs by year: four hours in January 2013, against three even in July 2027.
    const Case cases[] = {
        {"(GMT-05:00) Eas", Utc(2005, 3, 20, 12), Utc(2005, 3, 20, 17)},  // before the first Sunday of April
        {"(GMT-05:00) Eas", Utc(2005, 4, 3, 3), Utc(2005, 4, 3, 7)},
        {"(GMT-05:00) Eas", Utc(2030, 3, 10, 1, 59, 59), Utc(2030, 3, 10, 6, 59, 59)},
        {"(GMT-05:00) Eas", Utc(2030, 3, 10, 3), Utc(2030, 3, 10, 7)},
        {"(GMT-05:00) Eas", Utc(2030, 10, 27, 12), Utc(2030, 10, 27, 16)},  // still daylight time
        {"(GMT-05:00) Eas", Utc(2030, 11, 3, 2), Utc(2030, 11, 3, 7)},
        {"(GMT+03:00) Mos", Utc(2010, 7, 1, 12), Utc(2010, 7, 1, 8)},    // summer time until 2010
        {"(GMT+03:00) Mos", Utc(2013, 1, 15, 12), Utc(2013, 1, 15, 8)},  // four hours east 2011-2014
        {"(GMT+03:00) Mos", Utc(2027, 7, 1, 12), Utc(2027, 7, 1, 9)},
        {"(GMT-03:00) Bra", Utc(2027, 1, 15, 12), Utc(2027, 1, 15, 15)},  // no daylight time since 2019
        {"(GMT-02:00) Mid", Utc(2030, 7, 1, 12), Utc(2030, 7, 1, 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tz << " " << c.local);
        EXPECT_EQ(EventInstant(EventAt(c.local, c.tz)), c.expectedUtc);
    }
}

// Past 2038-01-19 03:14:07 and before 1901-12-13 20:45:52 UTC instants count on exactly, to
// every year that the four characters of Year can hold.
TEST(EventInstant, CountsOnPastTheEndsOfThe32BitRange) {
    struct Case {
        const char* what;
        EventRecord event;
        int64_t expected;
    };
    const char* utc = "(GMT) Monrovia,";
    // Two rows cross the 32-bit limit through the zone alone: 00:00 plus five hours lies beyond
    // 03:14:07 UTC, and 15:14:07 less twelve hours is exactly that second. Year -999 fills all
    // four characters of the field, and its January takes the eleven hours of southern daylight
    // time.
    const Case cases[] = {
        {"last 32-bit second", Event("Jan", "19", "2038", "03", "14", "07", "24", utc), INT32_MAX},
        {"one second later", Event("Jan", "19", "2038", "03", "14", "08", "24", utc), int64_t{INT32_MAX} + 1},
        {"first 32-bit second", Event("Dec", "13", "1901", "20", "45", "52", "24", utc), INT32_MIN},
        {"one second earlier", Event("Dec", "13", "1901", "20", "45", "51", "24", utc), int64_t{INT32_MIN} - 1},
        {"local time inside, UTC beyond", Event("Jan", "19", "2038", "00", "00", "00", "24", "(GMT-05:00) Bog"),
         Utc(2038, 1, 19, 5)},
        {"local time beyond, UTC inside", Event("Jan", "19", "2038", "15", "14", "07", "24", "(GMT+12:00) Kam"),
         INT32_MAX},
        {"year 9999 in daylight time", Event("Jun", "01", "9999", "00", "00", "00", "24", "(GMT-05:00) Eas"),
         Utc(9999, 6, 1, 4)},
        {"last second of year 9999", Event("Dec", "31", "9999", "23", "59", "59", "24", utc), 253402300799},
        {"year 1900 in daylight time", Event("Jun", "01", "1900", "00", "00", "00", "24", "(GMT-05:00) Eas"),
         Utc(1900, 6, 1, 4)},
        {"year without digits is year 0", Event("Jan", "01", "none", "00", "00", "00", "24", utc), -62167219200},
        {"year -999, southern summer", Event("Jan", "01", "-999", "00", "00", "00", "24", "(GMT+10:00) Bri"),
         Utc(-999, 1, 1, 0) - 39600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EventInstant(c.event), c.expected);
    }
}

// The machine's zone as a test describes it: its rules (for the zone code) and its offsets,
// east of UTC, as a list of changes; MachineOffsets[0] holds before the first change.
MachineZone DescribedZone;
// EventInstant gets the machine's zone through a function pointer without arguments, so the test's
// data has to reach it through a global.
MachineZone ReadDescribedZone() { return DescribedZone; }
struct OffsetChange {
    time_t at;
    int32_t offset;
};
std::vector<OffsetChange> MachineOffsets;
// Returns false for an empty list, which stands for a machine that gives no offsets. Otherwise the
// last change at or before the given time wins, so the list must be in ascending order.
bool ReadDescribedOffset(int64_t utc, int32_t* offset) {
    if (MachineOffsets.empty()) return false;
    *offset = MachineOffsets[0].offset;
    for (const OffsetChange& c : MachineOffsets)
        if (c.at <= utc) *offset = c.offset;
    return true;
}

// Replaces both machine sources for one test, so that results do not depend on the computer
// running it. The old pointers are saved as the fixture is constructed, before SetUp overwrites
// them, and TearDown restores them even after a failed assertion.
class LocalZoneEvent : public ::testing::Test {
protected:
    void SetUp() override {
        MachineZoneSource = ReadDescribedZone;
        MachineOffsetSource = ReadDescribedOffset;
    }
    void TearDown() override {
        MachineZoneSource = savedZone;
        MachineOffsetSource = savedOffsets;
    }
    MachineZone (*savedZone)() = MachineZoneSource;
    bool (*savedOffsets)(int64_t, int32_t*) = MachineOffsetSource;
};

// The machine's offsets decide; its zone code only when it gives none.
TEST_F(LocalZoneEvent, UsesTheMachineOffsetsOfTheEventsTime) {
    struct Case {
        const char* what;
        std::vector<OffsetChange> offsets;
        MachineZone zone;
        time_t local, expectedUtc;
    };
    // New York in 2026: daylight time from 8 March 07:00 UTC to 1 November 06:00 UTC.
    const std::vector<OffsetChange> newYork = {
        {0, -18000}, {Utc(2026, 3, 8, 7), -14400}, {Utc(2026, 11, 1, 6), -18000}};
    // Wherever offsets are given, this unreadable zone shows that they were used: falling back to
    // it would give plain UTC, as the "nothing readable" row does.
    const MachineZone unused = {MachineZoneUnreadable, 0, {}, {}};
    // The bias here is in minutes west of UTC, while an OffsetChange holds seconds east. So 300
    // means five hours west, and the -330 in a row below means the same zone as an offset of
    // 19800.
    const MachineZone eastern = {MachineZoneWithDaylight, 300, {0, 4, 0, 1, 2}, {0, 10, 0, 5, 2}};
    // The row for 1900 supplies an offset of 19800 that must be ignored: it would give 06:30 UTC,
    // but 16:00 is expected from the zone code's daylight rule. The skipped and doubled hours are
    // read as for the table's zones, with the offset in force before the change.
    const Case cases[] = {
        {"summer", newYork, unused, Utc(2026, 7, 4, 12), Utc(2026, 7, 4, 16)},
        {"winter", newYork, unused, Utc(2026, 1, 15, 12), Utc(2026, 1, 15, 17)},
        {"the last standard second", newYork, unused, Utc(2026, 3, 8, 1, 59, 59), Utc(2026, 3, 8, 6, 59, 59)},
        {"the skipped hour reads as standard time", newYork, unused, Utc(2026, 3, 8, 2, 30), Utc(2026, 3, 8, 7, 30)},
        {"the first daylight second", newYork, unused, Utc(2026, 3, 8, 3), Utc(2026, 3, 8, 7)},
        {"the doubled hour reads as daylight time", newYork, unused, Utc(2026, 11, 1, 1, 30),
         Utc(2026, 11, 1, 5, 30)},
        {"the first standard second", newYork, unused, Utc(2026, 11, 1, 2), Utc(2026, 11, 1, 7)},
        {"a fixed offset east", {{0, 19800}}, unused, Utc(2026, 7, 4, 12), Utc(2026, 7, 4, 6, 30)},
        {"a fixed offset west, in 2040", {{0, -28800}}, unused, Utc(2040, 7, 4, 12), Utc(2040, 7, 4, 20)},
        {"no offsets: the zone code's rules", {}, eastern, Utc(2026, 7, 4, 12), Utc(2026, 7, 4, 16)},
        {"no offsets, no rules: the standard offset", {}, {MachineZoneNoDaylight, -330, {}, {}}, Utc(2026, 7, 4, 12),
         Utc(2026, 7, 4, 6, 30)},
        {"nothing readable: UTC", {}, unused, Utc(2026, 7, 4, 12), Utc(2026, 7, 4, 12)},
        {"before 1970 the zone code's rules", {{0, 19800}}, eastern, Utc(1900, 7, 4, 12), Utc(1900, 7, 4, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachineOffsets = c.offsets;
        DescribedZone = c.zone;
        // The "-05:00" in the label has no effect: the row with 19800 expects 06:30 UTC, five and
        // a half hours east.
        EXPECT_EQ(EventInstant(EventAt(c.local, "Local (GMT-05:00)")), c.expectedUtc);
    }
}

// The arithmetic uses the calendar fields alone, whatever zone the process runs in.
TEST(EventInstant, DoesNotDependOnTheProcessZone) {
    const char* saved = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. After that the
    // pointer only tells whether TZ was set at all.
    const std::string savedTz = saved ? saved : "";
    const EventRecord cairoEnd = EventAt(Utc(2006, 9, 28, 22, 59, 59), "(GMT+02:00) Cai");
    // In the POSIX form the sign counts westward, so "XST-13" is 13 hours east. The three zones
    // cover no daylight time, northern daylight time and southern daylight time over the new year.
    const char* zones[] = {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "XST-13XDT,M10.1.0,M4.1.0/3"};
    for (const char* tz : zones) {
        SCOPED_TRACE(tz);
        setenv("TZ", tz, 1);
        // Makes the C library take up the changed TZ at once; functions such as gmtime_r and
        // timegm need not read it themselves.
        tzset();
        // EXPECT rather than ASSERT matters here, as a failure must not leave the test before TZ
        // is restored below.
        EXPECT_EQ(EventInstant(DefaultEvent), 946702800);
        EXPECT_EQ(EventInstant(cairoEnd), Utc(2006, 9, 28, 20, 59, 59));
        EXPECT_EQ(DstTransitionInstant(UnpackRule(EndRuleBits(0xf265e960u)), 2006), Utc(2006, 9, 28, 23));
    }
    // A variable that was unset has to be removed, because an empty TZ is not the same as none.
    if (saved) setenv("TZ", savedTz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

}  // namespace

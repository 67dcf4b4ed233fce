// Tests of the zone table, rule packing, the machine's zone code, zone-text lookup and month names.
#include "zone.h"
#include "zone_data.h"
#include "calendar.h"
#include <ctime>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// The built-in zones as the Events dialog lists them; settings files store each label cut to
// its first 15 characters.
struct KnownZone {
    // The whole label; the stored form is made from it in the test by cutting, so it isn't written
    // twice. The shortest labels, such as "(GMT+03:30) std", are exactly 15 characters and survive
    // the cut unchanged.
    const char* label;
    ZoneCode code;
};
// The order must be that of ZoneTable, because entries are compared by index. A code holds a
// signed bias in its top 6 bits, then 13 bits for the end of daylight time and 13 for its start.
// Each rule is month (4 bits), weekday, week and hour code (3 bits each). In 0x2a85480a the bias
// is 10 half hours, the end 0x142a is October, Sunday, week 5, code 2, and the start 0x080a is
// April, Sunday, week 1, code 2.
const KnownZone KnownZones[ZoneCount] = {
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
};

// Looks each zone up twice, by the 15-character cut and by the whole label, so a label that
// matched an earlier entry first would show up as the wrong code.
TEST(ZoneTable, EachLabelAndItsStoredCutGiveItsOwnCode) {
    for (int i = 0; i < ZoneCount; ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i << " " << ZoneTable[i].Label);
        EXPECT_STREQ(ZoneTable[i].Label, KnownZones[i].label);
        EXPECT_EQ(ZoneTable[i].Code, KnownZones[i].code);
        EXPECT_EQ(ZoneCodeForText(std::string(KnownZones[i].label).substr(0, 15).c_str()), KnownZones[i].code);
        EXPECT_EQ(ZoneCodeForText(KnownZones[i].label), KnownZones[i].code);
    }
    // One entry more than ZoneCount is read here: the table ends with an empty label and code 0.
    EXPECT_STREQ(ZoneTable[ZoneCount].Label, "");
    EXPECT_EQ(ZoneTable[ZoneCount].Code, 0u);
}

// Signed order runs from east to west: 0xa0000000 is negative and comes first, zero stands in the
// middle and 0x60000000 comes last. Compared as unsigned numbers, the step from 0xfa852629 to 0
// would break the order.
TEST(ZoneTable, CodesAscendAsSignedNumbersAndLabelsDifferIn14Characters) {
    std::set<std::string> prefixes;
    for (int i = 0; i < ZoneCount; ++i) {
        SCOPED_TRACE(ZoneTable[i].Label);
        // The second member of insert's result is false when the prefix is already in the set. Two
        // labels sharing 14 characters could not be told apart by ZoneCodeForText, which compares
        // no more than that.
        EXPECT_TRUE(prefixes.insert(std::string(ZoneTable[i].Label).substr(0, 14)).second);
        if (i > 0) {
            EXPECT_LT(static_cast<int32_t>(ZoneTable[i - 1].Code), static_cast<int32_t>(ZoneTable[i].Code));
        }
    }
}

// "(GMT+hh:mm)" east of Greenwich is a negative bias of half hours, "(GMT)" is zero.
TEST(ZoneTable, BiasAgreesWithTheOffsetInTheLabel) {
    for (int i = 0; i < ZoneCount; ++i) {
        SCOPED_TRACE(ZoneTable[i].Label);
        char sign = 0;
        int hours = 0, minutes = 0;
        int expected = 0;
        // The plain "(GMT)" labels have no sign or digits to scan, so they keep the expected bias
        // of 0.
        if (std::strncmp(ZoneTable[i].Label, "(GMT)", 5) != 0) {
            // Three conversions mean that sign, hours and minutes were all read. The assertion
            // ends the test otherwise, since the expected bias would be computed from leftovers.
            ASSERT_EQ(std::sscanf(ZoneTable[i].Label, "(GMT%c%2d:%2d)", &sign, &hours, &minutes), 3);
            // For "+09:30" this is -(9 * 60 + 30) / 30 = -19, and for "-03:30" it is 210 / 30 = 7.
            expected = (sign == '+' ? -1 : 1) * (hours * 60 + minutes) / 30;
        }
        EXPECT_EQ(ZoneBias(ZoneTable[i].Code), expected);
    }
}

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month counts from 0, and it must be 0 to 11 because it indexes the array unchecked.
int DaysIn(int year, int month0) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month0 == 1 && IsLeap(year) ? 29 : days[month0];
}

TEST(DstTransitionInstant, ExamplesOf2006) {
    struct Case {
        const char* what;
        TransitionRule rule;  // month, week, weekday, hour code
        // The month here counts from 0, as CalendarSeconds takes it, while the rule's month counts
        // from 1: March is 3 in the rule and 2 here.
        int month0, day, hour;
    };
    const Case cases[] = {
        {"last Sunday of March, day 29 is a Wednesday", {3, 5, 0, 2}, 2, 26, 2},
        {"last Sunday of October, day 29 is a Sunday", {10, 5, 0, 2}, 9, 29, 2},
        {"last Thursday of September at 23:00", {9, 5, 4, 7}, 8, 28, 23},
        {"first Sunday of April", {4, 1, 0, 2}, 3, 2, 2},
        {"second Sunday of March, day 8 is a Wednesday", {3, 2, 0, 2}, 2, 12, 2},
        {"first Sunday of October, day 1 is a Sunday", {10, 1, 0, 2}, 9, 1, 2},
        {"fourth Friday of April at 00:00", {4, 4, 5, 0}, 3, 28, 0},
        {"last Sunday of February in a common year", {2, 5, 0, 0}, 1, 26, 0},
        {"first Saturday of July at 22:00", {7, 1, 6, 6}, 6, 1, 22},
        {"last Friday of June, day 29 is a Thursday", {6, 5, 5, 5}, 5, 30, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Week 5 means the last such weekday, not the fifth: March 2006 has four Sundays, and the
        // rule gives the 26th. Hour codes 6 and 7 stand for 22:00 and 23:00.
        EXPECT_EQ(DstTransitionInstant(c.rule, 2006), CalendarSeconds(2006, c.month0, c.day, c.hour, 0, 0));
    }
    // The 29th of a leap February is its last Sunday in 2004, and stays in February.
    EXPECT_EQ(DstTransitionInstant({2, 5, 0, 1}, 2004), CalendarSeconds(2004, 1, 29, 1, 0, 0));
}

// Every rule of every supported year lands on its weekday, in its month, in its week.
TEST(DstTransitionInstant, EveryRuleOfEverySupportedYear) {
    // The clock hour for each hour code, written out here so that the check does not lean on
    // HourOfHourCode.
    const int hours[] = {0, 1, 2, 3, 4, 5, 22, 23};
    for (int year = 1970; year <= 2037; ++year)
        for (int month = 1; month <= 12; ++month)
            for (int weekday = 0; weekday < 7; ++weekday)
                for (int week = 1; week <= 5; ++week) {
                    // The hour code rotates with the other four values instead of having a loop of
                    // its own, so all eight codes occur without multiplying the number of rules
                    // tried by eight.
                    const int hourCode = (year + month + weekday + week) % 8;
                    const time_t t = DstTransitionInstant({month, week, weekday, hourCode}, year);
                    struct tm tm;
                    // The instant is split as UTC, so the zone of the machine running the test has
                    // no effect.
                    gmtime_r(&t, &tm);
                    // A day is in the last week when seven days later is past the month's end: in
                    // a 31-day month 25 + 7 = 32 qualifies and 24 + 7 = 31 does not. The other
                    // weeks count from the first, so days 8 to 14 are week 2.
                    const bool inWeek = week == 5 ? tm.tm_mday + 7 > DaysIn(year, month - 1)
                                                  : (tm.tm_mday - 1) / 7 + 1 == week;
                    if (tm.tm_year + 1900 != year || tm.tm_mon + 1 != month || tm.tm_wday != weekday || !inWeek ||
                        tm.tm_hour != hours[hourCode] || tm.tm_min != 0 || tm.tm_sec != 0) {
                        ADD_FAILURE() << "year " << year << " month " << month << " weekday " << weekday
                                      << " week " << week << " gives " << tm.tm_year + 1900 << "-"
                                      << tm.tm_mon + 1 << "-" << tm.tm_mday << " " << tm.tm_hour << ":00";
                        // ADD_FAILURE does not stop the test by itself; returning here limits a
                        // broken calculation to one report instead of thousands.
                        return;
                    }
                }
}

struct WrittenRule {
    // The hour is a clock hour, 0 to 23, not an hour code; the unpacked code is translated before
    // the two are compared.
    int month, week, weekday, hour;
};

// The table's rules written out: which weekday of which month, at what hour.
TEST(ZoneTable, RulesAreTheWrittenOutTransitions) {
    struct Case {
        // Index into ZoneTable, counted from 0; entry 37 is Eastern Time.
        int entry;
        // The start and end of daylight time, not the earlier and later date of a year: in the
        // southern zones, such as entry 1, it starts in October and ends in March.
        WrittenRule start, end;
    };
    const int Sun = 0, Thu = 4, Fri = 5, Last = 5;
    const Case cases[] = {
        {1, {10, 1, Sun, 2}, {3, 3, Sun, 2}},        {4, {10, 1, Sun, 2}, {3, Last, Sun, 2}},
        {5, {10, Last, Sun, 2}, {3, Last, Sun, 2}},  {7, {10, Last, Sun, 2}, {3, Last, Sun, 2}},
        {18, {3, Last, Sun, 2}, {11, Last, Sun, 2}}, {20, {4, 4, Fri, 0}, {9, Last, Thu, 23}},
        {21, {3, Last, Sun, 1}, {10, Last, Sun, 1}}, {23, {3, Last, Sun, 1}, {10, Last, Sun, 1}},
        {25, {3, Last, Sun, 1}, {10, Last, Sun, 1}}, {27, {3, Last, Sun, 1}, {10, Last, Sun, 1}},
        {29, {3, Last, Sun, 1}, {10, Last, Sun, 1}}, {31, {10, 2, Sun, 0}, {2, 2, Sun, 0}},
        {33, {4, 1, Sun, 2}, {10, Last, Sun, 2}},    {35, {4, 1, Sun, 2}, {10, Last, Sun, 2}},
        {37, {4, 1, Sun, 2}, {10, Last, Sun, 2}},    {39, {4, 1, Sun, 2}, {10, Last, Sun, 2}},
        {41, {4, 1, Sun, 2}, {10, Last, Sun, 2}},    {43, {4, 1, Sun, 2}, {10, Last, Sun, 2}},
        {45, {4, 1, Sun, 2}, {10, Last, Sun, 2}},
    };
    // Collects the entries that have rules, so that the loop at the end can require all others to
    // have none.
    std::set<int> ruled;
    for (const Case& c : cases) {
        SCOPED_TRACE(ZoneTable[c.entry].Label);
        ruled.insert(c.entry);
        const ZoneCode code = ZoneTable[c.entry].Code;
        const TransitionRule start = UnpackRule(StartRuleBits(code)), end = UnpackRule(EndRuleBits(code));
        EXPECT_EQ(start.Month, c.start.month);
        EXPECT_EQ(start.Week, c.start.week);
        EXPECT_EQ(start.Weekday, c.start.weekday);
        EXPECT_EQ(HourOfHourCode(start.HourCode), c.start.hour);
        EXPECT_EQ(end.Month, c.end.month);
        EXPECT_EQ(end.Week, c.end.week);
        EXPECT_EQ(end.Weekday, c.end.weekday);
        EXPECT_EQ(HourOfHourCode(end.HourCode), c.end.hour);
        // Packing the unpacked parts must give the same code bit for bit, which shows that no
        // field is lost or overlaps another. The end rule is passed before the start rule.
        EXPECT_EQ(PackZoneCode(ZoneBias(code), PackRule(end), PackRule(start)), code);
    }
    for (int i = 0; i < ZoneCount; ++i)
        if (!ruled.count(i)) {
            // The mask covers the 26 bits of the two rules. Zero there means no daylight time, and
            // the bias above them is left out of the check.
            EXPECT_EQ(ZoneTable[i].Code & 0x03ffffffu, 0u) << ZoneTable[i].Label;
        }
}

TEST(HourCode, HoursMapToTheirCodesAndBack) {
    // Three bits cannot hold 24 hours. Hours 0 to 5 keep their number, 17 to 23 become the hour
    // less 16, and 6 to 16 become 0. Only 0 to 5, 22 and 23 therefore come back unchanged: 17
    // becomes code 1, which reads as 01:00.
    const int codes[24] = {0, 1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7};
    for (int hour = 0; hour < 24; ++hour) EXPECT_EQ(HourCodeOf(hour), codes[hour]) << "hour " << hour;
    const int hours[8] = {0, 1, 2, 3, 4, 5, 22, 23};
    for (int code = 0; code < 8; ++code) EXPECT_EQ(HourOfHourCode(code), hours[code]) << "code " << code;
}

// A year of 0 marks a rule for every year. With a real year, the field that holds the week here
// holds the day of the month. The weekday comes before the week, the reverse of TransitionRule's
// order.
ZoneTransitionDate Yearly(int month, int weekday, int week, int hour) { return {0, month, weekday, week, hour}; }

// The bias is in minutes and positive west of Greenwich, so 300 is US Eastern. The change to
// daylight time comes first, then the change back.
MachineZone WithDaylight(int32_t bias, ZoneTransitionDate daylight, ZoneTransitionDate standard) {
    return {MachineZoneWithDaylight, bias, daylight, standard};
}

TEST(ZoneCodeFromDescription, PacksBiasAndBothRules) {
    struct Case {
        const char* what;
        MachineZone zone;
        ZoneCode expected;
    };
    // Most cases share this pair, so that their codes differ just in the bias bits or in how the
    // dates are given.
    const ZoneTransitionDate april = Yearly(4, 0, 1, 2), october = Yearly(10, 0, 5, 2);
    const Case cases[] = {
        {"US Eastern before 2007", WithDaylight(300, april, october), 0x2a85480au},
        {"US Eastern since 2007", WithDaylight(300, Yearly(3, 0, 2, 2), Yearly(11, 0, 1, 2)), 0x2ac14612u},
        {"bias -345 is cut to -11", WithDaylight(-345, april, october), 0xd685480au},
        {"bias -330", WithDaylight(-330, april, october), 0xd685480au},
        {"bias 210", WithDaylight(210, april, october), 0x1e85480au},
        {"bias -780", WithDaylight(-780, Yearly(10, 0, 1, 2), Yearly(4, 0, 1, 3)), 0x9901740au},
        {"hour 23 is code 7", WithDaylight(0, Yearly(4, 5, 4, 0), Yearly(9, 4, 5, 23)), 0x0265e960u},
        {"absolute dates read as the rules they fall on", WithDaylight(300, {2006, 4, 0, 2, 2}, {2006, 10, 3, 29, 2}),
         0x2a85480au},
        {"an absolute 13 hours east", WithDaylight(-780, {2026, 10, 0, 4, 2}, {2026, 4, 0, 5, 3}), 0x9901740au},
        {"the 24th of a 31-day month is in its fourth week, the 25th in its last",
         WithDaylight(-600, {2026, 10, 0, 24, 2}, {2026, 3, 0, 25, 3}), 0xb0dd75a2u},
        {"no daylight time", {MachineZoneNoDaylight, 300, {}, {}}, ZoneUnavailable},
        {"unreadable", {MachineZoneUnreadable, 0, {}, {}}, ZoneUnavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Minutes are divided by 30 and cut toward zero: -345 gives -11, the same as -330, and
        // rounding down would give -12. A machine without daylight time gets ZoneUnavailable here
        // even though its bias is known.
        EXPECT_EQ(ZoneCodeFromDescription(c.zone), c.expected);
    }
    // None of these hours has a code of its own, so each packs as 0. The result is the usual
    // 0x2a85480a with both hour fields cleared.
    for (int hour = 6; hour <= 16; ++hour) {
        SCOPED_TRACE(testing::Message() << "hour " << hour);
        EXPECT_EQ(ZoneCodeFromDescription(WithDaylight(300, Yearly(4, 0, 1, hour), Yearly(10, 0, 5, hour))),
                  0x2a850808u);
    }
}

// Every absolute date of a common and of a leap year, read as a yearly rule, names that
// very date again in its own year: the week boundaries hold in months of every length.
TEST(ZoneCodeFromDescription, EachAbsoluteDateReadsBackAsItself) {
    for (int year : {2026, 2024})
        for (int month = 1; month <= 12; ++month)
            for (int day = 1; day <= 31; ++day) {
                // The day may lie past the month's end; the check below counts on it running over
                // into the next month, as 29 February 2026 becomes 1 March.
                const int64_t date = CalendarSeconds(year, month - 1, day, 2, 0, 0);
                // CalendarSeconds counts months from 0, so the month passed here is the following
                // one. For December it is 12, which must carry into January of the next year.
                if (CalendarSeconds(year, month, 1, 0, 0, 0) <= date) break;  // past the month's end
                // The weekday is given as 0 whatever the date, so the conversion has to find the
                // real one from the date itself. The standard rule is a filler: only the start
                // bits are read afterwards.
                const ZoneCode code =
                    ZoneCodeFromDescription(WithDaylight(0, {year, month, 0, day, 2}, Yearly(1, 0, 1, 0)));
                const TransitionRule rule = UnpackRule(StartRuleBits(code));
                // In a February of 28 days the 22nd to the 28th are both fourth and last of their
                // weekday, so either week number passes.
                if (DstTransitionInstant(rule, year) != date) {
                    ADD_FAILURE() << year << "-" << month << "-" << day << " reads as week " << rule.Week
                                  << " of weekday " << rule.Weekday;
                    return;
                }
            }
}

// The machine's zone as a test describes it, with a count of reads.
MachineZone DescribedZone;
int ZoneReads = 0;
// MachineZoneSource is a plain function pointer and can carry no state, which is why the
// description and the counter are globals.
MachineZone ReadDescribedZone() {
    ++ZoneReads;
    return DescribedZone;
}

// Puts ReadDescribedZone in place of the machine's own reader for one test. DescribedZone is not
// reset between tests, so a test sets it before its first lookup.
class MachineZoneInjected : public ::testing::Test {
protected:
    void SetUp() override {
        MachineZoneSource = ReadDescribedZone;
        ZoneReads = 0;
    }
    // Runs after a failed assertion too, so later tests get the real reader back.
    void TearDown() override { MachineZoneSource = saved; }
    // Initialised when the fixture object is built, which is before SetUp replaces the pointer;
    // saving it any later would save the replacement.
    MachineZone (*saved)() = MachineZoneSource;
};

TEST_F(MachineZoneInjected, CurrentZoneCodeReadsTheMachineAtEveryCall) {
    DescribedZone = WithDaylight(300, Yearly(4, 0, 1, 2), Yearly(10, 0, 5, 2));
    EXPECT_EQ(CurrentZoneCode(), 0x2a85480au);
    DescribedZone = WithDaylight(-60, Yearly(3, 0, 5, 1), Yearly(10, 0, 5, 1));
    EXPECT_EQ(CurrentZoneCode(), 0xfa852629u);
    DescribedZone = {MachineZoneUnreadable, 0, {}, {}};
    EXPECT_EQ(CurrentZoneCode(), ZoneUnavailable);
    // One read for each call: a code kept from an earlier call would leave this count short, and
    // the codes above would be stale.
    EXPECT_EQ(ZoneReads, 3);
}

TEST_F(MachineZoneInjected, LocalTextsGiveTheMachineCode) {
    DescribedZone = WithDaylight(300, Yearly(4, 0, 1, 2), Yearly(10, 0, 5, 2));
    // Only the 10 characters "Local (GMT" decide. The offset behind them is not looked at, so
    // "+09:00" still gives the machine's US Eastern code.
    const char* locals[] = {"Local (GMT-05:00)", "Local (GMT", "Local (GMT+09:00) wrong offset", "Local (GMTx"};
    for (const char* text : locals) EXPECT_EQ(ZoneCodeForText(text), 0x2a85480au) << text;
    const char* notLocal[] = {"Local (GM", "local (GMT-05:00)", " Local (GMT-05:00)"};
    // No match gives 0, which is also the code of the "(GMT) Monrovia, Casablanca" entry, so the
    // result alone does not tell the two apart.
    for (const char* text : notLocal) EXPECT_EQ(ZoneCodeForText(text), 0u) << text;
}

// Unlike CurrentZoneCode, this gives a usable code without daylight time: -330 minutes is -11 half
// hours, which in the top 6 bits is 0xd4000000. For an unreadable zone the bias of 480 is ignored
// and the result is 0.
TEST_F(MachineZoneInjected, StandardCodeIsTheMachineOffsetAloneOrUtc) {
    DescribedZone = {MachineZoneNoDaylight, -330, {}, {}};
    EXPECT_EQ(MachineStandardZoneCode(), 0xd4000000u);
    DescribedZone = {MachineZoneNoDaylight, 480, {}, {}};
    EXPECT_EQ(MachineStandardZoneCode(), 0x40000000u);
    DescribedZone = {MachineZoneUnreadable, 480, {}, {}};
    EXPECT_EQ(MachineStandardZoneCode(), 0u);
}

TEST(ZoneCodeForText, MatchesTheFirst14Characters) {
    struct Case {
        const char* text;
        ZoneCode expected;
    };
    const Case cases[] = {
        {"(GMT-05:00) Eas", 0x2a85480au},
        {"(GMT-05:00) Ea", 0x2a85480au},            // 14 characters are enough
        {"(GMT-05:00) EaX", 0x2a85480au},           // the 15th is not compared
        {"(GMT-05:00) Eastward Ho", 0x2a85480au},
        {"(GMT-05:00) E", 0u},                      // shorter than 14: only a whole label
        {"(GMT-05:00)", 0u},
        {"(GMT)", 0u},
        {"", 0u},
        {"(gmt-05:00) Eas", 0u},
        {"Mars Standard Time", 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A text of 14 characters or more is decided by its first 14, and case counts.
        // "(GMT-05:00) E" has 13 and equals no label, so it gives 0 rather than the first zone it
        // could begin.
        EXPECT_EQ(ZoneCodeForText(c.text), c.expected);
    }
}

// The generated places stand in the table's order, label for label, and each place's last era
// lasts for ever.
TEST(ZonePlaces, FollowTheTableLabelForLabel) {
    int places = 0;
    for (int i = 0; i < ZoneCount; ++i) {
        SCOPED_TRACE(ZoneTable[i].Label);
        EXPECT_STREQ(ZonePlaces[i].Label, ZoneTable[i].Label);
        // A place without a name has no eras to check, but its label was still compared, since the
        // two tables share their index.
        if (!ZonePlaces[i].Name) continue;
        ++places;
        // The last era is found at FirstEra + EraCount - 1; a count of 0 would read the era before
        // this place's first, so the test stops here instead.
        ASSERT_GT(ZonePlaces[i].EraCount, 0);
        EXPECT_EQ(ZoneEras[ZonePlaces[i].FirstEra + ZonePlaces[i].EraCount - 1].Until, ZoneEraForever);
    }
    EXPECT_EQ(places, 46);  // all but the two fixed offsets without a place and Mid-Atlantic
}

TEST(MonthIndex, FindsExactNamesAndFallsBackToJanuary) {
    const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(MonthIndex(names[i]), i) << names[i];
        EXPECT_STREQ(MonthNames[i], names[i]);
    }
    const char* others[] = {"dec", "DEC", "Dec ", "De", "December", "", "13"};
    // The fallback 0 is also January's index, so a caller cannot tell an unknown name from "Jan".
    // The match is exact in case and length: "Dec " and "December" both fail.
    for (const char* text : others) EXPECT_EQ(MonthIndex(text), 0) << text;
}

}  // namespace

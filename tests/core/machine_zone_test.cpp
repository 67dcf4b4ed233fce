// Tests of the POSIX reads of the machine's zone (through TZ) and of the user's separators.
#include "instant.h"
#include "platform.h"
#include "zone.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Sets environment variables for one test and puts them back afterwards.
class EnvironmentTest : public ::testing::Test {
protected:
    // Runs after failed assertions too, so one test's variables do not reach the next.
    void TearDown() override {
        for (const Saved& s : saved) {
            if (s.present) setenv(s.name.c_str(), s.value.c_str(), 1);
            else unsetenv(s.name.c_str());
        }
        // The C library keeps the zone it last took from TZ, so it must read the restored value.
        tzset();
    }
    // A null value removes the variable. The old value has to be remembered before either change.
    void Set(const char* name, const char* value) {
        Remember(name);
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }

private:
    struct Saved {
        std::string name, value;
        // Tells a variable that was unset from one that was empty, since both leave value empty.
        bool present;
    };
    // Keeps the value found at the first change. Tests that set the same name in a loop would
    // otherwise restore the value of their last but one row.
    void Remember(const char* name) {
        for (const Saved& s : saved)
            if (s.name == name) return;
        const char* v = std::getenv(name);
        saved.push_back({name, v ? v : "", v != nullptr});
    }
    std::vector<Saved> saved;
};

class MachineZoneTest : public EnvironmentTest {
protected:
    // Selects a zone for the process; false when a named zone's tzdata file is missing (a
    // POSIX rule, with its commas, needs none).
    bool UseZone(const std::string& tz) {
        // The C library falls back to UTC for a zone name it cannot find, and the test would then
        // compare against the wrong zone. The file is therefore checked before TZ is touched, and
        // the caller can skip the case.
        if (tz.find(',') == std::string::npos) {
            struct stat st;
            if (stat(("/usr/share/zoneinfo/" + tz).c_str(), &st) != 0) return false;
        }
        Set("TZ", tz.c_str());
        tzset();
        return true;
    }
};

struct ZoneCase {
    const char* tz;
    MachineZoneKind kind;
    // Minutes to add to local standard time to get UTC: 300 for New York, -600 for Sydney.
    int32_t bias;
    // Compared for zones with daylight time alone; the other rows leave both dates empty. Week 5
    // stands for the last such weekday of the month.
    ZoneTransitionDate daylight, standard;  // Year 0, month, weekday, week, hour
    ZoneCode code;                          // CurrentZoneCode
    ZoneCode standardCode;                  // MachineStandardZoneCode
};

// GoogleTest finds this overload through the namespace of ZoneCase; without it a failing parameter
// would be printed as raw bytes.
void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.tz; }

// A transition's hour is given on the clock in force before it: London starts at 1 and ends at 2,
// though both are 01:00 UTC. Dublin must read like London even where tzdata marks its winter time
// as the daylight-saving one. In a POSIX rule a positive offset lies west, so XST-13 is 13 hours
// east with bias -780.
const ZoneCase ZoneCases[] = {
    {"America/New_York", MachineZoneWithDaylight, 300, {0, 3, 0, 2, 2}, {0, 11, 0, 1, 2}, 0x2ac14612u, 0x28000000u},
    {"Australia/Sydney", MachineZoneWithDaylight, -600, {0, 10, 0, 1, 2}, {0, 4, 0, 1, 3}, 0xb101740au, 0xb0000000u},
    {"Europe/London", MachineZoneWithDaylight, 0, {0, 3, 0, 5, 1}, {0, 10, 0, 5, 2}, 0x02854629u, 0u},
    {"Europe/Dublin", MachineZoneWithDaylight, 0, {0, 3, 0, 5, 1}, {0, 10, 0, 5, 2}, 0x02854629u, 0u},
    {"XST-13XDT,M10.1.0,M4.1.0/3", MachineZoneWithDaylight, -780, {0, 10, 0, 1, 2}, {0, 4, 0, 1, 3}, 0x9901740au,
     0x98000000u},
    // The last Sunday of February 2026 is the 22nd, in the month's last seven days.
    {"XST3XDT,M2.5.0,M9.5.0/1", MachineZoneWithDaylight, 180, {0, 2, 0, 5, 2}, {0, 9, 0, 5, 1}, 0x1a45242au,
     0x18000000u},
    {"UTC", MachineZoneNoDaylight, 0, {}, {}, ZoneUnavailable, 0u},
    {"Asia/Tokyo", MachineZoneNoDaylight, -540, {}, {}, ZoneUnavailable, 0xb8000000u},
    {"Asia/Kolkata", MachineZoneNoDaylight, -330, {}, {}, ZoneUnavailable, 0xd4000000u},
};

class MachineZoneRead : public MachineZoneTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(MachineZoneRead, DescribesTheZoneAndGivesItsCode) {
    const ZoneCase& c = GetParam();
    // A machine without this tzdata file skips the case instead of failing it.
    if (!UseZone(c.tz)) GTEST_SKIP() << "tzdata has no " << c.tz;
    const MachineZone zone = ReadMachineZone();
    EXPECT_EQ(zone.Kind, c.kind);
    EXPECT_EQ(zone.Bias, c.bias);
    // Without daylight time the dates carry no meaning, so the kind decides whether they are
    // compared.
    if (c.kind == MachineZoneWithDaylight) {
        const ZoneTransitionDate* got[] = {&zone.DaylightDate, &zone.StandardDate};
        const ZoneTransitionDate* want[] = {&c.daylight, &c.standard};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "daylight date" : "standard date");
            // Year 0 marks a rule that repeats yearly rather than a date in one year.
            EXPECT_EQ(got[i]->Year, 0);
            EXPECT_EQ(got[i]->Month, want[i]->Month);
            EXPECT_EQ(got[i]->DayOfWeek, want[i]->DayOfWeek);
            EXPECT_EQ(got[i]->Week, want[i]->Week);
            EXPECT_EQ(got[i]->Hour, want[i]->Hour);
        }
    }
    EXPECT_EQ(CurrentZoneCode(), c.code);
    EXPECT_EQ(MachineStandardZoneCode(), c.standardCode);
}

// Julian-day rules put this year's transitions on fixed dates: 25 March (25 + 7 passes
// March's 31 days: the last such weekday) and 24 October (24 + 7 is exactly 31: the fourth).
TEST_F(MachineZoneTest, TransitionDaysNearTheMonthsEndReadAsTheirWeek) {
    // Jn counts days without 29 February, so the dates hold in leap years: 31 + 28 + 25 is 84, and
    // 273 days up to the end of September + 24 are 297.
    ASSERT_TRUE(UseZone("XST3XDT,J84/2,J297/2"));
    const MachineZone zone = ReadMachineZone();
    // Stops here on another kind, since the dates below would then mean nothing.
    ASSERT_EQ(zone.Kind, MachineZoneWithDaylight);
    const time_t now = std::time(nullptr);
    struct tm today;
    gmtime_r(&now, &today);
    struct {
        const ZoneTransitionDate& date;
        int month, day, week;
    } cases[] = {{zone.DaylightDate, 3, 25, 5}, {zone.StandardDate, 10, 24, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.month);
        struct tm fields = {};
        // The dates are fixed but their weekdays move from year to year, so the expected weekday
        // is worked out for the current year.
        fields.tm_year = today.tm_year;
        fields.tm_mon = c.month - 1;
        fields.tm_mday = c.day;
        const time_t t = timegm(&fields);
        gmtime_r(&t, &fields);
        EXPECT_EQ(c.date.Month, c.month);
        EXPECT_EQ(c.date.Week, c.week);
        EXPECT_EQ(c.date.DayOfWeek, fields.tm_wday);
        EXPECT_EQ(c.date.Hour, 2);
    }
}

// A local-zone event at noon of every day of a year agrees with the C library's own reading
// of that local time in the process's zone.
void ExpectNoonsAgreeWithTheCLibrary(int year) {
    for (int day = 1; day <= 365; ++day) {
        struct tm noon = {};
        noon.tm_year = year - 1900;
        // Counts on from 1 January and leaves the month to mktime: day 32 becomes 1 February.
        noon.tm_mday = day;
        // Noon lies clear of the night hours in which the tested zones change, so no skipped or
        // repeated local time enters the comparison.
        noon.tm_hour = 12;
        // -1 lets mktime decide whether daylight time applies; 0 or 1 would impose an answer and
        // could shift the hour.
        noon.tm_isdst = -1;
        struct tm fields = noon;
        const time_t expected = mktime(&fields);  // normalises the fields as well
        EventRecord e{};
        std::snprintf(e.Name, sizeof e.Name, "noon");
        std::snprintf(e.Month, sizeof e.Month, "%s", MonthNames[fields.tm_mon]);
        std::snprintf(e.Day, sizeof e.Day, "%02d", fields.tm_mday);
        std::snprintf(e.Year, sizeof e.Year, "%04u", static_cast<unsigned>(fields.tm_year + 1900) % 10000u);
        std::snprintf(e.Hour, sizeof e.Hour, "12");
        std::snprintf(e.Min, sizeof e.Min, "00");
        std::snprintf(e.Sec, sizeof e.Sec, "00");
        // With "pm" the hour 12 stays 12.
        std::snprintf(e.AmPm, sizeof e.AmPm, "pm");
        std::snprintf(e.TZ, sizeof e.TZ, "Local (GMT");
        const int64_t got = EventInstant(e);
        if (got != expected) {
            ADD_FAILURE() << e.Day << " " << e.Month << " " << e.Year << " is " << (got - expected) / 60
                          << " minutes off";
            // A wrong rule would fail on months of days, so the first one ends the check. 60
            // minutes off points to daylight time applied wrongly.
            return;
        }
    }
}

TEST_P(MachineZoneRead, LocalEventsAtNoonAgreeWithTheCLibrary) {
    const ZoneCase& c = GetParam();
    if (!UseZone(c.tz)) GTEST_SKIP() << "tzdata has no " << c.tz;
    const time_t now = std::time(nullptr);
    struct tm today;
    gmtime_r(&now, &today);
    // The current year is used because the description of a named zone comes from the rules in
    // force now, which need not fit other years.
    ExpectNoonsAgreeWithTheCLibrary(today.tm_year + 1900);
}

INSTANTIATE_TEST_SUITE_P(Zones, MachineZoneRead, ::testing::ValuesIn(ZoneCases),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) {
                             std::string name;
                             // GoogleTest accepts letters, digits and underscores in a test name
                             // and needs the names to differ, so the other characters are dropped:
                             // America/New_York becomes AmericaNewYork. Check that a new row still
                             // differs within its first 24 kept characters.
                             for (const char* p = info.param.tz; *p && name.size() < 24; ++p)
                                 if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9'))
                                     name += *p;
                             return name;
                         });

// A POSIX rule repeats every year, so this year's rules hold in 2040, past the 32-bit
// range, as the C library reads them too.
TEST_F(MachineZoneTest, LocalEventsOf2040FollowTheYearlyRules) {
    const char* rules[] = {"EST5EDT,M3.2.0,M11.1.0", "XST-13XDT,M10.1.0,M4.1.0/3", "XST3XDT,M2.5.0,M9.5.0/1"};
    for (const char* tz : rules) {
        SCOPED_TRACE(tz);
        // Rules with commas need no tzdata file, so a false result here is a failure and not a
        // reason to skip.
        ASSERT_TRUE(UseZone(tz));
        ExpectNoonsAgreeWithTheCLibrary(2040);
    }
}

// And in 1900, before the 32-bit range, where the C library applies no rules at all
// (glibc computes every year before 1970 as 1970): the instants are written out.
TEST_F(MachineZoneTest, LocalEventsOf1900FollowTheYearlyRules) {
    struct Case {
        const char* tz;
        const char *month, *day, *hour;
        int64_t expected;
    };
    // Midnights that the rows add hours to. 11 March is the second Sunday of March 1900, the day
    // on which the first rule starts daylight time.
    const int64_t jan15 = -2207779200, mar11 = -2203027200, jul4 = -2193091200;  // 1900, 00:00 UTC
    // Five hours west, noon is 17:00 UTC in January and 16:00 in July. Around the start, 01:00
    // gives 06:00 UTC and 03:00 gives 07:00, one hour apart because 02:00 is skipped. Fourteen
    // hours east, noon falls at 22:00 UTC of the day before, hence the negative hours.
    const Case cases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", "Jan", "15", "12", jan15 + 17 * 3600},
        {"EST5EDT,M3.2.0,M11.1.0", "Mar", "11", "01", mar11 + 6 * 3600},   // before the start
        {"EST5EDT,M3.2.0,M11.1.0", "Mar", "11", "03", mar11 + 7 * 3600},   // after it
        {"EST5EDT,M3.2.0,M11.1.0", "Jul", "04", "12", jul4 + 16 * 3600},
        {"XST-13XDT,M10.1.0,M4.1.0/3", "Jan", "15", "12", jan15 - 2 * 3600},  // 14 hours east
        {"XST-13XDT,M10.1.0,M4.1.0/3", "Jul", "04", "12", jul4 - 1 * 3600},   // 13 hours east
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tz << " " << c.day << " " << c.month << " 1900 " << c.hour << ":00");
        ASSERT_TRUE(UseZone(c.tz));
        EventRecord e{};
        std::snprintf(e.Name, sizeof e.Name, "1900");
        std::snprintf(e.Month, sizeof e.Month, "%s", c.month);
        std::snprintf(e.Day, sizeof e.Day, "%s", c.day);
        std::snprintf(e.Year, sizeof e.Year, "1900");
        std::snprintf(e.Hour, sizeof e.Hour, "%s", c.hour);
        std::snprintf(e.Min, sizeof e.Min, "00");
        std::snprintf(e.Sec, sizeof e.Sec, "00");
        std::snprintf(e.AmPm, sizeof e.AmPm, "24");
        std::snprintf(e.TZ, sizeof e.TZ, "Local (GMT");
        EXPECT_EQ(EventInstant(e), c.expected);
    }
}

using SystemSeparators = EnvironmentTest;

TEST_F(SystemSeparators, TheCLocaleGivesSlashAndColon) {
    struct Case {
        const char *lcAll, *lcTime, *lang;
    };
    // A null stands for an unset variable. LC_ALL takes precedence over LC_TIME, and LC_TIME over
    // LANG, so the rows name the C locale at different levels or leave it as the default.
    const Case cases[] = {{nullptr, nullptr, nullptr}, {"C", nullptr, nullptr}, {nullptr, "C", nullptr},
                          {"POSIX", nullptr, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "LC_ALL=" << (c.lcAll ? c.lcAll : "(unset)")
                                        << " LC_TIME=" << (c.lcTime ? c.lcTime : "(unset)"));
        // All three are written for every row, nulls included, so neither the previous row nor the
        // user's own locale shows through.
        Set("LC_ALL", c.lcAll);
        Set("LC_TIME", c.lcTime);
        Set("LANG", c.lang);
        // Filled without a terminator, so the comparisons hold only if the call writes both the
        // separator and the null behind it.
        char date[2] = {'#', '#'}, time[2] = {'#', '#'};
        ReadSystemSeparators(date, time);
        EXPECT_STREQ(date, "/");
        EXPECT_STREQ(time, ":");
    }
}

}  // namespace

// Tests of the elapsed time, the clock-face text and the current instant.
#include "face.h"
#include <gtest/gtest.h>
#include <climits>
#include <ctime>
#include <string>

namespace {

// 946684800 is 2000-01-01 00:00 UTC; the further 18000 seconds are the five hours by which New
// York's standard time trails UTC.
const int64_t Y2k = 946702800;  // the default event's instant
// The shift starts from a 64-bit one because 2^31 does not fit a 32-bit int, and the rows below
// also negate the value and step past it.
const int64_t Two31 = int64_t{1} << 31;

// The sign of now - target goes to Negative alone, which is true while the target is still ahead.
// The other fields split the absolute distance into whole days and a remainder shorter than a day.
TEST(ComputeElapsedTime, SplitsTheAbsoluteDistance) {
    struct Case {
        const char* what;
        int64_t now, target;
        bool negative;
        int64_t days;
        int32_t hours, minutes, seconds;
    };
    // 2^31 is 2147483648 seconds: 24855 days take 2147472000 of them and the other 11648 are 3 *
    // 3600 + 14 * 60 + 8, hence 03:14:08. The last two rows reach the ends of the type: the
    // magnitude of -2^63 has no signed 64-bit value, and INT64_MAX - INT64_MIN is 2^64 - 1, which
    // wraps to -1 and reads as one second before.
    const Case cases[] = {
        {"3 days 04:05:06 after", Y2k + 273906, Y2k, false, 3, 4, 5, 6},
        {"at the instant", Y2k, Y2k, false, 0, 0, 0, 0},
        {"one second before", Y2k - 1, Y2k, true, 0, 0, 0, 1},
        {"-90061 is minus one day 01:01:01", Y2k - 90061, Y2k, true, 1, 1, 1, 1},
        {"last second of a day", 86399, 0, false, 0, 23, 59, 59},
        {"one whole day before", 0, 86400, true, 1, 0, 0, 0},
        {"2^31 - 1 after", Two31 - 1, 0, false, 24855, 3, 14, 7},
        {"2^31 after", Two31, 0, false, 24855, 3, 14, 8},
        {"2^31 + 1 after", Two31 + 1, 0, false, 24855, 3, 14, 9},
        {"-2^31 + 1", -Two31 + 1, 0, true, 24855, 3, 14, 7},
        {"-2^31", -Two31, 0, true, 24855, 3, 14, 8},
        {"-2^31 - 1", -Two31 - 1, 0, true, 24855, 3, 14, 9},
        {"2^31 from a target at -2^31", 0, -Two31, false, 24855, 3, 14, 8},
        {"from one 32-bit end to the other", INT32_MAX, INT32_MIN, false, 49710, 6, 28, 15},
        {"2000 to the end of 9999", Y2k, 253402300799, true, 2921939, 18, 59, 59},
        {"distance -2^63", INT64_MIN, 0, true, 106751991167300, 15, 30, 8},
        {"past the 64-bit range wraps to -1", INT64_MAX, INT64_MIN, true, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ElapsedTime e = ComputeElapsedTime(c.now, c.target);
        EXPECT_EQ(e.Negative, c.negative);
        EXPECT_EQ(e.Days, c.days);
        EXPECT_EQ(e.Hours, c.hours);
        EXPECT_EQ(e.Minutes, c.minutes);
        EXPECT_EQ(e.Seconds, c.seconds);
    }
}

// Text is a blank, the name, a blank, a minus sign if the target is ahead, the days, the date
// separator, the time part and two blanks. PrefixLength counts what precedes the hours: " Y2k  3/"
// gives 8, and a minus sign makes it 9.
TEST(ComposeClockFace, TextPrefixLengthAndDays) {
    const std::string fifty(50, 'N');
    struct Case {
        const char* what;
        int64_t now, target;
        std::string name;
        const char *dateSeparator, *timeSeparator;
        std::string text;
        int prefixLength;
        // A magnitude without sign: at -90061 seconds Text shows -1 but Days is 1, and one second
        // before the target Text shows -0 with Days 0.
        int64_t days;
    };
    const Case cases[] = {
        {"default event, 3 days 04:05:06 on", Y2k + 273906, Y2k, "Y2k ", "/", ":", " Y2k  3/04:05:06  ", 8, 3},
        {"at the instant", Y2k, Y2k, "Y2k ", "/", ":", " Y2k  0/00:00:00  ", 8, 0},
        {"one second before", Y2k - 1, Y2k, "Y2k ", "/", ":", " Y2k  -0/00:00:01  ", 9, 0},
        {"-90061 seconds", Y2k - 90061, Y2k, "Y2k ", "/", ":", " Y2k  -1/01:01:01  ", 9, 1},
        {"empty separators", Y2k + 273906, Y2k, "Y2k ", "", "", " Y2k  3040506  ", 7, 3},
        {"other separators", Y2k + 273906, Y2k, "Y2k ", "-", ".", " Y2k  3-04.05.06  ", 8, 3},
        {"empty display name", 100 * 86400, 0, "", "/", ":", "  100/00:00:00  ", 6, 100},
        {"longest face", -1, INT32_MAX, fifty, "/", ":", " " + fifty + " -24855/03:14:08  ", 59, 24855},
        {"largest distance after", INT32_MAX, 0, fifty, "/", ":", " " + fifty + " 24855/03:14:07  ", 58, 24855},
        {"2^31 seconds after", Two31, 0, "E", "/", ":", " E 24855/03:14:08  ", 9, 24855},
        {"2^31 + 1 seconds before", -Two31 - 1, 0, "E", "/", ":", " E -24855/03:14:09  ", 10, 24855},
        {"seven digits of days", 946684800, 253402214400, "E", "/", ":", " E -2921939/00:00:00  ", 12, 2921939},
        {"fifteen digits of days", INT64_MIN, 0, fifty, "/", ":", " " + fifty + " -106751991167300/15:30:08  ",
         69, 106751991167300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ClockFace face = ComposeClockFace(c.now, c.target, c.name.c_str(), c.dateSeparator, c.timeSeparator);
        EXPECT_EQ(std::string(face.Text), c.text);
        EXPECT_EQ(face.PrefixLength, c.prefixLength);
        EXPECT_EQ(face.Days, c.days);
        // With an empty separator the seconds would begin 4 characters after the prefix, so that
        // row skips this check.
        if (c.timeSeparator[0] != '\0') {  // the seconds begin 6 characters after the prefix
            const ElapsedTime e = ComputeElapsedTime(c.now, c.target);
            EXPECT_EQ(std::string(face.Text + face.PrefixLength + 6, 2),
                      std::string(1, static_cast<char>('0' + e.Seconds / 10)) +
                          static_cast<char>('0' + e.Seconds % 10));
        }
    }
    // 59 characters of prefix, 8 of time and 2 blanks.
    EXPECT_EQ(std::string(ComposeClockFace(-1, INT32_MAX, fifty.c_str(), "/", ":").Text).size(), 69u);
    // 50 characters of three bytes each, the longest name in UTF-8, and separators of four.
    std::string longest;
    for (int i = 0; i < 50; ++i) longest += "\xe6\x9d\xb1";
    const char* const wide = "\xf0\x9f\x98\x80";
    // The name takes 150 bytes, its two blanks 2, the sign 1, the days 15, three separators 12,
    // the time digits 6 and the closing blanks 2. These 188 bytes and the terminator must fill
    // ClockFaceWidth exactly, so a wider field needs a larger constant.
    EXPECT_EQ(std::string(ComposeClockFace(INT64_MIN, 0, longest.c_str(), wide, wide).Text).size(),
              static_cast<size_t>(ClockFaceWidth - 1));
    // A separator is one character, never a part of one.
    EXPECT_EQ(std::string(ComposeClockFace(0, 0, "N", "\xe3\x80\x82.", "\xef\xbc\x9a:").Text),
              " N 0\xe3\x80\x82" "00\xef\xbc\x9a" "00\xef\xbc\x9a" "00  ");
}

TEST(FormatTimePart, TwoDigitsEachAndTwoBlanks) {
    // The values run 0, 11, 22 up to 99, so parts above 59 are printed as given.
    for (int v = 0; v <= 99; v += 11) {
        char out[TimePartWidth];
        FormatTimePart(v, v, v, ":", out);
        const std::string d = std::to_string(v / 10) + std::to_string(v % 10);
        EXPECT_EQ(std::string(out), d + ":" + d + ":" + d + "  ");
    }
    char out[TimePartWidth];
    // Three different values show the order of the parts, which the equal ones above cannot.
    FormatTimePart(1, 2, 3, "", out);
    EXPECT_STREQ(out, "010203  ");
}

// The value lies above 2^31 - 1, so a clock reading cut to 32 bits would fail the comparison.
int64_t FixedClock() { return 2225016000; }  // 2040-07-04 12:00 UTC

TEST(CurrentInstant, ReadsTheClockSource) {
    // ClockSource is shared by the whole process, so the pointer is kept and put back before the
    // real clock is checked.
    int64_t (*saved)() = ClockSource;
    ClockSource = FixedClock;
    // EXPECT lets the test go on after a mismatch; an ASSERT would return with FixedClock still
    // installed.
    EXPECT_EQ(CurrentInstant(), 2225016000);
    ClockSource = saved;
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // The two clock readings happen at different moments, hence a tolerance of five seconds.
    EXPECT_NEAR(static_cast<double>(CurrentInstant()), static_cast<double>(now), 5.0);
}

}  // namespace

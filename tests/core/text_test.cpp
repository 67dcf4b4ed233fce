// Tests of the fixed-width copy and the leading-number rule that every field is read with.
#include "text.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstring>

namespace {

// At most one sign is taken and a digit must follow it directly, so "- 5" and "+-5" give 0. Text
// without a leading number also gives 0, the same as a written zero.
TEST(LeadingNumber, ReadsTheDigitsAfterBlanksAndOneSign) {
    struct Case {
        const char* text;
        int32_t expected;
    };
    const Case cases[] = {
        {"07", 7},
        {"2000", 2000},
        {"", 0},
        {"abc", 0},
        {"  \t12", 12},
        {"\n\r\v\f3", 3},
        {"+5", 5},
        {"-12abc", -12},
        {"12 34", 12},
        {"+", 0},
        {"-", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"x12", 0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},    // one past the range wraps
        {"4294967297", 1},            // 2^32 + 1
        {"99999999999", 1215752191},  // 99999999999 mod 2^32
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LeadingNumber(c.text), c.expected);
    }
}

TEST(CopyText, CutsToTheBufferAndAlwaysTerminates) {
    struct Case {
        const char* src;
        size_t width;
        const char* expected;
    };
    // The width counts the terminator: 4 keeps three characters, 16 keeps fifteen and 1 leaves
    // room for the terminator alone.
    const Case cases[] = {
        {"Jan", 4, "Jan"},
        {"January", 4, "Jan"},
        {"", 4, ""},
        {"x", 1, ""},
        {"(GMT-05:00) Eastern Time (US & Canada)", 16, "(GMT-05:00) Eas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        char buffer[32];
        // The filler makes a write past the given width visible. The buffer is larger than the
        // widest case, so reading buffer[c.width] stays inside it.
        std::memset(buffer, '#', sizeof buffer);
        CopyText(buffer, c.src, c.width);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(buffer[c.width], '#') << "wrote past the buffer";
    }
    // Width 0 has no room even for a terminator, so nothing may be written.
    char untouched[2] = {'#', '#'};
    CopyText(untouched, "abc", 0);
    EXPECT_EQ(untouched[0], '#');
}

}  // namespace

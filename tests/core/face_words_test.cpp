// Tests of the clock face said in words.
#include "face_words.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

// Checks the sentence that FaceInWords builds from the result of ComputeElapsedTime, for moments
// before, at and after a fixed target. Parts equal to zero are left out, and seconds are cut off,
// never rounded up.
const int64_t Launch = 1800000000;

TEST(FaceInWords, SaysTheNonzeroPartsWithoutSeconds) {
    struct Case {
        int64_t distance;  // now - target
        const char* name;
        const char* words;
    };
    // A negative distance reads "until", zero or more reads "since". The INT64_MIN row is
    // 106751991167300 days, 15 hours, 30 minutes and 8 seconds, so a plain negation of the
    // distance would overflow.
    const Case cases[] = {
        {-(3 * 86400 + 4 * 3600 + 5 * 60 + 6), "Launch", "3 days, 4 hours and 5 minutes until Launch"},
        {9438LL * 86400 + 2 * 3600 + 60 + 59, "Launch day", "9438 days, 2 hours and 1 minute since Launch day"},
        {86400 + 3600 + 60, "A", "1 day, 1 hour and 1 minute since A"},
        {-(2 * 86400 + 5 * 60), "A", "2 days and 5 minutes until A"},
        {2 * 86400 + 7 * 3600 + 30, "A", "2 days and 7 hours since A"},
        {-(3 * 3600 + 60), "A", "3 hours and 1 minute until A"},
        {-86400, "A", "1 day until A"},
        {7 * 3600 + 59, "A", "7 hours since A"},
        {-(45 * 60), "A", "45 minutes until A"},
        {60, "A", "1 minute since A"},
        {-59, "A", "less than a minute until A"},
        {0, "A", "less than a minute since A"},
        {59, "A", "less than a minute since A"},
        {INT64_MIN, "A", "106751991167300 days, 15 hours and 30 minutes until A"},
    };
    for (const Case& c : cases) {
        char words[FaceWordsWidth];
        FaceInWords(ComputeElapsedTime(Launch + c.distance, Launch), c.name, words);
        EXPECT_STREQ(words, c.words) << c.distance;
    }
}

TEST(FaceInWords, TheLongestNameAndCountFitWhole) {
    // NameWidth counts the terminator, so this is the longest name that fits, here joined to the
    // longest count.
    const std::string name(NameWidth - 1, 'n');
    char words[FaceWordsWidth];
    FaceInWords(ComputeElapsedTime(INT64_MIN, 0), name.c_str(), words);
    EXPECT_EQ(std::string(words), "106751991167300 days, 15 hours and 30 minutes until " + name);
}

}  // namespace

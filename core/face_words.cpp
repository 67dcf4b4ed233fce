// The clock face said in words, as a screen reader reads it: "3 days, 4 hours and 5 minutes until Launch".
#include "face_words.h"
#include <cstdio>

// "1 day", "2 days": a count and its unit, singular for one.
static int CountText(char* out, size_t width, long long count, const char* unit) {
    return std::snprintf(out, width, "%lld %s%s", count, unit, count == 1 ? "" : "s");
}

void FaceInWords(const ElapsedTime& e, const char* displayName, char out[FaceWordsWidth]) {
    char parts[3][32];
    int n = 0;
    if (e.Days) CountText(parts[n++], sizeof parts[0], static_cast<long long>(e.Days), "day");
    if (e.Hours) CountText(parts[n++], sizeof parts[0], e.Hours, "hour");
    if (e.Minutes) CountText(parts[n++], sizeof parts[0], e.Minutes, "minute");
    char count[3 * sizeof parts[0] + 8] = "less than a minute";
    if (n == 1) std::snprintf(count, sizeof count, "%s", parts[0]);
    if (n == 2) std::snprintf(count, sizeof count, "%s and %s", parts[0], parts[1]);
    if (n == 3) std::snprintf(count, sizeof count, "%s, %s and %s", parts[0], parts[1], parts[2]);
    std::snprintf(out, FaceWordsWidth, "%s %s %s", count, e.Negative ? "until" : "since", displayName);
}

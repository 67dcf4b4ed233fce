// The current instant and the elapsed-time text of the clock face.
#include "face.h"
#include "platform.h"
#include "text.h"
#include <cstdio>
#include <cstring>

// Turns the distance between two instants into one line of text. ComposeClockFace splits the
// distance into days and time, writes the name, sign and days, then puts the time part right
// behind them in the same buffer. It is handed the current instant; only CurrentInstant reads the
// clock, through a pointer that can be replaced.
int64_t (*ClockSource)() = ReadUtcClock;

int64_t CurrentInstant() { return ClockSource(); }

int64_t InstantDistance(int64_t now, int64_t target) {
    // Subtracts as unsigned because signed overflow is undefined; a distance beyond 64 bits wraps.
    return static_cast<int64_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(target));
}

ElapsedTime ComputeElapsedTime(int64_t now, int64_t target) {
    const int64_t diff = InstantDistance(now, target);
    ElapsedTime e;
    e.Negative = diff < 0;
    // The absolute value in unsigned arithmetic, so that -2^63 has one too.
    const uint64_t a = e.Negative ? 0u - static_cast<uint64_t>(diff) : static_cast<uint64_t>(diff);
    // The parts are magnitudes and the sign lives in Negative alone: a distance of -90061 gives 1
    // day, 1 hour, 1 minute and 1 second.
    e.Days = static_cast<int64_t>(a / 86400u);
    const uint32_t r = static_cast<uint32_t>(a % 86400u);
    e.Hours = static_cast<int32_t>(r / 3600u);
    e.Minutes = static_cast<int32_t>(r % 3600u / 60u);
    e.Seconds = static_cast<int32_t>(r % 60u);
    return e;
}

int FormatClockPrefix(const ElapsedTime& e, const char* displayName, const char* dateSeparator, char* out,
                      int outSize) {
    int n = std::snprintf(out, static_cast<size_t>(outSize), " %s%s%lld%s", displayName, e.Negative ? " -" : " ",
                          static_cast<long long>(e.Days), dateSeparator);
    if (n < 0) n = 0;
    // snprintf returns the length the whole text would have had, so a cut text is reported by what
    // the buffer really holds: 14 wanted in a buffer of 10 gives 9. The caller uses this as an
    // offset.
    return n < outSize ? n : outSize - 1;
}

static int TwoDigits(int v) { return v < 0 ? 0 : (v > 99 ? 99 : v); }

void FormatTimePart(int hours, int minutes, int seconds, const char* timeSeparator, char out[TimePartWidth]) {
    char sep[2];
    CopyText(sep, timeSeparator, sizeof sep);  // at most one character, so the part always fits
    std::snprintf(out, TimePartWidth, "%02d%s%02d%s%02d  ", TwoDigits(hours), sep, TwoDigits(minutes), sep,
                  TwoDigits(seconds));
}

ClockFace ComposeClockFace(int64_t now, int64_t target, const char* displayName, const char* dateSeparator,
                           const char* timeSeparator) {
    ClockFace face;
    const ElapsedTime e = ComputeElapsedTime(now, target);
    char dateSep[2];
    CopyText(dateSep, dateSeparator, sizeof dateSep);
    char name[NameWidth];
    CopyText(name, displayName, sizeof name);
    face.PrefixLength = FormatClockPrefix(e, name, dateSep, face.Text, ClockFaceWidth);
    char timePart[TimePartWidth];
    FormatTimePart(e.Hours, e.Minutes, e.Seconds, timeSeparator, timePart);
    // PrefixLength is at most ClockFaceWidth - 1, so the size left is at least 1 and a full prefix
    // pushes the time out instead of overrunning.
    CopyText(face.Text + face.PrefixLength, timePart, static_cast<size_t>(ClockFaceWidth - face.PrefixLength));
    face.Days = e.Days;
    return face;
}

// The current instant and the elapsed-time text of the clock face.
#pragma once
#include <cstdint>

// The system's UTC clock in whole seconds; tests may replace ClockSource to choose the time.
extern int32_t (*ClockSource)();
int32_t CurrentInstant();

struct ElapsedTime {
    bool Negative;  // the current instant lies before the target
    int32_t Days, Hours, Minutes, Seconds;  // of the distance's absolute value
};

// The longest face is 69 characters: blank, 50-character name, " -", 5 digits, separator,
// 8 characters of time, 2 blanks; the buffers leave room for that and the terminator.
constexpr int ClockFaceWidth = 1 + 50 + 2 + 5 + 1 + 8 + 2 + 1;
constexpr int TimePartWidth = 2 + 1 + 2 + 1 + 2 + 2 + 1;

struct ClockFace {
    char Text[ClockFaceWidth];
    int PrefixLength;  // characters of the ClockPrefix at the start of Text
    int32_t Days;
};

ElapsedTime ComputeElapsedTime(int32_t now, int32_t target);
// " %s%s%d%s" of display name, sign text, days and date separator; gives its length.
int FormatClockPrefix(const ElapsedTime& e, const char* displayName, const char* dateSeparator, char* out,
                      int outSize);
// "%02d%s%02d%s%02d  " of hours, minutes and seconds 0-99 and the time separator.
void FormatTimePart(int hours, int minutes, int seconds, const char* timeSeparator, char out[TimePartWidth]);
ClockFace ComposeClockFace(int32_t now, int32_t target, const char* displayName, const char* dateSeparator,
                           const char* timeSeparator);

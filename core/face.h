// The current instant and the elapsed-time text of the clock face.
#pragma once
#include <cstdint>
#include "event_list.h"

// The system's UTC clock in whole seconds; tests may replace ClockSource to choose the time.
extern int64_t (*ClockSource)();
int64_t CurrentInstant();

// now - target, subtracted in unsigned arithmetic so that a distance past the 64-bit range
// wraps instead of overflowing; real instants lie within some 2^38 seconds of 0.
int64_t InstantDistance(int64_t now, int64_t target);

struct ElapsedTime {
    bool Negative;  // the current instant lies before the target
    int64_t Days;   // of the distance's absolute value, as are the three below
    int32_t Hours, Minutes, Seconds;
};

// The distance between two instants wraps like 64-bit instants do, so its absolute value is
// at most 2^63 seconds: 2^63 / 86400 = 106751991167300 days, 15 digits. Every event the
// settings file can name (years -999 to 9999) lies within 7 digits of days of any clock
// reading in those years; the buffers are sized for the whole range all the same.
constexpr int MaxDayDigits = 15;
// Blank, 50-character display name, " -", the days, the date separator: 69 characters.
constexpr int MaxPrefixLength = 1 + (NameWidth - 1) + 2 + MaxDayDigits + 1;
// "hh:mm:ss" and two blanks, then the terminator.
constexpr int TimePartWidth = 2 + 1 + 2 + 1 + 2 + 2 + 1;
// The longest face is the longest prefix and the time part, 79 characters, and a terminator.
constexpr int ClockFaceWidth = MaxPrefixLength + TimePartWidth;

struct ClockFace {
    char Text[ClockFaceWidth];
    int PrefixLength;  // characters of the ClockPrefix at the start of Text
    int64_t Days;
};

ElapsedTime ComputeElapsedTime(int64_t now, int64_t target);
// " %s%s%d%s" of display name, sign text, days and date separator; gives its length.
int FormatClockPrefix(const ElapsedTime& e, const char* displayName, const char* dateSeparator, char* out,
                      int outSize);
// "%02d%s%02d%s%02d  " of hours, minutes and seconds 0-99 and the time separator.
void FormatTimePart(int hours, int minutes, int seconds, const char* timeSeparator, char out[TimePartWidth]);
ClockFace ComposeClockFace(int64_t now, int64_t target, const char* displayName, const char* dateSeparator,
                           const char* timeSeparator);

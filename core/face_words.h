// The clock face said in words, as a screen reader reads it: "3 days, 4 hours and 5 minutes until Launch".
#pragma once
#include "event_list.h"
#include "face.h"
#include <cstddef>

// The longest text: "106751991167300 days, 23 hours and 59 minutes until " (52 bytes), the
// longest display name and the terminator, with room to spare.
constexpr size_t FaceWordsWidth = 64 + NameWidth;

// The distance e to the event named displayName in words: the days, hours and minutes that
// are not zero, joined by ", " and a last " and ", then "until" or "since" and the name.
// Seconds are left out; a distance under a minute reads "less than a minute". Always
// terminated, cut to out's width.
void FaceInWords(const ElapsedTime& e, const char* displayName, char out[FaceWordsWidth]);

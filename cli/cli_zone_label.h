// The whole zone label that an event's TZ text stands for, as the event instant reads it.
#pragma once
#include <string>

// The zone table's label whose first 14 characters the TZ text shares, as the event
// instant matches it; null for a text that names no zone of the table (and for the
// machine's zone, "Local (GMT...").
const char* TableLabelOf(const char* tz);

// What the TZ text stands for, whole: the table's label, or for the machine's zone
// "Local (GMT+hh:mm)" with its present offset; any other text as it is.
std::string WholeZoneLabel(const char* tz);

// The event instant: an event record's texts read as one moment in its zone.
#pragma once
#include <cstdint>
#include "event_list.h"

// The event's instant in seconds since 1970-01-01 00:00:00 UTC, exact for every year the
// Year field can hold (-999 to 9999).
int64_t EventInstant(const EventRecord& event);

// The warnings about a settings file written by hand: each event value not used as written.
#pragma once
#include <string>
#include <vector>

// For the events loaded from the file at SettingsPath (LoadSettings has run), one warning for
// each line of a value that the event does not use as written: a TZ that names no zone of
// the table, a Month that is none of the month names, a Year outside 1970 to 2037. Each is
// "FILE:LINE: KEY=VALUE is ...; the event uses ...", FILE as `shown`, in the order of the lines.
std::vector<std::string> HandWrittenWarnings(const char* shown);

// The terminal clock's outputs: the face, the --format line, the JSON object and the list.
#pragma once
#include "cli_options.h"
#include <cstdint>
#include <string>

// The selected event (SelectEvent has run) seen at `now`.
FaceFields FieldsAt(int64_t now);

// The line that the options ask for at `now`, without its line end; with --escape tmux the
// event's texts in it are escaped for tmux.
std::string OutputLine(const CliOptions& options, int64_t now);

// Every event: index, instant and whole name, TAB-separated, one line each.
std::string EventListing();

// Every label of the zone table as a TZ key holds it, a TAB and its tz database zone where it
// has one, one line each.
std::string ZoneListing();

// Writes text to the standard output at once; false when it could not be written.
bool Emit(const std::string& text);

// The exit code after a failed Emit: 0 when the reader has gone (a closed pipe), else 1
// with the system's reason on the standard error.
int OutputFailure();

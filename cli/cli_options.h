// The terminal clock's command line: its options and their parser.
#pragma once
#include "cli_template.h"
#include <cstdint>
#include <string>

struct CliOptions {
    std::string SettingsFile;  // empty: "Tavrin.ini" in the current directory
    std::string CodePage;      // empty: the platform's ANSI code page
    bool HasEvent = false;
    int32_t Event = 0;
    bool HasAt = false;
    int64_t At = 0;
    bool List = false;
    bool Watch = false;
    bool HasFormat = false;
    FormatTemplate Format;
    bool Json = false;
    bool TmuxEscape = false;  // --escape tmux: the event's texts shown by tmux as written
    bool Help = false;
    bool Zones = false;  // --zones: the zone table's labels, not an event
};

extern const char CliUsage[];

// Fills options from argv; a bare argument names the settings file. On a bad, repeated or
// conflicting option or number gives false with a one-line message.
bool ParseCliOptions(int argc, char** argv, CliOptions* options, std::string* error);

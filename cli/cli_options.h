// The terminal clock's command line: its options and their parser.
#pragma once
#include <cstdint>
#include <string>

struct CliOptions {
    std::string SettingsFile;  // empty: "Tavrin.ini" in the current directory
    bool HasEvent = false;
    int32_t Event = 0;
    bool HasAt = false;
    int32_t At = 0;
    bool List = false;
    bool Watch = false;
    bool Help = false;
};

extern const char CliUsage[];

// Fills options from argv; on a bad option or number gives false with a one-line message.
bool ParseCliOptions(int argc, char** argv, CliOptions* options, std::string* error);

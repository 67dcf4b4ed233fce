// The terminal clock's command line: its options and their parser.
#include "cli_options.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>

const char CliUsage[] =
    "usage: tavrin-cli [--settings FILE] [--event N] [--at SECONDS] [--list] [--watch]\n"
    "  --settings FILE  read FILE instead of Tavrin.ini in the current directory\n"
    "  --event N        show event N (counted from 0) instead of the saved one\n"
    "  --at SECONDS     show the face for SECONDS since 1970-01-01 00:00:00 UTC\n"
    "  --list           list the events: index, instant and name, TAB-separated\n"
    "  --watch          rewrite the face every second until interrupted\n"
    "  --help           show this help\n";

// A whole decimal text, optional sign, within the signed 32-bit range.
static bool ParseInt32(const char* text, int32_t* value) {
    if (*text == '\0' || std::strchr(" \t\n", *text)) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    *value = static_cast<int32_t>(v);
    return true;
}

bool ParseCliOptions(int argc, char** argv, CliOptions* options, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--settings" || arg == "--event" || arg == "--at";
        if (takesValue && i + 1 >= argc) {
            *error = "option " + arg + " needs a value";
            return false;
        }
        if (arg == "--settings") {
            options->SettingsFile = argv[++i];
            if (options->SettingsFile.empty()) {
                *error = "option --settings needs a file name";
                return false;
            }
        } else if (arg == "--event") {
            options->HasEvent = true;
            if (!ParseInt32(argv[++i], &options->Event)) {
                *error = std::string("not an event number: ") + argv[i];
                return false;
            }
        } else if (arg == "--at") {
            options->HasAt = true;
            if (!ParseInt32(argv[++i], &options->At)) {
                *error = std::string("not a signed 32-bit number of seconds: ") + argv[i];
                return false;
            }
        } else if (arg == "--list") {
            options->List = true;
        } else if (arg == "--watch") {
            options->Watch = true;
        } else if (arg == "--help" || arg == "-h") {
            options->Help = true;
        } else {
            *error = "unknown option: " + arg;
            return false;
        }
    }
    if (options->Watch && options->HasAt) {
        *error = "--watch shows the current time and cannot be combined with --at";
        return false;
    }
    return true;
}

// The terminal clock's command line: its options and their parser.
#include "cli_options.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>

// The instants --at takes: 0001-01-01 00:00:00 to 9999-12-31 23:59:59 UTC, the years an
// event's four-character Year can name and ISO 8601 can write.
constexpr long long EarliestAt = -62135596800LL, LatestAt = 253402300799LL;

// A whole decimal text, optional sign, from `low` to `high`.
static bool ParseWhole(const char* text, long long low, long long high, long long* value) {
    if (*text == '\0' || std::strchr(" \t\n", *text)) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *value = v;
    return true;
}

// Takes the value of one option, `bare` when it is an argument of its own (a file name
// without --settings); false with a reason when it is bad.
static bool TakeValue(const std::string& option, const char* value, bool bare, CliOptions* o, std::string* error) {
    long long n = 0;
    if (option == "--settings") {
        o->SettingsFile = value;
        if (!o->SettingsFile.empty()) return true;
        *error = bare ? "an empty argument is no settings file name" : "option --settings needs a file name";
    } else if (option == "--codepage") {
        o->CodePage = value;
        if (!o->CodePage.empty()) return true;
        *error = "option --codepage needs a code page name";
    } else if (option == "--event") {
        o->HasEvent = true;
        if (ParseWhole(value, INT32_MIN, INT32_MAX, &n)) return o->Event = static_cast<int32_t>(n), true;
        *error = std::string("not an event number: ") + value + " (events are counted from 0)";
    } else if (option == "--at") {
        o->HasAt = true;
        if (ParseWhole(value, EarliestAt, LatestAt, &n)) return o->At = n, true;
        *error = std::string("not a number of seconds: ") + value + " (give whole seconds since 1970-01-01 00:00:00 UTC, from " +
                 std::to_string(EarliestAt) + " to " + std::to_string(LatestAt) + ")";
    } else if (option == "--escape") {
        if (std::strcmp(value, "tmux") == 0) return o->TmuxEscape = true;
        *error = std::string("unknown escape: ") + value + " (the one known is tmux)";
    } else {
        o->HasFormat = true;
        return ParseTemplate(value, &o->Format, error);
    }
    return false;
}

// Sets the flag that the option names; false when it names none.
static bool TakeFlag(const std::string& option, CliOptions* o) {
    if (option == "--list") return o->List = true;
    if (option == "--watch") return o->Watch = true;
    if (option == "--json") return o->Json = true;
    if (option == "--help" || option == "-h") return o->Help = true;
    if (option == "--zones") return o->Zones = true;
    return false;
}

// Refuses options that cannot be honoured together.
static bool CheckCombination(const CliOptions& o, std::string* error) {
    const char* other = o.HasAt ? "--at" : o.Watch ? "--watch" : o.HasEvent ? "--event" : o.HasFormat ? "--format"
                        : o.Json ? "--json" : o.TmuxEscape ? "--escape" : nullptr;
    if (o.List && other) *error = std::string("--list prints every event and cannot be combined with ") + other;
    else if (o.Json && o.TmuxEscape) *error = "--escape tmux is for a tmux status line and cannot be combined with --json";
    else if (o.Watch && o.HasAt) *error = "--watch shows the current time and cannot be combined with --at";
    else return true;
    return false;
}

// The option's canonical name for the repeat check: a bare file name is --settings.
static std::string Canonical(const std::string& arg) {
    if (arg.empty() || arg[0] != '-') return "--settings";
    return arg == "-h" ? "--help" : arg;
}

static std::string RepeatError(const std::string& option, const CliOptions& o, const char* next) {
    if (option == "--settings") return "two settings files given: " + o.SettingsFile + " and " + (next ? next : "");
    return "option " + option + " is given twice";
}

bool ParseCliOptions(int argc, char** argv, CliOptions* options, std::string* error) {
    std::string seen = " ";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i], option = Canonical(arg);
        const bool bare = option == "--settings" && arg != option;
        const bool takesValue = option == "--settings" || option == "--codepage" || option == "--event" ||
                                option == "--at" || option == "--format" || option == "--escape";
        const char* value = bare ? argv[i] : i + 1 < argc ? argv[i + 1] : nullptr;
        if (!takesValue && !TakeFlag(option, options)) {
            *error = "unknown option: " + arg;
            return false;
        }
        if (takesValue && !value) {
            *error = "option " + option + " needs a value";
            return false;
        }
        if (seen.find(" " + option + " ") != std::string::npos) {
            *error = RepeatError(option, *options, value);
            return false;
        }
        seen += option + " ";
        if (takesValue && !bare) ++i;
        if (takesValue && !TakeValue(option, value, bare, options, error)) return false;
    }
    return CheckCombination(*options, error);
}

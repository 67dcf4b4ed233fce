// The warnings about a settings file written by hand: each event value not used as written.
#include "cli_hand_written.h"
#include "cli_text.h"
#include "cli_zone_label.h"
#include "event_list.h"
#include "profile.h"
#include "profile_lines.h"
#include "settings_keys.h"
#include "settings_path.h"
#include "text.h"
#include "zone.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

// The years whose instants the window program's signed 32-bit seconds hold whole.
constexpr int FirstSupportedYear = 1970, LastSupportedYear = 2037;

namespace {

// A value that the event does not use as written: its place in the text and what to say.
struct Doubt {
    size_t Offset;
    std::string Text;  // "KEY=VALUE is ...; the event uses ..."
};

// What the event makes of its TZ text, or empty when the text names a zone.
std::string ZoneDoubt(const EventRecord& event) {
    if (NamesMachineZone(event.TZ) || TableLabelOf(event.TZ)) return "";
    return "is no zone of the table; the event uses UTC, without daylight saving time";
}

std::string MonthDoubt(const EventRecord& event) {
    for (const char* month : MonthNames)
        if (std::strcmp(event.Month, month) == 0) return "";
    return "is no month name of Jan to Dec; the event is in January";
}

std::string YearDoubt(const EventRecord& event) {
    const int32_t year = LeadingNumber(event.Year);
    if (year >= FirstSupportedYear && year <= LastSupportedYear) return "";
    return "is outside " + std::to_string(FirstSupportedYear) + " to " + std::to_string(LastSupportedYear) +
           " (four digits); the event is in the year " + std::to_string(year);
}

}  // namespace

std::vector<std::string> HandWrittenWarnings(const char* shown) {
    std::vector<std::string> warnings;
    const ProfileFile& profile = LoadedSettingsFile();
    if (!EventList || SettingsPath[0] == '\0' || profile.Path.empty()) return warnings;
    struct Check {
        const char* Key;
        std::string (*Doubt)(const EventRecord&);
    };
    static const Check Checks[] = {{"Month", MonthDoubt}, {"Year", YearDoubt}, {"TZ", ZoneDoubt}};
    std::vector<Doubt> doubts;
    for (int i = 0; i <= LastEventIndex(EventList); ++i) {
        char section[16];
        std::snprintf(section, sizeof section, "Event%d", i);
        for (const Check& check : Checks) {
            size_t offset = 0;
            std::string value;
            if (!ProfileValueInText(profile, section, check.Key, &offset, &value)) continue;  // a default
            const std::string doubt = check.Doubt(EventList[i]);
            if (!doubt.empty()) doubts.push_back({offset, std::string(check.Key) + "=" + VisibleText(value.c_str()) + " " + doubt});
        }
    }
    std::sort(doubts.begin(), doubts.end(), [](const Doubt& a, const Doubt& b) { return a.Offset < b.Offset; });
    std::vector<size_t> offsets;
    for (const Doubt& d : doubts) offsets.push_back(d.Offset);
    const std::vector<size_t> lines = LineNumbersAt(profile.Text, offsets);
    for (size_t k = 0; k < doubts.size(); ++k)  // one a line, as a line holds one key
        warnings.push_back(VisibleText(shown) + ":" + std::to_string(lines[k]) + ": " + doubts[k].Text);
    return warnings;
}

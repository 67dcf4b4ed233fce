// The whole zone label that an event's TZ text stands for, as the event instant reads it.
#include "cli_zone_label.h"
#include "zone.h"
#include <cstdio>
#include <cstring>

// The characters of a TZ text that pick its table entry: the event instant's own rule.
constexpr size_t ZoneMatchLength = 14;

const char* TableLabelOf(const char* tz) {
    if (NamesMachineZone(tz)) return nullptr;
    for (int i = 0; ZoneTable[i].Label[0] != '\0'; ++i)
        if (std::strncmp(ZoneTable[i].Label, tz, ZoneMatchLength) == 0) return ZoneTable[i].Label;
    return nullptr;
}

bool NamesMachineZone(const char* tz) { return std::strncmp(tz, "Local (GMT", 10) == 0; }

std::string WholeZoneLabel(const char* tz) {
    if (const char* label = TableLabelOf(tz)) return label;
    if (!NamesMachineZone(tz)) return tz;
    ZoneCode code = CurrentZoneCode();
    if (code == ZoneUnavailable) code = MachineStandardZoneCode();
    const int bias = ZoneBias(code);  // UTC = local + bias, in half hours
    const int magnitude = bias < 0 ? -bias : bias;
    char label[32];
    std::snprintf(label, sizeof label, "Local (GMT%s%02d:%s)", bias <= 0 ? "+" : "-", magnitude / 2,
                  magnitude % 2 ? "30" : "00");
    return label;
}

// The whole zone label that an event's TZ text stands for, as the event instant reads it.
#include "cli_zone_label.h"
#include "zone.h"
#include <cstdio>

const char* TableLabelOf(const char* tz) {
    if (NamesMachineZone(tz)) return nullptr;
    const int index = ZoneIndexForText(tz);
    return index < ZoneCount ? ZoneTable[index].Label : nullptr;
}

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

// Feeds arbitrary bytes as the settings file through the loads, every event's selection and edits.
#include "event_list.h"
#include "selection.h"
#include "profile.h"
#include "settings_keys.h"
#include "settings_path.h"
#include "text_encoding.h"
#include "unicode.h"
#include "zone.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// The settings file of every run, in a folder of its own under TMPDIR (or /tmp), which is
// removed when the fuzzer ends (and kept when it crashes, beside the reproducer).
static std::string FuzzFolder, FuzzPath;

static void RemoveFuzzFolder() {
    std::remove(FuzzPath.c_str());
    rmdir(FuzzFolder.c_str());
}

static std::string FuzzFile() {
    if (FuzzPath.empty()) {
        const char* temp = std::getenv("TMPDIR");
        std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/tavrin-fuzz-XXXXXX";
        if (!mkdtemp(&folder[0])) std::abort();
        FuzzFolder = folder;
        FuzzPath = folder + "/Tavrin.ini";
        std::atexit(RemoveFuzzFolder);
    }
    return FuzzPath;
}

// A fixed machine zone with yearly rules, so that "Local (GMT" events take the rule path
// without the platform read (which walks a whole year) slowing every run down.
static MachineZone FixedZone() {
    MachineZone zone{};
    zone.Kind = MachineZoneWithDaylight;
    zone.Bias = -570;
    zone.DaylightDate = {0, 10, 0, 1, 2};
    zone.StandardDate = {0, 4, 0, 1, 3};
    return zone;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = FuzzFile();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Whatever the bytes, the text is valid UTF-8; decoded without loss, it encodes back to them.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const TextEncoding encoding = DetectEncoding(bytes);
    std::string text, back;
    const bool whole = DecodeText(bytes, encoding, &text);
    if (!IsValidUtf8(text.data(), text.size())) std::abort();
    if (whole && (!EncodeText(text, encoding, &back) || back != bytes)) std::abort();

    std::snprintf(SettingsPath, SettingsPathWidth, "%s", path.c_str());
    SettingsWritesAllowed = 0;
    MachineZoneSource = FixedZone;  // keep the input as it is; the edits below run in memory

    EventList = CreateEventList();
    LoadFont();
    SettingsUsable = LoadSettings().Usable;
    for (int i = 0; i <= LastEventIndex(EventList); ++i) SelectEvent(i);
    SelectNextEvent();
    SelectPreviousEvent();

    ProfileFile profile;
    ProfileLoad(path.c_str(), &profile);
    ProfileSetString(&profile, "Choice", "Pos", "1, 2");
    ProfileSetString(&profile, "Event0", "Name", "fuzz");
    ProfileSetString(&profile, "Event1", nullptr, nullptr);
    ProfileSetString(&profile, "Choice", "Event", nullptr);
    ProfileSetString(&profile, "Event2", "TZ", " (GMT) ");
    char buffer[64];
    ProfileGetString(profile, "Event0", "Name", "", buffer, sizeof buffer);
    if (std::string(buffer) != "fuzz") std::abort();  // an edit must read back
    ProfileApplyEdits(&profile);  // and still once the edits are applied to the text
    ProfileGetString(profile, "Event0", "Name", "", buffer, sizeof buffer);
    if (std::string(buffer) != "fuzz") std::abort();
    ProfileGetString(profile, "Event2", "TZ", "", buffer, sizeof buffer);
    if (std::string(buffer) != " (GMT) ") std::abort();
    if (ProfileGetInt(profile, "Choice", "Event", -7) != -7) std::abort();
    ReleaseEventBlock(EventList);
    EventList = nullptr;
    return 0;
}

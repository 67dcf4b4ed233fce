// The terminal clock: prints the clock face of an event from the settings file.
#include "cli_options.h"
#include "event_list.h"
#include "face.h"
#include "instant.h"
#include "platform.h"
#include "selection.h"
#include "settings_keys.h"
#include "settings_path.h"
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

static volatile std::sig_atomic_t Interrupted = 0;
static void OnInterrupt(int) { Interrupted = 1; }

static int UsageError(const std::string& message) {
    std::fprintf(stderr, "tavrin-cli: %s\n%s", message.c_str(), CliUsage);
    return 2;
}

// Points SettingsPath at the file to read; a named file must exist and be readable.
static bool ChooseFile(const CliOptions& options) {
    if (options.SettingsFile.empty()) {
        ChooseSettingsPath("");
        return true;
    }
    std::string contents;
    if (!ReadWholeFile(options.SettingsFile.c_str(), &contents) ||
        !FullPathName(options.SettingsFile.c_str(), SettingsPath, SettingsPathWidth)) {
        std::fprintf(stderr, "tavrin-cli: cannot read settings file %s\n", options.SettingsFile.c_str());
        return false;
    }
    return true;
}

static void PrintList() {
    for (int i = 0; i <= LastEventIndex(EventList); ++i)
        std::printf("%d\t%lld\t%s\n", i, static_cast<long long>(EventInstant(EventList[i])), EventList[i].Name);
}

static ClockFace FaceAt(int64_t now) {
    return ComposeClockFace(now, TargetInstant, DisplayName, DateSeparator, TimeSeparator);
}

// Rewrites the face in place on a terminal (one line per second elsewhere) until Ctrl-C.
static void Watch() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    const bool terminal = isatty(fileno(stdout)) != 0;
    int64_t shown = CurrentInstant();
    size_t lastLength = 0;
    bool first = true;
    while (!Interrupted) {
        const int64_t now = CurrentInstant();
        if (first || now != shown) {
            const ClockFace face = FaceAt(now);
            const size_t length = std::strlen(face.Text);
            if (terminal) {
                // Blanks wipe what a longer face left behind.
                std::printf("\r%s%*s", face.Text, static_cast<int>(lastLength > length ? lastLength - length : 0), "");
            } else {
                std::printf("%s\n", face.Text);
            }
            std::fflush(stdout);
            shown = now, lastLength = length, first = false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (terminal) std::printf("\n");
    std::fflush(stdout);
}

int main(int argc, char** argv) {
    CliOptions options;
    std::string error;
    if (!ParseCliOptions(argc, argv, &options, &error)) return UsageError(error);
    if (options.Help) {
        std::fputs(CliUsage, stdout);
        return 0;
    }
    if (!ChooseFile(options)) return 1;
    SettingsWritesAllowed = 0;  // this front end never writes the settings file
    EventList = CreateEventList();
    if (!EventList) {
        std::fprintf(stderr, "tavrin-cli: out of memory\n");
        return 1;
    }
    ReadSeparators();
    SettingsUsable = LoadSettings();
    int32_t event = StartEventIndex(SettingsUsable, SavedEventIndex);
    if (options.HasEvent) {
        if (options.Event < 0 || options.Event > LastEventIndex(EventList))
            return UsageError("no event " + std::to_string(options.Event) + " (the list holds " +
                              std::to_string(LastEventIndex(EventList) + 1) + ")");
        event = options.Event;
    }
    SelectEvent(event);
    if (options.List) PrintList();
    else if (options.Watch) Watch();
    else std::printf("%s\n", FaceAt(options.HasAt ? options.At : CurrentInstant()).Text);
    ReleaseEventBlock(EventList);
    return 0;
}

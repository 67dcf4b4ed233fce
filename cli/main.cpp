// The terminal clock: prints the clock face of an event from the settings file.
#include "cli_options.h"
#include "cli_output.h"
#include "cli_platform.h"
#include "cli_watch.h"
#include "event_list.h"
#include "face.h"
#include "instant.h"
#include "store/store_platform.h"
#include "selection.h"
#include "settings_keys.h"
#include "settings_path.h"
#include <cstdio>
#include <string>
#include <vector>

// A bad command line: the reason, and where the usage is, as exit code 2.
static int UsageError(const std::string& message) {
    std::fprintf(stderr, "tavrin-cli: %s\nTry 'tavrin-cli --help'.\n", message.c_str());
    return 2;
}

// Points SettingsPath at the file to read and checks that exactly that path can be read, so
// the check and the settings layer's read see one file. A named file must be readable; the
// default Tavrin.ini may be missing (the default event is shown then).
static bool ChooseFile(const CliOptions& options) {
    const bool named = !options.SettingsFile.empty();
    const char* shown = named ? options.SettingsFile.c_str() : "Tavrin.ini";
    SettingsPath[0] = '\0';
    if (named) SettingsFullPath(shown, SettingsPath);
    else ChooseSettingsPath("");
    std::string contents, reason = "its full path is longer than " + std::to_string(SettingsPathLength) + " characters";
    bool missing = false;
    if (SettingsPath[0] != '\0' &&
        (ReadWholeFile(SettingsPath, &contents, &missing, &reason) || (missing && !named)))
        return true;
    std::fprintf(stderr, "tavrin-cli: cannot read settings file %s: %s\n", shown, reason.c_str());
    return false;
}

// The range of event numbers in words, for the message about a number outside it.
static std::string EventRange() {
    const int last = LastEventIndex(EventList);
    return last == 0 ? "the list holds only event 0" : "the list holds events 0 to " + std::to_string(last);
}

// Loads the settings and selects the event to show; false (with the exit code) on a file
// the settings layer could not load in full, whose default event is never shown in its
// place, or on a bad --event.
static bool LoadAndSelect(const CliOptions& options, int* exitCode) {
    SettingsWritesAllowed = 0;  // this front end never writes the settings file
    ReadSeparators();
    const LoadedSettings loaded = LoadSettings();
    SettingsUsable = loaded.Usable;
    if (!loaded.Problem.empty()) {
        const char* shown = options.SettingsFile.empty() ? "Tavrin.ini" : options.SettingsFile.c_str();
        std::fprintf(stderr, "tavrin-cli: cannot read settings file %s: %s\n", shown, loaded.Problem.c_str());
        *exitCode = 1;
        return false;
    }
    int32_t event = StartEventIndex(SettingsUsable, loaded.EventIndex);
    if (options.HasEvent) {
        if (options.Event < 0 || options.Event > LastEventIndex(EventList)) {
            std::fprintf(stderr, "tavrin-cli: no event %d: %s\n", options.Event, EventRange().c_str());
            *exitCode = 2;
            return false;
        }
        event = options.Event;
    }
    SelectEvent(event);
    return true;
}

// Prints what the options ask for; gives the exit code.
static int Show(const CliOptions& options) {
    if (options.Watch) {
        const bool inPlace = !options.Json && OutputIsTerminal();
        return RunWatch([&options](int64_t now) { return OutputLine(options, now); }, inPlace);
    }
    const int64_t now = options.HasAt ? options.At : static_cast<int64_t>(CurrentInstant());
    const std::string text = options.List ? EventListing() : OutputLine(options, now) + "\n";
    return Emit(text) ? 0 : OutputFailure();
}

int main(int argc, char** argv) {
    RestrictLibrarySearch();  // before anything can load a library
    PrepareOutput();
    std::vector<std::string> words = ProgramArguments(argc, argv);
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(&word[0]);
    arguments.push_back(nullptr);
    CliOptions options;
    std::string error;
    if (!ParseCliOptions(static_cast<int>(words.size()), arguments.data(), &options, &error)) return UsageError(error);
    if (options.Help) return Emit(CliUsage) ? 0 : OutputFailure();
    if (options.Zones) return Emit(ZoneListing()) ? 0 : OutputFailure();
    if (!options.CodePage.empty() && !SelectAnsiCodePage(options.CodePage.c_str()))
        return UsageError("unknown code page: " + options.CodePage);
    if (!ChooseFile(options)) return 1;
    EventList = CreateEventList();
    if (!EventList) {
        std::fprintf(stderr, "tavrin-cli: cannot load the events: out of memory\n");
        return 1;
    }
    int code = 0;
    if (LoadAndSelect(options, &code)) code = Show(options);
    ReleaseEventBlock(EventList);
    return code;
}

// The terminal clock's outputs: the face, the --format line, the JSON object and the list.
#include "cli_output.h"
#include "cli_platform.h"
#include "cli_text.h"
#include "event_list.h"
#include "face.h"
#include "instant.h"
#include "selection.h"
#include "settings_keys.h"
#include "zone_data.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

FaceFields FieldsAt(int64_t now) {
    const ClockFace face = ComposeClockFace(now, TargetInstant, DisplayName, DateSeparator, TimeSeparator);
    const ElapsedTime e = ComputeElapsedTime(now, TargetInstant);
    FaceFields f;
    f.Name = VisibleText(DisplayName);
    // The face is a blank, the display name, then the sign, days and time; only the name is
    // the user's text, so only it is made visible.
    f.Face = " " + f.Name + (face.Text + 1 + std::strlen(DisplayName));
    f.Zone = VisibleText(EventList[CurrentEvent].TZ);
    f.Future = e.Negative;
    f.Days = e.Days, f.Hours = e.Hours, f.Minutes = e.Minutes, f.Seconds = e.Seconds;
    f.Instant = TargetInstant;
    return f;
}

// The instant in the machine's local time, with the zone's abbreviation.
static std::string LocalDateTime(int64_t instant) {
    const std::time_t t = static_cast<std::time_t>(instant);
    const std::tm* local = std::localtime(&t);
    char text[80];
    if (!local || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", local) == 0) return IsoUtc(instant);
    return VisibleText(text);
}

// The face without the padding blanks that the window's layout puts at its ends.
static std::string UnpaddedFace(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// An object as waybar's custom modules read it: text, tooltip (the whole name and the local
// date and time of the event) and class.
static std::string JsonLine(const CliOptions& options, const FaceFields& f) {
    const std::string text = options.HasFormat ? RenderTemplate(options.Format, f) : UnpaddedFace(f.Face);
    const std::string tooltip = VisibleText(EventList[CurrentEvent].Name) + "\n" + LocalDateTime(f.Instant);
    return "{\"text\":" + JsonString(text) + ",\"tooltip\":" + JsonString(tooltip) + ",\"class\":\"" +
           (f.Future ? "future" : "past") + "\"}";
}

std::string OutputLine(const CliOptions& options, int64_t now) {
    const FaceFields f = FieldsAt(now);
    if (options.Json) return JsonLine(options, f);
    if (options.HasFormat) return RenderTemplate(options.Format, f, options.TmuxEscape ? TmuxEscaped : nullptr);
    return options.TmuxEscape ? TmuxEscaped(f.Face) : f.Face;
}

std::string EventListing() {
    std::string out;
    for (int i = 0; i <= LastEventIndex(EventList); ++i)
        out += std::to_string(i) + "\t" + std::to_string(static_cast<int64_t>(EventInstant(EventList[i]))) + "\t" +
               VisibleText(EventList[i].Name) + "\n";
    return out;
}

std::string ZoneListing() {
    std::string out;
    for (const ZonePlace& place : ZonePlaces) {
        out += std::string(place.Label).substr(0, TzWidth - 1);
        out += place.Name ? std::string("\t") + place.Name + "\n" : "\n";
    }
    return out;
}

bool Emit(const std::string& text) {
    errno = 0;
    return WriteOutput(text);
}

int OutputFailure() {
    if (errno == EPIPE) return 0;
    std::fprintf(stderr, "tavrin-cli: cannot write the output: %s\n", std::strerror(errno ? errno : EIO));
    return 1;
}

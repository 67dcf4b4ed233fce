// The terminal clock's outputs: the face, the --format line, the JSON object and the list.
#include "cli_output.h"
#include "cli_platform.h"
#include "cli_text.h"
#include "cli_zone_label.h"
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

// The selected event's whole zone label, made once an event as its instant is: under --watch
// the machine's zone is not read again every second.
static const std::string& SelectedZoneLabel() {
    static int32_t labelled = -1;
    static std::string label;
    if (labelled != CurrentEvent) {
        label = VisibleText(WholeZoneLabel(EventList[CurrentEvent].TZ).c_str());
        labelled = CurrentEvent;
    }
    return label;
}

FaceFields FieldsAt(int64_t now) {
    const ClockFace face = ComposeClockFace(now, TargetInstant, DisplayName, DateSeparator, TimeSeparator);
    const ElapsedTime e = ComputeElapsedTime(now, TargetInstant);
    FaceFields f;
    f.Name = VisibleText(DisplayName);
    // The face is a blank, the display name, then the sign, days and time; only the name is
    // the user's text, so only it is made visible.
    f.Face = " " + f.Name + (face.Text + 1 + std::strlen(DisplayName));
    f.Zone = SelectedZoneLabel();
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

// The line of the fields, as the options ask for it.
static std::string LineOf(const CliOptions& options, const FaceFields& f) {
    if (options.Json) return JsonLine(options, f);
    if (options.HasFormat) return RenderTemplate(options.Format, f, options.TmuxEscape ? TmuxEscaped : nullptr);
    return options.TmuxEscape ? TmuxEscaped(f.Face) : f.Face;
}

// The name without its last character (a whole UTF-8 sequence).
static std::string WithoutLastCharacter(const std::string& name) {
    size_t end = name.size();
    while (end > 0 && (static_cast<unsigned char>(name[end - 1]) & 0xC0) == 0x80) --end;
    return name.substr(0, end > 0 ? end - 1 : 0);
}

std::string OutputLine(const CliOptions& options, int64_t now, size_t columns) {
    FaceFields f = FieldsAt(now);
    std::string line = LineOf(options, f);
    // Too wide: the name gives way, a character at a time, so that the time stays whole; the
    // blanks at the line's end may be cut.
    while (columns > 0 && !f.Name.empty() && CutToColumns(line, columns).size() < line.find_last_not_of(' ') + 1) {
        const std::string rest = f.Face.substr(1 + f.Name.size());
        f.Name = WithoutLastCharacter(f.Name);
        f.Face = " " + f.Name + rest;
        line = LineOf(options, f);
    }
    return line;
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

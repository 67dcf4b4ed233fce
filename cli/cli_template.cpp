// The --format template: the fields of one face, the template's parts, its parse and its text.
#include "cli_template.h"
#include "calendar.h"
#include <cstdio>

// Turns a --format text into parts once, then turns those parts into a line for each face it is
// given. ParseTemplate cuts the text into literal parts and field parts, where a field part holds
// only an index into the Fields table. RenderTemplate follows each index to a function that reads
// its value from FaceFields, so parsing needs no face and an unknown field is refused before
// anything is rendered.
constexpr int64_t SecondsPerDay = 24 * 60 * 60;

// Days to Seconds hold magnitudes and only Future carries the direction: 1 day and 2 hours ahead
// gives -(86400 + 7200) = -93600.
int64_t TotalSeconds(const FaceFields& f) {
    const int64_t magnitude = f.Days * SecondsPerDay + f.Hours * 3600 + f.Minutes * 60 + f.Seconds;
    return f.Future ? -magnitude : magnitude;
}

std::string IsoUtc(int64_t instant) {
    // The day has to be rounded down, not toward zero, for instants before 1970: -1 is day -1 with
    // second 86399, so 23:59:59, where day 0 would leave a negative time of day.
    const int64_t days = FloorDiv(instant, SecondsPerDay), second = instant - days * SecondsPerDay;
    int64_t year;
    int month, day;
    CivilFromDays(days, &year, &month, &day);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(year), month, day,
                  static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
    return text;
}

static std::string Number(int64_t n) { return std::to_string(n); }
static std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

struct TemplateField {
    const char* Name;
    std::string (*Text)(const FaceFields& f);
};

static const TemplateField Fields[] = {
    {"name", [](const FaceFields& f) { return f.Name; }},
    {"face", [](const FaceFields& f) { return f.Face; }},
    {"days", [](const FaceFields& f) { return Number(f.Days); }},
    {"hours", [](const FaceFields& f) { return TwoDigits(f.Hours); }},
    {"minutes", [](const FaceFields& f) { return TwoDigits(f.Minutes); }},
    {"seconds", [](const FaceFields& f) { return TwoDigits(f.Seconds); }},
    {"sign", [](const FaceFields& f) { return std::string(f.Future ? "-" : ""); }},
    {"total", [](const FaceFields& f) { return Number(TotalSeconds(f)); }},
    {"instant", [](const FaceFields& f) { return IsoUtc(f.Instant); }},
    {"zone", [](const FaceFields& f) { return f.Zone; }},
};
constexpr int FieldCount = static_cast<int>(sizeof Fields / sizeof Fields[0]);

// Written by hand beside Fields: a field added to the table must be added here too, or the
// unknown-field message leaves it out.
const char TemplateFieldList[] = "{name} {face} {days} {hours} {minutes} {seconds} {sign} {total} {instant} {zone}";

static int FieldIndex(const std::string& name) {
    for (int i = 0; i < FieldCount; ++i)
        if (name == Fields[i].Name) return i;
    return -1;
}

// Appends literal text, joining it to a literal part before it.
static void AddLiteral(FormatTemplate* out, const std::string& text) {
    // A Field of -1 marks literal text; 0 and up is an index into Fields.
    if (out->empty() || out->back().Field >= 0) out->push_back({-1, ""});
    out->back().Literal += text;
}

bool ParseTemplate(const std::string& text, FormatTemplate* out, std::string* error) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Pairs are taken from the left before a field is looked for, so {{{days}}} gives a
        // literal {, the field days and a literal }.
        const bool doubled = i + 1 < text.size() && text[i + 1] == c;
        if ((c == '{' || c == '}') && doubled) {
            AddLiteral(out, std::string(1, c));
            ++i;
        } else if (c == '}') {
            *error = "--format has a lone } (write }} for a brace)";
            return false;
        } else if (c == '{') {
            const size_t close = text.find('}', i);
            const std::string name = close == std::string::npos ? "" : text.substr(i + 1, close - i - 1);
            // A second { before the } means the first was never closed, so {a{days} is reported as
            // that and not as an unknown field.
            if (close == std::string::npos || name.find('{') != std::string::npos) {
                *error = "--format has a { without its } (write {{ for a brace)";
                return false;
            }
            const int field = FieldIndex(name);
            if (field < 0) {
                *error = "--format has no field {" + name + "}; the fields are " + TemplateFieldList;
                return false;
            }
            out->push_back({field, ""});
            // The loop's own ++i then steps past the closing brace.
            i = close;
        } else {
            AddLiteral(out, std::string(1, c));
        }
    }
    return true;
}

std::string RenderTemplate(const FormatTemplate& parts, const FaceFields& fields, FieldEscape escape) {
    // Every text is made first, because escaping one field needs the texts that come after it.
    std::vector<std::string> texts;
    for (const TemplatePart& p : parts) texts.push_back(p.Field < 0 ? p.Literal : Fields[p.Field].Text(fields));
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Literal parts are the template's own text and go out unescaped even when an escape is
        // given.
        if (parts[i].Field < 0 || !escape) {
            out += texts[i];
            continue;
        }
        // A # run at the field's end joins any # run that the texts after it start with, so
        // what decides its escape is the first character after all of them.
        char next = '\0';
        // For the texts "a#", "##" and "[x", the first gets '[' as next; empty texts are passed
        // over too, and '\0' means that nothing but # follows.
        for (size_t j = i + 1; j < texts.size() && next == '\0'; ++j) {
            const size_t other = texts[j].find_first_not_of('#');
            if (other != std::string::npos) next = texts[j][other];
        }
        out += escape(texts[i], next);
    }
    return out;
}

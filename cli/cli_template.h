// The --format template: the fields of one face, the template's parts, its parse and its text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What one output line can show of the selected event at one instant; texts are UTF-8.
struct FaceFields {
    std::string Name;  // the display name
    std::string Face;  // the clock face, as the plain output prints it
    std::string Zone;  // the event's zone text
    bool Future;       // the instant lies before the event
    int64_t Days;
    int Hours, Minutes, Seconds;
    int64_t Instant;  // the event's instant
};

// A piece of a template: literal text, or the field with this index into the field table.
struct TemplatePart {
    int Field;  // -1: Literal
    std::string Literal;
};
using FormatTemplate = std::vector<TemplatePart>;

// The field names a template may use, "{name}, {face}, ..." for messages and the usage.
extern const char TemplateFieldList[];

// Splits a template into parts; "{{" and "}}" stand for braces. An unknown field, an
// unclosed "{" or a lone "}" gives false and a one-line reason.
bool ParseTemplate(const std::string& text, FormatTemplate* out, std::string* error);
// Escapes a field's text for where it is shown, given the character that follows it in the
// line ('\0' at its end).
using FieldEscape = std::string (*)(const std::string& text, char next);
// The template with its fields filled in, each field's text passed through `escape` when given.
std::string RenderTemplate(const FormatTemplate& parts, const FaceFields& fields, FieldEscape escape = nullptr);

// Signed seconds since the event: negative before it.
int64_t TotalSeconds(const FaceFields& fields);
// The instant in ISO 8601 in UTC: 2000-01-01T05:00:00Z.
std::string IsoUtc(int64_t instant);

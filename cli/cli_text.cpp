// Event texts made fit for terminals, status bars and JSON: visible controls, JSON escapes.
#include "cli_text.h"
#include "unicode.h"
#include <cstdint>
#include <cstdio>

// "\x" and two hex digits, and the terminator; "\u" and four hex digits, and the terminator.
constexpr size_t ByteEscapeWidth = 2 + 2 + 1, JsonEscapeWidth = 2 + 4 + 1;

static bool IsControl(uint32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

std::string VisibleText(const char* bytes) {
    std::string out;
    const std::string text(bytes);
    for (size_t at = 0; at < text.size();) {
        size_t length;
        bool valid;
        const uint32_t c = ReadUtf8(text.data(), text.size(), at, &length, &valid);
        if (valid && !IsControl(c)) {
            out.append(text, at, length);
        } else {
            char escape[ByteEscapeWidth];
            std::snprintf(escape, sizeof escape, "\\x%02x", valid ? c : static_cast<unsigned char>(text[at]));
            out += escape;
        }
        at += length;
    }
    return out;
}

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    for (size_t at = 0; at < utf8.size();) {
        size_t length;
        bool valid;
        const uint32_t c = ReadUtf8(utf8.data(), utf8.size(), at, &length, &valid);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (IsControl(c) || c == 0x2028 || c == 0x2029) {
            char escape[JsonEscapeWidth];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else if (valid) {
            out.append(utf8, at, length);
        } else {
            AppendUtf8(ReplacementCharacter, &out);
        }
        at += length;
    }
    return out + "\"";
}

size_t Utf8Length(const std::string& utf8) {
    size_t n = 0;
    for (const char ch : utf8)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

// Event texts made fit for terminals, status bars and JSON: Windows-1252 to UTF-8, visible controls.
#include "cli_text.h"
#include <cstdint>
#include <cstdio>

// "\x" and two hex digits, and the terminator; "\u" and four hex digits, and the terminator.
constexpr size_t ByteEscapeWidth = 2 + 2 + 1, JsonEscapeWidth = 2 + 4 + 1;

// The characters of Windows-1252's bytes 0x80 to 0x9F; 0 marks the five undefined bytes.
// Bytes 0xA0 to 0xFF are the characters U+00A0 to U+00FF, as in ISO 8859-1.
static const uint16_t HighControlRange[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

// The Unicode character of a Windows-1252 byte, or 0 when it has none or is a control.
static uint32_t CharacterOf(unsigned char byte) {
    if (byte < 0x20 || byte == 0x7F) return 0;
    if (byte >= 0x80 && byte < 0xA0) return HighControlRange[byte - 0x80];
    return byte;
}

// Appends a character below U+10000 in UTF-8.
static void AppendUtf8(uint32_t c, std::string* out) {
    if (c < 0x80) {
        *out += static_cast<char>(c);
    } else if (c < 0x800) {
        *out += static_cast<char>(0xC0 | (c >> 6));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out += static_cast<char>(0xE0 | (c >> 12));
        *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string VisibleText(const char* bytes) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); *p; ++p) {
        const uint32_t c = CharacterOf(*p);
        if (c != 0) {
            AppendUtf8(c, &out);
            continue;
        }
        char escape[ByteEscapeWidth];
        std::snprintf(escape, sizeof escape, "\\x%02x", *p);
        out += escape;
    }
    return out;
}

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    for (const char ch : utf8) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[JsonEscapeWidth];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

size_t Utf8Length(const std::string& utf8) {
    size_t n = 0;
    for (const char ch : utf8)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

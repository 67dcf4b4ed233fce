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

std::string TmuxEscaped(const std::string& text, char next) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '#') {
            out += text[i++];
            continue;
        }
        const size_t run = text.find_first_not_of('#', i), end = run == std::string::npos ? text.size() : run;
        const char after = end < text.size() ? text[end] : next;
        out.append((end - i) * (after == '[' ? 2 : 4), '#');
        i = end;
    }
    return out;
}

size_t Utf8Length(const std::string& utf8) {
    size_t n = 0;
    for (const char ch : utf8)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

// The character whose UTF-8 sequence starts at utf8[*at], advancing *at past it; a byte
// that starts no well-formed sequence counts as one character of its own.
static uint32_t NextCharacter(const std::string& utf8, size_t* at) {
    const unsigned char lead = static_cast<unsigned char>(utf8[*at]);
    const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
    size_t i = 1;
    for (; i < length && *at + i < utf8.size() && (static_cast<unsigned char>(utf8[*at + i]) & 0xC0) == 0x80; ++i)
        c = c << 6 | (static_cast<unsigned char>(utf8[*at + i]) & 0x3F);
    *at += i;
    return c;
}

// Ranges of characters by the columns they take on a terminal.
struct CharacterRange {
    uint32_t First, Last;
};
static const CharacterRange ZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF},
};
static const CharacterRange DoubleWidth[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};

template <size_t N>
static bool InRanges(uint32_t c, const CharacterRange (&ranges)[N]) {
    for (const CharacterRange& r : ranges)
        if (c >= r.First && c <= r.Last) return true;
    return false;
}

static size_t ColumnsOf(uint32_t c) { return InRanges(c, ZeroWidth) ? 0 : InRanges(c, DoubleWidth) ? 2 : 1; }

std::string CutToColumns(const std::string& utf8, size_t columns) {
    size_t used = 0, at = 0;
    while (at < utf8.size()) {
        size_t next = at;
        const size_t width = ColumnsOf(NextCharacter(utf8, &next));
        if (used + width > columns) break;
        used += width, at = next;
    }
    return utf8.substr(0, at);
}

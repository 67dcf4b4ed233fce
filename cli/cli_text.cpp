// Event texts made fit for terminals, status bars and JSON: visible controls, JSON escapes.
#include "cli_text.h"
#include "unicode.h"
#include <cstdint>
#include <cstdio>

// "\x" and two hex digits, and the terminator; "\u" and four hex digits, and the terminator.
constexpr size_t ByteEscapeWidth = 2 + 2 + 1, JsonEscapeWidth = 2 + 4 + 1;

// Takes a decoded character, never a raw byte: the second byte of "é" (C3 A9) would be harmless,
// but the second byte of many letters lies in 0x80 to 0x9F and would look like a control.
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
            // One escape stands for one decoded control, so the two bytes C2 85 show as \x85. Two
            // digits are enough because a control is below 0xA0. A bad byte goes through unsigned
            // char, or a negative char would widen to eight digits.
            std::snprintf(escape, sizeof escape, "\\x%02x", valid ? c : static_cast<unsigned char>(text[at]));
            out += escape;
        }
        // ReadUtf8 has to give a length of at least 1 even for a bad byte, or this loop would
        // never end.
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

std::string TmuxEscaped(const std::string& text, char next) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] != '#') {
            out += text[i++];
            continue;
        }
        // A run of #s is measured whole, since the character after it decides the factor; `next`
        // counts only when the run reaches the end of the text. "##[" gets 4 #s before the
        // bracket, while a single # at the end with next '\0' gets 4.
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

// Ranges of characters by the columns they take on a terminal.
struct CharacterRange {
    // Both ends belong to the range.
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
        size_t length;
        bool valid;
        const size_t width = ColumnsOf(ReadUtf8(utf8.data(), utf8.size(), at, &length, &valid));
        // Tested before anything is added, so a wide character that would straddle the edge is
        // left out: two wide characters in 3 columns keep one. A zero-width mark still passes when
        // the columns are used up, and so stays with its base letter.
        if (used + width > columns) break;
        used += width, at += length;
    }
    return utf8.substr(0, at);
}

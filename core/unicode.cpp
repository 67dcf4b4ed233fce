// UTF-8 texts: reading and writing characters, UTF-16 lengths and conversions, and cuts that never split a character.
#include "unicode.h"
#include <cstring>

size_t EncodeUtf8(uint32_t c, char out[4]) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    const size_t n = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    static const unsigned char Lead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (size_t i = n - 1; i > 0; --i, c >>= 6) out[i] = static_cast<char>(0x80 | (c & 0x3F));
    out[0] = static_cast<char>(Lead[n] | c);
    return n;
}

void AppendUtf8(uint32_t c, std::string* out) {
    char bytes[4];
    out->append(bytes, EncodeUtf8(c, bytes));
}

uint32_t ReadUtf8(const char* text, size_t size, size_t at, size_t* length, bool* valid) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text) + at;
    const size_t left = size - at;
    *length = 1;
    *valid = true;
    if (p[0] < 0x80) return p[0];
    size_t n;
    uint32_t c, least;
    if (p[0] >= 0xC2 && p[0] <= 0xDF) n = 2, c = p[0] & 0x1Fu, least = 0x80;
    else if (p[0] >= 0xE0 && p[0] <= 0xEF) n = 3, c = p[0] & 0x0Fu, least = 0x800;
    else if (p[0] >= 0xF0 && p[0] <= 0xF4) n = 4, c = p[0] & 0x07u, least = 0x10000;
    else n = 0, c = 0, least = 0;
    if (n == 0 || left < n) {
        *valid = false;
        return ReplacementCharacter;
    }
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            *valid = false;
            return ReplacementCharacter;
        }
        c = c << 6 | (p[i] & 0x3Fu);
    }
    if (c < least || c > 0x10FFFF || IsSurrogate(c)) {
        *valid = false;
        return ReplacementCharacter;
    }
    *length = n;
    return c;
}

bool IsValidUtf8(const char* text, size_t size) {
    for (size_t at = 0; at < size;) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        size_t length;
        bool valid;
        ReadUtf8(text, size, at, &length, &valid);
        if (!valid) return false;
        at += length;
    }
    return true;
}

// A lead byte of four gives a character outside the Basic Multilingual Plane: two units.
size_t Utf16Length(const char* utf8) {
    size_t units = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p)
        if ((*p & 0xC0) != 0x80) units += *p >= 0xF0 ? 2 : 1;
    return units;
}

// The bytes a character starting with `lead` takes when it is valid; an invalid lead is a
// character of one byte.
static size_t SequenceLength(unsigned char lead) {
    return lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
}

// A character that would pass the cut is left out before any byte past the cut is read, so
// that a text in a fixed field without its terminator is never read beyond the field.
size_t Utf8SpanPrefix(const char* text, size_t size, size_t maxBytes, size_t maxUnits) {
    size_t at = 0, units = 0;
    while (at < size && at < maxBytes) {
        const size_t end = at + SequenceLength(static_cast<unsigned char>(text[at]));
        if (end > maxBytes) break;
        size_t length;
        bool valid;
        const uint32_t c = ReadUtf8(text, end < size ? end : size, at, &length, &valid);
        const size_t take = c >= 0x10000 ? 2 : 1;
        if (units + take > maxUnits) break;
        at += length;
        units += take;
    }
    return at;
}

// The text's length up to the cut is found without reading past it.
size_t Utf8Prefix(const char* utf8, size_t maxBytes, size_t maxUnits) {
    size_t size = 0;
    while (size < maxBytes && utf8[size] != '\0') ++size;
    return Utf8SpanPrefix(utf8, size, maxBytes, maxUnits);
}

size_t Utf8ToUtf16(const char* utf8, char16_t* out, size_t width) {
    if (width == 0) return 0;
    const size_t size = std::strlen(utf8);
    size_t at = 0, n = 0;
    while (at < size) {
        size_t length;
        bool valid;
        const uint32_t c = ReadUtf8(utf8, size, at, &length, &valid);
        const size_t units = c >= 0x10000 ? 2 : 1;
        if (n + units > width - 1) break;
        if (units == 2) {
            out[n++] = static_cast<char16_t>(HighSurrogateOf(c));
            out[n++] = static_cast<char16_t>(LowSurrogateOf(c));
        } else {
            out[n++] = static_cast<char16_t>(c);
        }
        at += length;
    }
    out[n] = u'\0';
    return n;
}

size_t Utf16ToUtf8(const char16_t* utf16, char* out, size_t width) {
    if (width == 0) return 0;
    size_t n = 0;
    for (const char16_t* p = utf16; *p; ++p) {
        uint32_t c = *p;
        if (IsHighSurrogate(c) && IsLowSurrogate(p[1])) {
            c = FromSurrogates(c, p[1]);
            ++p;
        } else if (IsSurrogate(c)) {
            c = ReplacementCharacter;
        }
        char bytes[4];
        const size_t length = EncodeUtf8(c, bytes);
        if (n + length > width - 1) break;
        std::memcpy(out + n, bytes, length);
        n += length;
    }
    out[n] = '\0';
    return n;
}

size_t DropHalfCharacters(char16_t* text, size_t* from, size_t* to) {
    size_t length = 0;
    while (text[length]) ++length;
    size_t kept = 0;
    const size_t before[2] = {*from, *to};
    for (size_t i = 0; i < length; ++i) {
        if (!IsHalfCharacter(text, length, i)) {
            text[kept++] = text[i];
        } else {
            if (i < before[0]) --*from;
            if (i < before[1]) --*to;
        }
    }
    text[kept] = u'\0';
    return kept;
}

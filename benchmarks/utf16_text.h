// The UTF-16LE form, with its mark, of a UTF-8 text, for the measuring programs' files.
#pragma once
#include <cstdint>
#include <string>

// UTF-16LE, with its mark, of a UTF-8 text of characters of the Basic Multilingual Plane.
inline std::string Utf16Le(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    out.reserve(2 * utf8.size() + 2);
    for (size_t at = 0; at < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[at]);
        uint32_t c = b;
        size_t length = 1;
        if (b >= 0xE0) c = (b & 0x0Fu) << 12 | (utf8[at + 1] & 0x3Fu) << 6 | (utf8[at + 2] & 0x3Fu), length = 3;
        else if (b >= 0xC0) c = (b & 0x1Fu) << 6 | (utf8[at + 1] & 0x3Fu), length = 2;
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
        at += length;
    }
    return out;
}

// The ANSI code page's conversions on Linux and other POSIX systems: Windows-1252 by its
// own table, any other page through iconv.
#include "store_platform.h"
#include "unicode.h"
#include <cerrno>
#include <iconv.h>

// The characters of Windows-1252's bytes 0x80 to 0x9F; its five unassigned bytes stand for
// the control characters of their own value. Bytes 0xA0 to 0xFF are U+00A0 to U+00FF.
static const uint16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

// The iconv name of the code page SelectAnsiCodePage chose; empty: Windows-1252.
static std::string SelectedCodePage;

// The character of a Windows-1252 byte.
static uint32_t Character1252(unsigned char b) { return b >= 0x80 && b < 0xA0 ? Windows1252High[b - 0x80] : b; }

// Every byte of Windows-1252 has a character, so its decoding is never lossy. The text is
// sized once, to its exact length, so that a large file's text takes no more than it needs.
static void Decode1252(const std::string& bytes, std::string* utf8) {
    size_t length = utf8->size();
    for (const char ch : bytes) {
        const uint32_t c = Character1252(static_cast<unsigned char>(ch));
        length += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
    utf8->reserve(length);
    for (const char ch : bytes) AppendUtf8(Character1252(static_cast<unsigned char>(ch)), utf8);
}

// A byte for each character, written into room made once for all of them: ASCII, most of
// a settings file, is copied as it is, and only other characters are read as UTF-8.
static bool Encode1252(const std::string& utf8, std::string* bytes) {
    size_t characters = 0;
    for (const char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    const size_t start = bytes->size();
    bytes->resize(start + characters);
    char* out = &(*bytes)[start];
    const char* data = utf8.data();
    const size_t size = utf8.size();
    bool whole = true;
    for (size_t at = 0; at < size && whole;) {
        if (static_cast<unsigned char>(data[at]) < 0x80) {
            *out++ = data[at++];
            continue;
        }
        size_t length;
        bool valid;
        const uint32_t c = ReadUtf8(data, size, at, &length, &valid);
        at += length;
        if (!valid) {
            whole = false;
        } else if (c >= 0xA0 && c <= 0xFF) {
            *out++ = static_cast<char>(c);
        } else {
            int b = 0;
            while (b < 32 && Windows1252High[b] != c) ++b;
            if (b == 32) whole = false;
            else *out++ = static_cast<char>(0x80 + b);
        }
    }
    bytes->resize(static_cast<size_t>(out - bytes->data()));
    return whole;
}

// Runs iconv over the whole input. On a sequence it cannot convert it gives false, and,
// when `replacement` is given, appends that instead, skips one byte and goes on.
static bool Convert(const char* to, const char* from, const std::string& in, std::string* out,
                    const char* replacement) {
    const iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    bool whole = true;
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char chunk[4096];
    for (;;) {
        char* outPtr = chunk;
        size_t outLeft = sizeof chunk;
        const size_t r = iconv(cd, inLeft ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
        out->append(chunk, sizeof chunk - outLeft);
        if (r != static_cast<size_t>(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        if (errno == E2BIG) continue;
        whole = false;
        if (!replacement || inLeft == 0) break;
        *out += replacement;
        ++inPtr, --inLeft;
    }
    iconv_close(cd);
    return whole;
}

bool DecodeAnsi(const std::string& bytes, std::string* utf8) {
    if (SelectedCodePage.empty()) {
        Decode1252(bytes, utf8);
        return true;
    }
    const size_t start = utf8->size();
    if (!Convert("UTF-8", SelectedCodePage.c_str(), bytes, utf8, "\xEF\xBF\xBD")) return false;
    std::string back;  // a page with two forms of one character would change unchanged lines
    return Convert(SelectedCodePage.c_str(), "UTF-8", utf8->substr(start), &back, nullptr) && back == bytes;
}

bool EncodeAnsi(const std::string& utf8, std::string* bytes) {
    if (SelectedCodePage.empty()) return Encode1252(utf8, bytes);
    return Convert(SelectedCodePage.c_str(), "UTF-8", utf8, bytes, nullptr);
}

bool SelectAnsiCodePage(const char* name) {
    if (!name || !*name) return false;
    const iconv_t cd = iconv_open("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    SelectedCodePage = name;
    return true;
}

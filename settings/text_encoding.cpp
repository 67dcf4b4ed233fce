// The encodings a settings file may be in: found from its bytes, decoded to UTF-8, encoded back.
#include "text_encoding.h"
#include "store/store_platform.h"
#include "unicode.h"
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

bool StartsWith(const std::string& bytes, const char* mark, size_t length) {
    return bytes.size() >= length && bytes.compare(0, length, mark, length) == 0;
}

// True when no byte lies outside ASCII; such text is the same in every encoding but UTF-16.
bool IsAscii(const std::string& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The UTF-8 length of UTF-16 units as DecodeUtf16 writes them: a surrogate without its
// partner, and an odd last byte, as U+FFFD.
size_t DecodedUtf16Length(const unsigned char* p, size_t units, int high, int low, bool odd) {
    size_t length = odd ? 3 : 0;
    for (size_t i = 0; i < units; ++i) {
        const uint32_t c = static_cast<uint32_t>(p[2 * i + high]) << 8 | p[2 * i + low];
        if (c < 0x80) {
            length += 1;
        } else if (c < 0x800) {
            length += 2;
        } else if (IsHighSurrogate(c) && i + 1 < units &&
                   IsLowSurrogate(static_cast<uint32_t>(p[2 * i + 2 + high]) << 8 | p[2 * i + 2 + low])) {
            length += 4;
            ++i;
        } else {
            length += 3;
        }
    }
    return length;
}

// UTF-16 (without regard to a mark, which decodes as U+FEFF) to UTF-8, written in place
// into room of the exact length, so that a large file's text takes no more than it needs.
bool DecodeUtf16(const std::string& bytes, bool bigEndian, std::string* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t units = bytes.size() / 2, start = text->size();
    const int high = bigEndian ? 0 : 1, low = bigEndian ? 1 : 0;
    bool whole = bytes.size() % 2 == 0;
    text->resize(start + DecodedUtf16Length(p, units, high, low, !whole));
    char* out = &(*text)[start];
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = static_cast<uint32_t>(p[2 * i + high]) << 8 | p[2 * i + low];
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
            continue;
        }
        if (IsSurrogate(c)) {
            const uint32_t next = i + 1 < units ? static_cast<uint32_t>(p[2 * i + 2 + high]) << 8 | p[2 * i + 2 + low] : 0;
            if (IsHighSurrogate(c) && IsLowSurrogate(next)) {
                c = FromSurrogates(c, next);
                ++i;
            } else {
                c = ReplacementCharacter;  // a surrogate without its partner
                whole = false;
            }
        }
        out += EncodeUtf8(c, out);
    }
    if (bytes.size() % 2 != 0) out += EncodeUtf8(ReplacementCharacter, out);  // the odd last byte
    text->resize(static_cast<size_t>(out - text->data()));
    return whole;
}

// Valid UTF-8 (as every decoded text is) to UTF-16, with its mark when `mark` is set (added
// when the text does not start with U+FEFF), into room made once of the exact length: a unit
// for each character, two for one outside the Basic Multilingual Plane.
void EncodeUtf16(const std::string& text, bool bigEndian, bool mark, std::string* bytes) {
    const bool marked = mark && !StartsWith(text, Utf8Mark, 3);
    size_t units = marked ? 1 : 0;
    for (size_t at = 0; at < text.size();) {
        size_t length;
        bool valid;
        units += ReadUtf8(text.data(), text.size(), at, &length, &valid) < 0x10000 ? 1 : 2;
        at += length;
    }
    bytes->reserve(bytes->size() + 2 * units);
    if (marked) bytes->append(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    AppendUtf16(text.data(), text.size(), bigEndian, bytes);
}

// UTF-8 whose invalid bytes each become U+FFFD.
bool DecodeUtf8(const std::string& bytes, std::string* text) {
    if (IsValidUtf8(bytes.data(), bytes.size())) {
        *text += bytes;
        return true;
    }
    for (size_t at = 0; at < bytes.size();) {
        size_t length;
        bool valid;
        const uint32_t c = ReadUtf8(bytes.data(), bytes.size(), at, &length, &valid);
        if (valid) text->append(bytes, at, length);
        else AppendUtf8(c, text);
        at += length;
    }
    return false;
}

// The bytes looked at to tell UTF-16 without a mark: the first 4 KB, enough for the
// section and key names that every settings file holds in ASCII.
constexpr size_t UnmarkedUtf16Probe = 4096;

// True when the bytes read as UTF-16 without a mark whose low byte of each unit is at
// `low`: over the whole sample, at least one unit in eight has a zero high byte (ASCII and
// Latin-1 characters, as "[Choice]" in UTF-16), while zero low bytes are at most one in
// sixteen of those (characters such as U+0400 have them) -- a pattern that no text in an
// 8-bit code page or UTF-8 has, whatever the first line holds. An odd length still counts,
// so that such a file is refused as broken UTF-16 rather than read as 8-bit text.
bool LooksLikeUnmarkedUtf16(const std::string& bytes, int low) {
    const size_t units = std::min(bytes.size(), UnmarkedUtf16Probe) / 2;
    if (units == 0) return false;
    size_t zeroHigh = 0, zeroLow = 0;
    for (size_t i = 0; i < units; ++i) {
        zeroHigh += bytes[2 * i + 1 - low] == '\0';
        zeroLow += bytes[2 * i + low] == '\0';
    }
    return zeroHigh > 0 && 8 * zeroHigh >= units && 16 * zeroLow <= zeroHigh;
}

}  // namespace

bool IsUtf8(TextEncoding e) { return e == TextEncoding::Utf8 || e == TextEncoding::Utf8WithMark; }

bool IsUtf16(TextEncoding e) {
    return e == TextEncoding::Utf16Le || e == TextEncoding::Utf16Be || e == TextEncoding::Utf16LeUnmarked ||
           e == TextEncoding::Utf16BeUnmarked;
}

bool IsBigEndian(TextEncoding e) { return e == TextEncoding::Utf16Be || e == TextEncoding::Utf16BeUnmarked; }

TextEncoding DetectEncoding(const std::string& bytes) {
    if (StartsWith(bytes, "\xFF\xFE", 2)) return TextEncoding::Utf16Le;
    if (StartsWith(bytes, "\xFE\xFF", 2)) return TextEncoding::Utf16Be;
    if (StartsWith(bytes, Utf8Mark, 3)) return TextEncoding::Utf8WithMark;
    if (LooksLikeUnmarkedUtf16(bytes, 0)) return TextEncoding::Utf16LeUnmarked;
    if (LooksLikeUnmarkedUtf16(bytes, 1)) return TextEncoding::Utf16BeUnmarked;
    if (!IsAscii(bytes) && IsValidUtf8(bytes.data(), bytes.size())) return TextEncoding::Utf8;
    return TextEncoding::Ansi;
}

// True when 8-bit text (ANSI or UTF-8) holds zero bytes as UTF-16 does, at least one byte in
// eight of its first 4 KB: no 8-bit settings file has them so (a stray one is kept as a
// value's end), so the bytes are UTF-16 whose byte order could not be told, or no text at
// all, and a save must not write 8-bit lines into them.
bool HoldsZeroBytesAsUtf16Does(const std::string& bytes, TextEncoding encoding) {
    if (IsUtf16(encoding)) return false;
    const size_t sample = std::min(bytes.size(), UnmarkedUtf16Probe);
    const size_t zeros = static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(sample), '\0'));
    return zeros > 0 && 8 * zeros >= sample;
}

bool DecodeText(const std::string& bytes, TextEncoding encoding, std::string* text) {
    text->clear();
    if (IsUtf16(encoding)) return DecodeUtf16(bytes, IsBigEndian(encoding), text);
    const bool zero = HoldsZeroBytesAsUtf16Does(bytes, encoding);
    if (IsUtf8(encoding)) return DecodeUtf8(bytes, text) && !zero;
    if (IsAscii(bytes)) {
        *text = bytes;
        return !zero;
    }
    return DecodeAnsi(bytes, text) && !zero;
}

bool DecodeTextInPlace(std::string* bytes, TextEncoding encoding) {
    const bool utf8 = IsUtf8(encoding);
    if (HoldsZeroBytesAsUtf16Does(*bytes, encoding)) {
        std::string text;
        DecodeText(*bytes, encoding, &text);
        bytes->swap(text);
        return false;
    }
    if (utf8 ? IsValidUtf8(bytes->data(), bytes->size()) : encoding == TextEncoding::Ansi && IsAscii(*bytes))
        return true;
    std::string text;
    const bool whole = DecodeText(*bytes, encoding, &text);
    bytes->swap(text);
    return whole;
}

bool EncodeText(const std::string& text, TextEncoding encoding, std::string* bytes) {
    bytes->clear();
    if (IsUtf16(encoding)) {
        const bool marked = encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
        EncodeUtf16(text, IsBigEndian(encoding), marked, bytes);
        return true;
    }
    if (encoding != TextEncoding::Ansi || IsAscii(text)) {  // UTF-8, with its mark or without
        *bytes = text;
        return true;
    }
    return EncodeAnsi(text, bytes);
}

const char* DecodeProblem(TextEncoding encoding, bool zeroBytes) {
    if (zeroBytes && !IsUtf16(encoding))
        return "it holds zero bytes, as UTF-16 text does, but not in a pattern that tells its byte order";
    if (IsUtf16(encoding)) return "it is not valid UTF-16 (an odd length or an unpaired surrogate)";
    if (encoding != TextEncoding::Ansi) return "it is marked as UTF-8 but is not valid UTF-8";
    return "it holds bytes that have no character in the ANSI code page";
}

void AppendUtf16(const char* data, size_t size, bool bigEndian, std::string* bytes) {
    const int high = bigEndian ? 0 : 1;
    char units[4096];
    size_t used = 0;
    auto put = [&](uint32_t u) {
        units[used + high] = static_cast<char>(u >> 8), units[used + 1 - high] = static_cast<char>(u & 0xFF);
        used += 2;
    };
    for (size_t at = 0; at < size;) {
        if (used + 4 > sizeof units) bytes->append(units, used), used = 0;
        const unsigned char b = static_cast<unsigned char>(data[at]);
        if (b < 0x80) {
            put(b), ++at;
            continue;
        }
        size_t length;
        bool valid;
        const uint32_t c = ReadUtf8(data, size, at, &length, &valid);
        at += length;
        if (c < 0x10000) {
            put(c);
        } else {
            put(HighSurrogateOf(c));
            put(LowSurrogateOf(c));
        }
    }
    bytes->append(units, used);
}

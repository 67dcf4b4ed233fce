// The encodings a settings file may be in: found from its bytes, decoded to UTF-8, encoded back.
#include "text_encoding.h"
#include "store_platform.h"
#include "unicode.h"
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

// UTF-16 (without regard to a mark, which decodes as U+FEFF) to UTF-8, written in place
// into room for the longest result: 3 bytes a unit.
bool DecodeUtf16(const std::string& bytes, bool bigEndian, std::string* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t units = bytes.size() / 2, start = text->size();
    const int high = bigEndian ? 0 : 1, low = bigEndian ? 1 : 0;
    bool whole = bytes.size() % 2 == 0;
    text->resize(start + 3 * units + 3);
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

// Valid UTF-8 (as every decoded text is) to UTF-16 with its mark (added when the text does
// not start with U+FEFF), written in place into room for the longest result: 2 bytes for
// each byte of UTF-8, and the mark.
void EncodeUtf16(const std::string& text, bool bigEndian, std::string* bytes) {
    const size_t start = bytes->size();
    bytes->resize(start + 2 * text.size() + 2);
    char* out = &(*bytes)[start];
    const int high = bigEndian ? 0 : 1, low = bigEndian ? 1 : 0;
    auto unit = [&](uint32_t u) {
        out[high] = static_cast<char>(u >> 8), out[low] = static_cast<char>(u & 0xFF);
        out += 2;
    };
    if (!StartsWith(text, Utf8Mark, 3)) unit(0xFEFF);
    for (size_t at = 0; at < text.size();) {
        size_t length;
        bool valid;
        const uint32_t c = ReadUtf8(text.data(), text.size(), at, &length, &valid);
        at += length;
        if (c < 0x10000) {
            unit(c);
        } else {
            unit(HighSurrogateOf(c));
            unit(LowSurrogateOf(c));
        }
    }
    bytes->resize(static_cast<size_t>(out - bytes->data()));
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

}  // namespace

TextEncoding DetectEncoding(const std::string& bytes) {
    if (StartsWith(bytes, "\xFF\xFE", 2)) return TextEncoding::Utf16Le;
    if (StartsWith(bytes, "\xFE\xFF", 2)) return TextEncoding::Utf16Be;
    if (StartsWith(bytes, Utf8Mark, 3)) return TextEncoding::Utf8WithMark;
    if (!IsAscii(bytes) && IsValidUtf8(bytes.data(), bytes.size())) return TextEncoding::Utf8;
    return TextEncoding::Ansi;
}

bool DecodeText(const std::string& bytes, TextEncoding encoding, std::string* text) {
    text->clear();
    switch (encoding) {
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        return DecodeUtf16(bytes, encoding == TextEncoding::Utf16Be, text);
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithMark:
        return DecodeUtf8(bytes, text);
    case TextEncoding::Ansi:
        break;
    }
    if (IsAscii(bytes)) {
        *text = bytes;
        return true;
    }
    return DecodeAnsi(bytes, text);
}

bool DecodeTextInPlace(std::string* bytes, TextEncoding encoding) {
    const bool utf8 = encoding == TextEncoding::Utf8 || encoding == TextEncoding::Utf8WithMark;
    if (utf8 ? IsValidUtf8(bytes->data(), bytes->size()) : encoding == TextEncoding::Ansi && IsAscii(*bytes))
        return true;
    std::string text;
    const bool whole = DecodeText(*bytes, encoding, &text);
    bytes->swap(text);
    return whole;
}

bool EncodeText(const std::string& text, TextEncoding encoding, std::string* bytes) {
    bytes->clear();
    switch (encoding) {
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        EncodeUtf16(text, encoding == TextEncoding::Utf16Be, bytes);
        return true;
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithMark:
        *bytes = text;
        return true;
    case TextEncoding::Ansi:
        break;
    }
    if (IsAscii(text)) {
        *bytes = text;
        return true;
    }
    return EncodeAnsi(text, bytes);
}

const char* DecodeProblem(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        return "it is not valid UTF-16 (an odd length or an unpaired surrogate)";
    case TextEncoding::Utf8:
    case TextEncoding::Utf8WithMark:
        return "it is marked as UTF-8 but is not valid UTF-8";
    case TextEncoding::Ansi:
        break;
    }
    return "it holds bytes that have no character in the ANSI code page";
}

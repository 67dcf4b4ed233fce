// The encodings a settings file may be in: found from its bytes, decoded to UTF-8, encoded back.
#include "text_encoding.h"
#include "platform.h"
#include "unicode.h"
#include <cstddef>
#include <cstdint>

namespace {

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";
constexpr char ReplacementUtf8[] = "\xEF\xBF\xBD";

bool StartsWith(const std::string& bytes, const char* mark, size_t length) {
    return bytes.size() >= length && bytes.compare(0, length, mark, length) == 0;
}

// True when no byte lies outside ASCII; such text is the same in every encoding but UTF-16.
bool IsAscii(const std::string& bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// UTF-16 (without regard to a mark, which decodes as U+FEFF) to UTF-8.
bool DecodeUtf16(const std::string& bytes, bool bigEndian, std::string* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t units = bytes.size() / 2;
    const int high = bigEndian ? 0 : 1, low = bigEndian ? 1 : 0;
    bool whole = bytes.size() % 2 == 0;
    text->reserve(text->size() + units + units / 2);
    for (size_t i = 0; i < units; ++i) {
        const uint32_t u = static_cast<uint32_t>(p[2 * i + high]) << 8 | p[2 * i + low];
        if (u < 0x80) {
            *text += static_cast<char>(u);
            continue;
        }
        if (u < 0xD800 || u > 0xDFFF) {
            AppendUtf8(u, text);
            continue;
        }
        if (u <= 0xDBFF && i + 1 < units) {
            const uint32_t next = static_cast<uint32_t>(p[2 * i + 2 + high]) << 8 | p[2 * i + 2 + low];
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00), text);
                ++i;
                continue;
            }
        }
        *text += ReplacementUtf8;  // a surrogate without its partner
        whole = false;
    }
    if (bytes.size() % 2 != 0) *text += ReplacementUtf8;  // the odd last byte
    return whole;
}

void AppendUnit(uint32_t u, bool bigEndian, std::string* bytes) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    if (bigEndian) *bytes += hi, *bytes += lo;
    else *bytes += lo, *bytes += hi;
}

// Valid UTF-8 (as every decoded text is) to UTF-16.
void EncodeUtf16(const std::string& text, bool bigEndian, std::string* bytes) {
    bytes->reserve(bytes->size() + 2 * text.size());
    for (size_t at = 0; at < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[at]);
        if (b < 0x80) {
            AppendUnit(b, bigEndian, bytes);
            ++at;
            continue;
        }
        size_t length;
        bool valid;
        const uint32_t c = ReadUtf8(text.data(), text.size(), at, &length, &valid);
        at += length;
        if (c < 0x10000) {
            AppendUnit(c, bigEndian, bytes);
        } else {
            AppendUnit(0xD800 + ((c - 0x10000) >> 10), bigEndian, bytes);
            AppendUnit(0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian, bytes);
        }
    }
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

// UTF-8 texts: reading and writing characters, UTF-16 lengths and conversions, and cuts that never split a character.
//
// Every text inside the program is UTF-8; the limits of names count UTF-16 code units, the
// unit in which the Windows edit control and the wide functions count, so a character
// outside the Basic Multilingual Plane counts 2 and is never cut in half.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t ReplacementCharacter = 0xFFFD;

// The longest UTF-8 form of a text of `units` UTF-16 code units: 3 bytes for each unit of the
// Basic Multilingual Plane, 4 for each pair of surrogates, so 3 a unit at most.
constexpr size_t MaxUtf8BytesOfUnits(size_t units) { return 3 * units; }

// UTF-16's surrogates: the two halves of a pair, the character a pair stands for, and the
// halves of a character past U+FFFF.
constexpr bool IsSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDFFF; }
constexpr bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
constexpr uint32_t FromSurrogates(uint32_t high, uint32_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }
constexpr uint32_t HighSurrogateOf(uint32_t c) { return 0xD800 + ((c - 0x10000) >> 10); }
constexpr uint32_t LowSurrogateOf(uint32_t c) { return 0xDC00 + ((c - 0x10000) & 0x3FF); }

// True when unit `at` of the UTF-16 text of `length` units is half of a character whose other
// half is missing: a high surrogate not followed by a low one, or a low one not preceded by
// a high one.
inline bool IsHalfCharacter(const char16_t* text, size_t length, size_t at) {
    if (at >= length) return false;
    if (IsHighSurrogate(text[at])) return at + 1 >= length || !IsLowSurrogate(text[at + 1]);
    return IsLowSurrogate(text[at]) && (at == 0 || !IsHighSurrogate(text[at - 1]));
}
// True when position `at` of the terminated UTF-16 text falls between the halves of a pair.
inline bool SplitsPair(const char16_t* text, size_t at) {
    return at > 0 && IsHighSurrogate(text[at - 1]) && IsLowSurrogate(text[at]);
}
// Removes every half character from the terminated UTF-16 text, in place, and moves the
// positions `from` and `to` in it with the units that stay; gives the text's new length.
size_t DropHalfCharacters(char16_t* text, size_t* from, size_t* to);

// Writes the character c (at most U+10FFFF, no surrogate) as UTF-8; gives its bytes.
size_t EncodeUtf8(uint32_t c, char out[4]);

// Appends the character c (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(uint32_t c, std::string* out);

// The character that starts at text[at] (at < size), and in *length the bytes it takes. An
// invalid sequence (a stray continuation byte, a cut or overlong sequence, a surrogate, a
// value past U+10FFFF) gives ReplacementCharacter with *length 1 and *valid false.
uint32_t ReadUtf8(const char* text, size_t size, size_t at, size_t* length, bool* valid);

// True when the bytes are valid UTF-8 throughout.
bool IsValidUtf8(const char* text, size_t size);

// The UTF-16 code units of a UTF-8 text (an invalid byte counts as one unit).
size_t Utf16Length(const char* utf8);

constexpr size_t AnyLength = static_cast<size_t>(-1);

// The bytes of the longest start of the UTF-8 text of `size` bytes that takes at most
// `maxBytes` bytes and `maxUnits` UTF-16 code units and ends on a character boundary (an
// invalid byte is a character of its own).
size_t Utf8SpanPrefix(const char* text, size_t size, size_t maxBytes, size_t maxUnits = AnyLength);
// The same for a terminated text.
size_t Utf8Prefix(const char* utf8, size_t maxBytes, size_t maxUnits = AnyLength);

// Writes the terminated UTF-8 text as UTF-16 into `out`, `width` units with the terminator,
// cut before a character that would not fit whole (a surrogate pair is never split); an
// invalid byte becomes U+FFFD. Gives the units written, the terminator not counted. A
// width of 0 writes nothing.
size_t Utf8ToUtf16(const char* utf8, char16_t* out, size_t width);

// Writes the terminated UTF-16 text as UTF-8 into `out`, `width` bytes with the terminator,
// cut before a character that would not fit whole; an unpaired surrogate becomes U+FFFD.
// Gives the bytes written, the terminator not counted. A width of 0 writes nothing.
size_t Utf16ToUtf8(const char16_t* utf16, char* out, size_t width);

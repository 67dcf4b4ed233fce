// The encodings a settings file may be in: found from its bytes, decoded to UTF-8, encoded back.
//
// Texts are UTF-8 inside. A file keeps its encoding: decoding and encoding again give the
// same bytes for every file that decodes without loss, so the lines a save does not change
// keep their bytes. A byte-order mark decodes to the UTF-8 mark U+FEFF at the start of the
// text, and a UTF-16 encoding writes it back as its own mark.
#pragma once
#include <string>

enum class TextEncoding {
    Ansi,          // no mark, and not UTF-8: the ANSI code page of platform.h
    Utf8,          // no mark, valid UTF-8 with at least one byte outside ASCII
    Utf8WithMark,  // EF BB BF
    Utf16Le,       // FF FE
    Utf16Be,       // FE FF
    Utf16LeUnmarked,  // no mark; written back without one
    Utf16BeUnmarked
};

// The encoding of a file's bytes: by its byte-order mark; without one, UTF-16 of that byte
// order when the zero bytes over its first 4 KB fall in UTF-16's pattern (one unit in eight
// or more has a zero high byte, hardly any a zero low byte), whatever its first line holds;
// then UTF-8 when every byte is valid UTF-8 and at least one lies outside ASCII, else ANSI.
TextEncoding DetectEncoding(const std::string& bytes);

// Sets *text to the bytes as UTF-8. False when part of them could not be decoded without
// loss (an odd UTF-16 length, an unpaired surrogate, invalid UTF-8 behind a UTF-8 mark, a
// byte the ANSI code page has no character for): U+FFFD then stands in its place. False too
// for 8-bit text (ANSI or UTF-8) in whose first 4 KB one byte in eight or more is zero, as in
// UTF-16 and in no 8-bit settings file, so that no save writes 8-bit lines into a file whose
// bytes are in another encoding.
bool DecodeText(const std::string& bytes, TextEncoding encoding, std::string* text);

// DecodeText in place: the bytes become the text. Bytes that are already their own UTF-8
// text (valid UTF-8, or ASCII in the ANSI code page) are kept without a copy.
bool DecodeTextInPlace(std::string* bytes, TextEncoding encoding);

// Sets *bytes to the UTF-8 text in the encoding, UTF-16 with its mark unless it had none.
// False when the ANSI code page cannot hold one of its characters.
bool EncodeText(const std::string& text, TextEncoding encoding, std::string* bytes);

// Appends UTF-8 text [data, data + size) as UTF-16 units in the byte order asked for, as
// EncodeText writes them (a sequence that is no character as U+FFFD), without a mark.
void AppendUtf16(const char* data, size_t size, bool bigEndian, std::string* bytes);

// The encodings' families: UTF-8, marked or not (its bytes are the text itself); UTF-16 in
// either byte order, marked or not; and UTF-16's big-endian forms.
bool IsUtf8(TextEncoding e);
bool IsUtf16(TextEncoding e);
bool IsBigEndian(TextEncoding e);

// True when 8-bit bytes (ANSI or UTF-8) hold zero bytes as UTF-16 does, which DecodeText
// refuses.
bool HoldsZeroBytesAsUtf16Does(const std::string& bytes, TextEncoding encoding);
// A few words on why a file in this encoding did not decode without loss, for messages, told
// whether its bytes held zero bytes as UTF-16 does (HoldsZeroBytesAsUtf16Does).
const char* DecodeProblem(TextEncoding encoding, bool zeroBytes);

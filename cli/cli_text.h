// Event texts made fit for terminals, status bars and JSON: visible controls, JSON escapes.
#pragma once
#include <cstddef>
#include <string>

// The UTF-8 text as UTF-8 that no terminal acts on: the control characters (below U+0020,
// U+007F, and U+0080 to U+009F, where Windows-1252's five unassigned bytes land) and any
// byte that is not valid UTF-8 are shown as "\x" and two lowercase hex digits of their
// value; every other character stays as it is.
std::string VisibleText(const char* bytes);

// A JSON string literal, quotes included, of UTF-8 text: quote, backslash, the control
// characters (C0, DEL and C1) and the line and paragraph separators U+2028 and U+2029
// (which JavaScript reads as line ends) escaped; a byte that is not valid UTF-8 becomes
// U+FFFD, so the result is always valid UTF-8; every other character stays as it is.
std::string JsonString(const std::string& utf8);

// Characters of UTF-8 text: the bytes that do not continue a sequence.
size_t Utf8Length(const std::string& utf8);

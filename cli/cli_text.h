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

// The text as tmux shows it from a #() command in a status line, given the first character
// other than # that follows it there ('\0' at the end), since #s after it lengthen its last run. tmux reads the output twice: first as a format, where
// "#{...}" inserts a value and "##" gives one #, except that a run of two or more #s before a
// "[" is kept whole; then as a status line, where "#[...]" sets a style and "##" is one #.
// So a run of n #s becomes 2n #s before a "[", and 4n #s elsewhere.
std::string TmuxEscaped(const std::string& text, char next = '\0');

// Characters of UTF-8 text: the bytes that do not continue a sequence.
size_t Utf8Length(const std::string& utf8);

// The longest start of UTF-8 text that fits in `columns` terminal columns: East Asian wide
// characters (and emoji) take two columns, combining marks and zero-width characters none,
// every other character one. A character is never split.
std::string CutToColumns(const std::string& utf8, size_t columns);

// Event texts made fit for terminals, status bars and JSON: Windows-1252 to UTF-8, visible controls.
#pragma once
#include <cstddef>
#include <string>

// The Windows-1252 text as UTF-8 that no terminal acts on: control bytes (below 0x20, and
// 0x7F) and the five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// are shown as "\x" and two lowercase hex digits; every other byte becomes its character.
std::string VisibleText(const char* bytes);

// A JSON string literal, quotes included, of UTF-8 text: quote, backslash and control
// characters escaped, everything else as it is.
std::string JsonString(const std::string& utf8);

// The text as tmux shows it from a #() command in a status line, given the character that
// follows it there ('\0' at the end). tmux reads the output twice: first as a format, where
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

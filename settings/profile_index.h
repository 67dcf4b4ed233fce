// The profile's index (profile_index.cpp) and the text helpers that it and the edits share.
//
// The file is held in memory as its bytes plus a compact index of its section and key lines:
// 4 bytes per section line and per key line, and 4 per distinct section name, offsets into
// the text (32 bits: the file limit is far below 4 GB) whose names are compared there in
// place, lower-cased byte by byte (while it is built, another 4 per section line and a fixed
// cache of recent names), so that a load takes at most four times the file's size. Two
// passes over the lines build it (one counts, so that each array is allocated once at its
// size); later copies of a name seen lately are known at once, and the first copies are
// sorted, so lookups are binary searches.
#pragma once
#include "profile_file.h"
#include "text.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace profile_internal {

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t ByteOrderMarkLength = sizeof ByteOrderMark - 1;
constexpr char WrittenLineEnd[] = "\r\n";
constexpr size_t None = static_cast<size_t>(-1);

constexpr char EndOfFileMark = '\x1A';

// A name's or value's ends lose blanks, and the DOS end-of-file mark with them.
inline bool IsTrimmable(char c) { return IsBlank(c) || c == EndOfFileMark; }

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool StartsWithByteOrderMark(const std::string& text) {
    return text.compare(0, ByteOrderMarkLength, ByteOrderMark) == 0;
}

// A piece of a text: [Start, End).
struct Span {
    size_t Start, End;
};

// --- Names (profile_index.cpp). They stay out of line: inlined into the index's lookup of
// names seen lately, they slow loads down.

// The piece [start, end) of the text without the blanks at its ends.
Span Trimmed(const std::string& text, size_t start, size_t end);

// The name with its ASCII letters lower-cased.
std::string LowerCase(std::string name);

// Compares a name in the text with a lower-cased one, as lower-cased bytes: <0, 0 or >0.
int CompareName(const std::string& text, Span name, const std::string& lower);

// Compares two names in the text, as lower-cased bytes.
int CompareNames(const std::string& text, Span a, Span b);

// --- The index entries.

// A key entry with this bit set is a later copy of a key of its section, found so while
// indexing: such entries sit at the end of their section's group, outside the sorted part.
constexpr uint32_t LaterCopy = uint32_t{1} << 31;
// Offsets take the other 31 bits, far above the file limit.
constexpr size_t MaxIndexedBytes = LaterCopy - 1;

inline uint32_t OffsetOf(uint32_t key) { return key & ~LaterCopy; }

// --- The text's lines (profile_index.cpp).

// True when `at` is where a line begins: the start, behind an LF, behind a CR that no LF
// follows, or behind a leading BOM.
bool IsLineStart(const std::string& text, size_t at);

// The offset just past the line end of the line through `from` (CR, LF or CR LF).
size_t LineEnd(const std::string& text, size_t from);

// Where the section line whose closing ']' is at `close` begins.
size_t HeaderStart(const std::string& text, uint32_t close);

// The name of the key line whose name starts at `name`.
Span KeyName(const std::string& text, uint32_t name);

// Where the key line whose name starts at `name` begins (its leading blanks included).
size_t KeyLineStart(const std::string& text, uint32_t name);

// The value of that key line as read: up to a NUL, trimmed, one pair of matching quotes
// taken off.
Span KeyValue(const std::string& text, uint32_t name);

// --- The index and lookups in the indexed text (profile_index.cpp).

// Drops the pending edits (one copy of their long clean-up for every caller).
void DropEdits(ProfileFile* p);

// Builds the index of ProfileIndex and drops any pending edits. It may run out of memory
// on a huge text, which every caller catches.
void IndexText(ProfileFile* p);

// The keys of section line `index`: [first, last) in KeyLines.
std::pair<size_t, size_t> KeyRange(const ProfileFile& p, size_t index);

// The name of section line `index`.
Span SectionNameOfIndex(const ProfileFile& p, uint32_t index);

// The first copy of the section named `lower`: its index in SectionLines, or None.
size_t FindTextSection(const ProfileFile& p, const std::string& lower);

// The first copy of the key named `lower` in section line `index` (a first copy itself):
// its index in KeyLines, or None.
size_t FindTextKey(const ProfileFile& p, size_t index, const std::string& lower);

}  // namespace profile_internal

// The settings file's INI (profile) component: reads, edits and atomic writes of one file.
//
// The file is held in memory as its bytes plus an index of its sections and keys, built in
// one pass, so a load is linear in the file's size and each lookup is cheap. Edits change
// only the lines they touch; every other line (comments, unknown sections and keys, their
// order, their line ends) is written back byte for byte. Conventions, as Windows' own
// profile functions and the users' files expect:
//   - section and key names match without regard to (ASCII) case;
//   - blanks around names and values are dropped;
//   - a value wrapped in matching double or single quotes loses them;
//   - a line whose first non-blank character is ';' is a comment; nothing after a value is;
//   - CRLF and LF line ends both read; a UTF-8 byte-order mark at the start is skipped;
//   - the first of duplicate sections, and of duplicate keys in a section, wins;
//   - written lines are "key=value" ended by CRLF.
// A ProfileFile whose Path is empty stands for no file at all: reads give their defaults
// and saves fail.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ProfileKey {
    std::string Name;     // lower-cased key name
    size_t LineStart;     // offset of the key's line in Text
    size_t LineEnd;       // offset just past the line's end (its CR/LF included)
    size_t ValueStart, ValueLength;  // the value as read: up to a NUL, trimmed, unquoted
};

struct ProfileSection {
    std::string Name;  // lower-cased section name
    size_t HeaderStart, HeaderEnd;  // the "[name]" line
    size_t BodyEnd;                 // where the next section line starts, or the end of Text
    std::vector<ProfileKey> Keys;   // in file order
    std::vector<size_t> KeyOrder;   // indices into Keys sorted by name, ties in file order
};

struct ProfileFile {
    std::string Path;
    std::string Text;                       // the file's bytes
    std::vector<ProfileSection> Sections;   // in file order; rebuilt after every edit
    std::vector<size_t> SectionOrder;       // indices into Sections sorted by name, ties in file order
};

// Reads the file at path (an empty path gives an empty profile). A missing file is no
// error: the profile is empty and the result true. A file that exists but cannot be read
// gives an empty profile and false.
bool ProfileLoad(const char* path, ProfileFile* profile);

// Parses Text anew into Sections; ProfileLoad and every edit call it. Should memory run out
// on a huge text, the profile is left empty and without a path, so that it is never saved.
void ProfileIndex(ProfileFile* profile);

// Copies the value of key in section (or `fallback` when either is missing, or null) into
// buffer, cut to size - 1 characters and always terminated. A size of 0 writes nothing.
void ProfileGetString(const ProfileFile& profile, const char* section, const char* key, const char* fallback,
                      char* buffer, size_t size);

// The integer at the start of the key's value (optional blanks, sign, decimal digits,
// wrapping to 32 bits), or `fallback` when the section or key is missing or empty.
int32_t ProfileGetInt(const ProfileFile& profile, const char* section, const char* key, int32_t fallback);

// Sets key in section to value, creating the key and the section when missing. With key
// null the whole section is removed instead (every copy of it; none is no error); with only
// value null the key is removed from the section that reads see. Names are taken trimmed,
// and names and value end at a line end, so that one write is always one line. Only the
// profile in memory changes; ProfileSave writes it.
void ProfileSetString(ProfileFile* profile, const char* section, const char* key, const char* value);

// Writes the profile to its Path with one atomic replacement. False on any failure, and
// then the file on disk is as it was.
bool ProfileSave(const ProfileFile& profile);

// One write in the manner of WritePrivateProfileStringA: load, set (or remove), save. The
// save is made even when nothing changed, so the result always says whether the file can be
// written. A file that exists but cannot be read is never written over; a null section or
// an empty path gives false.
bool ProfileWriteString(const char* section, const char* key, const char* value, const char* path);

// The settings file's INI (profile) component: reads, edits and atomic writes of one file.
//
// The conventions, as Windows' own profile functions and the users' files expect:
//   - section and key names match without regard to (ASCII) case;
//   - blanks around names and values are dropped;
//   - a value wrapped in matching double or single quotes loses them;
//   - a line whose first non-blank character is ';' is a comment; nothing after a value is;
//   - CR, LF and CRLF all end a line; a byte-order mark at the start is skipped;
//   - the file's encoding (text_encoding.h) is found at load, its text held as UTF-8, and
//     a save writes that encoding again; an ANSI file that receives a character its code
//     page cannot hold is written as UTF-16LE with a byte-order mark instead, the Unicode
//     form of a profile that Windows' own profile functions read and write;
//   - the first of duplicate sections, and of duplicate keys in a section, wins;
//   - written lines are "key=value", ended by the line end of the line they replace, else by
//     the file's own (its first line end; CRLF in a file without one); a value that reading
//     would change is written in double quotes; every line no edit touches is written back
//     as it was, and a key set to the value it has already is not touched.
// A ProfileFile whose Path is empty stands for no file at all: reads give their defaults
// and saves fail.
#pragma once
#include "profile_file.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads the file at path (an empty path gives an empty profile). When the copy of an
// interrupted save in place lies beside it and proves itself (ReadUnsavedCopy gives Proven),
// that copy is read instead, as the file may be torn: a reader without the lock gets the
// whole text, and the profile has no stamp, so the next refresh reads again. A copy that
// does not prove itself is ignored. A missing file is no error: the profile is
// empty and the result true. A file that exists but cannot be read,
// or one too large to index, gives false and an empty profile without a path, so that it is
// never saved. A file that does not decode without loss holds its text with U+FFFD in place
// of what could not be read, gives false and has no path. After a false result Problem says
// why.
bool ProfileLoad(const char* path, ProfileFile* profile);

// Completes a save in place that was cut short (killed, or the power lost, while it wrote
// over the file): when the copy of its text lies beside the file and proves itself
// (ReadUnsavedCopy; the file may be torn), that text is written to the file with
// ReplaceWholeFile and the copy is removed; then the file is whole again and holds what the
// interrupted save meant to write. A copy of this program's that does not prove itself is
// set aside (SetUnsavedCopyAside), never used nor removed, and `setAside`, when given,
// receives its new path. Only for a caller that holds the file's lock, before it loads or
// saves the file, so that no save builds on a torn file and none removes the only whole
// copy. True when there was no copy to use or the file now holds its text; false, with the
// copy kept, when the file could not be written.
bool ProfileCompleteInterruptedSave(const char* path, std::string* setAside = nullptr);

// Makes the profile hold the file at path as it is now, as ProfileLoad does, but reads it
// only when its Stamp is not the file's: when it was read from another path, or the file
// changed since it was read or saved. Unchanged, the profile keeps its pending edits.
bool ProfileRefresh(const char* path, ProfileFile* profile);

// Indexes Text anew and drops any pending edits; ProfileLoad calls it. Should memory run
// out on a huge text (or the text pass 2 GB, beyond 31-bit offsets), the profile is left
// empty and without a path, so that it is never saved.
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
// value null the key is removed (every copy of it) from the section that reads see. Names
// are taken trimmed, and names and value end at a line end, so that one write is always
// one line. Only the profile in memory changes, and reads see the change at once;
// ProfileSave writes it.
void ProfileSetString(ProfileFile* profile, const char* section, const char* key, const char* value);

// Applies the pending edits to Text, and the index follows them (as a save's does).
void ProfileApplyEdits(ProfileFile* profile);

// The text a save would write, in UTF-8: Text with the pending edits applied.
std::string ProfileText(const ProfileFile& profile);

// Writes the profile, its edits applied, in its encoding to its Path with one atomic
// replacement (or in place: ReplaceWholeFile). False on any failure, and then the file on
// disk is as it was; a text larger than a load accepts is refused so, with `reason` saying
// why. `written`, when given, receives the stamp of the file written, which a profile kept
// after its save takes as its Stamp, and `encoding` the encoding written (UTF-16LE after an
// ANSI file received a character its code page cannot hold), which it takes as its Encoding.
bool ProfileSave(const ProfileFile& profile, FileStamp* written = nullptr, std::string* reason = nullptr,
                 TextEncoding* encoding = nullptr);

// Saves the profile as ProfileSave does, then makes it hold what it wrote: its edits
// applied, and the stamp and encoding of the file written. When the text it would write is
// the text it holds, and the file's stamp is still its Stamp, nothing is written or flushed,
// and the result is whether a write could have been made (CanReplaceFile): a save that
// changes nothing leaves the file alone, and still fails where a write would. A failed
// write leaves the profile without its path, as its edits are not the file's, so that a
// refresh reads the file anew.
bool ProfileCommit(ProfileFile* profile, std::string* reason = nullptr);

// One write in the manner of WritePrivateProfileStringA: load, set (or remove), save. The
// save is made even when nothing changed, so the result always says whether the file can be
// written. A file that exists but cannot be read is never written over; a null section or
// an empty path gives false.
bool ProfileWriteString(const char* section, const char* key, const char* value, const char* path);

// The batch of recorded edits: its records, and the operations that apply it (profile_apply.cpp).
//
// Edits are recorded, and applied to the text together, in one pass, which the index
// follows (FollowEdits), when the profile is saved or ProfileApplyEdits is called; reads see
// them at once. Edits change only the lines they touch.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A key line an edit writes, and its value as a read gives it.
struct ProfileNewLine {
    std::string Line;  // "Key=value" and CRLF
    size_t ValueStart, ValueLength;
    bool Removed;      // removed again by a later edit
};

// A section an edit appends at the end of the file.
struct ProfileNewSection {
    std::string Header;               // "[Name]" and CRLF
    std::vector<size_t> Lines;        // into ProfileEdits::Lines, in file order
    bool Removed;
};

// A new key line of a section of the text, and where it goes.
struct ProfileInsert {
    uint32_t At;       // offset in the text it goes to
    uint32_t Section;  // its section line (into SectionLines)
    size_t Line;       // into ProfileEdits::Lines
};

// The edits made since the text was last indexed, as they will be applied to it. A scope is
// a section that reads see: a section line of the text (its index in SectionLines), or a new
// section (NewScope plus its index in Sections).
struct ProfileEdits {
    static constexpr uint64_t NewScope = uint64_t{1} << 32;
    std::vector<ProfileNewLine> Lines;
    std::vector<ProfileNewSection> Sections;
    std::map<std::string, size_t> NewSectionOf;          // lower-cased name: its live new section
    std::set<std::string> RemovedSections;               // lower-cased: every copy in the text goes
    std::map<std::pair<uint64_t, std::string>, size_t> KeyOf;  // (scope, lower-cased key): its line, or npos
    std::set<std::pair<uint32_t, std::string>> RemovedKeys;    // (text section, key): its copies in the text go
    std::map<uint32_t, size_t> Replaced;                 // key entry (as in KeyLines): the line replacing it
    std::vector<ProfileInsert> Inserted;                 // new keys of the text's sections, in order made
    std::map<uint32_t, std::vector<size_t>> InsertedIn;  // text section: its entries in Inserted
    bool EndJoined = false;  // a line was added at the end: a last line without line end gets CRLF
};

struct ProfileFile;

namespace profile_internal {

// True when edits are pending.
bool HasEdits(const ProfileFile& p);

// The text with the pending edits applied; it may run out of memory.
std::string EditedText(const ProfileFile& p);

// Where the edited text put what it holds, so that the index can follow the edits without
// a pass over the text (FollowEdits): each piece of the text that it kept, and each recorded
// line and new section header that it wrote, at its offset in the edited text.
struct EditedLayout {
    struct Kept {
        size_t From, To, Length;  // offset in the text, offset in the edited text, bytes
    };
    std::vector<Kept> Pieces;                        // in text order
    std::vector<std::pair<size_t, size_t>> Lines;    // (into ProfileEdits::Lines, offset), in order
    std::vector<std::pair<size_t, size_t>> Headers;  // (into ProfileEdits::Sections, offset of its '['), in order
};

// Where WriteEditedText puts the edited text, piece by piece: Put receives each piece in
// order; no piece splits a character (pieces begin and end at line starts and line ends).
// With a Layout, it is recorded there too.
struct EditedOutput {
    void (*Put)(void* context, const char* data, size_t size);
    void* Context;
    EditedLayout* Layout = nullptr;
    size_t Length = 0;  // so far
    char Last = 0;      // the last byte so far
    char Head[3] = {};  // the first bytes, to tell an output that is a byte-order mark alone
};

// The text with the pending edits applied, into `out` as pieces, so that a caller need not
// hold it whole; it may run out of memory.
void WriteEditedText(const ProfileFile& p, EditedOutput* out);

// Applies the pending edits to Text, the index following them; it may run out of memory.
void ApplyEdits(ProfileFile* p);

// Fixes LineEnd to the file's own line end, so that it outlives the text it came from.
void HoldLineEnd(ProfileFile* p);

// The length of the text with the pending edits applied, found without writing it.
size_t EditedLength(const ProfileFile& p);

// Makes the index, built for the text before the pending edits, that of Text, which now
// holds the edited text whose layout is given; drops the edits. The kept entries move by
// their pieces' offsets and the written lines' entries are merged in, so that the cost is
// that of the index's length, without a look at the text's lines or a sort. Where the edited
// text may read otherwise than its pieces (a byte-order mark brought to its start), or it
// removes many sections, the index is built anew instead (IndexText). It may run out of
// memory, which every caller catches.
void FollowEdits(ProfileFile* p, const EditedLayout& layout);

}  // namespace profile_internal

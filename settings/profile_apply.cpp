// Applying a batch of recorded edits to the text in one pass: the bytes a save writes.
//
// How a batch is applied:
//   - Every change (a removed section or key line, a replaced key line, a new key line) is
//     made in one pass over the text, in text order, and new sections follow at its end;
//     the result is that of the batch's edits made one by one.
//   - A replaced line keeps its line end; a new line, and the line end put behind a last
//     line that lacks one before a line is appended to it, are the file's own (its first
//     line end, CR LF in a file without any).
//   - One case parts: where removed lines stood between a lone CR and a lone LF, the
//     one-by-one edits would read the two as one line end; a new key behind that CR goes
//     between the two, so that the LF keeps its own (blank) line.
#include "profile_batch.h"
#include "profile.h"
#include "profile_index.h"
#include <algorithm>
#include <utility>
#include <vector>

namespace profile_internal {
namespace {

// A change at a place of the text: [Start, End) replaced by line Line (None: by nothing).
struct Change {
    size_t Start, End, Line;
};

bool SectionRemoved(const ProfileFile& p, size_t index) {
    if (p.Edits.RemovedSections.empty()) return false;
    const Span name = SectionNameOfIndex(p, static_cast<uint32_t>(index));
    return p.Edits.RemovedSections.count(LowerCase(p.Text.substr(name.Start, name.End - name.Start))) > 0;
}

// The section line index holding key entry `key`.
size_t SectionOfKey(const ProfileFile& p, uint32_t key) {
    return static_cast<size_t>(std::lower_bound(p.SectionLines.begin(), p.SectionLines.end(), key) - p.SectionLines.begin()) - 1;
}

void AddRemovals(const ProfileFile& p, std::vector<Change>* changes) {
    if (!p.Edits.RemovedSections.empty())
        for (size_t s = 0; s < p.SectionLines.size(); ++s)
            if (SectionRemoved(p, s)) {
                const size_t end = s + 1 < p.SectionLines.size() ? HeaderStart(p.Text, p.SectionLines[s + 1]) : p.Text.size();
                changes->push_back({HeaderStart(p.Text, p.SectionLines[s]), end, None});
            }
    for (const auto& [section, name] : p.Edits.RemovedKeys) {
        if (SectionRemoved(p, section)) continue;
        const auto range = KeyRange(p, section);  // every copy: a linear look at the section's keys
        for (size_t k = range.first; k < range.second; ++k) {
            const uint32_t key = OffsetOf(p.KeyLines[k]);
            if (CompareName(p.Text, KeyName(p.Text, key), name) == 0)
                changes->push_back({KeyLineStart(p.Text, key), LineEnd(p.Text, key), None});
        }
    }
}

// Every change to the text, in text order; a line inserted at a place comes before a change
// that starts there.
std::vector<Change> Changes(const ProfileFile& p) {
    std::vector<Change> changes;
    AddRemovals(p, &changes);
    for (const auto& [key, line] : p.Edits.Replaced)
        if (!p.Edits.Lines[line].Removed && !SectionRemoved(p, SectionOfKey(p, key)))
            changes.push_back({KeyLineStart(p.Text, key), LineEnd(p.Text, key), line});
    for (const auto& [section, inserts] : p.Edits.InsertedIn) {
        if (SectionRemoved(p, section)) continue;
        for (const size_t i : inserts) {
            const ProfileInsert& insert = p.Edits.Inserted[i];
            if (!p.Edits.Lines[insert.Line].Removed) changes.push_back({insert.At, insert.At, insert.Line});
        }
    }
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
        return a.Start != b.Start ? a.Start < b.Start : a.End != b.End ? a.End < b.End : a.Line < b.Line;
    });
    return changes;
}

// A line end's bytes: CR LF, LF, CR, or none.
struct LineEndBytes {
    const char* Data;
    size_t Size;
};

// The line end that ends [start, end) of the text, which LineEnd gave; none for a last line
// without one.
LineEndBytes EndOfLine(const std::string& text, size_t start, size_t end) {
    size_t at = end;
    while (at > start && (text[at - 1] == '\r' || text[at - 1] == '\n')) --at;
    return {text.data() + at, end - at};
}

// The file's own line end: the one it had when edits were first applied to it, else the
// text's first, or CR LF for a text without any.
LineEndBytes OwnLineEnd(const ProfileFile& p) {
    if (!p.LineEnd.empty()) return {p.LineEnd.data(), p.LineEnd.size()};
    const size_t first = p.Text.find_first_of("\r\n");
    if (first == std::string::npos || p.Text.compare(first, 2, WrittenLineEnd) == 0) return {WrittenLineEnd, 2};
    return {p.Text.data() + first, 1};
}

// Gives a piece of the edited text to the output.
void Put(EditedOutput* out, const char* data, size_t size) {
    if (size == 0) return;
    for (size_t i = 0; out->Length + i < sizeof out->Head && i < size; ++i) out->Head[out->Length + i] = data[i];
    out->Length += size;
    out->Last = data[size - 1];
    out->Put(out->Context, data, size);
}

// IsLineStart at the end of the output so far: its start, behind a line end, or behind a
// byte-order mark alone.
bool AtLineStart(const EditedOutput& out) {
    return out.Length == 0 || out.Last == '\n' || out.Last == '\r' ||
           (out.Length == ByteOrderMarkLength && std::equal(out.Head, out.Head + ByteOrderMarkLength, ByteOrderMark));
}

// A recorded line (which ends in CR LF) with the line end `end` in place of its own. A new
// line takes the file's line end, behind one where the output so far does not end a line.
void PutWithEnd(EditedOutput* out, const std::string& line, LineEndBytes end) {
    Put(out, line.data(), line.size() - (sizeof WrittenLineEnd - 1));
    Put(out, end.Data, end.Size);
}

void AppendTo(void* text, const char* data, size_t size) { static_cast<std::string*>(text)->append(data, size); }

// Puts the piece [from, to) of the text, kept as it is.
void PutKept(EditedOutput* out, const std::string& text, size_t from, size_t to) {
    if (to <= from) return;
    if (out->Layout) out->Layout->Pieces.push_back({from, out->Length, to - from});
    Put(out, text.data() + from, to - from);
}

// Notes where recorded line `line` begins: here, at the output's end.
void NoteLine(EditedOutput* out, size_t line) {
    if (out->Layout) out->Layout->Lines.push_back({line, out->Length});
}

void CountBytes(void* length, const char*, size_t size) { *static_cast<size_t*>(length) += size; }

}  // namespace

void WriteEditedText(const ProfileFile& p, EditedOutput* out) {
    // A replaced line keeps the line end it had (none, for a last line without one); a new
    // line takes the file's own, so an LF file stays LF.
    const LineEndBytes own = OwnLineEnd(p);
    size_t from = 0;
    for (const Change& c : Changes(p)) {
        PutKept(out, p.Text, from, c.Start);
        if (c.Line != None && c.Start == c.End) {
            if (!AtLineStart(*out)) Put(out, own.Data, own.Size);
            NoteLine(out, c.Line);
            PutWithEnd(out, p.Edits.Lines[c.Line].Line, own);
        } else if (c.Line != None) {
            NoteLine(out, c.Line);
            PutWithEnd(out, p.Edits.Lines[c.Line].Line, EndOfLine(p.Text, c.Start, c.End));
        }
        from = std::max(from, c.End);
    }
    PutKept(out, p.Text, from, p.Text.size());
    // The line end that a line added behind an unended last line brought stays with that
    // line, even when the added line itself was removed again.
    if (p.Edits.EndJoined && !AtLineStart(*out)) Put(out, own.Data, own.Size);
    for (size_t i = 0; i < p.Edits.Sections.size(); ++i) {
        const ProfileNewSection& s = p.Edits.Sections[i];
        if (s.Removed) continue;
        if (!AtLineStart(*out)) Put(out, own.Data, own.Size);
        if (out->Layout) out->Layout->Headers.push_back({i, out->Length});
        PutWithEnd(out, s.Header, own);
        for (const size_t line : s.Lines) {
            if (p.Edits.Lines[line].Removed) continue;
            NoteLine(out, line);
            PutWithEnd(out, p.Edits.Lines[line].Line, own);
        }
    }
}

size_t EditedLength(const ProfileFile& p) {
    size_t length = 0;
    EditedOutput out{CountBytes, &length};
    WriteEditedText(p, &out);
    return length;
}

std::string EditedText(const ProfileFile& p) {
    std::string text;
    text.reserve(p.Text.size() + p.Edits.Lines.size() * 64);
    EditedOutput out{AppendTo, &text};
    WriteEditedText(p, &out);
    return text;
}

bool HasEdits(const ProfileFile& p) { return !p.Edits.Lines.empty() || !p.Edits.Sections.empty() || !p.Edits.RemovedSections.empty() || !p.Edits.RemovedKeys.empty(); }

// The edited text is made beside the text, and the index follows the edits.
void ApplyEdits(ProfileFile* p) {
    if (!HasEdits(*p)) return;
    std::string text;
    text.reserve(EditedLength(*p));
    EditedLayout layout;
    EditedOutput out{AppendTo, &text, &layout};
    WriteEditedText(*p, &out);
    HoldLineEnd(p);  // so that later edits still take the file's, not the new text's
    p->Text.swap(text);
    std::string().swap(text);
    FollowEdits(p, layout);
}

void HoldLineEnd(ProfileFile* p) {
    const LineEndBytes own = OwnLineEnd(*p);
    p->LineEnd.assign(own.Data, own.Size);
}

}  // namespace profile_internal

// Applying a batch of recorded edits to the text in one pass: the bytes a save writes.
//
// How a batch is applied:
//   - Every change (a removed section or key line, a replaced key line, a new key line) is
//     made in one pass over the text, in text order, and new sections follow at its end;
//     the result is that of the batch's edits made one by one.
//   - A line is never appended to a last line that lacks its line end: a CRLF comes first.
//   - One case parts: where removed lines stood between a lone CR and a lone LF, the
//     one-by-one edits would read the two as one line end; a new key behind that CR goes
//     between the two, so that the LF keeps its own (blank) line.
#include "profile_batch.h"
#include "profile.h"
#include "profile_index.h"
#include <algorithm>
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

// Appends a new line, behind a CRLF where the text so far does not end a line.
void AppendLine(std::string* out, const std::string& line) {
    if (!IsLineStart(*out, out->size())) *out += WrittenLineEnd;
    *out += line;
}

}  // namespace

std::string EditedText(const ProfileFile& p) {
    std::string out;
    out.reserve(p.Text.size() + p.Edits.Lines.size() * 64);
    size_t from = 0;
    for (const Change& c : Changes(p)) {
        if (c.Start > from) out.append(p.Text, from, c.Start - from);
        if (c.Line != None && c.Start == c.End) AppendLine(&out, p.Edits.Lines[c.Line].Line);
        else if (c.Line != None) out += p.Edits.Lines[c.Line].Line;
        from = std::max(from, c.End);
    }
    out.append(p.Text, from, std::string::npos);
    // The CRLF that a line added behind an unended last line brought stays with that line,
    // even when the added line itself was removed again.
    if (p.Edits.EndJoined && !IsLineStart(out, out.size())) out += WrittenLineEnd;
    for (const ProfileNewSection& s : p.Edits.Sections) {
        if (s.Removed) continue;
        AppendLine(&out, s.Header);
        for (const size_t line : s.Lines)
            if (!p.Edits.Lines[line].Removed) out += p.Edits.Lines[line].Line;
    }
    return out;
}

bool HasEdits(const ProfileFile& p) { return !p.Edits.Lines.empty() || !p.Edits.Sections.empty() || !p.Edits.RemovedSections.empty() || !p.Edits.RemovedKeys.empty(); }

void ApplyEdits(ProfileFile* p) {
    if (!HasEdits(*p)) return;
    p->Text = EditedText(*p);
    IndexText(p);
}

}  // namespace profile_internal

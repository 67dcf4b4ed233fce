// The index kept through a batch of edits: its entries moved to the edited text and the written lines merged in.
//
// The edited text is the text's kept pieces, whole lines in text order, with the recorded
// lines between them and the new sections behind them (profile_apply.cpp). A kept line
// reads as it did: its bytes are the same, and it begins behind a line end as before (where
// a lone CR meets a lone LF, only an empty line between them is lost). So an entry of the
// index moves with the piece that holds it and keeps its place: the key groups stay in file
// order and the names in their order. An entry that no piece holds was in a removed section
// or a removed or replaced line; a replaced key's entry becomes that of the line that replaced
// it, whose name is the same, and so keeps its place too. A new key of a section of the text
// is merged into its group's sorted part; a new section, whose name no section of the text
// holds any longer, goes behind the others with its keys sorted, and into the sorted names.
#include "profile_batch.h"
#include "profile_index.h"
#include <algorithm>
#include <vector>

namespace profile_internal {
namespace {

// More removed sections than this are not counted out one by one: the index is built anew.
constexpr size_t MostRemovedSections = 4096;

// Where the edited text holds the text's offsets, through its kept pieces. Lookups in text
// order mostly fall into the piece of the one before, which is tried first.
struct PieceMap {
    const std::vector<EditedLayout::Kept>* Pieces;
    size_t From = 1, End = 0;  // the piece last found: [From, End) of the text,
    size_t To = 0;             // and where it begins in the edited text
};

// Finds the piece that holds `at`, or none.
void Seek(PieceMap* map, size_t at) {
    const std::vector<EditedLayout::Kept>& pieces = *map->Pieces;
    const auto it = std::upper_bound(pieces.begin(), pieces.end(), at,
                                     [](size_t a, const EditedLayout::Kept& k) { return a < k.From; });
    if (it == pieces.begin() || at - (it - 1)->From >= (it - 1)->Length) {
        map->From = 1, map->End = 0;
        return;
    }
    map->From = (it - 1)->From, map->End = (it - 1)->From + (it - 1)->Length, map->To = (it - 1)->To;
}

// The offset in the edited text of the text's `at`, or None when no kept piece holds it.
inline size_t Find(PieceMap* map, size_t at) {
    if (at < map->From || at >= map->End) Seek(map, at);
    return at >= map->From && at < map->End ? map->To + (at - map->From) : None;
}

// An entry to be merged into an array at a place: before the entry now at Before. Entries
// of one place go in the order of their groups (key groups that are empty share a place).
struct Merged {
    size_t Before;
    uint32_t Group;
    uint32_t Entry;
};

// Sorts [first, last) by `before`, inserting one entry at a time: the entries a batch of
// edits adds are few, and this takes little code.
template <class T, class Before>
void SortFew(T* first, T* last, const Before& before) {
    for (T* i = first; i != last; ++i)
        for (T* j = i; j != first && before(*j, *(j - 1)); --j) std::swap(*j, *(j - 1));
}

// Makes room for `more` entries, with the slack that later edits use.
void Reserve(std::vector<uint32_t>* v, size_t more) {
    if (v->capacity() - v->size() < more) v->reserve(v->size() + more + IndexSlack);
}

// Merges the entries in, each before the entry that was at its Before; those of one place
// go in the order given. One pass from the back: the cost is the array's length.
void MergeInto(std::vector<uint32_t>* v, const std::vector<Merged>& merged) {
    size_t from = v->size(), to = v->size() + merged.size();
    v->resize(to);
    for (size_t i = merged.size(); i-- > 0;) {
        const size_t before = merged[i].Before;
        std::move_backward(v->begin() + static_cast<std::ptrdiff_t>(before), v->begin() + static_cast<std::ptrdiff_t>(from),
                           v->begin() + static_cast<std::ptrdiff_t>(to));
        to -= from - before;
        from = before;
        (*v)[--to] = merged[i].Entry;
    }
}

// The number of entries of `removed` (sorted) below `index`.
uint32_t RemovedBefore(const std::vector<uint32_t>& removed, uint32_t index) {
    return static_cast<uint32_t>(std::lower_bound(removed.begin(), removed.end(), index) - removed.begin());
}

// True when key entry a sorts before b: by name, ties by offset.
bool KeyBefore(const std::string& text, uint32_t a, uint32_t b) {
    const int c = CompareNames(text, KeyName(text, OffsetOf(a)), KeyName(text, OffsetOf(b)));
    return c != 0 ? c < 0 : OffsetOf(a) < OffsetOf(b);
}

// The new keys of the text's sections, merged into their groups' sorted parts.
void MergeNewKeys(ProfileFile* p, const std::vector<std::pair<uint32_t, uint32_t>>& keys) {
    std::vector<Merged> merged;
    merged.reserve(keys.size());
    for (const auto& [section, entry] : keys) {
        const auto range = KeyRange(*p, section);
        const auto first = p->KeyLines.begin() + static_cast<std::ptrdiff_t>(range.first);
        const auto sorted = std::partition_point(first, p->KeyLines.begin() + static_cast<std::ptrdiff_t>(range.second),
                                                 [](uint32_t k) { return !(k & LaterCopy); });
        const auto at = std::lower_bound(first, sorted, entry, [&](uint32_t a, uint32_t b) { return KeyBefore(p->Text, a, b); });
        merged.push_back({static_cast<size_t>(at - p->KeyLines.begin()), section, entry});
    }
    SortFew(merged.data(), merged.data() + merged.size(), [&](const Merged& a, const Merged& b) {
        if (a.Before != b.Before) return a.Before < b.Before;
        return a.Group != b.Group ? a.Group < b.Group : KeyBefore(p->Text, a.Entry, b.Entry);
    });
    MergeInto(&p->KeyLines, merged);
}

// The new sections (indices into SectionLines), merged into the sorted names.
void MergeNewSections(ProfileFile* p, const std::vector<uint32_t>& sections) {
    const auto before = [&](uint32_t a, uint32_t b) {
        return CompareNames(p->Text, SectionNameOfIndex(*p, a), SectionNameOfIndex(*p, b)) < 0;
    };
    std::vector<Merged> merged;
    for (const uint32_t s : sections)
        merged.push_back({static_cast<size_t>(std::lower_bound(p->Sections.begin(), p->Sections.end(), s, before) -
                                              p->Sections.begin()),
                          0, s});
    SortFew(merged.data(), merged.data() + merged.size(), [&](const Merged& a, const Merged& b) {
        return a.Before != b.Before ? a.Before < b.Before : before(a.Entry, b.Entry);
    });
    MergeInto(&p->Sections, merged);
}

// True when the edited text may read otherwise than its pieces: it starts with a byte-order
// mark that was not the text's own start.
bool StartChanged(const ProfileFile& p, const EditedLayout& layout) {
    if (!StartsWithByteOrderMark(p.Text)) return false;
    return layout.Pieces.empty() || layout.Pieces[0].From != 0 || layout.Pieces[0].To != 0 ||
           layout.Pieces[0].Length < ByteOrderMarkLength;
}

}  // namespace

void FollowEdits(ProfileFile* p, const EditedLayout& layout) {
    if (StartChanged(*p, layout)) return IndexText(p);
    const ProfileEdits& e = p->Edits;
    std::vector<size_t> lineAt(e.Lines.size(), None);  // where each recorded line was written
    for (const auto& [line, at] : layout.Lines) lineAt[line] = at;

    // The kept entries move; the sections that no kept piece holds go (counted out, unless
    // there are too many: then the index, which the text alone makes, is built anew).
    std::vector<uint32_t> removed;
    PieceMap map{&layout.Pieces};
    size_t kept = 0;
    for (uint32_t s = 0; s < p->SectionLines.size(); ++s) {
        const size_t at = Find(&map, p->SectionLines[s]);
        if (at != None) {
            p->SectionLines[kept++] = static_cast<uint32_t>(at);
        } else {
            if (removed.size() == MostRemovedSections) return IndexText(p);
            removed.push_back(s);
        }
    }
    p->SectionLines.resize(kept);
    const auto rank = [&](uint32_t s) { return s - RemovedBefore(removed, s); };
    // A replaced key's entry becomes its new line's; other keys that no piece holds go.
    kept = 0;
    for (const uint32_t k : p->KeyLines) {
        size_t at = Find(&map, OffsetOf(k));
        if (at != None) {
            p->KeyLines[kept++] = static_cast<uint32_t>(at) | (k & LaterCopy);
            continue;
        }
        const auto replaced = e.Replaced.find(k);
        if (replaced != e.Replaced.end() && (at = lineAt[replaced->second]) != None) p->KeyLines[kept++] = static_cast<uint32_t>(at);
    }
    p->KeyLines.resize(kept);
    if (!removed.empty()) {
        kept = 0;
        for (const uint32_t s : p->Sections)
            if (!std::binary_search(removed.begin(), removed.end(), s)) p->Sections[kept++] = rank(s);
        p->Sections.resize(kept);
    }

    // New keys of the text's sections, in their groups.
    std::vector<std::pair<uint32_t, uint32_t>> newKeys;
    for (const ProfileInsert& insert : e.Inserted)
        if (lineAt[insert.Line] != None) newKeys.push_back({rank(insert.Section), static_cast<uint32_t>(lineAt[insert.Line])});
    Reserve(&p->KeyLines, newKeys.size());
    MergeNewKeys(p, newKeys);

    // New sections behind the others, each with its keys sorted by name.
    std::vector<uint32_t> newSections;
    Reserve(&p->SectionLines, layout.Headers.size());
    for (const auto& [section, at] : layout.Headers) {
        const ProfileNewSection& s = e.Sections[section];
        newSections.push_back(static_cast<uint32_t>(p->SectionLines.size()));
        const size_t close = s.Header.size() - (sizeof WrittenLineEnd - 1) - 1;  // "[Name]" and CR LF
        p->SectionLines.push_back(static_cast<uint32_t>(at + close));
        const size_t first = p->KeyLines.size();
        Reserve(&p->KeyLines, s.Lines.size());
        for (const size_t line : s.Lines)
            if (lineAt[line] != None) p->KeyLines.push_back(static_cast<uint32_t>(lineAt[line]));
        SortFew(p->KeyLines.data() + first, p->KeyLines.data() + p->KeyLines.size(),
                [&](uint32_t a, uint32_t b) { return KeyBefore(p->Text, a, b); });
    }
    Reserve(&p->Sections, newSections.size());
    MergeNewSections(p, newSections);
    DropEdits(p);
}

}  // namespace profile_internal

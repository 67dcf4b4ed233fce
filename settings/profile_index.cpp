// The profile's index: the text's lines, the compact index of section and key lines, and lookups in it.
//
// How lines read, beyond the conventions in profile.h:
//   - CR, LF and the pair CR LF each end a line, as the platform's reader has it, so files
//     of any mix of line ends read. Blanks (space, tab, VT, FF, and the DOS end-of-file
//     mark ^Z that old editors and "copy /a" leave behind) at either end of a name or value
//     are trimmed away.
//   - A section line starts with '[' after optional blanks; its name runs to the last ']'
//     of the line, and whatever follows that ']' is ignored. A '[' line without any ']' is
//     not a section line: it opens nothing, and with an '=' in it, it is an ordinary key
//     line of the section it stands in.
//   - A key line is any other line of a section with an '=': the name is the text before
//     the first '=', the value the text after it. The value ends at its first NUL byte, is
//     trimmed, and then loses one pair of matching surrounding quotes. An empty name is a
//     key like any other. Lines without an '=' are kept but mean nothing, as do key lines
//     before the first section.
//   - A UTF-8 byte-order mark is skipped only at the very start of the file.
#include "profile_index.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace profile_internal {

// --- Names.

Span Trimmed(const std::string& text, size_t start, size_t end) {
    while (start < end && IsTrimmable(text[start])) ++start;
    while (end > start && IsTrimmable(text[end - 1])) --end;
    return {start, end};
}

std::string LowerCase(std::string name) {
    for (char& c : name) c = Lower(c);
    return name;
}

// Compares a name in the text with a lower-cased one, as lower-cased bytes: <0, 0 or >0.
int CompareName(const std::string& text, Span name, const std::string& lower) {
    const size_t n = std::min(name.End - name.Start, lower.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char a = static_cast<unsigned char>(Lower(text[name.Start + i]));
        const unsigned char b = static_cast<unsigned char>(lower[i]);
        if (a != b) return a < b ? -1 : 1;
    }
    const size_t length = name.End - name.Start;
    return length < lower.size() ? -1 : length > lower.size() ? 1 : 0;
}

// Compares two names in the text, as lower-cased bytes.
int CompareNames(const std::string& text, Span a, Span b) {
    const size_t la = a.End - a.Start, lb = b.End - b.Start, n = std::min(la, lb);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(Lower(text[a.Start + i]));
        const unsigned char y = static_cast<unsigned char>(Lower(text[b.Start + i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return la < lb ? -1 : la > lb ? 1 : 0;
}

// --- The text's lines.

namespace {

// Where the line through `from` ends: its content ends at the first CR or LF, and a CR LF
// pair is one line end. Sets *contentEnd and returns the offset just past the line end.
// Each look covers a window twice as long as the last, so that the cost is the line's own
// length even in a file that holds only one of the two line-end bytes.
size_t LineEndFrom(const std::string& text, size_t from, size_t* contentEnd) {
    constexpr size_t FirstWindow = 64;
    const char* base = text.data();
    size_t end = from;
    for (size_t window = FirstWindow;; window *= 2) {
        const size_t limit = std::min(text.size(), end + window);
        const void* lf = std::memchr(base + end, '\n', limit - end);
        const size_t stop = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : limit;
        const void* cr = std::memchr(base + end, '\r', stop - end);
        if (cr || lf || limit == text.size()) {
            end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - base) : stop;
            break;
        }
        end = limit;
    }
    *contentEnd = end;
    if (end == text.size()) return end;
    return text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
}

// The start of the line holding `at`.
size_t LineStartOf(const std::string& text, size_t at) {
    while (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r') --at;
    return at == 0 && StartsWithByteOrderMark(text) ? ByteOrderMarkLength : at;
}

}  // namespace

// True when `at` is where a line begins: the start, behind an LF, behind a CR that no LF
// follows, or behind a leading BOM.
bool IsLineStart(const std::string& text, size_t at) {
    if (at == 0 || text[at - 1] == '\n') return true;
    if (text[at - 1] == '\r') return at == text.size() || text[at] != '\n';
    return at == ByteOrderMarkLength && StartsWithByteOrderMark(text);
}

size_t LineEnd(const std::string& text, size_t from) {
    size_t contentEnd = 0;
    return LineEndFrom(text, from, &contentEnd);
}

// --- Section lines: the index holds the offset of the closing ']'.

size_t HeaderStart(const std::string& text, uint32_t close) { return LineStartOf(text, close); }

namespace {

Span SectionName(const std::string& text, uint32_t close) {
    size_t first = HeaderStart(text, close);
    while (IsTrimmable(text[first])) ++first;  // stops at the '['
    return Trimmed(text, first + 1, close);
}

}  // namespace

// --- Key lines: the index holds the offset of the name's first byte.

Span KeyName(const std::string& text, uint32_t name) {
    const size_t eq = static_cast<size_t>(static_cast<const char*>(std::memchr(text.data() + name, '=', text.size() - name)) - text.data());
    return Trimmed(text, name, eq);
}

size_t KeyLineStart(const std::string& text, uint32_t name) {
    size_t at = name;
    while (at > 0 && IsTrimmable(text[at - 1])) --at;
    return at;
}

// The value as read: up to a NUL, trimmed, one pair of matching quotes taken off.
Span KeyValue(const std::string& text, uint32_t name) {
    const size_t eq = static_cast<size_t>(static_cast<const char*>(std::memchr(text.data() + name, '=', text.size() - name)) - text.data());
    size_t contentEnd = 0;
    LineEndFrom(text, eq, &contentEnd);
    const void* nul = std::memchr(text.data() + eq + 1, '\0', contentEnd - eq - 1);
    const size_t rawEnd = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text.data()) : contentEnd;
    Span value = Trimmed(text, eq + 1, rawEnd);
    const char q = value.End - value.Start >= 2 ? text[value.Start] : '\0';
    if ((q == '"' || q == '\'') && text[value.End - 1] == q) ++value.Start, --value.End;
    return value;
}

// --- The index.

namespace {

// What a line is: a section line (at: its last ']'), a key line (at: its name), or neither;
// *name is its name.
enum class LineKind { Other, Section, Key };

LineKind ClassifyLine(const std::string& text, size_t start, size_t contentEnd, size_t* at, Span* name) {
    size_t first = start;
    while (first < contentEnd && IsTrimmable(text[first])) ++first;
    if (first == contentEnd || text[first] == ';') return LineKind::Other;  // a blank line or a comment
    if (text[first] == '[') {
        size_t close = contentEnd;  // just past the last ']', if there is one
        while (close > first + 1 && text[close - 1] != ']') --close;
        if (close > first + 1) {
            *at = close - 1;
            *name = Trimmed(text, first + 1, close - 1);
            return LineKind::Section;
        }
    }
    *at = first;
    const void* equals = std::memchr(text.data() + first, '=', contentEnd - first);
    if (!equals) return LineKind::Other;
    *name = Trimmed(text, first, static_cast<size_t>(static_cast<const char*>(equals) - text.data()));
    return LineKind::Key;
}

// Calls add(kind, at, name) for every section line and every key line inside a section.
template <class Add>
void ScanLines(const std::string& text, Add add) {
    bool inSection = false;
    size_t start = StartsWithByteOrderMark(text) ? ByteOrderMarkLength : 0;
    while (start < text.size()) {
        size_t contentEnd = 0, at = 0;
        Span name{0, 0};
        const size_t end = LineEndFrom(text, start, &contentEnd);
        const LineKind kind = ClassifyLine(text, start, contentEnd, &at, &name);
        if (kind == LineKind::Section) inSection = true;
        if (kind == LineKind::Section || (kind == LineKind::Key && inSection)) add(kind, static_cast<uint32_t>(at), name);
        start = end;
    }
}

// Names seen lately, by hash, so that most later copies are known at once and need no sort:
// a file of one section, or one key, a million times over then indexes in linear time. A
// copy that the cache misses is sorted like any name, which costs time, never correctness.
constexpr size_t RecentNames = 4096;  // a power of two

struct RecentName {
    uint32_t Entry;  // the section line's index, or the key's offset, plus one; 0: empty
    Span Name;
};

size_t HashName(const std::string& text, Span name, uint32_t scope) {
    uint32_t h = 2166136261u ^ scope;  // FNV-1a of the lower-cased bytes
    for (size_t i = name.Start; i < name.End; ++i) h = (h ^ static_cast<unsigned char>(Lower(text[i]))) * 16777619u;
    return h & (RecentNames - 1);
}

// True when `name` was seen lately in `scope` (after `since` for keys); else remembers it.
bool SeenLately(const std::string& text, std::vector<RecentName>* recent, Span name, uint32_t scope, uint32_t entry,
                uint32_t since) {
    RecentName& slot = (*recent)[HashName(text, name, scope)];
    if (slot.Entry > since && CompareNames(text, slot.Name, name) == 0) return true;
    slot = {entry + 1, name};
    return false;
}

}  // namespace

// The keys of section line `index`: [first, last) in KeyLines. Keys are grouped by section
// in file order, so a section's bounds are found by offset even where a group is sorted.
std::pair<size_t, size_t> KeyRange(const ProfileFile& p, size_t index) {
    const auto before = [](uint32_t key, uint32_t at) { return OffsetOf(key) < at; };
    const auto first = std::lower_bound(p.KeyLines.begin(), p.KeyLines.end(), p.SectionLines[index], before);
    const auto last = index + 1 < p.SectionLines.size()
                          ? std::lower_bound(first, p.KeyLines.end(), p.SectionLines[index + 1], before)
                          : p.KeyLines.end();
    return {static_cast<size_t>(first - p.KeyLines.begin()), static_cast<size_t>(last - p.KeyLines.begin())};
}

Span SectionNameOfIndex(const ProfileFile& p, uint32_t index) { return SectionName(p.Text, p.SectionLines[index]); }

namespace {

// Sorts by name with ties in file order, so that the first match of a search is the first
// copy in the file; the offset decides ties, so the order does not rest on a stable sort.
template <class NameOf>
void SortByName(const std::string& text, uint32_t* first, uint32_t* last, const NameOf& nameOf) {
    std::sort(first, last, [&](uint32_t a, uint32_t b) {
        const int c = CompareNames(text, nameOf(a), nameOf(b));
        return c != 0 ? c < 0 : a < b;
    });
}

// Sorts the first copies among `candidates` (section line indices) and keeps one per name.
void SortSections(ProfileFile* p, std::vector<uint32_t> candidates) {
    const auto nameOf = [&](uint32_t s) { return SectionNameOfIndex(*p, s); };
    SortByName(p->Text, candidates.data(), candidates.data() + candidates.size(), nameOf);
    const auto same = [&](uint32_t a, uint32_t b) { return CompareNames(p->Text, nameOf(a), nameOf(b)) == 0; };
    candidates.erase(std::unique(candidates.begin(), candidates.end(), same), candidates.end());
    p->Sections.reserve(candidates.size() + IndexSlack);
    p->Sections.assign(candidates.begin(), candidates.end());
}

// In the first copy of each section: later copies to the back, the rest sorted by name.
void SortKeys(ProfileFile* p) {
    const auto nameOf = [&](uint32_t k) { return KeyName(p->Text, k); };
    for (const uint32_t s : p->Sections) {
        const auto range = KeyRange(*p, s);
        uint32_t* first = p->KeyLines.data() + range.first;
        uint32_t* last = p->KeyLines.data() + range.second;
        uint32_t* later = std::partition(first, last, [](uint32_t k) { return !(k & LaterCopy); });
        SortByName(p->Text, first, later, nameOf);
    }
}

}  // namespace

// Builds the index of ProfileIndex: one pass counts the entries, so that each array is
// allocated once at its size, and one fills them. It may run out of memory on a huge text,
// which every caller catches.
void DropEdits(ProfileFile* p) { p->Edits = ProfileEdits{}; }

void IndexText(ProfileFile* p) {
    p->SectionLines.clear();
    p->KeyLines.clear();
    p->Sections.clear();
    DropEdits(p);
    if (p->Text.size() > MaxIndexedBytes) throw std::bad_alloc();
    size_t sections = 0, keys = 0;
    ScanLines(p->Text, [&](LineKind kind, uint32_t, Span) { ++(kind == LineKind::Section ? sections : keys); });
    p->SectionLines.reserve(sections + IndexSlack);
    p->KeyLines.reserve(keys + IndexSlack);
    std::vector<uint32_t> candidates;  // section lines that may be first copies
    candidates.reserve(sections);
    std::vector<RecentName> recentSections(RecentNames), recentKeys(RecentNames);
    ScanLines(p->Text, [&](LineKind kind, uint32_t at, Span name) {
        if (kind == LineKind::Section) {
            const uint32_t s = static_cast<uint32_t>(p->SectionLines.size());
            if (!SeenLately(p->Text, &recentSections, name, 0, s, 0)) candidates.push_back(s);
            p->SectionLines.push_back(at);
            return;
        }
        const uint32_t s = static_cast<uint32_t>(p->SectionLines.size() - 1);
        const bool later = SeenLately(p->Text, &recentKeys, name, s, at, p->SectionLines.back() + 1);
        p->KeyLines.push_back(later ? at | LaterCopy : at);
    });
    SortSections(p, std::move(candidates));
    SortKeys(p);
}

// --- Lookups in the indexed text.

// The first copy of the section named `lower`: its index in SectionLines, or None.
size_t FindTextSection(const ProfileFile& p, const std::string& lower) {
    const auto it = std::lower_bound(p.Sections.begin(), p.Sections.end(), lower, [&](uint32_t s, const std::string& n) {
        return CompareName(p.Text, SectionNameOfIndex(p, s), n) < 0;
    });
    return it != p.Sections.end() && CompareName(p.Text, SectionNameOfIndex(p, *it), lower) == 0 ? *it : None;
}

// The first copy of the key named `lower` in section line `index` (a first copy itself):
// its index in KeyLines, or None.
size_t FindTextKey(const ProfileFile& p, size_t index, const std::string& lower) {
    const auto range = KeyRange(p, index);
    const auto begin = p.KeyLines.begin() + static_cast<std::ptrdiff_t>(range.first);
    const auto end = std::partition_point(begin, p.KeyLines.begin() + static_cast<std::ptrdiff_t>(range.second),
                                          [](uint32_t k) { return !(k & LaterCopy); });
    const auto it = std::lower_bound(begin, end, lower, [&](uint32_t k, const std::string& n) {
        return CompareName(p.Text, KeyName(p.Text, k), n) < 0;
    });
    return it != end && CompareName(p.Text, KeyName(p.Text, *it), lower) == 0 ? static_cast<size_t>(it - p.KeyLines.begin())
                                                                              : None;
}

}  // namespace profile_internal

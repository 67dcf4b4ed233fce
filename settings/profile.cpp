// The settings file's INI (profile) component: the compact index, lookups, batched line edits and saves.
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
//
// How edits write:
//   - A changed key's line is replaced by "Key=value" and CRLF, with the caller's spelling
//     of the key, which is the program's own; a value that would not read back as written
//     is wrapped in double quotes.
//   - A new key goes right after the last key line of the section, or right after the
//     section line when it has no keys yet; blank lines and comments behind the last key
//     stay behind the new key. A new section goes at the end of the file.
//   - A line is never appended to a last line that lacks its line end: a CRLF comes first.
//   - The edits of one batch are recorded (ProfileEdits) and applied as if made one after
//     the other, each on the text the ones before it left; a key name that would not read
//     back as that key (one with '=', or starting with ';' or '[') is applied on its own,
//     with the batch before it. One case parts: where removed lines stood between a lone
//     CR and a lone LF, the one-by-one edits would read the two as one line end; a new key
//     behind that CR goes between the two, so that the LF keeps its own (blank) line.
//
// The index holds offsets into the text (32 bits: the file limit is far below 4 GB), and
// names are compared in place, lower-cased byte by byte.
#include "profile.h"
#include "platform.h"
#include "text.h"
#include <algorithm>
#include <cstring>
#include <exception>

namespace {

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t ByteOrderMarkLength = sizeof ByteOrderMark - 1;
constexpr char WrittenLineEnd[] = "\r\n";
constexpr size_t None = static_cast<size_t>(-1);

constexpr char EndOfFileMark = '\x1A';

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == EndOfFileMark; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithByteOrderMark(const std::string& text) { return text.compare(0, ByteOrderMarkLength, ByteOrderMark) == 0; }

// A UTF-16 file (little- or big-endian byte-order mark) holds no 8-bit lines to read, and
// 8-bit lines written into it would ruin it.
bool StartsWithUtf16Mark(const std::string& text) {
    return text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0;
}

// A piece of a text: [Start, End).
struct Span {
    size_t Start, End;
};

Span Trimmed(const std::string& text, size_t start, size_t end) {
    while (start < end && IsBlank(text[start])) ++start;
    while (end > start && IsBlank(text[end - 1])) --end;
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

// A text of the caller's up to its first line end, so that writing it adds just one line.
std::string OneLine(const char* text) { return std::string(text, std::strcspn(text, "\r\n")); }

// A section or key name of the caller's as the file would hold it: one line, trimmed.
std::string CallerName(const char* name) {
    const std::string line = OneLine(name);
    const Span s = Trimmed(line, 0, line.size());
    return line.substr(s.Start, s.End - s.Start);
}

// True when `at` is where a line begins: the start, behind an LF, behind a CR that no LF
// follows, or behind a leading BOM.
bool IsLineStart(const std::string& text, size_t at) {
    if (at == 0 || text[at - 1] == '\n') return true;
    if (text[at - 1] == '\r') return at == text.size() || text[at] != '\n';
    return at == ByteOrderMarkLength && StartsWithByteOrderMark(text);
}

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

size_t LineEnd(const std::string& text, size_t from) {
    size_t contentEnd = 0;
    return LineEndFrom(text, from, &contentEnd);
}

// The start of the line holding `at`.
size_t LineStartOf(const std::string& text, size_t at) {
    while (at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r') --at;
    return at == 0 && StartsWithByteOrderMark(text) ? ByteOrderMarkLength : at;
}

// --- Section lines: the index holds the offset of the closing ']'.

size_t HeaderStart(const std::string& text, uint32_t close) { return LineStartOf(text, close); }

Span SectionName(const std::string& text, uint32_t close) {
    size_t first = HeaderStart(text, close);
    while (IsBlank(text[first])) ++first;  // stops at the '['
    return Trimmed(text, first + 1, close);
}

// --- Key lines: the index holds the offset of the name's first byte.

Span KeyName(const std::string& text, uint32_t name) {
    const size_t eq = static_cast<size_t>(static_cast<const char*>(std::memchr(text.data() + name, '=', text.size() - name)) - text.data());
    return Trimmed(text, name, eq);
}

size_t KeyLineStart(const std::string& text, uint32_t name) {
    size_t at = name;
    while (at > 0 && IsBlank(text[at - 1])) --at;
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

// A key entry with this bit set is a later copy of a key of its section, found so while
// indexing: such entries sit at the end of their section's group, outside the sorted part.
constexpr uint32_t LaterCopy = uint32_t{1} << 31;
// Offsets take the other 31 bits, far above the file limit.
constexpr size_t MaxIndexedBytes = LaterCopy - 1;

uint32_t OffsetOf(uint32_t key) { return key & ~LaterCopy; }

// What a line is: a section line (at: its last ']'), a key line (at: its name), or neither;
// *name is its name.
enum class LineKind { Other, Section, Key };

LineKind ClassifyLine(const std::string& text, size_t start, size_t contentEnd, size_t* at, Span* name) {
    size_t first = start;
    while (first < contentEnd && IsBlank(text[first])) ++first;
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
    candidates.shrink_to_fit();
    p->Sections = std::move(candidates);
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

// Builds the index of ProfileIndex: one pass counts the entries, so that each array is
// allocated once at its size, and one fills them. It may run out of memory on a huge text,
// which every caller catches.
void IndexText(ProfileFile* p) {
    p->SectionLines.clear();
    p->KeyLines.clear();
    p->Sections.clear();
    p->Edits = ProfileEdits{};
    if (p->Text.size() > MaxIndexedBytes) throw std::bad_alloc();
    size_t sections = 0, keys = 0;
    ScanLines(p->Text, [&](LineKind kind, uint32_t, Span) { ++(kind == LineKind::Section ? sections : keys); });
    p->SectionLines.reserve(sections);
    p->KeyLines.reserve(keys);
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

// --- Lookups through the pending edits.

constexpr uint64_t NoScope = UINT64_MAX;

// The section that reads see now, as a scope of ProfileEdits, or NoScope.
uint64_t SeenScope(const ProfileFile& p, const std::string& lower) {
    const ProfileEdits& e = p.Edits;
    const auto added = e.NewSectionOf.find(lower);
    if (added != e.NewSectionOf.end()) return ProfileEdits::NewScope + added->second;
    if (e.RemovedSections.count(lower)) return NoScope;
    const size_t s = FindTextSection(p, lower);
    return s == None ? NoScope : s;
}

// A value found by a read: its bytes, or none.
struct Found {
    const char* Data = nullptr;
    size_t Length = 0;
};

Found FindValue(const ProfileFile& p, const char* section, const char* key) {
    if (!section || !key) return {};
    const uint64_t scope = SeenScope(p, LowerCase(CallerName(section)));
    if (scope == NoScope) return {};
    const std::string name = LowerCase(CallerName(key));
    const auto edited = p.Edits.KeyOf.find({scope, name});
    if (edited != p.Edits.KeyOf.end()) {
        if (edited->second == None) return {};
        const ProfileNewLine& line = p.Edits.Lines[edited->second];
        return {line.Line.data() + line.ValueStart, line.ValueLength};
    }
    if (scope >= ProfileEdits::NewScope) return {};
    const size_t k = FindTextKey(p, static_cast<size_t>(scope), name);
    if (k == None) return {};
    const Span value = KeyValue(p.Text, p.KeyLines[k]);
    return {p.Text.data() + value.Start, value.End - value.Start};
}

// --- Recording edits.

// A value as it is written: one that reading would change (blanks at either end, or a
// matching pair of quotes around it) is wrapped in double quotes, which the reader removes
// again, as the platform's reader does, so every value reads back exactly as it was set.
std::string WrittenValue(const std::string& value) {
    if (value.empty()) return value;
    const char first = value.front(), last = value.back();
    const bool quoted = value.size() >= 2 && (first == '"' || first == '\'') && last == first;
    return IsBlank(first) || IsBlank(last) || quoted ? '"' + value + '"' : value;
}

// Writes "key=value" into line `at` of the edits (a new one when `at` is None); its index.
size_t PutLine(ProfileEdits* e, size_t at, const std::string& key, const std::string& value) {
    const std::string written = WrittenValue(value);
    if (at == None) {
        at = e->Lines.size();
        e->Lines.push_back({});
    }
    ProfileNewLine& line = e->Lines[at];
    line.Line = key + "=" + written + WrittenLineEnd;
    line.ValueStart = key.size() + 1 + (written.size() == value.size() ? 0 : 1);
    line.ValueLength = value.size();
    line.Removed = false;
    return at;
}

// Where a new key of text section `index` goes: behind its last key line that is still
// there (a new one included), or behind its section line.
uint32_t InsertionPoint(const ProfileFile& p, size_t index) {
    const ProfileEdits& e = p.Edits;
    const auto added = e.InsertedIn.find(static_cast<uint32_t>(index));
    if (added != e.InsertedIn.end()) {
        for (auto it = added->second.rbegin(); it != added->second.rend(); ++it)
            if (!e.Lines[e.Inserted[*it].Line].Removed) return e.Inserted[*it].At;
    }
    const auto range = KeyRange(p, index);
    uint32_t last = 0;
    bool found = false;
    for (size_t k = range.first; k < range.second; ++k) {
        const uint32_t key = OffsetOf(p.KeyLines[k]);
        if (key < last && found) continue;
        const Span name = KeyName(p.Text, key);
        if (e.RemovedKeys.count({static_cast<uint32_t>(index), LowerCase(p.Text.substr(name.Start, name.End - name.Start))}))
            continue;
        last = key, found = true;
    }
    return static_cast<uint32_t>(LineEnd(p.Text, found ? last : p.SectionLines[index]));
}

// Sets key to value in `scope`, the section reads see (NoScope: a new section at the end).
void RecordSet(ProfileFile* p, uint64_t scope, const std::string& section, const std::string& key,
               const std::string& value) {
    ProfileEdits& e = p->Edits;
    if (scope == NoScope) {
        e.NewSectionOf[LowerCase(section)] = e.Sections.size();
        scope = ProfileEdits::NewScope + e.Sections.size();
        e.Sections.push_back({"[" + section + "]" + WrittenLineEnd, {}, false});
        e.EndJoined = true;
    }
    const std::pair<uint64_t, std::string> id{scope, LowerCase(key)};
    const auto edited = e.KeyOf.find(id);
    if (edited != e.KeyOf.end() && edited->second != None) {
        PutLine(&e, edited->second, key, value);
        return;
    }
    if (scope >= ProfileEdits::NewScope) {
        const size_t line = PutLine(&e, None, key, value);
        e.Sections[scope - ProfileEdits::NewScope].Lines.push_back(line);
        e.KeyOf[id] = line;
        return;
    }
    const size_t index = static_cast<size_t>(scope);
    const size_t k = edited == e.KeyOf.end() ? FindTextKey(*p, index, id.second) : None;
    if (k != None) {
        e.KeyOf[id] = e.Replaced[p->KeyLines[k]] = PutLine(&e, None, key, value);
        return;
    }
    const uint32_t at = InsertionPoint(*p, index);
    const size_t line = PutLine(&e, None, key, value);
    e.InsertedIn[static_cast<uint32_t>(index)].push_back(e.Inserted.size());
    e.Inserted.push_back({at, static_cast<uint32_t>(index), line});
    if (at == p->Text.size()) e.EndJoined = true;
    e.KeyOf[id] = line;
}

// Removes every copy of the key from the section that reads see.
void RecordKeyRemoval(ProfileFile* p, uint64_t scope, const std::string& key) {
    if (scope == NoScope) return;
    ProfileEdits& e = p->Edits;
    const std::pair<uint64_t, std::string> id{scope, LowerCase(key)};
    const auto edited = e.KeyOf.find(id);
    if (edited != e.KeyOf.end() && edited->second != None) e.Lines[edited->second].Removed = true;
    if (scope < ProfileEdits::NewScope) e.RemovedKeys.insert({static_cast<uint32_t>(scope), id.second});
    e.KeyOf[id] = None;
}

// Removes every copy of the section, new ones included.
void RecordSectionRemoval(ProfileFile* p, const std::string& lower) {
    ProfileEdits& e = p->Edits;
    const auto added = e.NewSectionOf.find(lower);
    if (added != e.NewSectionOf.end()) {
        e.Sections[added->second].Removed = true;
        e.NewSectionOf.erase(added);
    }
    if (FindTextSection(*p, lower) != None) e.RemovedSections.insert(lower);
}

// True when a key line of this name reads back as this key: no '=' in it, and not a
// comment or a section line.
bool ReadsBackAsKey(const std::string& key) {
    return key.find('=') == std::string::npos && (key.empty() || (key[0] != ';' && key[0] != '['));
}

// --- Applying edits.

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

// The edit of ProfileSetString, which may run out of memory on a huge text.
void EditProfile(ProfileFile* profile, const char* section, const char* key, const char* value) {
    const std::string sectionName = CallerName(section);
    if (!key) {
        RecordSectionRemoval(profile, LowerCase(sectionName));
        return;
    }
    const std::string keyName = CallerName(key);
    const bool alone = !ReadsBackAsKey(keyName);
    if (alone) ApplyEdits(profile);
    const uint64_t scope = SeenScope(*profile, LowerCase(sectionName));
    if (value) RecordSet(profile, scope, sectionName, keyName, OneLine(value));
    else RecordKeyRemoval(profile, scope, keyName);
    if (alone) ApplyEdits(profile);
}

// Leaves the profile empty and without a path, so that reads give their defaults and no
// save can write what could not be held.
void MakeUnusable(ProfileFile* profile) {
    profile->Path.clear();
    profile->Text.clear();
    profile->SectionLines.clear();
    profile->KeyLines.clear();
    profile->Sections.clear();
    profile->Edits = ProfileEdits{};
}

}  // namespace

// A file too large to hold with its index counts as one that cannot be read, and so does a
// UTF-16 file: either is left unusable, so that no save can write over it.
bool ProfileLoad(const char* path, ProfileFile* profile) {
    try {
        profile->Path = path ? path : "";
        profile->Text.clear();
        bool ok = true;
        if (!profile->Path.empty()) {
            bool missing = false;
            if (!ReadWholeFile(profile->Path.c_str(), &profile->Text, &missing)) {
                profile->Text.clear();
                ok = missing;  // a file that is not there is simply empty
            }
        }
        if (StartsWithUtf16Mark(profile->Text)) {
            MakeUnusable(profile);
            return false;
        }
        IndexText(profile);
        return ok;
    } catch (const std::exception&) {
        MakeUnusable(profile);
        return false;
    }
}

void ProfileIndex(ProfileFile* profile) {
    try {
        IndexText(profile);
    } catch (const std::exception&) {
        MakeUnusable(profile);
    }
}

void ProfileGetString(const ProfileFile& profile, const char* section, const char* key, const char* fallback,
                      char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    const Found v = FindValue(profile, section, key);
    if (!v.Data) {
        CopyText(buffer, fallback ? fallback : "", size);
        return;
    }
    const size_t n = std::min(v.Length, size - 1);
    std::memcpy(buffer, v.Data, n);
    buffer[n] = '\0';
}

int32_t ProfileGetInt(const ProfileFile& profile, const char* section, const char* key, int32_t fallback) {
    const Found v = FindValue(profile, section, key);
    if (!v.Data || v.Length == 0) return fallback;
    return LeadingNumber(std::string(v.Data, v.Length).c_str());
}

void ProfileSetString(ProfileFile* profile, const char* section, const char* key, const char* value) {
    if (!profile || !section) return;
    try {
        EditProfile(profile, section, key, value);
    } catch (const std::exception&) {
        MakeUnusable(profile);  // an edit that could not be made in full must never be saved
    }
}

void ProfileApplyEdits(ProfileFile* profile) {
    try {
        ApplyEdits(profile);
    } catch (const std::exception&) {
        MakeUnusable(profile);
    }
}

std::string ProfileText(const ProfileFile& profile) { return HasEdits(profile) ? EditedText(profile) : profile.Text; }

bool ProfileSave(const ProfileFile& profile) {
    if (profile.Path.empty()) return false;
    if (!HasEdits(profile)) return ReplaceWholeFile(profile.Path.c_str(), profile.Text);
    try {
        return ReplaceWholeFile(profile.Path.c_str(), EditedText(profile));
    } catch (const std::exception&) {
        return false;
    }
}

bool ProfileWriteString(const char* section, const char* key, const char* value, const char* path) {
    if (!section || !path || !*path) return false;
    ProfileFile profile;
    if (!ProfileLoad(path, &profile)) return false;  // never write over what could not be read
    ProfileSetString(&profile, section, key, value);
    return ProfileSave(profile);
}

// The settings file's INI (profile) component: the one-pass index, lookups, line edits and saves.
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
#include "profile.h"
#include "platform.h"
#include "text.h"
#include <algorithm>
#include <cstring>
#include <exception>
#include <numeric>

namespace {

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t ByteOrderMarkLength = sizeof ByteOrderMark - 1;
constexpr char WrittenLineEnd[] = "\r\n";

constexpr char EndOfFileMark = '\x1A';

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == EndOfFileMark; }

bool StartsWithByteOrderMark(const std::string& text) { return text.compare(0, ByteOrderMarkLength, ByteOrderMark) == 0; }

// A UTF-16 file (little- or big-endian byte-order mark) holds no 8-bit lines to read, and
// 8-bit lines written into it would ruin it.
bool StartsWithUtf16Mark(const std::string& text) { return text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0; }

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
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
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

// Where the line from `start` ends: its content ends at the first CR or LF, and a CR LF pair
// is one line end. Sets *contentEnd and returns the offset just past the line end.
size_t LineEndFrom(const std::string& text, size_t start, size_t* contentEnd) {
    const char* base = text.data();
    const void* lf = std::memchr(base + start, '\n', text.size() - start);
    size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : text.size();
    const void* cr = std::memchr(base + start, '\r', end - start);
    if (cr) end = static_cast<size_t>(static_cast<const char*>(cr) - base);
    *contentEnd = end;
    if (end == text.size()) return end;
    return text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
}

// Indices of items sorted by name; the stable sort keeps equal names in file order, so a
// lookup's first match is the first in the file.
template <class Item>
std::vector<size_t> SortedByName(const std::vector<Item>& items) {
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].Name < items[b].Name; });
    return order;
}

// The first item in file order named `name` (lower-cased), by binary search of `order`.
template <class Item>
const Item* FindFirst(const std::vector<Item>& items, const std::vector<size_t>& order, const std::string& name) {
    const auto it = std::lower_bound(order.begin(), order.end(), name,
                                     [&](size_t i, const std::string& n) { return items[i].Name < n; });
    return it != order.end() && *it < items.size() && items[*it].Name == name ? &items[*it] : nullptr;
}

const ProfileSection* FindSection(const ProfileFile& profile, const char* section) {
    return FindFirst(profile.Sections, profile.SectionOrder, LowerCase(CallerName(section)));
}

// The key that reads see: in the first copy of the section, the first copy of the key.
const ProfileKey* FindKey(const ProfileFile& profile, const char* section, const char* key) {
    if (!section || !key) return nullptr;
    const ProfileSection* s = FindSection(profile, section);
    return s ? FindFirst(s->Keys, s->KeyOrder, LowerCase(CallerName(key))) : nullptr;
}

// Adds the line [start, contentEnd), whose line end runs to `end`, to the index.
void IndexLine(const std::string& text, size_t start, size_t contentEnd, size_t end,
               std::vector<ProfileSection>* sections) {
    size_t first = start;
    while (first < contentEnd && IsBlank(text[first])) ++first;
    if (first == contentEnd || text[first] == ';') return;  // a blank line or a comment
    if (text[first] == '[') {
        size_t close = contentEnd;  // just past the last ']', if there is one
        while (close > first + 1 && text[close - 1] != ']') --close;
        if (close > first + 1) {
            const Span name = Trimmed(text, first + 1, close - 1);
            if (!sections->empty()) sections->back().BodyEnd = start;
            sections->push_back({LowerCase(text.substr(name.Start, name.End - name.Start)), start, end, text.size(), {}, {}});
            return;
        }
    }
    if (sections->empty()) return;  // keys before the first section belong to none
    const void* equals = std::memchr(text.data() + first, '=', contentEnd - first);
    if (!equals) return;
    const size_t eq = static_cast<size_t>(static_cast<const char*>(equals) - text.data());
    const Span name = Trimmed(text, first, eq);
    const void* nul = std::memchr(text.data() + eq + 1, '\0', contentEnd - eq - 1);
    const size_t rawEnd = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text.data()) : contentEnd;
    Span value = Trimmed(text, eq + 1, rawEnd);
    const char q = value.End - value.Start >= 2 ? text[value.Start] : '\0';
    if ((q == '"' || q == '\'') && text[value.End - 1] == q) ++value.Start, --value.End;
    sections->back().Keys.push_back(
        {LowerCase(text.substr(name.Start, name.End - name.Start)), start, end, value.Start, value.End - value.Start});
}

// The text without the given pieces, which are in order and do not overlap.
std::string Without(const std::string& text, const std::vector<Span>& pieces) {
    std::string kept;
    kept.reserve(text.size());
    size_t from = 0;
    for (const Span& p : pieces) {
        kept.append(text, from, p.Start - from);
        from = p.End;
    }
    kept.append(text, from, std::string::npos);
    return kept;
}

// A value as it is written: one that reading would change (blanks at either end, or a
// matching pair of quotes around it) is wrapped in double quotes, which the reader removes
// again, as the platform's reader does, so every value reads back exactly as it was set.
std::string WrittenValue(const std::string& value) {
    if (value.empty()) return value;
    const char first = value.front(), last = value.back();
    const bool quoted = value.size() >= 2 && (first == '"' || first == '\'') && last == first;
    return IsBlank(first) || IsBlank(last) || quoted ? '"' + value + '"' : value;
}

void InsertLine(std::string* text, size_t at, const std::string& line) {
    text->insert(at, IsLineStart(*text, at) ? line : WrittenLineEnd + line);
}

// Builds the index of ProfileIndex; it may run out of memory on a huge text, which every
// caller catches.
void IndexText(ProfileFile* profile) {
    const std::string& text = profile->Text;
    std::vector<ProfileSection>& sections = profile->Sections;
    sections.clear();
    size_t start = StartsWithByteOrderMark(text) ? ByteOrderMarkLength : 0;
    while (start < text.size()) {
        size_t contentEnd = 0;
        const size_t end = LineEndFrom(text, start, &contentEnd);
        IndexLine(text, start, contentEnd, end, &sections);
        start = end;
    }
    for (ProfileSection& s : sections) s.KeyOrder = SortedByName(s.Keys);
    profile->SectionOrder = SortedByName(sections);
}

// True when there was a copy of the section to remove.
bool RemoveSection(ProfileFile* profile, const std::string& name) {
    std::vector<Span> pieces;
    for (const ProfileSection& s : profile->Sections)
        if (s.Name == name) pieces.push_back({s.HeaderStart, s.BodyEnd});
    if (!pieces.empty()) profile->Text = Without(profile->Text, pieces);
    return !pieces.empty();
}

// Removes every copy of the key from the section that reads see, so that no later copy
// comes to light.
void RemoveKey(ProfileFile* profile, const ProfileSection& section, const std::string& name) {
    std::vector<Span> pieces;
    for (const ProfileKey& k : section.Keys)
        if (k.Name == name) pieces.push_back({k.LineStart, k.LineEnd});
    if (!pieces.empty()) profile->Text = Without(profile->Text, pieces);
}

// The edit of ProfileSetString, which may run out of memory on a huge text.
void EditProfile(ProfileFile* profile, const char* section, const char* key, const char* value) {
    if (!key) {
        if (RemoveSection(profile, LowerCase(CallerName(section)))) IndexText(profile);
        return;
    }
    const std::string keyName = CallerName(key);
    const ProfileSection* s = FindSection(*profile, section);
    if (!value) {
        if (s) RemoveKey(profile, *s, LowerCase(keyName));
        IndexText(profile);
        return;
    }
    const std::string line = keyName + "=" + WrittenValue(OneLine(value)) + WrittenLineEnd;
    std::string& text = profile->Text;
    if (!s) {
        InsertLine(&text, text.size(), "[" + CallerName(section) + "]" + WrittenLineEnd + line);
    } else if (const ProfileKey* k = FindFirst(s->Keys, s->KeyOrder, LowerCase(keyName))) {
        // Writing a line as it already stands changes no offset: the index still holds.
        if (text.compare(k->LineStart, k->LineEnd - k->LineStart, line) == 0) return;
        text.replace(k->LineStart, k->LineEnd - k->LineStart, line);
    } else {
        InsertLine(&text, s->Keys.empty() ? s->HeaderEnd : s->Keys.back().LineEnd, line);
    }
    IndexText(profile);
}

// Leaves the profile empty and without a path, so that reads give their defaults and no
// save can write what could not be held.
void MakeUnusable(ProfileFile* profile) {
    profile->Path.clear();
    profile->Text.clear();
    profile->Sections.clear();
    profile->SectionOrder.clear();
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
    const ProfileKey* k = FindKey(profile, section, key);
    if (!k) {
        CopyText(buffer, fallback ? fallback : "", size);
        return;
    }
    const size_t n = std::min(k->ValueLength, size - 1);
    std::memcpy(buffer, profile.Text.data() + k->ValueStart, n);
    buffer[n] = '\0';
}

int32_t ProfileGetInt(const ProfileFile& profile, const char* section, const char* key, int32_t fallback) {
    const ProfileKey* k = FindKey(profile, section, key);
    if (!k || k->ValueLength == 0) return fallback;
    return LeadingNumber(profile.Text.substr(k->ValueStart, k->ValueLength).c_str());
}

void ProfileSetString(ProfileFile* profile, const char* section, const char* key, const char* value) {
    if (!profile || !section) return;
    try {
        EditProfile(profile, section, key, value);
    } catch (const std::exception&) {
        MakeUnusable(profile);  // an edit that could not be made in full must never be saved
    }
}

bool ProfileSave(const ProfileFile& profile) {
    return !profile.Path.empty() && ReplaceWholeFile(profile.Path.c_str(), profile.Text);
}

bool ProfileWriteString(const char* section, const char* key, const char* value, const char* path) {
    if (!section || !path || !*path) return false;
    ProfileFile profile;
    if (!ProfileLoad(path, &profile)) return false;  // never write over what could not be read
    ProfileSetString(&profile, section, key, value);
    return ProfileSave(profile);
}

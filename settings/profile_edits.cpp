// Edits of the profile in memory: recording them, and reads that see them before they are applied.
//
// How edits write, beyond the conventions in profile.h:
//   - A changed key's line is replaced by "Key=value" and its own line end, with the
//     caller's spelling of the key, which is the program's own; a value that would not read
//     back as written is wrapped in double quotes. A key set to the value it reads as
//     already is left untouched.
//   - A new key goes right after the last key line of the section, or right after the
//     section line when it has no keys yet; blank lines and comments behind the last key
//     stay behind the new key. A new section goes at the end of the file.
//   - The edits of one batch are recorded (ProfileEdits) and applied as if made one after
//     the other, each on the text the ones before it left; a key name that would not read
//     back as that key (one with '=', or starting with ';' or '[') is applied at once, with
//     the batch before it, so that the edits after it see the line as the file reads it (a
//     line "[x]=v" opens a section).
#include "profile_edits.h"
#include "profile_index.h"
#include <cstring>

namespace profile_internal {
namespace {

// A text of the caller's up to its first line end, so that writing it adds just one line.
std::string OneLine(const char* text) { return std::string(text, std::strcspn(text, "\r\n")); }

// A section or key name of the caller's as the file would hold it: one line, trimmed.
std::string CallerName(const char* name) {
    const std::string line = OneLine(name);
    const Span s = Trimmed(line, 0, line.size());
    return line.substr(s.Start, s.End - s.Start);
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

}  // namespace

// A read through the pending edits: the value reads see now.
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

namespace {

// --- Recording edits.

// A value as it is written: one that reading would change (blanks at either end, or a
// matching pair of quotes around it) is wrapped in double quotes, which the reader removes
// again, as the platform's reader does, so every value reads back exactly as it was set.
std::string WrittenValue(const std::string& value) {
    if (value.empty()) return value;
    const char first = value.front(), last = value.back();
    const bool quoted = value.size() >= 2 && (first == '"' || first == '\'') && last == first;
    return IsTrimmable(first) || IsTrimmable(last) || quoted ? '"' + value + '"' : value;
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
        const ProfileNewLine& line = e.Lines[edited->second];
        if (line.Line.compare(line.ValueStart, line.ValueLength, value) != 0 || line.ValueLength != value.size())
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
        // A key that already reads as this value is left as it is, byte for byte.
        const Span now = KeyValue(p->Text, p->KeyLines[k]);
        if (p->Text.compare(now.Start, now.End - now.Start, value) == 0) return;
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

}  // namespace

// The edit of ProfileSetString, which may run out of memory on a huge text.
void EditProfile(ProfileFile* profile, const char* section, const char* key, const char* value) {
    const std::string sectionName = CallerName(section);
    if (!key) {
        RecordSectionRemoval(profile, LowerCase(sectionName));
        return;
    }
    const std::string keyName = CallerName(key);
    const uint64_t scope = SeenScope(*profile, LowerCase(sectionName));
    if (value) RecordSet(profile, scope, sectionName, keyName, OneLine(value));
    else RecordKeyRemoval(profile, scope, keyName);
    if (!ReadsBackAsKey(keyName)) ApplyEdits(profile);
}

}  // namespace profile_internal

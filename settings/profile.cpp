// The settings file's INI (profile) component: the operations of profile.h, safe against running out of memory.
#include "profile.h"
#include "platform.h"
#include "profile_batch.h"
#include "profile_edits.h"
#include "profile_index.h"
#include "text.h"
#include "unicode.h"
#include <algorithm>
#include <cstring>
#include <exception>

using profile_internal::ApplyEdits;
using profile_internal::EditedText;
using profile_internal::EditProfile;
using profile_internal::FindValue;
using profile_internal::Found;
using profile_internal::HasEdits;
using profile_internal::IndexText;

namespace {

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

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

// The file's bytes as the profile's UTF-8 text; false when they did not decode without loss.
bool DecodeFile(const std::string& bytes, ProfileFile* profile) {
    profile->Encoding = DetectEncoding(bytes);
    if (DecodeText(bytes, profile->Encoding, &profile->Text)) return true;
    profile->Problem = DecodeProblem(profile->Encoding);
    return false;
}

// The text in the file's encoding. An ANSI file that receives a character its code page
// cannot hold becomes UTF-16LE with a byte-order mark, which holds every character.
std::string Encoded(const ProfileFile& profile, const std::string& text) {
    std::string bytes;
    if (!EncodeText(text, profile.Encoding, &bytes)) EncodeText(Utf8Mark + text, TextEncoding::Utf16Le, &bytes);
    return bytes;
}

}  // namespace

// A file too large to hold with its index counts as one that cannot be read: it is left
// unusable, so that no save can write over it. So is, with the text it could read, a file
// that does not decode without loss.
bool ProfileLoad(const char* path, ProfileFile* profile) {
    try {
        profile->Path = path ? path : "";
        profile->Text.clear();
        profile->Encoding = TextEncoding::Ansi;
        profile->Problem.clear();
        bool ok = true, whole = true;
        if (!profile->Path.empty()) {
            bool missing = false;
            std::string bytes;
            if (!ReadWholeFile(profile->Path.c_str(), &bytes, &missing, &profile->Problem)) {
                bytes.clear();
                ok = missing;  // a file that is not there is simply empty
                if (missing) profile->Problem.clear();
            }
            whole = DecodeFile(bytes, profile);
        }
        IndexText(profile);
        if (!whole) profile->Path.clear();
        return ok && whole;
    } catch (const std::exception&) {
        MakeUnusable(profile);
        profile->Problem = "it is too large to hold in memory";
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
    const size_t n = Utf8SpanPrefix(v.Data, v.Length, size - 1);  // never half a character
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

// Empty when memory runs out while the edits are applied.
std::string ProfileText(const ProfileFile& profile) {
    try {
        return HasEdits(profile) ? EditedText(profile) : profile.Text;
    } catch (const std::exception&) {
        return std::string();
    }
}

bool ProfileSave(const ProfileFile& profile) {
    if (profile.Path.empty()) return false;
    try {
        return ReplaceWholeFile(profile.Path.c_str(),
                                Encoded(profile, HasEdits(profile) ? EditedText(profile) : profile.Text));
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

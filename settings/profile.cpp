// The settings file's INI (profile) component: the operations of profile.h, safe against running out of memory.
#include "profile.h"
#include "store_platform.h"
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

// Leaves the profile empty and without a path, so that reads give their defaults and no
// save can write what could not be held.
void MakeUnusable(ProfileFile* profile) {
    profile->Path.clear();
    profile->Text.clear();
    profile->SectionLines.clear();
    profile->KeyLines.clear();
    profile->Sections.clear();
    profile->Edits = ProfileEdits{};
    profile->Stamp = FileStamp{};
}

// The file's bytes, in Text, become its UTF-8 text; false when they did not decode without loss.
bool DecodeFile(ProfileFile* profile) {
    profile->Encoding = DetectEncoding(profile->Text);
    if (DecodeTextInPlace(&profile->Text, profile->Encoding)) return true;
    profile->Problem = DecodeProblem(profile->Encoding);
    return false;
}

// The text in the file's encoding, and in *written (when given) the encoding used. An ANSI
// file that receives a character its code page cannot hold becomes UTF-16LE, which holds
// every character. UTF-16 is always written with its byte-order mark.
std::string Encoded(const ProfileFile& profile, const std::string& text, TextEncoding* written) {
    TextEncoding encoding = profile.Encoding;
    std::string bytes;
    if (!EncodeText(text, encoding, &bytes)) {
        encoding = TextEncoding::Utf16Le;
        EncodeText(text, encoding, &bytes);
    }
    if (written) *written = encoding;
    return bytes;
}

}  // namespace

// Every load that fails, but for a missing file, leaves the profile unusable, so that no
// save can write over what could not be read: a file that cannot be read, and one too large
// to hold with its index. A file that does not decode without loss keeps the text it could
// read, without its path.
bool ProfileLoad(const char* path, ProfileFile* profile) {
    try {
        profile->Path = path ? path : "";
        profile->Text.clear();
        profile->Encoding = TextEncoding::Ansi;
        profile->Problem.clear();
        bool missing = false;
        std::string problem;
        const FileStamp before = ReadFileStamp(profile->Path.c_str());
        if (!profile->Path.empty() && !ReadWholeFile(profile->Path.c_str(), &profile->Text, &missing, &problem) &&
            !missing) {
            MakeUnusable(profile);
            profile->Problem = problem;
            return false;
        }
        // A file that changed while it was read has no stamp, so the next refresh reads it.
        const FileStamp after = ReadFileStamp(profile->Path.c_str());
        profile->Stamp = SameStamp(before, after) ? after : FileStamp{};
        const bool whole = DecodeFile(profile);
        IndexText(profile);  // a file that is not there is simply empty
        if (whole) return true;
        profile->Path.clear();
        profile->Stamp = FileStamp{};
        return false;
    } catch (const std::exception&) {
        MakeUnusable(profile);
        profile->Problem = "it is too large to hold in memory";
        return false;
    }
}

bool ProfileRefresh(const char* path, ProfileFile* profile) {
    const bool unchanged = path && *path && profile->Path == path && SameStamp(profile->Stamp, ReadFileStamp(path));
    return unchanged || ProfileLoad(path, profile);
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

bool ProfileSave(const ProfileFile& profile, FileStamp* written, std::string* reason, TextEncoding* encoding) {
    if (written) *written = FileStamp{};
    if (profile.Path.empty()) return false;
    try {
        const std::string bytes = Encoded(profile, HasEdits(profile) ? EditedText(profile) : profile.Text, encoding);
        return ReplaceWholeFile(profile.Path.c_str(), bytes, written, reason);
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

// The settings file's INI (profile) component: the operations of profile.h, safe against running out of memory.
#include "profile.h"
#include "platform.h"
#include "profile_batch.h"
#include "profile_edits.h"
#include "profile_index.h"
#include "text.h"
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

// A UTF-16 file (little- or big-endian byte-order mark) holds no 8-bit lines to read, and
// 8-bit lines written into it would ruin it.
bool StartsWithUtf16Mark(const std::string& text) {
    return text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0;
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
    profile->Stamp = FileStamp{};
}

}  // namespace

// Every load that fails, but for a missing file, leaves the profile unusable, so that no
// save can write over what could not be read: a file that cannot be read, a UTF-16 file,
// and one too large to hold with its index.
bool ProfileLoad(const char* path, ProfileFile* profile) {
    try {
        profile->Path = path ? path : "";
        profile->Text.clear();
        bool missing = false;
        const FileStamp before = ReadFileStamp(profile->Path.c_str());
        if (!profile->Path.empty() && !ReadWholeFile(profile->Path.c_str(), &profile->Text, &missing) && !missing) {
            MakeUnusable(profile);
            return false;
        }
        // A file that changed while it was read has no stamp, so the next refresh reads it.
        const FileStamp after = ReadFileStamp(profile->Path.c_str());
        profile->Stamp = SameStamp(before, after) ? after : FileStamp{};
        if (StartsWithUtf16Mark(profile->Text)) {
            MakeUnusable(profile);
            return false;
        }
        IndexText(profile);  // a file that is not there is simply empty
        return true;
    } catch (const std::exception&) {
        MakeUnusable(profile);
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

// Empty when memory runs out while the edits are applied.
std::string ProfileText(const ProfileFile& profile) {
    try {
        return HasEdits(profile) ? EditedText(profile) : profile.Text;
    } catch (const std::exception&) {
        return std::string();
    }
}

bool ProfileSave(const ProfileFile& profile, FileStamp* written, std::string* reason) {
    if (written) *written = FileStamp{};
    if (profile.Path.empty()) return false;
    if (!HasEdits(profile)) return ReplaceWholeFile(profile.Path.c_str(), profile.Text, written, reason);
    try {
        return ReplaceWholeFile(profile.Path.c_str(), EditedText(profile), written, reason);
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

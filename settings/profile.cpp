// The settings file's INI (profile) component: the operations of profile.h, safe against running out of memory.
#include "profile.h"
#include "store/store_platform.h"
#include "profile_batch.h"
#include "profile_edits.h"
#include "profile_index.h"
#include "profile_save_pass.h"
#include "text.h"
#include "unicode.h"
#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

using profile_internal::ApplyEdits;
using profile_internal::EditProfile;
using profile_internal::EditedCopy;
using profile_internal::EditedLayout;
using profile_internal::EditedText;
using profile_internal::EncodedEdits;
using profile_internal::FindValue;
using profile_internal::Found;
using profile_internal::HasEdits;
using profile_internal::HoldLineEnd;
using profile_internal::IndexText;

namespace {

// Leaves the profile empty and without a path, so that reads give their defaults and no
// save can write what could not be held.
// Frees the text and its index, memory and all.
void ReleaseText(ProfileFile* profile) {
    std::string().swap(profile->Text);
    std::vector<uint32_t>().swap(profile->SectionLines);
    std::vector<uint32_t>().swap(profile->KeyLines);
    std::vector<uint32_t>().swap(profile->Sections);
}

void MakeUnusable(ProfileFile* profile) {
    profile->Path.clear();
    ReleaseText(profile);
    profile_internal::DropEdits(profile);
    profile->Stamp = FileStamp{};
}

// The file's bytes, in Text, become its UTF-8 text; false when they did not decode without loss.
bool DecodeFile(ProfileFile* profile) {
    profile->Encoding = DetectEncoding(profile->Text);
    const bool zero = HoldsZeroBytesAsUtf16Does(profile->Text, profile->Encoding);
    if (DecodeTextInPlace(&profile->Text, profile->Encoding)) return true;
    profile->Problem = DecodeProblem(profile->Encoding, zero);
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

// False, with `text` as the reason when one was asked for.
bool StoreRefusal(std::string* reason, const char* text) {
    if (reason) *reason = text;
    return false;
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
        profile->LineEnd.clear();
        profile->Encoding = TextEncoding::Ansi;
        profile->Problem.clear();
        bool missing = false;
        std::string problem;
        const FileStamp before = ReadFileStamp(profile->Path.c_str());
        const bool copy =
            !profile->Path.empty() && ReadUnsavedCopy(profile->Path.c_str(), &profile->Text) == UnsavedCopy::Proven;
        if (!copy && !profile->Path.empty() &&
            !ReadWholeFile(profile->Path.c_str(), &profile->Text, &missing, &problem) && !missing) {
            MakeUnusable(profile);
            profile->Problem = problem;
            return false;
        }
        // A file that changed while it was read has no stamp, so the next refresh reads it.
        const FileStamp after = ReadFileStamp(profile->Path.c_str());
        profile->Stamp = !copy && SameStamp(before, after) ? after : FileStamp{};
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

bool ProfileCompleteInterruptedSave(const char* path, std::string* setAside) {
    if (!path || !*path) return true;
    try {
        std::string text, name;
        const UnsavedCopy copy = ReadUnsavedCopy(path, &text, &name);
        if (copy == UnsavedCopy::Unproven) {
            const std::string aside = SetUnsavedCopyAside(name);
            if (setAside && !aside.empty()) *setAside = aside;
        }
        if (copy != UnsavedCopy::Proven) return true;
        if (!ReplaceWholeFile(path, text)) return false;
        RemoveUnsavedCopy(name);  // a save in place has removed it already; an atomic one has not
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ProfileRefresh(const char* path, ProfileFile* profile) {
    const bool unchanged = path && *path && profile->Path == path && SameStamp(profile->Stamp, ReadFileStamp(path));
    return unchanged || ProfileLoad(path, profile);
}

void ProfileIndex(ProfileFile* profile) {
    try {
        profile->LineEnd.clear();  // a new text: its own first line end is the file's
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

bool ProfileCommit(ProfileFile* profile, std::string* reason) {
    if (profile->Path.empty()) return false;
    try {
        const bool edited = HasEdits(*profile);
        TextEncoding encoding = profile->Encoding;
        bool same = !edited;
        EditedLayout layout;
        size_t length = 0;
        bool marked = false;
        std::string bytes = edited ? EncodedEdits(*profile, &encoding, &same, &layout, &length, &marked) : std::string();
        if (same && SameStamp(profile->Stamp, ReadFileStamp(profile->Path.c_str())))
            return CanReplaceFile(profile->Path.c_str()) || StoreRefusal(reason, "cannot be written");
        if (!edited) bytes = Encoded(*profile, profile->Text, &encoding);
        std::string copy;
        const bool copied = edited && !IsUtf8(encoding) && EditedCopy(*profile, bytes, length, marked, &copy);
        // The text as read goes before the bytes are written, so that they and the index are
        // all that is held; a save that succeeds makes them the new text, exactly the edited
        // text (UTF-8 bytes are that text; others are decoded), which the index follows, and
        // one that fails reads the file anew anyway.
        HoldLineEnd(profile);
        std::string().swap(profile->Text);
        FileStamp written{};
        if (!ReplaceWholeFile(profile->Path.c_str(), bytes, &written, reason)) {
            MakeUnusable(profile);
            return false;
        }
        try {
            if (copied) profile->Text.swap(copy);
            else profile->Text.swap(bytes);
            if (!copied && !IsUtf8(encoding)) DecodeTextInPlace(&profile->Text, encoding);
            std::string().swap(bytes);
            // A UTF-16 mark that the edited text lacked decodes as one at its start.
            if (edited && profile->Text.size() == length) profile_internal::FollowEdits(profile, layout);
            else IndexText(profile);
            profile->Stamp = written;
            profile->Encoding = encoding;
        } catch (const std::exception&) {
            MakeUnusable(profile);  // saved, but not held: the next refresh reads the file anew
        }
        return true;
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

// The settings file's INI (profile) component: the operations of profile.h, safe against running out of memory.
#include "profile.h"
#include "store/store_platform.h"
#include "profile_batch.h"
#include "profile_edits.h"
#include "profile_index.h"
#include "text.h"
#include "unicode.h"
#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

using profile_internal::EditedOutput;
using profile_internal::ApplyEdits;
using profile_internal::EditedText;
using profile_internal::EditProfile;
using profile_internal::FindValue;
using profile_internal::Found;
using profile_internal::HasEdits;
using profile_internal::HoldLineEnd;
using profile_internal::IndexText;
using profile_internal::WriteEditedText;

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

// A save's pass over the edited text, piece by piece: it compares the text with the text as
// read, and encodes it in pieces of at most EncodePiece bytes, counting the bytes, or, once
// they are counted and room is made for them, appending them to Bytes. Neither the edited
// text nor its encoding of a whole piece is ever held beside the text as read.
struct SavePass {
    const std::string* Read = nullptr;           // the text as read
    TextEncoding Encoding = TextEncoding::Ansi;  // its encoding, or UTF-16LE once the ANSI code page failed
    std::string* Bytes = nullptr;                // null while counting
    size_t At = 0;                               // into the edited text
    size_t Count = 0;                            // of encoded bytes
    bool Same = true, Encodable = true;
    std::string Piece, Encoded;
};
constexpr size_t EncodePiece = size_t{64} << 10;

// The encoding a piece is written in: a UTF-16 file's mark goes only before the first piece.
TextEncoding PieceEncoding(TextEncoding e) {
    if (e == TextEncoding::Utf16Le) return TextEncoding::Utf16LeUnmarked;
    if (e == TextEncoding::Utf16Be) return TextEncoding::Utf16BeUnmarked;
    return e;
}

void SaveBytes(SavePass* pass, const char* data, size_t size) {
    pass->Count += size;
    if (pass->Bytes) pass->Bytes->append(data, size);
}

void SavePiece(void* context, const char* data, size_t size) {
    SavePass* pass = static_cast<SavePass*>(context);
    if (pass->Same) pass->Same = pass->At + size <= pass->Read->size() && pass->Read->compare(pass->At, size, data, size) == 0;
    const bool utf16 = pass->Encoding == TextEncoding::Utf16Le || pass->Encoding == TextEncoding::Utf16Be;
    if (pass->At == 0 && utf16 && (size < 3 || std::memcmp(data, "\xEF\xBB\xBF", 3) != 0))
        SaveBytes(pass, pass->Encoding == TextEncoding::Utf16Le ? "\xFF\xFE" : "\xFE\xFF", 2);
    pass->At += size;
    while (size > 0 && pass->Encodable) {
        size_t n = std::min(size, EncodePiece);
        while (n < size && n > 0 && (static_cast<unsigned char>(data[n]) & 0xC0) == 0x80) --n;  // whole characters
        if (n == 0) n = std::min(size, EncodePiece);  // no character starts there: bytes that are none
        pass->Piece.assign(data, n);
        pass->Encodable = EncodeText(pass->Piece, PieceEncoding(pass->Encoding), &pass->Encoded);
        SaveBytes(pass, pass->Encoded.data(), pass->Encoded.size());
        data += n, size -= n;
    }
}

// The bytes of the edited text in the profile's encoding, made room for once: an ANSI file
// that receives a character its code page cannot hold becomes UTF-16LE. *same tells whether
// the edited text is the text as read.
std::string EncodedEdits(const ProfileFile& profile, TextEncoding* encoding, bool* same) {
    SavePass pass;
    pass.Read = &profile.Text;
    auto run = [&](TextEncoding e, std::string* bytes) {
        pass.Encoding = e, pass.Bytes = bytes, pass.At = pass.Count = 0, pass.Same = pass.Encodable = true;
        EditedOutput out{SavePiece, &pass};
        WriteEditedText(profile, &out);
    };
    run(profile.Encoding, nullptr);
    *same = pass.Same && pass.At == profile.Text.size();
    if (!pass.Encodable) run(TextEncoding::Utf16Le, nullptr);
    std::string bytes;
    bytes.reserve(pass.Count);
    *encoding = pass.Encoding;
    run(pass.Encoding, &bytes);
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
        std::string bytes = edited ? EncodedEdits(*profile, &encoding, &same) : std::string();
        if (same && SameStamp(profile->Stamp, ReadFileStamp(profile->Path.c_str())))
            return CanReplaceFile(profile->Path.c_str()) || StoreRefusal(reason, "cannot be written");
        if (!edited) bytes = Encoded(*profile, profile->Text, &encoding);
        // The text as read goes before the bytes are written, so that they are all that is
        // held; a save that succeeds decodes them into the new text, exactly the edited text,
        // and one that fails reads the file anew anyway.
        HoldLineEnd(profile);
        ReleaseText(profile);
        FileStamp written{};
        if (!ReplaceWholeFile(profile->Path.c_str(), bytes, &written, reason)) {
            MakeUnusable(profile);
            return false;
        }
        try {
            profile->Text.swap(bytes);
            DecodeTextInPlace(&profile->Text, encoding);
            std::string().swap(bytes);
            IndexText(profile);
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

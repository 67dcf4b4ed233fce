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

using profile_internal::EditedLayout;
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

// A save's one pass over the edited text, piece by piece: it compares the text with the
// text as read, and appends its encoding to Bytes, in pieces of at most EncodePiece bytes,
// so that neither the edited text nor the encoding of a whole piece is ever held beside the
// text as read. Room for the bytes is made before the pass (EncodedEdits).
struct SavePass {
    const std::string* Read = nullptr;           // the text as read
    TextEncoding Encoding = TextEncoding::Ansi;  // its encoding, or UTF-16LE once the ANSI code page failed
    std::string* Bytes = nullptr;
    size_t At = 0;                               // into the edited text
    bool Same = true, Encodable = true;
    bool Marked = false;                         // a UTF-16 mark was put before the text
    std::string Piece, Encoded;
};
constexpr size_t EncodePiece = size_t{64} << 10;

// The encoding a piece is written in: a UTF-16 file's mark goes only before the first piece.
TextEncoding PieceEncoding(TextEncoding e) {
    if (e == TextEncoding::Utf16Le) return TextEncoding::Utf16LeUnmarked;
    if (e == TextEncoding::Utf16Be) return TextEncoding::Utf16BeUnmarked;
    return e;
}

bool IsUtf8(TextEncoding e) { return e == TextEncoding::Utf8 || e == TextEncoding::Utf8WithMark; }
bool IsUtf16(TextEncoding e) { return !IsUtf8(e) && e != TextEncoding::Ansi; }
bool IsBigEndian(TextEncoding e) { return e == TextEncoding::Utf16Be || e == TextEncoding::Utf16BeUnmarked; }

// The length of the run of ASCII bytes at the start of [data, data + size), 8 bytes a look.
size_t AsciiRun(const char* data, size_t size) {
    size_t n = 0;
    for (uint64_t word; n + 8 <= size; n += 8) {
        std::memcpy(&word, data + n, 8);
        if (word & 0x8080808080808080u) break;
    }
    while (n < size && static_cast<unsigned char>(data[n]) < 0x80) ++n;
    return n;
}

// ASCII runs shorter than this are encoded with the characters around them, so that a text
// dense with other characters still takes few calls of the encoder.
constexpr size_t LongAsciiRun = 1024;

// Appends ASCII as the encoding writes it: as it is in an ANSI code page, a unit a byte in UTF-16.
void AppendAscii(SavePass* pass, const char* data, size_t size) {
    if (pass->Encoding == TextEncoding::Ansi) return static_cast<void>(pass->Bytes->append(data, size));
    const size_t start = pass->Bytes->size();
    pass->Bytes->resize(start + 2 * size, '\0');
    char* out = &(*pass->Bytes)[start] + (IsBigEndian(pass->Encoding) ? 1 : 0);
    for (size_t i = 0; i < size; ++i) out[2 * i] = data[i];
}

// Appends UTF-8 text as UTF-16 units, in one pass into the room made for them, as
// EncodeText writes them (a sequence that is no character as U+FFFD).
void AppendUtf16(SavePass* pass, const char* data, size_t size) {
    const int high = IsBigEndian(pass->Encoding) ? 0 : 1;
    char units[4096];
    size_t used = 0;
    auto put = [&](uint32_t u) {
        units[used + high] = static_cast<char>(u >> 8), units[used + 1 - high] = static_cast<char>(u & 0xFF);
        used += 2;
    };
    for (size_t at = 0; at < size;) {
        if (used + 4 > sizeof units) pass->Bytes->append(units, used), used = 0;
        const unsigned char b = static_cast<unsigned char>(data[at]);
        if (b < 0x80) {
            put(b), ++at;
            continue;
        }
        size_t length;
        bool valid;
        const uint32_t c = ReadUtf8(data, size, at, &length, &valid);
        at += length;
        if (c < 0x10000) {
            put(c);
        } else {
            put(HighSurrogateOf(c));
            put(LowSurrogateOf(c));
        }
    }
    pass->Bytes->append(units, used);
}

// Encodes the piece [data, data + size) with the encoder, in pieces of whole characters.
void EncodeCharacters(SavePass* pass, const char* data, size_t size) {
    if (IsUtf16(pass->Encoding)) return AppendUtf16(pass, data, size);
    while (size > 0 && pass->Encodable) {
        size_t n = std::min(size, EncodePiece);
        while (n < size && n > 0 && (static_cast<unsigned char>(data[n]) & 0xC0) == 0x80) --n;  // whole characters
        if (n == 0) n = std::min(size, EncodePiece);  // no character starts there: bytes that are none
        pass->Piece.assign(data, n);
        pass->Encodable = EncodeText(pass->Piece, PieceEncoding(pass->Encoding), &pass->Encoded);
        pass->Bytes->append(pass->Encoded);
        data += n, size -= n;
    }
}

void SavePiece(void* context, const char* data, size_t size) {
    SavePass* pass = static_cast<SavePass*>(context);
    if (pass->Same) pass->Same = pass->At + size <= pass->Read->size() && pass->Read->compare(pass->At, size, data, size) == 0;
    const bool marked = pass->Encoding == TextEncoding::Utf16Le || pass->Encoding == TextEncoding::Utf16Be;
    if (pass->At == 0 && marked && (size < 3 || std::memcmp(data, "\xEF\xBB\xBF", 3) != 0)) {
        pass->Bytes->append(pass->Encoding == TextEncoding::Utf16Le ? "\xFF\xFE" : "\xFE\xFF", 2);
        pass->Marked = true;
    }
    pass->At += size;
    if (IsUtf8(pass->Encoding)) return static_cast<void>(pass->Bytes->append(data, size));  // the text is its bytes
    // Long ASCII runs are written at once; what lies between them goes to the encoder.
    while (size > 0 && pass->Encodable) {
        size_t ascii = AsciiRun(data, size);
        if (ascii >= LongAsciiRun || ascii == size) {
            AppendAscii(pass, data, ascii);
            data += ascii, size -= ascii;
            continue;
        }
        size_t end = ascii;
        while (end < size && end < EncodePiece) {
            while (end < size && static_cast<unsigned char>(data[end]) >= 0x80) ++end;
            const size_t run = AsciiRun(data + end, size - end);
            if (run >= LongAsciiRun || end + run == size) break;
            end += run;
        }
        EncodeCharacters(pass, data, end);
        data += end, size -= end;
    }
}

// Counts the characters of a piece of UTF-8 text, and the UTF-16 units: one for each
// character, two for one of four bytes.
struct CharacterCount {
    size_t Characters = 0, Units = 0;
};

void CountCharacters(void* count, const char* data, size_t size) {
    CharacterCount* c = static_cast<CharacterCount*>(count);
    constexpr uint64_t High = 0x8080808080808080u;
    constexpr uint64_t Ones = 0x0101010101010101u;  // a byte's flag (0 or 1) times this sums the eight
    size_t i = 0, continuations = 0, fours = 0;
    for (uint64_t w; i + 8 <= size; i += 8) {  // 8 bytes a look: 10xxxxxx continues, 1111xxxx leads four
        std::memcpy(&w, data + i, 8);
        continuations += static_cast<size_t>((((w & ~(w << 1) & High) >> 7) * Ones) >> 56);
        fours += static_cast<size_t>((((w & (w << 1) & (w << 2) & (w << 3) & High) >> 7) * Ones) >> 56);
    }
    for (; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        continuations += (b & 0xC0) == 0x80;
        fours += b >= 0xF0;
    }
    c->Characters += size - continuations;
    c->Units += size - continuations + fours;
}

// The room the bytes of an edited text of `length` bytes take in the encoding: its length
// for UTF-8, two bytes a unit and a mark for UTF-16, and for an ANSI code page a byte a
// character (a code page of two bytes for some characters grows it as it must).
size_t EncodedRoom(const ProfileFile& profile, TextEncoding e, size_t length) {
    if (IsUtf8(e)) return length;
    CharacterCount count;
    EditedOutput out{CountCharacters, &count};
    WriteEditedText(profile, &out);
    return IsUtf16(e) ? 2 * (count.Units + 1) : count.Characters;
}

// The bytes of the edited text in the profile's encoding, in one pass with room made for
// them before it: an ANSI file that receives a character its code page cannot hold becomes
// UTF-16LE, in a pass of its own. *same tells whether the edited text is the text as read;
// *layout and *length receive the edited text's layout and length, and *marked whether a
// UTF-16 mark was put before it.
std::string EncodedEdits(const ProfileFile& profile, TextEncoding* encoding, bool* same, EditedLayout* layout,
                         size_t* length, bool* marked) {
    SavePass pass;
    pass.Read = &profile.Text;
    std::string bytes;
    *length = profile_internal::EditedLength(profile);
    auto run = [&](TextEncoding e) {
        bytes.clear();
        bytes.reserve(EncodedRoom(profile, e, *length));
        *layout = EditedLayout{};
        pass.Encoding = e, pass.Bytes = &bytes, pass.At = 0, pass.Same = pass.Encodable = true, pass.Marked = false;
        EditedOutput out{SavePiece, &pass, layout};
        WriteEditedText(profile, &out);
    };
    run(profile.Encoding);
    *same = pass.Same && pass.At == profile.Text.size();
    if (!pass.Encodable) {
        std::string().swap(bytes);
        run(TextEncoding::Utf16Le);
    }
    *encoding = pass.Encoding;
    *marked = pass.Marked;
    return bytes;
}

// The heap bytes of the profile's index.
size_t IndexBytes(const ProfileFile& p) {
    return sizeof(uint32_t) * (p.SectionLines.capacity() + p.KeyLines.capacity() + p.Sections.capacity());
}

// Copies the edited text into *copy, beside its `bytes` of another encoding, when that is
// quicker than decoding them and the four together stay within the store's bound on memory
// (four times the file's size and 8 MB), and the bytes hold no mark that the text lacks;
// else false, and the bytes are decoded.
bool EditedCopy(const ProfileFile& profile, const std::string& bytes, size_t length, bool marked, std::string* copy) {
    constexpr size_t Allowance = size_t{8} << 20;
    const size_t held = profile.Text.size() + bytes.size() + length + IndexBytes(profile);
    if (marked || held > 4 * bytes.size() + Allowance) return false;
    *copy = EditedText(profile);
    return true;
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
        const bool copy = !profile->Path.empty() && ReadUnsavedCopy(profile->Path.c_str(), &profile->Text);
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

bool ProfileCompleteInterruptedSave(const char* path) {
    if (!path || !*path) return true;
    try {
        std::string text;
        if (!ReadUnsavedCopy(path, &text)) return true;
        if (!ReplaceWholeFile(path, text)) return false;
        RemoveUnsavedCopy(path);  // a save in place has removed it already; an atomic one has not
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

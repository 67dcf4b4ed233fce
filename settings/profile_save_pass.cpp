// A save's one pass over the edited text: its comparison with the text as read, its encoding, and room made for it.
#include "profile_save_pass.h"
#include "profile_batch.h"
#include "store/store_platform.h"
#include "unicode.h"
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace profile_internal {

namespace {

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
    int DenseBlocks = 0;                         // pieces still to encode without a look for ASCII
    std::string Piece;
};
constexpr size_t EncodePiece = size_t{64} << 10;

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
// After a piece of EncodePiece bytes without such a run, this many more are encoded without
// a look for one (a long run among them is encoded too, which costs time, never bytes).
constexpr int DenseRun = 8;

// Appends ASCII as the encoding writes it: as it is in an ANSI code page, a unit a byte in UTF-16.
void AppendAscii(SavePass* pass, const char* data, size_t size) {
    if (pass->Encoding == TextEncoding::Ansi) return static_cast<void>(pass->Bytes->append(data, size));
    const size_t start = pass->Bytes->size();
    pass->Bytes->resize(start + 2 * size, '\0');
    char* out = &(*pass->Bytes)[start] + (IsBigEndian(pass->Encoding) ? 1 : 0);
    for (size_t i = 0; i < size; ++i) out[2 * i] = data[i];
}

// Encodes the piece [data, data + size): in UTF-16 at once, in an ANSI code page with the
// platform's EncodeAnsi, in pieces of whole characters, each appended to the bytes (every
// form of it appends, so that no piece's bytes are copied twice).
void EncodeCharacters(SavePass* pass, const char* data, size_t size) {
    if (IsUtf16(pass->Encoding)) return AppendUtf16(data, size, IsBigEndian(pass->Encoding), pass->Bytes);
    while (size > 0 && pass->Encodable) {
        size_t n = std::min(size, EncodePiece);
        while (n < size && n > 0 && (static_cast<unsigned char>(data[n]) & 0xC0) == 0x80) --n;  // whole characters
        if (n == 0) n = std::min(size, EncodePiece);  // no character starts there: bytes that are none
        pass->Piece.assign(data, n);
        pass->Encodable = EncodeAnsi(pass->Piece, pass->Bytes);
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
        if (pass->DenseBlocks > 0) {  // text dense with other characters: no look for ASCII runs
            size_t n = std::min(size, EncodePiece);
            while (n < size && n > 1 && (static_cast<unsigned char>(data[n]) & 0xC0) == 0x80) --n;  // whole characters
            EncodeCharacters(pass, data, n);
            data += n, size -= n, --pass->DenseBlocks;
            continue;
        }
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
        if (end >= EncodePiece) pass->DenseBlocks = DenseRun;  // a whole piece without a long ASCII run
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
// for UTF-8; for the file's own encoding, at most its size with the written lines; else two
// bytes a unit and a mark for UTF-16, and for an ANSI code page a byte a character (a code
// page of two bytes for some characters grows it as it must).
size_t EncodedRoom(const ProfileFile& profile, TextEncoding e, size_t length) {
    if (IsUtf8(e)) return length;
    if (e == profile.Encoding && profile.Stamp.Known) {
        // The file as read, and the written lines at no more bytes than their UTF-8 (two a
        // byte in UTF-16), each with a line end put before it: no pass over the text.
        size_t written = 2 + 2;  // the line end behind an unended last line, and a mark
        for (const ProfileNewLine& line : profile.Edits.Lines)
            if (!line.Removed) written += line.Line.size() + 2;
        for (const ProfileNewSection& section : profile.Edits.Sections)
            if (!section.Removed) written += section.Header.size() + 2;
        return static_cast<size_t>(profile.Stamp.Size) + (IsUtf16(e) ? 2 : 1) * written;
    }
    CharacterCount count;
    EditedOutput out{CountCharacters, &count};
    WriteEditedText(profile, &out);
    return IsUtf16(e) ? 2 * (count.Units + 1) : count.Characters;
}

// The heap bytes of the profile's index.
size_t IndexBytes(const ProfileFile& p) {
    return sizeof(uint32_t) * (p.SectionLines.capacity() + p.KeyLines.capacity() + p.Sections.capacity());
}

}  // namespace

std::string EncodedEdits(const ProfileFile& profile, TextEncoding* encoding, bool* same, EditedLayout* layout,
                         size_t* length, bool* marked) {
    SavePass pass;
    pass.Read = &profile.Text;
    std::string bytes;
    *length = EditedLength(profile);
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

bool EditedCopy(const ProfileFile& profile, const std::string& bytes, size_t length, bool marked, std::string* copy) {
    constexpr size_t Allowance = size_t{8} << 20;
    const size_t held = profile.Text.size() + bytes.size() + length + IndexBytes(profile);
    if (marked || held > 4 * bytes.size() + Allowance) return false;
    *copy = EditedText(profile);
    return true;
}

}  // namespace profile_internal

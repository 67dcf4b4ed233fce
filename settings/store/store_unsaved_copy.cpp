// The recovery copy's trailer, written and proved on both platforms alike.
#include "store_unsaved_copy.h"
#include <cstdio>

constexpr char TrailerMark[] = "TvrCopy1";  // 8 bytes, without its terminator

static void Put(unsigned char* out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

static uint64_t Get(const std::string& in, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(in[at + static_cast<size_t>(i)]);
    return v;
}

uint64_t UnsavedChecksum(const char* data, size_t size, uint64_t sum) {
    for (size_t i = 0; i < size; ++i) sum = (sum ^ static_cast<unsigned char>(data[i])) * 1099511628211ull;
    return sum;
}

std::string UnsavedTrailer(const std::string& text, const FileStamp& before, int64_t made) {
    const uint64_t sum = UnsavedChecksum(text.data(), text.size());
    unsigned char t[UnsavedTrailerBytes];
    const uint64_t fields[6] = {text.size(), before.Device, before.Index, before.Size, static_cast<uint64_t>(before.Modified),
                                static_cast<uint64_t>(made)};
    for (int i = 0; i < 8; ++i) t[i] = static_cast<unsigned char>(TrailerMark[i]);
    for (int i = 0; i < 6; ++i) Put(t + 8 + 8 * i, fields[i]);
    Put(t + 56, UnsavedChecksum(reinterpret_cast<const char*>(t), 56, sum));
    return std::string(reinterpret_cast<const char*>(t), sizeof t);
}

bool ProveUnsavedCopy(std::string* bytes, const FileStamp& now, int64_t unitsPerSecond) {
    if (!now.Known || bytes->size() < UnsavedTrailerBytes) return false;
    const size_t at = bytes->size() - UnsavedTrailerBytes;
    if (bytes->compare(at, 8, TrailerMark, 8) != 0 || Get(*bytes, at + 8) != at) return false;
    const uint64_t sum = UnsavedChecksum(bytes->data(), at + UnsavedTrailerBytes - 8);
    if (Get(*bytes, at + UnsavedTrailerBytes - 8) != sum) return false;
    const uint64_t device = Get(*bytes, at + 16), index = Get(*bytes, at + 24), size = Get(*bytes, at + 32);
    const int64_t modified = static_cast<int64_t>(Get(*bytes, at + 40)), made = static_cast<int64_t>(Get(*bytes, at + 48));
    if (now.Device != device || now.Index != index) return false;  // another file now
    if (now.Size > (size > at ? size : at)) return false;            // more than either text
    const bool untouched = now.Modified == modified;
    const bool during = now.Modified >= made - FileTimeGrainSeconds * unitsPerSecond &&
                        now.Modified <= made + (UnsavedSaveSeconds + FileTimeGrainSeconds) * unitsPerSecond;
    if (!untouched && !during) return false;  // changed since, by hand or by another program
    bytes->resize(at);
    return true;
}

std::string SetAsideName(const std::string& copy, int attempt, const int when[6]) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "-%04d%02d%02d-%02d%02d%02d", when[0], when[1], when[2], when[3], when[4], when[5]);
    if (attempt > 0) std::snprintf(tail + 16, sizeof tail - 16, "-%d", attempt + 1);
    return copy + tail;
}

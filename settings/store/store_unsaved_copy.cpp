// The recovery copy's trailer, written and proved on both platforms alike.
#include "store_unsaved_copy.h"
#include <cstdio>
#include <ctime>

constexpr char TrailerMark[] = "TvrCopy1";  // 8 bytes, without its terminator

static void Put(std::string* out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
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

std::string UnsavedTrailer(uint64_t length, uint64_t sum, const FileStamp& before, int64_t made) {
    std::string t(TrailerMark, 8);
    Put(&t, length);
    Put(&t, before.Device);
    Put(&t, before.Index);
    Put(&t, before.Size);
    Put(&t, static_cast<uint64_t>(before.Modified));
    Put(&t, static_cast<uint64_t>(made));
    Put(&t, UnsavedChecksum(t.data(), t.size(), sum));
    return t;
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

std::string SetAsideName(const std::string& copy, int attempt) {
    const time_t now = time(nullptr);
    struct tm local {};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char when[64];
    std::snprintf(when, sizeof when, "-%04d%02d%02d-%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return copy + when + (attempt > 0 ? "-" + std::to_string(attempt + 1) : std::string());
}

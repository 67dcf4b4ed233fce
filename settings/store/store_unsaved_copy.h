// The recovery copy's form, shared by both platforms: the text, then a trailer that ties it
// to the file state it was made for, so that only a copy that proves itself is ever used.
#pragma once
#include "store_platform.h"
#include <cstdint>
#include <string>

// The trailer behind the copy's text: a mark, the text's length, the identity, size and
// modification time that the file had when the write over it began, when the copy was made,
// and a checksum of the text and the fields before it. Eight 64-bit little-endian fields.
constexpr size_t UnsavedTrailerBytes = 8 * 8;

// A save in place takes at most this long from the copy's making to its last write over the
// file; and file times may lag the clock by up to FileTimeGrainSeconds (FAT keeps 2 s).
constexpr int64_t UnsavedSaveSeconds = StaleTemporaryAge;
constexpr int64_t FileTimeGrainSeconds = 2;

// The trailer of a copy of `text` made at `made` for the file whose stamp was `before`;
// times in the stamp's units.
std::string UnsavedTrailer(const std::string& text, const FileStamp& before, int64_t made);

// A 64-bit FNV-1a checksum of bytes, continued from `sum` (start from UnsavedChecksumStart).
constexpr uint64_t UnsavedChecksumStart = 14695981039346656037ull;
uint64_t UnsavedChecksum(const char* data, size_t size, uint64_t sum = UnsavedChecksumStart);

// True when `bytes` (a copy read whole) proves itself against the file's stamp `now`: the
// trailer is whole and its checksum holds, the file is the one it was made for, and it is in
// a state that an interrupted save of this copy leaves: untouched since (its size and time
// as recorded), or last changed from the copy's making to UnsavedSaveSeconds after it, no
// larger than the larger of the two texts. Then `bytes` is cut to the text alone.
// `unitsPerSecond` gives the stamp's time unit.
bool ProveUnsavedCopy(std::string* bytes, const FileStamp& now, int64_t unitsPerSecond);

// The name a copy that does not prove itself is set aside under: `copy`, '-', the local date
// and time `when` (year, month, day, hour, minute, second) as YYYYMMDD-HHMMSS, and "-N" from
// the second one of that second on.
std::string SetAsideName(const std::string& copy, int attempt, const int when[6]);

// The profile's edits as its operations call them: reads through pending edits, recording, applying a batch.
#pragma once
#include "profile.h"
#include <cstddef>
#include <string>

namespace profile_internal {

// A value found by a read: its bytes, or none.
struct Found {
    const char* Data = nullptr;
    size_t Length = 0;
};

// --- Recording edits and reading through them (profile_edits.cpp).

// The value of key in section as reads see it now, pending edits included.
Found FindValue(const ProfileFile& p, const char* section, const char* key);

// The edit of ProfileSetString (section not null), which may run out of memory on a huge text.
void EditProfile(ProfileFile* profile, const char* section, const char* key, const char* value);

// --- Applying a batch (profile_apply.cpp).

// True when edits are pending.
bool HasEdits(const ProfileFile& p);

// The text with the pending edits applied; it may run out of memory.
std::string EditedText(const ProfileFile& p);

// Applies the pending edits to Text and indexes it anew; it may run out of memory.
void ApplyEdits(ProfileFile* p);

}  // namespace profile_internal

// Recording edits and reading through them, as the profile's operations call them (profile_edits.cpp).
#pragma once
#include "profile_file.h"
#include <cstddef>
#include <string>

namespace profile_internal {

// A value found by a read: its bytes, or none.
struct Found {
    const char* Data = nullptr;
    size_t Length = 0;
};

// The value of key in section as reads see it now, pending edits included.
Found FindValue(const ProfileFile& p, const char* section, const char* key);

// The edit of ProfileSetString (section not null), which may run out of memory on a huge text.
void EditProfile(ProfileFile* profile, const char* section, const char* key, const char* value);

}  // namespace profile_internal

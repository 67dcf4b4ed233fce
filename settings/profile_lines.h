// Where the profile's values stand in its file: the line of a key that reads see, for messages.
#pragma once
#include "profile_file.h"
#include <cstddef>
#include <string>
#include <vector>

// The value that reads of key in section see, as read, with its offset in profile.Text;
// false when the section or key is missing, or the value is a pending edit, in no line yet.
bool ProfileValueInText(const ProfileFile& profile, const char* section, const char* key, size_t* offset,
                        std::string* value);

// The line number, counted from 1, of each offset into text, in one pass over it: CR, LF and
// the pair CR LF each end a line, as the profile reads them.
std::vector<size_t> LineNumbersAt(const std::string& text, const std::vector<size_t>& offsets);

// A save's one pass over the edited text, as ProfileCommit makes it (profile_save_pass.cpp).
#pragma once
#include "profile_file.h"
#include <cstddef>
#include <string>

namespace profile_internal {

struct EditedLayout;

// The bytes of the edited text in the profile's encoding, in one pass with room made for
// them before it: an ANSI file that receives a character its code page cannot hold becomes
// UTF-16LE, in a pass of its own. *same tells whether the edited text is the text as read;
// *layout and *length receive the edited text's layout and length, and *marked whether a
// UTF-16 mark was put before it. It may run out of memory.
std::string EncodedEdits(const ProfileFile& profile, TextEncoding* encoding, bool* same, EditedLayout* layout,
                         size_t* length, bool* marked);

// Copies the edited text into *copy, beside its `bytes` of another encoding, when that is
// quicker than decoding them and the four together stay within the store's bound on memory
// (four times the file's size and 8 MB), and the bytes hold no mark that the text lacks;
// else false, and the bytes are decoded.
bool EditedCopy(const ProfileFile& profile, const std::string& bytes, size_t length, bool marked, std::string* copy);

}  // namespace profile_internal

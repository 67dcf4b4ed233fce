// Where the profile's values stand in its file: the line of a key that reads see, for messages.
#include "profile_lines.h"
#include "profile_edits.h"
#include <algorithm>
#include <numeric>

// Turns the found value's pointer into an offset in the profile's text, and a batch of such
// offsets into line numbers with one sort and one forward scan.
bool ProfileValueInText(const ProfileFile& profile, const char* section, const char* key, size_t* offset,
                        std::string* value) {
    const profile_internal::Found found = profile_internal::FindValue(profile, section, key);
    const char* text = profile.Text.data();
    // A value held outside Text's buffer has no offset; the end itself passes, since an empty
    // value can stand there.
    if (!found.Data || found.Data < text || found.Data > text + profile.Text.size()) return false;
    *offset = static_cast<size_t>(found.Data - text);
    value->assign(found.Data, found.Length);
    return true;
}

std::vector<size_t> LineNumbersAt(const std::string& text, const std::vector<size_t>& offsets) {
    std::vector<size_t> order(offsets.size()), lines(offsets.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Sorting indices rather than offsets lets the results return in the caller's order.
    std::sort(order.begin(), order.end(), [&offsets](size_t a, size_t b) { return offsets[a] < offsets[b]; });
    size_t line = 1, at = 0;
    for (const size_t i : order) {
        const size_t end = std::min(offsets[i], text.size());
        for (; at < end; ++at)
            if (text[at] == '\n' || (text[at] == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'))) ++line;
        lines[i] = line;
    }
    return lines;
}

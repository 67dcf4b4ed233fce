// Characters and clusters of a UTF-16 text: what a user sees as one character stays together.
#include "text_clusters.h"
#include "system_library.h"
#include "unicode.h"

// Walks UTF-16 text one character at a time through CharacterAt, whose unit count moves each loop
// on. ClusterEnd groups those characters by asking ExtendsCluster, and ComposeClusters copies a
// text cluster by cluster, passing those with a mark through the platform's normalizer.
// CharactersToDraw works on characters alone and drops the ignorable ones.
static bool Within(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

char32_t CharacterAt(const wchar_t* text, int length, int i, int* units) {
    const char32_t high = text[i];
    *units = 1;
    // The bound is tested before the second unit is read, so a high surrogate at the end of the
    // text comes back alone, as one unit.
    if (IsHighSurrogate(high) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
        *units = 2;
        return FromSurrogates(high, text[i + 1]);
    }
    return high;
}

bool IsIgnorable(char32_t c) {
    return c == 0x034F || c == 0x061C || Within(c, 0x180B, 0x180F) || Within(c, 0x200B, 0x200F) ||
           Within(c, 0x202A, 0x202E) || Within(c, 0x2060, 0x206F) || Within(c, 0xFE00, 0xFE0F) || c == 0xFEFF ||
           Within(c, 0xE0000, 0xE0FFF);
}

static bool IsRegionalIndicator(char32_t c) { return Within(c, 0x1F1E6, 0x1F1FF); }

// Marks of the Basic Multilingual Plane as the platform types them; past it, the emoji
// modifiers, tags and variation selectors.
bool ExtendsCluster(char32_t c) {
    if (c > 0xFFFF) return Within(c, 0x1F3FB, 0x1F3FF) || Within(c, 0xE0020, 0xE007F) || Within(c, 0xE0100, 0xE01EF);
    if (Within(c, 0x0300, 0x036F) || Within(c, 0x20D0, 0x20FF) || Within(c, 0xFE00, 0xFE0F)) return true;
    if (IsSurrogate(c)) return false;
    const wchar_t unit = static_cast<wchar_t>(c);
    WORD type = 0;
    return GetStringTypeW(CT_CTYPE3, &unit, 1, &type) && (type & (C3_NONSPACING | C3_VOWELMARK));
}

// The character at start is taken whatever it is, even a mark, so the end lies past start and a
// loop over clusters moves on. start must be below length.
int ClusterEnd(const wchar_t* text, int length, int start) {
    int units = 0;
    const bool flag = IsRegionalIndicator(CharacterAt(text, length, start, &units));
    int end = start + units;
    bool paired = false;
    while (end < length) {
        const char32_t next = CharacterAt(text, length, end, &units);
        if (next == ZeroWidthJoiner) {
            end += units;
            if (end < length) CharacterAt(text, length, end, &units), end += units;  // the character joined
        } else if (ExtendsCluster(next) || (flag && !paired && IsRegionalIndicator(next))) {
            // Only a second indicator joins the first. Of four in a row (8 units), the call at 0
            // returns 4, and the next call begins the second flag there.
            paired = paired || IsRegionalIndicator(next);
            end += units;
        } else {
            break;
        }
    }
    return end;
}

int CharactersToDraw(const wchar_t* text, int length, char32_t* out) {
    int count = 0, units = 0;
    for (int i = 0; i < length; i += units) {
        const char32_t c = CharacterAt(text, length, i, &units);
        if (!IsIgnorable(c)) out[count++] = c;
    }
    return count;
}

// NormalizeString from normaliz.dll (on every Windows since Vista), loaded at the first
// cluster with a mark.
using NormalizeFunction = int(WINAPI*)(int form, const wchar_t* text, int length, wchar_t* out, int width);
constexpr int NormalizationComposed = 1;  // NormalizationC

static NormalizeFunction Normalizer() {
    static bool tried = false;
    static NormalizeFunction normalize = nullptr;
    if (!tried) {
        // Set before the load, so a library that fails to load is not tried again at each cluster.
        tried = true;
        if (HMODULE library = LoadSystemLibrary(L"normaliz.dll"))
            normalize = EntryPoint<NormalizeFunction>(library, "NormalizeString");
    }
    return normalize;
}

static bool HasMark(const wchar_t* text, int length) {
    int units = 0;
    // CharacterAt must run before the test of i, because it sets the step: with the order
    // reversed, units would still be 0 at i = 0 and the loop would not end.
    for (int i = 0; i < length; i += units)
        if (ExtendsCluster(CharacterAt(text, length, i, &units)) && i > 0) return true;
    return false;
}

int ComposeClusters(const wchar_t* text, int length, wchar_t* out, int width) {
    int written = 0;
    for (int start = 0; start < length && written < width;) {
        const int end = ClusterEnd(text, length, start), units = end - start;
        int composed = 0;
        if (units > 1 && HasMark(text + start, units) && Normalizer()) {
            wchar_t form[32];
            composed = Normalizer()(NormalizationComposed, text + start, units, form, 32);
            // A failed call gives zero or less. The form is taken only when it is no longer than
            // its source, so the output never outgrows the text: e with a separate U+0301 is 2
            // units and becomes 1, U+00E9.
            if (composed > 0 && composed <= units && written + composed <= width) {
                for (int i = 0; i < composed; ++i) out[written++] = form[i];
            } else {
                // Zero sends the cluster to the plain copy below.
                composed = 0;
            }
        }
        for (int i = start; !composed && i < end && written < width; ++i) out[written++] = text[i];
        start = end;
    }
    return written;
}

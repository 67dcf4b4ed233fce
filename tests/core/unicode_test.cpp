// Tests of the UTF-8 helpers: cuts on character boundaries and the conversions to UTF-16 and back.
#include "text.h"
#include "unicode.h"
#include <gtest/gtest.h>
#include <string>

namespace {

const char Euro[] = "\xe2\x82\xac";            // 3 bytes, 1 unit
const char Smile[] = "\xf0\x9f\x98\x80";       // 4 bytes, 2 units

// A cut never leaves part of a character, and the unit limit counts a pair as two.
TEST(Utf8PrefixTest, CutsFallOnCharacterBoundaries) {
    const std::string mixed = std::string("a") + Euro + Smile + "b";  // bytes 1, 3, 4, 1; units 1, 1, 2, 1
    const struct {
        size_t maxBytes, maxUnits, expected;
    } cases[] = {
        {0, AnyLength, 0}, {1, AnyLength, 1}, {2, AnyLength, 1}, {3, AnyLength, 1}, {4, AnyLength, 4},
        {7, AnyLength, 4}, {8, AnyLength, 8}, {9, AnyLength, 9}, {100, AnyLength, 9},
        {100, 1, 1},       {100, 2, 4},       {100, 3, 4},       {100, 4, 8},       {100, 5, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.maxBytes) + " bytes, " + std::to_string(c.maxUnits) + " units");
        EXPECT_EQ(Utf8Prefix(mixed.c_str(), c.maxBytes, c.maxUnits), c.expected);
    }
    EXPECT_EQ(Utf16Length(mixed.c_str()), 5u);
    EXPECT_EQ(Utf8Prefix("ab\xff" "c", 3), 3u) << "an invalid byte is a character of its own";

    char buffer[4];
    CopyText(buffer, (std::string("ab") + Euro).c_str(), sizeof buffer);
    EXPECT_STREQ(buffer, "ab") << "CopyText leaves out a character that does not fit whole";
}

TEST(Utf16ConversionTest, RoundTripsAndCutsBeforeAWholeCharacter) {
    const std::string text = std::string("Caf\xc3\xa9 ") + Euro + Smile + "\xd0\x96";
    char16_t wide[32];
    EXPECT_EQ(Utf8ToUtf16(text.c_str(), wide, 32), 9u);
    EXPECT_EQ(std::u16string(wide), u"Caf\u00e9 \u20ac\U0001F600\u0416");
    char back[64];
    EXPECT_EQ(Utf16ToUtf8(wide, back, sizeof back), text.size());
    EXPECT_EQ(std::string(back), text);

    // Room for the terminator and 6 units: the pair at units 7 and 8 must not be split.
    EXPECT_EQ(Utf8ToUtf16(text.c_str(), wide, 8), 6u);
    EXPECT_EQ(std::u16string(wide), u"Caf\u00e9 \u20ac");
    EXPECT_EQ(Utf16ToUtf8(u"a\u20ac", back, 4), 1u) << "three bytes do not fit in the three left";
    EXPECT_STREQ(back, "a");

    // What cannot be converted becomes U+FFFD.
    const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0};
    Utf16ToUtf8(lone, back, sizeof back);
    EXPECT_EQ(std::string(back), "x\xef\xbf\xbdy\xef\xbf\xbd");
    Utf8ToUtf16("x\xe2\x82", wide, 32);
    EXPECT_EQ(std::u16string(wide), u"x\ufffd\ufffd");
}

// Each form at the edges of what UTF-8 allows: the shortest forms of each length, the
// overlong forms just below them, the surrogates' range and the end of the code space.
TEST(ReadUtf8Test, TakesTheShortestFormsAndRefusesOverlongSurrogateAndTooLargeOnes) {
    const uint32_t Invalid = 0xFFFFFFFF;
    const struct {
        const char* bytes;
        uint32_t c;  // Invalid: refused, as U+FFFD of one byte
    } cases[] = {
        {"\x7f", 0x7F},
        {"\xc2\x80", 0x80},
        {"\xdf\xbf", 0x7FF},
        {"\xc0\x80", Invalid},                   // NUL in two bytes
        {"\xc1\xbf", Invalid},                   // U+007F in two bytes
        {"\xe0\x80\x80", Invalid},               // NUL in three bytes
        {"\xe0\x9f\xbf", Invalid},               // U+07FF in three bytes
        {"\xe0\xa0\x80", 0x800},
        {"\xed\x9f\xbf", 0xD7FF},
        {"\xed\xa0\x80", Invalid},               // U+D800, a surrogate
        {"\xed\xaf\xbf", Invalid},               // U+DBFF
        {"\xed\xb0\x80", Invalid},               // U+DC00
        {"\xed\xbf\xbf", Invalid},               // U+DFFF
        {"\xee\x80\x80", 0xE000},
        {"\xef\xbf\xbf", 0xFFFF},
        {"\xf0\x80\x80\x80", Invalid},           // NUL in four bytes
        {"\xf0\x8f\xbf\xbf", Invalid},           // U+FFFF in four bytes
        {"\xf0\x90\x80\x80", 0x10000},
        {"\xf4\x8f\xbf\xbf", 0x10FFFF},
        {"\xf4\x90\x80\x80", Invalid},           // U+110000
        {"\xf5\x80\x80\x80", Invalid},           // a lead byte past U+10FFFF
        {"\xf7\xbf\xbf\xbf", Invalid},           // U+1FFFFF
        {"\x80", Invalid},                        // a continuation byte alone
        {"\xe2\x82", Invalid},                    // cut short
        {"\xe2\x28\xa1", Invalid},                // a continuation that is none
    };
    for (const auto& c : cases) {
        const std::string bytes = c.bytes;
        SCOPED_TRACE(testing::PrintToString(bytes));
        size_t length = 0;
        bool valid = false;
        const uint32_t read = ReadUtf8(bytes.data(), bytes.size(), 0, &length, &valid);
        EXPECT_EQ(valid, c.c != Invalid);
        EXPECT_EQ(read, c.c != Invalid ? c.c : ReplacementCharacter);
        EXPECT_EQ(length, c.c != Invalid ? bytes.size() : 1u);
        EXPECT_EQ(IsValidUtf8(bytes.data(), bytes.size()), c.c != Invalid);
    }
}

// The surrogates' bounds: the first and last pairs stand for U+10000 and U+10FFFF, both ways;
// a half without its partner, or the halves in the wrong order, becomes U+FFFD.
TEST(Utf16ConversionTest, SurrogatePairsAtTheEdgesOfTheirRanges) {
    const struct {
        std::u16string wide;
        const char* utf8;
        bool roundTrip;  // the UTF-8 converts back to the same units
    } cases[] = {
        {{0xD800, 0xDC00}, "\xf0\x90\x80\x80", true},
        {{0xDBFF, 0xDFFF}, "\xf4\x8f\xbf\xbf", true},
        {{0xD7FF, 0xE000}, "\xed\x9f\xbf\xee\x80\x80", true},
        {{0xDBFF}, "\xef\xbf\xbd", false},
        {{0xDFFF, 0xDBFF}, "\xef\xbf\xbd\xef\xbf\xbd", false},
        {{0xDC00, u'a'}, "\xef\xbf\xbd" "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.utf8)));
        char utf8[16];
        Utf16ToUtf8(c.wide.c_str(), utf8, sizeof utf8);
        EXPECT_EQ(std::string(utf8), c.utf8);
        char16_t wide[8];
        Utf8ToUtf16(c.utf8, wide, 8);
        if (c.roundTrip) {
            EXPECT_EQ(std::u16string(wide), c.wide);
        }
    }
}

// The halves of a pair belong together: a half without its partner is found and dropped
// wherever it stands, a pair whole is kept, and positions in the text move with the units
// that stay.
TEST(HalfCharacterTest, AHalfWithoutItsPartnerIsFoundAndDropped) {
    const char16_t H = 0xD83D, L = 0xDE00;  // U+1F600 as a pair
    const struct {
        std::u16string text;
        std::string halves;  // for each unit: 'h' a half without its partner, '.' anything else
        size_t from, to;     // two positions in the text
        std::u16string kept;
        size_t keptFrom, keptTo;
    } cases[] = {
        {u"", "", 0, 0, u"", 0, 0},
        {u"ab", "..", 0, 2, u"ab", 0, 2},
        {{u'a', H, L, u'b'}, "....", 1, 3, {u'a', H, L, u'b'}, 1, 3},
        {{H, L, H, L}, "....", 4, 4, {H, L, H, L}, 4, 4},
        {{u'a', H}, ".h", 2, 2, u"a", 1, 1},
        {{H, u'a'}, "h.", 0, 2, u"a", 0, 1},
        {{L, u'a'}, "h.", 1, 1, u"a", 0, 0},
        {{u'a', L}, ".h", 1, 2, u"a", 1, 1},
        {{H, H, L}, "h..", 1, 3, {H, L}, 0, 2},
        {{H, L, L}, "..h", 2, 3, {H, L}, 2, 2},
        {{L, H}, "hh", 1, 2, u"", 0, 0},
        {{u'a', H, u'b', L, u'c'}, ".h.h.", 2, 4, u"abc", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.halves);
        std::string halves;
        for (size_t i = 0; i < c.text.size(); ++i) halves += IsHalfCharacter(c.text.data(), c.text.size(), i) ? 'h' : '.';
        EXPECT_EQ(halves, c.halves);
        std::u16string text = c.text;
        size_t from = c.from, to = c.to;
        const size_t length = DropHalfCharacters(&text[0], &from, &to);
        EXPECT_EQ(text.substr(0, length), c.kept);
        EXPECT_EQ(text[length], u'\0');
        EXPECT_EQ(from, c.keptFrom);
        EXPECT_EQ(to, c.keptTo);
    }
}

// Only a position between the halves of one pair splits it.
TEST(HalfCharacterTest, OnlyThePlaceBetweenTheHalvesOfAPairSplitsIt) {
    const char16_t text[] = {u'a', 0xD83D, 0xDE00, 0xDE00, 0xD83D, u'b', 0};
    const std::string splits = "..x....";  // for positions 0 to 6, the last the terminator's
    std::string found;
    for (size_t at = 0; at <= 6; ++at) found += SplitsPair(text, at) ? 'x' : '.';
    EXPECT_EQ(found, splits);
}

}  // namespace

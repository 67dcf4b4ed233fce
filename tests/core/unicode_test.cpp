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

}  // namespace

// Tests of the terminal clock's text pieces in-process: visible UTF-8 names, JSON strings, templates, ISO instants.
#include "cli_template.h"
#include "cli_text.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// The one character that a UTF-8 text holds, or -1 when it is not exactly one well-formed character.
long SingleCharacter(const std::string& s) {
    const unsigned char b0 = static_cast<unsigned char>(s[0]);
    if (s.size() == 1 && b0 < 0x80) return b0;
    if (s.size() == 2 && (b0 & 0xE0) == 0xC0 && (s[1] & 0xC0) == 0x80) return (b0 & 0x1F) << 6 | (s[1] & 0x3F);
    if (s.size() == 3 && (b0 & 0xF0) == 0xE0 && (s[1] & 0xC0) == 0x80 && (s[2] & 0xC0) == 0x80)
        return (b0 & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F);
    return -1;
}

TEST(VisibleTextTest, EveryByteIsAVisibleEscapeOrOneCharacterThatIsNoControl) {
    const std::string undefined = "\x81\x8d\x8f\x90\x9d";
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char bytes[2] = {static_cast<char>(b), '\0'};
        const std::string shown = VisibleText(bytes);
        const bool escaped = b < 0x20 || b == 0x7F || undefined.find(static_cast<char>(b)) != std::string::npos;
        if (escaped) {
            char expected[5];
            std::snprintf(expected, sizeof expected, "\\x%02x", b);
            EXPECT_EQ(shown, expected);
            continue;
        }
        const long c = SingleCharacter(shown);
        ASSERT_GE(c, 0x20) << "a well-formed character that is no C0 control";
        EXPECT_FALSE(c >= 0x7F && c < 0xA0) << "no DEL and no C1 control";
        if (b < 0x80 || b >= 0xA0) {
            EXPECT_EQ(c, b) << "ASCII and Latin-1 bytes are their own characters";
        }
    }
    // Windows-1252's own characters in 0x80 to 0x9F, first, middle and last.
    EXPECT_EQ(VisibleText("\x80\x85\x9f"), "\xe2\x82\xac\xe2\x80\xa6\xc5\xb8");
    EXPECT_EQ(VisibleText("a\x1b]0;t\x07" "b\tc\\"), "a\\x1b]0;t\\x07b\\x09c\\");
    EXPECT_EQ(Utf8Length(VisibleText("\x80\xe9x")), 3u);
}

TEST(JsonStringTest, QuotesBackslashesAndControlsAreEscaped) {
    const struct {
        const char* text;
        const char* json;
    } cases[] = {
        {"", "\"\""},
        {"plain \xe2\x82\xac", "\"plain \xe2\x82\xac\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"line\nnext", "\"line\\nnext\""},
        {"\x1b\x01\x7f", "\"\\u001b\\u0001\\u007f\""},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(CutToColumnsTest, TheCutFitsTheColumnsAndNeverSplitsACharacter) {
    const struct {
        const char* text;
        size_t columns;
        const char* cut;
    } cases[] = {
        {"Launch 0/00:00:00", 6, "Launch"},
        {"short", 29, "short"},
        {"exact", 5, "exact"},
        {"any", 0, ""},
        {"\xc3\xa9t\xc3\xa9", 2, "\xc3\xa9t"},                  // é is one column of two bytes
        {"\xe6\x97\xa5\xe6\x9c\xac", 3, "\xe6\x97\xa5"},          // 日本: two columns each
        {"a\xe6\x97\xa5", 2, "a"},                              // no half of a wide character
        {"e\xcc\x81x", 1, "e\xcc\x81"},                          // the combining accent stays on its e
        {"\xf0\x9f\x8e\x89!", 2, "\xf0\x9f\x8e\x89"},              // an emoji outside the 16-bit range
        {"\xe2\x82\xac\xe2\x82\xac", 1, "\xe2\x82\xac"},
    };
    for (const auto& c : cases) EXPECT_EQ(CutToColumns(c.text, c.columns), c.cut) << c.text << " in " << c.columns;
}

TEST(TmuxEscapedTest, HashRunsAreDoubledBeforeABracketAndQuadrupledElsewhere) {
    const struct {
        const char* text;
        char next;
        const char* escaped;
    } cases[] = {
        {"plain", '\0', "plain"},
        {"#[fg=red]R", '\0', "##[fg=red]R"},
        {"##[x]", '\0', "####[x]"},
        {"#{host}", '\0', "####{host}"},
        {"C# ## #", '\0', "C#### ######## ####"},
        {"ends in #", '[', "ends in ##"},  // the template's own text goes on with a [
        {"ends in #", ' ', "ends in ####"},
    };
    for (const auto& c : cases) EXPECT_EQ(TmuxEscaped(c.text, c.next), c.escaped) << c.text;
}

TEST(TemplateTest, FieldsAreFilledAndBadTemplatesAreRefused) {
    FaceFields f{"Launch", " Launch -1/02:03:04  ", "(GMT) Monrovia", true, 1, 2, 3, 4, 86400};
    const struct {
        const char* text;
        const char* out;  // null: refused
    } cases[] = {
        {"{name}:{days}d {hours}h{minutes}m{seconds}s", "Launch:1d 02h03m04s"},
        {"[{face}]", "[ Launch -1/02:03:04  ]"},
        {"{sign}{total} {instant} {zone}", "--93784 1970-01-02T00:00:00Z (GMT) Monrovia"},
        {"{{name}} }}{{", "{name} }{"},
        {"", ""},
        {"{nope}", nullptr},
        {"{}", nullptr},
        {"{name", nullptr},
        {"a}b", nullptr},
        {"{na{me}", nullptr},
        {"{Name}", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FormatTemplate parts;
        std::string error;
        const bool ok = ParseTemplate(c.text, &parts, &error);
        EXPECT_EQ(ok, c.out != nullptr) << error;
        if (ok) EXPECT_EQ(RenderTemplate(parts, f), c.out);
        else EXPECT_FALSE(error.empty());
    }
    f.Future = false;
    EXPECT_EQ(TotalSeconds(f), 93784);
}

TEST(IsoUtcTest, InstantsAcrossTheCalendar) {
    const struct {
        int64_t instant;
        const char* text;
    } cases[] = {
        {0, "1970-01-01T00:00:00Z"},
        {-1, "1969-12-31T23:59:59Z"},
        {946702800, "2000-01-01T05:00:00Z"},
        {951782400, "2000-02-29T00:00:00Z"},
        {INT32_MAX, "2038-01-19T03:14:07Z"},
        {INT32_MIN, "1901-12-13T20:45:52Z"},
        {253402300799, "9999-12-31T23:59:59Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(IsoUtc(c.instant), c.text) << c.instant;
    // Every day from 1901 to 2039 comes after the one before and keeps its date to its last second.
    for (int64_t day = -24856; day < 24856; ++day) {
        const std::string today = IsoUtc(day * 86400), tomorrow = IsoUtc((day + 1) * 86400);
        ASSERT_LT(today, tomorrow);
        ASSERT_EQ(IsoUtc(day * 86400 + 86399).substr(0, 10), today.substr(0, 10));
    }
}

}  // namespace

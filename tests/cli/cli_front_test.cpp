// Tests of the terminal clock's text pieces in-process: visible UTF-8 names, JSON strings, templates, ISO instants.
#include "cli_arguments.h"
#include "cli_template.h"
#include "cli_text.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The Microsoft C runtime's splitting of a command line, its documented examples among the
// cases; in UTF-8, characters outside any ANSI code page included.
TEST(SplitCommandLineTest, QuotesBackslashesBlanksAndEveryScript) {
    using Words = std::vector<std::string>;
    const struct {
        std::u16string line;
        Words words;
    } cases[] = {
        {u"t.exe", {"t.exe"}},
        {u"", {""}},
        {u"t.exe a b c", {"t.exe", "a", "b", "c"}},
        {u"t.exe  \t a\t\tb  ", {"t.exe", "a", "b"}},
        {u"t.exe \"a b c\" d e", {"t.exe", "a b c", "d", "e"}},
        {u"t.exe \"ab\\\"c\" \"\\\\\" d", {"t.exe", "ab\"c", "\\", "d"}},
        {u"t.exe a\\\\\\b d\"e f\"g h", {"t.exe", "a\\\\\\b", "de fg", "h"}},
        {u"t.exe a\\\\\\\"b c d", {"t.exe", "a\\\"b", "c", "d"}},
        {u"t.exe a\\\\\\\\\"b c\" d e", {"t.exe", "a\\\\b c", "d", "e"}},
        {u"t.exe a\"b\"\" c d", {"t.exe", "ab\" c d"}},  // a doubled quote within quotes
        {u"t.exe x \"\" y", {"t.exe", "x", "", "y"}},
        {u"t.exe a\\", {"t.exe", "a\\"}},
        {u"t.exe \"a\\\\\"", {"t.exe", "a\\"}},
        {u"t.exe \"open", {"t.exe", "open"}},
        // The program's name: to the first blank outside quotes, its quotes dropped, no escapes.
        {u"\"C:\\Program Files\\t.exe\" --list", {"C:\\Program Files\\t.exe", "--list"}},
        {u"\"C:\\dir\\\"rest x", {"C:\\dir\\rest", "x"}},
        {u"C:\\a\\t\" \"b.exe x", {"C:\\a\\t b.exe", "x"}},
        {u"t.exe \"\u0416\u0443\u043a \u6771\u4eac\\\u0441\u043f\u0438\u0441\u043e\u043a.ini\" --list",
         {"t.exe", "\u0416\u0443\u043a \u6771\u4eac\\\u0441\u043f\u0438\u0441\u043e\u043a.ini", "--list"}},
        {u"t.exe --format \"\u041e\u0441\u0442\u0430\u043b\u043e\u0441\u044c {days} \u0434\u043d.\"",
         {"t.exe", "--format", "\u041e\u0441\u0442\u0430\u043b\u043e\u0441\u044c {days} \u0434\u043d."}},
        {u"t.exe \U0001F600 \xD800x", {"t.exe", "\U0001F600", "\uFFFDx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_EQ(SplitCommandLine(c.line), c.words);
    }
}

// Every lone byte and every control character: controls and bytes that are no UTF-8 are
// shown as escapes of their value, and every other character stays as it is.
TEST(VisibleTextTest, ControlsAndStrayBytesAreEscapesAndEveryOtherCharacterStays) {
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char bytes[2] = {static_cast<char>(b), '\0'};
        char escape[5];
        std::snprintf(escape, sizeof escape, "\\x%02x", b);
        const bool printable = b >= 0x20 && b < 0x7F;
        EXPECT_EQ(VisibleText(bytes), printable ? std::string(bytes) : std::string(escape));
    }
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"\xc2\x80\xc2\x81\xc2\x9f", "\\x80\\x81\\x9f"},  // C1 controls, where 1252's unassigned bytes land
        {"\xe2\x82\xac\xc3\xa9\xc2\xa0", "\xe2\x82\xac\xc3\xa9\xc2\xa0"},
        {"\xd0\x96\xe6\x9d\xb1\xf0\x9f\x98\x80" "e\xcc\x81", "\xd0\x96\xe6\x9d\xb1\xf0\x9f\x98\x80" "e\xcc\x81"},
        {"a\x1b]0;t\x07" "b\tc\\", "a\\x1b]0;t\\x07b\\x09c\\"},
        {"cut \xe6\x9d", "cut \\xe6\\x9d"},  // a character cut short
    };
    for (const auto& c : cases) EXPECT_EQ(VisibleText(c.text), c.shown) << c.text;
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
        {"\xc2\x85|\xe2\x80\xa8|\xe2\x80\xa9", "\"\\u0085|\\u2028|\\u2029\""},
        {"\xd0\x96\xe6\x9d\xb1\xf0\x9f\x98\x80", "\"\xd0\x96\xe6\x9d\xb1\xf0\x9f\x98\x80\""},
        {"bad \xff\xe6\x9d", "\"bad \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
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

// A field's last # run and the # run that the text after it starts with are one run to tmux.
TEST(TemplateTest, TmuxEscapesSeeTheHashRunsOfTheTextsAfterAField) {
    FaceFields f{"C#", " C# 1/02:03:04  ", "(GMT) Monrovia", false, 1, 2, 3, 4, 86400};
    const struct {
        const char* text;
        const char* out;
    } cases[] = {
        {"{name}#[fg=red]X", "C###[fg=red]X"},
        {"{name}##[x]", "C####[x]"},
        {"{name}{sign}#[fg=red]X", "C###[fg=red]X"},  // an empty field between them
        {"{name}## x", "C###### x"},
        {"{name}#{{host}}", "C#####{host}"},
        {"{name}", "C####"},
    };
    for (const auto& c : cases) {
        FormatTemplate parts;
        std::string error;
        ASSERT_TRUE(ParseTemplate(c.text, &parts, &error)) << error;
        EXPECT_EQ(RenderTemplate(parts, f, TmuxEscaped), c.out) << c.text;
    }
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

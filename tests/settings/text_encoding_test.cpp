// Tests of the settings file's encodings: detection, every encoding with names in many scripts, lossy files, the ANSI to UTF-16 rewrite.
//
// The expected bytes come from glibc's iconv, not from the code under test.
#include "settings_fixture.h"
#include "store/store_platform.h"
#include "text_encoding.h"
#include <iconv.h>

namespace {

const char Cyrillic[] = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82";            // Привет
const char Greek[] = "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1";                        // Ωμέγα
const char Cjk[] = "\xe6\x9d\xb1\xe4\xba\xac\xe3\x82\xbf\xe3\x83\xaf\xe3\x83\xbc";      // 東京タワー
const char Astral[] = "\xf0\x9d\x84\x9e clef \xf0\x9f\x98\x80";                          // 𝄞 clef 😀
const char Combining[] = "e\xcc\x81t\xc3\xa9 n\xcc\x83";                                 // e + U+0301, n + U+0303
const char CafeEuro[] = "Caf\xc3\xa9 \xe2\x82\xac";                                     // Café €

// The text (UTF-8 unless `from` says otherwise) in iconv's encoding `to`.
std::string Iconv(const std::string& utf8, const char* to, const char* from = "UTF-8") {
    const iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << to;
    std::string out(utf8.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = &out[0];
    size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &o, &outLeft), static_cast<size_t>(-1)) << to;
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// The bytes of a file in an encoding, its mark included.
std::string FileBytes(const std::string& utf8, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Ansi: return Iconv(utf8, "WINDOWS-1252");
    case TextEncoding::Utf8: return utf8;
    case TextEncoding::Utf8WithMark: return "\xEF\xBB\xBF" + utf8;
    case TextEncoding::Utf16Le: return "\xFF\xFE" + Iconv(utf8, "UTF-16LE");
    case TextEncoding::Utf16Be: return "\xFE\xFF" + Iconv(utf8, "UTF-16BE");
    case TextEncoding::Utf16LeUnmarked: return Iconv(utf8, "UTF-16LE");
    case TextEncoding::Utf16BeUnmarked: return Iconv(utf8, "UTF-16BE");
    }
    return "";
}

const char* NameOf(TextEncoding e) {
    switch (e) {
    case TextEncoding::Ansi: return "ANSI";
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf8WithMark: return "UTF-8 with mark";
    case TextEncoding::Utf16Le: return "UTF-16LE";
    case TextEncoding::Utf16Be: return "UTF-16BE";
    case TextEncoding::Utf16LeUnmarked: return "UTF-16LE without a mark";
    case TextEncoding::Utf16BeUnmarked: return "UTF-16BE without a mark";
    }
    return "?";
}

// A file of two events and a comment, in which a save changes only Event0's Name.
std::string TwoEvents(const std::string& name0) {
    return "; kept as it is: \xc3\xa9\r\n[Event0]\r\nName=" + name0 +
           "\r\nMonth=Jan\r\n[Event1]\r\nName=B\xc3\xa9la\r\nMonth=Feb\r\n";
}

class EncodingTest : public SettingsTest {};

// A settings file whose first line is a comment past U+00FF, and one whose values all are.
const std::string CyrillicFirstLine =
    "; \xd0\x9d\xd0\xb0\xd1\x81\xd1\x82\xd1\x80\xd0\xbe\xd0\xb9\xd0\xba\xd0\xb8\r\n[Event0]\r\nName=Y2k\r\nMonth=Jan\r\n";
const std::string CyrillicNames = "[Event0]\r\nName=\xd0\x9d\xd0\xb0\xd1\x81\xd1\x82\xd1\x80\xd0\xbe\xd0\xb9\xd0\xba\xd0\xb8"
                                  "\xd0\x9d\xd0\xb0\xd1\x81\xd1\x82\xd1\x80\xd0\xbe\xd0\xb9\xd0\xba\xd0\xb8\r\n";

TEST_F(EncodingTest, TheEncodingIsFoundFromTheMarkOrTheBytes) {
    const struct {
        const char* what;
        std::string bytes;
        TextEncoding expected;
    } cases[] = {
        {"empty", "", TextEncoding::Ansi},
        {"ASCII", "[s]\r\nk=v\r\n", TextEncoding::Ansi},
        {"Windows-1252", "k=Caf\xe9", TextEncoding::Ansi},
        {"a lone UTF-8 lead byte at the end", "k=\xd0", TextEncoding::Ansi},
        {"an overlong UTF-8 form", "k=\xc0\xaf", TextEncoding::Ansi},
        {"valid UTF-8", "k=\xd0\x96", TextEncoding::Utf8},
        {"UTF-8 mark", "\xEF\xBB\xBFk=v", TextEncoding::Utf8WithMark},
        {"UTF-16LE mark", "\xFF\xFEk\0", TextEncoding::Utf16Le},
        {"UTF-16BE mark", "\xFE\xFF\0k", TextEncoding::Utf16Be},
        {"UTF-16LE mark alone", "\xFF\xFE", TextEncoding::Utf16Le},
        {"UTF-16LE without a mark", std::string("[\0s\0]\0\r\0\n\0", 10), TextEncoding::Utf16LeUnmarked},
        {"UTF-16BE without a mark", std::string("\0[\0s\0]", 6), TextEncoding::Utf16BeUnmarked},
        {"NUL bytes in ASCII", std::string("k=\0\0v\0", 6), TextEncoding::Ansi},
        {"NUL bytes alone", std::string(8, '\0'), TextEncoding::Ansi},
        {"an odd length, refused as UTF-16", std::string("[\0s\0]", 5), TextEncoding::Utf16LeUnmarked},
        {"Latin-1 in UTF-16LE", std::string("\xe9\0k\0", 4), TextEncoding::Utf16LeUnmarked},
        {"a NUL unit", std::string("k\0\0\0", 4), TextEncoding::Ansi},
        {"UTF-16LE whose first line is Cyrillic", Iconv(CyrillicFirstLine, "UTF-16LE"), TextEncoding::Utf16LeUnmarked},
        {"UTF-16BE whose first line is Cyrillic", Iconv(CyrillicFirstLine, "UTF-16BE"), TextEncoding::Utf16BeUnmarked},
        {"UTF-16LE all Cyrillic but its keys", Iconv(CyrillicNames, "UTF-16LE"), TextEncoding::Utf16LeUnmarked},
        {"UTF-8 Cyrillic", CyrillicFirstLine, TextEncoding::Utf8},
    };
    for (const auto& c : cases) EXPECT_EQ(DetectEncoding(c.bytes), c.expected) << c.what;
}

// Each encoding with each name: the saved file is the whole expected text in the file's
// encoding (so the lines the save did not change kept their bytes), and reads back the name.
// An ANSI file that receives a name outside Windows-1252 becomes UTF-16LE with a mark.
TEST_F(EncodingTest, EveryEncodingKeepsItselfAndEveryNameThroughSaveAndLoad) {
    const TextEncoding encodings[] = {TextEncoding::Ansi,    TextEncoding::Utf8,    TextEncoding::Utf8WithMark,
                                      TextEncoding::Utf16Le, TextEncoding::Utf16Be, TextEncoding::Utf16LeUnmarked,
                                      TextEncoding::Utf16BeUnmarked};
    const struct {
        const char* name;
        bool inWindows1252;
    } names[] = {{Cyrillic, false}, {Greek, false}, {Cjk, false}, {Astral, false}, {Combining, false},
                 {CafeEuro, true}};
    for (const TextEncoding encoding : encodings) {
        for (const auto& n : names) {
            SCOPED_TRACE(std::string(NameOf(encoding)) + ", " + n.name);
            const std::string before = TwoEvents("Old \xc3\xa9");
            Write(FileBytes(before, encoding));
            ProfileFile profile;
            ASSERT_TRUE(ProfileLoad(File.c_str(), &profile));
            EXPECT_EQ(profile.Encoding, encoding);
            EXPECT_EQ(Value("Event1", "Name"), "B\xc3\xa9la");
            ProfileSetString(&profile, "Event0", "Name", n.name);
            ASSERT_TRUE(ProfileSave(profile));
            const bool rewritten = encoding == TextEncoding::Ansi && !n.inWindows1252;
            const TextEncoding after = rewritten ? TextEncoding::Utf16Le : encoding;
            EXPECT_TRUE(Read() == FileBytes(TwoEvents(n.name), after));
            EXPECT_EQ(Value("Event0", "Name"), n.name);
            EXPECT_EQ(Value("Event1", "Name"), "B\xc3\xa9la");
        }
    }
}

// A file that does not decode without loss reads with U+FFFD in place, says why, and no
// save or write touches it.
TEST_F(EncodingTest, AFileThatDoesNotDecodeWithoutLossIsReadButNeverWritten) {
    const std::string le = "\xFF\xFE" + Iconv("[s]\r\nk=a", "UTF-16LE");
    const std::string be = "\xFE\xFF" + Iconv("[s]\r\nk=a", "UTF-16BE");
    const struct {
        const char* what;
        std::string bytes;
        const char* value;  // k in section s, as read
    } cases[] = {
        {"odd UTF-16LE length", le + "b", "a\xef\xbf\xbd"},
        {"UTF-16LE high surrogate alone", le + std::string("\x3d\xd8", 2), "a\xef\xbf\xbd"},
        {"UTF-16LE low surrogate alone", le + std::string("\x00\xdc" "b\0", 4), "a\xef\xbf\xbd" "b"},
        {"UTF-16BE surrogates reversed", be + std::string("\xdc\x00\xd8\x3d", 4), "a\xef\xbf\xbd\xef\xbf\xbd"},
        {"invalid UTF-8 behind a UTF-8 mark", "\xEF\xBB\xBF[s]\r\nk=a\xe9", "a\xef\xbf\xbd"},
        {"zero bytes as UTF-16 has them, in no byte order", "[s]\r\nk=a\r\n" + std::string(8, '\0'), "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.bytes);
        ProfileFile profile;
        EXPECT_FALSE(ProfileLoad(File.c_str(), &profile));
        EXPECT_FALSE(profile.Problem.empty());
        char value[32];
        ProfileGetString(profile, "s", "k", "", value, sizeof value);
        EXPECT_STREQ(value, c.value);
        ProfileSetString(&profile, "s", "k", "w");
        EXPECT_FALSE(ProfileSave(profile));
        EXPECT_FALSE(ProfileWriteString("s", "k", "w", File.c_str()));
        EXPECT_TRUE(Read() == c.bytes);
        EXPECT_TRUE(Temporaries(Folder).empty());
    }
}

// Unmarked UTF-16 whose first line is Cyrillic is read as UTF-16 and saved as UTF-16: its
// events are there, and the key a save adds is in the same encoding as the rest.
TEST_F(EncodingTest, UnmarkedUtf16WithAForeignFirstLineStaysUtf16) {
    for (const char* order : {"UTF-16LE", "UTF-16BE"}) {
        SCOPED_TRACE(order);
        Write(Iconv(CyrillicFirstLine, order));
        EXPECT_NE(LoadSettings().Usable, 0);
        EXPECT_STREQ(EventList[0].Name, "Y2k");
        ASSERT_NE(SaveKey("Choice", "Slow", "1"), 0);
        EXPECT_EQ(Iconv(Read(), "UTF-8", order), CyrillicFirstLine + "[Choice]\r\nPos=0, 0\r\nSlow=1\r\n");
    }
}

// The clock started on such a file shows what it could read, is told why, and saves nothing.
TEST_F(EncodingTest, TheSettingsOfALossyFileApplyButAreUnusable) {
    const std::string bytes = "\xFF\xFE" + Iconv(Events(2) + "[Choice]\r\nPos=5, 6\r\nEvent=1\r\n", "UTF-16LE") + "x";
    Write(bytes);
    const LoadedSettings loaded = LoadSettings();
    EXPECT_EQ(loaded.Usable, 0);
    EXPECT_NE(loaded.Problem.find("UTF-16"), std::string::npos) << loaded.Problem;
    EXPECT_STREQ(EventList[1].Name, "E1");
    EXPECT_EQ(loaded.Pos.x, 5);
    SettingsUsable = 0;
    SaveNoborder(1);
    EXPECT_TRUE(Read() == bytes);

    Write(Events(1));
    const LoadedSettings again = LoadSettings();
    EXPECT_EQ(again.Usable, 1);
    EXPECT_EQ(again.Problem, "");
}

// The rewrite to UTF-16LE happens once: later saves, which work on the same profile, keep
// writing UTF-16LE even when every name fits the code page again.
TEST_F(EncodingTest, AnAnsiFileRewrittenAsUtf16StaysUtf16) {
    Write(Events(2));
    SettingsUsable = LoadSettings().Usable;
    ASSERT_EQ(SettingsUsable, 1);
    CopyName(EventList[0].Name, Cyrillic);
    ASSERT_EQ(SaveEventList(), 1);
    EXPECT_EQ(Read().substr(0, 2), "\xFF\xFE");
    CopyName(EventList[0].Name, "Plain");
    ASSERT_EQ(SaveEventList(), 1);
    SaveCurrentEvent(1);
    EXPECT_EQ(Read().substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(Value("Event0", "Name"), "Plain");
    EXPECT_EQ(Value("Event1", "Name"), "E1");
}

// "Café €" in an ANSI file stays Windows-1252: a start and a step change only Pos and Event.
TEST_F(EncodingTest, AnAnsiFileStepsAndClosesWithOnlyEventAndPosChanged) {
    const std::string before = "; Caf\xe9 \x80 notes\r\n[Choice]\r\nPos=3, 4\r\nEvent=0\r\n[Event0]\r\nName=Caf\xe9 \x80\r\n"
                               "Month=Jan\r\nDay=01\r\nYear=2000\r\n[Event1]\r\nName=Second \xe9\r\nMonth=Feb\r\n";
    Write(before);
    SettingsUsable = LoadSettings().Usable;
    ASSERT_EQ(SettingsUsable, 1);
    EXPECT_STREQ(EventList[0].Name, CafeEuro);
    SaveCurrentEvent(1);
    SavePosition({70, 80});
    std::string after = before;
    after.replace(after.find("Pos=3, 4"), 8, "Pos=70, 80");
    after.replace(after.find("Event=0"), 7, "Event=1");
    EXPECT_TRUE(Read() == after);
}

// Windows-1252 as Win32 reads it: every byte is a character (the five unassigned ones the C1
// controls of their value), and each encodes back to its byte; a character outside the page
// has no byte, not even a look-alike.
TEST(AnsiCodePageTest, EveryByteOfWindows1252IsOneCharacterAndEncodesBack) {
    const std::string unassigned = "\x81\x8d\x8f\x90\x9d";
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        std::string utf8, back;
        ASSERT_TRUE(DecodeAnsi(byte, &utf8));
        const bool c1 = unassigned.find(byte) != std::string::npos;
        const std::string expected = c1 ? "\xc2" + byte : Iconv(byte, "UTF-8", "WINDOWS-1252");
        EXPECT_EQ(utf8, expected);
        ASSERT_TRUE(EncodeAnsi(utf8, &back));
        EXPECT_EQ(back, byte);
    }
    std::string bytes;
    EXPECT_FALSE(EncodeAnsi("\xce\xa9", &bytes));  // Omega, which a best fit would make "O"
    EXPECT_FALSE(EncodeAnsi("\xc2\xb5\xce\xbc", &bytes));
}

// A named code page replaces Windows-1252 for reads and writes alike.
TEST(AnsiCodePageTest, ANamedCodePageIsUsedBothWays) {
    EXPECT_FALSE(SelectAnsiCodePage("NO-SUCH-PAGE"));
    ASSERT_TRUE(SelectAnsiCodePage("CP1251"));
    std::string utf8, bytes;
    EXPECT_TRUE(DecodeAnsi("\xc6\xf3\xea", &utf8));
    EXPECT_EQ(utf8, "\xd0\x96\xd1\x83\xd0\xba");  // Жук
    EXPECT_TRUE(EncodeAnsi(utf8, &bytes));
    EXPECT_EQ(bytes, "\xc6\xf3\xea");
    utf8.clear();
    EXPECT_FALSE(DecodeAnsi("a\x98", &utf8));  // a byte CP1251 leaves unassigned
    EXPECT_EQ(utf8, "a\xef\xbf\xbd");
    EXPECT_FALSE(EncodeAnsi("\xc3\xa9", &bytes));
    ASSERT_TRUE(SelectAnsiCodePage("WINDOWS-1252"));
}

// A name counts UTF-16 units: 50 of them at most, and a character is never cut in two.
TEST_F(EncodingTest, NamesLoadAsTheirFirstFiftyUnitsOnACharacterBoundary) {
    auto repeat = [](const char* s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    const struct {
        const char* what;
        std::string name, loaded;
    } cases[] = {
        {"60 Cyrillic letters", repeat("\xd0\x96", 60), repeat("\xd0\x96", 50)},
        {"60 CJK characters", repeat("\xe6\x9d\xb1", 60), repeat("\xe6\x9d\xb1", 50)},
        {"26 characters outside the BMP", repeat("\xf0\x9f\x98\x80", 26), repeat("\xf0\x9f\x98\x80", 25)},
        {"49 units, then a pair", repeat("a", 49) + "\xf0\x9f\x98\x80", repeat("a", 49)},
        {"a combining mark is a unit", repeat("e\xcc\x81", 26), repeat("e\xcc\x81", 25)},
        {"exactly 50 units", repeat("\xe2\x82\xac", 50), repeat("\xe2\x82\xac", 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write("\xEF\xBB\xBF[Event0]\r\nName=" + c.name + "\r\n");
        ASSERT_EQ(LoadSettings().Usable, 1);
        EXPECT_EQ(std::string(EventList[0].Name), c.loaded);
    }
}

}  // namespace

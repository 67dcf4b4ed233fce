// Differential tests of the INI component against KERNEL32's own profile functions, on the same files.
//
// KERNEL32 is asked through its wide functions, with every name and value converted between
// UTF-8 and UTF-16, so that both sides speak Unicode whatever the file's encoding.
// Every case file (the shared table's and the extra ones here) is written to a temporary
// folder, and every read is made by both readers. Where they differ, the difference must be
// listed below with its reason, and a listed difference that no longer shows fails too, so
// the lists stay exact. Writes are checked the other way: what one side writes, the other
// must read back as the writer itself does.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "ini_cases.h"
#include "profile.h"

namespace {

constexpr char Fallback[] = "<fallback>";
constexpr size_t Big = 4096;  // above every value of the case files but the long ones
constexpr int32_t IntFallback = -77;

// Any text as a C-like literal, so that a failure shows blanks, line ends and high bytes.
std::string Shown(const std::string& text) {
    std::string shown = "\"";
    for (const unsigned char c : text) {
        if (c == '\r') shown += "\\r";
        else if (c == '\n') shown += "\\n";
        else if (c == '\t') shown += "\\t";
        else if (c == '"' || c == '\\') shown += std::string("\\") + static_cast<char>(c);
        else if (c >= 0x20 && c < 0x7f) shown += static_cast<char>(c);
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    if (shown.size() > 120) shown = shown.substr(0, 100) + "...(" + std::to_string(text.size()) + " bytes)";
    return shown + "\"";
}

std::string Utf16Le(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
}

std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], n, nullptr, nullptr);
    return utf8;
}

// A text as a wide argument that stays alive for the call; null stays null.
struct WideArg {
    std::wstring Text;
    bool Null;
    explicit WideArg(const char* utf8) : Text(utf8 ? Wide(utf8) : std::wstring()), Null(!utf8) {}
    const wchar_t* get() const { return Null ? nullptr : Text.c_str(); }
};

// The case files of this test only: the conventions where readers are most likely to part.
struct ExtraFile {
    const char* Name;
    std::string Bytes;
};

std::string Digits(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}

const std::string LongSection(3000, 'S'), LongKey(3000, 'K'), LongValue(70000, 'V');

const std::vector<ExtraFile>& ExtraFiles() {
    static const std::vector<ExtraFile> files = {
        {"long_value", "[s]\r\nk=" + Digits(300) + "\r\nq=\"abcdefgh\"\r\n"},
        {"inner_blanks", "[s]\r\nmy  key = a  b \r\n"},
        {"inner_quotes", "[s]\r\nsay=say \"hi\" now\r\nsplit=\"a\"b\"\r\nsingles='it''s'\r\n"
                         "commented=\"a\" ; c\r\nmixed='a\"\r\n"},
        {"section_blanks", "[ Choice ]\r\nk=1\r\n[Event 0]\r\nk=2\r\n[\ttwo  blanks\t]\r\nk=3\r\n"},
        {"bracket_text", "[a]b\r\nk=1\r\n[c]d]e\r\nk=2\r\n[x=y]\r\nk=3\r\n"},
        {"empty_section_name", "[]\r\nk=1\r\n[ ]\r\nk=2\r\nj=3\r\n"},
        {"empty_key", "[s]\r\n=value\r\n  =  spaced\r\nk=v\r\n"},
        {"tabs", "[s]\r\n\tk\t=\tv\tw\t\r\nvf=\v\fv\f\v\r\n[\tt\t]\r\nk=2\r\n"},
        {"key_line_first", "k=orphan\r\n[s]\r\nj=1\r\n"},
        {"bare_name", "[s]\r\nk\r\nk=v\r\n"},
        {"empty_first_copy", "[s]\r\nk=\r\nk=2\r\n"},
        {"comment_then_key", "[s]\r\n;k=hidden\r\nk=shown\r\n# j=x\r\n"},
        {"cr_only", "[s]\rk=v\rj=2\r"},
        {"inner_cr", "[s]\r\nk=a\rb\r\nj=1\r\n"},
        {"long_lines", "[" + LongSection + "]\r\n" + LongKey + "=" + LongValue + "\r\nk=after\r\n"},
        {"ctrl_z_at_end", "[s]\r\nk=v\r\nlast=end\x1A"},
        {"ctrl_z_line", "[s]\r\nk=v\r\n\x1A"},
        {"nbsp", "[s]\r\nk=\xA0v\xA0\r\n"},
        {"utf16", Utf16Le("[s]\r\nk=v\r\n")},
        {"bom_non_ascii", "\xEF\xBB\xBF[s]\r\nk=Caf\xC3\xA9\r\n"},
        {"non_ascii_names", "[Caf\xC9]\r\nK\xC9Y=v\r\n"},
        {"fallbacks", "[s]\r\nk=v\r\n"},
    };
    return files;
}

// Names that are never written, so that their reads meet a missing file or folder.
constexpr const char* MissingFiles[] = {"missing_file", "no_such_folder\\missing"};

struct Read {
    std::string File, Section, Key;
    size_t Size = Big;
    const char* FallbackText = Fallback;  // null: no fallback at all
};

std::vector<Read> ExtraReads() {
    std::vector<Read> reads;
    for (size_t size : {1, 2, 4, 51, 300, 301, 302}) reads.push_back({"long_value", "s", "k", size});
    for (size_t size : {1, 2, 4, 8, 9, 10, 11}) reads.push_back({"long_value", "s", "q", size});
    for (size_t size : {1, 2, 4}) reads.push_back({"long_value", "s", "none", size});
    for (const char* key : {"my  key", "my key", " my  key\t"}) reads.push_back({"inner_blanks", "s", key});
    for (const char* key : {"say", "split", "singles", "commented", "mixed"}) reads.push_back({"inner_quotes", "s", key});
    for (const char* section : {"Choice", " Choice ", "Event 0", "Event  0", "two  blanks"})
        reads.push_back({"section_blanks", section, "k"});
    for (const char* section : {"a", "a]b", "c", "c]d", "x=y", "x"}) reads.push_back({"bracket_text", section, "k"});
    for (const char* key : {"k", "j"}) reads.push_back({"empty_section_name", "", key});
    for (const char* key : {"", " ", "k"}) reads.push_back({"empty_key", "s", key});
    for (const char* section : {"s", "t", "\tt\t"}) reads.push_back({"tabs", section, "k"});
    reads.push_back({"tabs", "s", "\tk"});
    reads.push_back({"tabs", "s", "vf"});
    for (const char* section : {"", " ", "s"})
        for (const char* key : {"k", "j"}) reads.push_back({"key_line_first", section, key});
    reads.push_back({"bare_name", "s", "k"});
    reads.push_back({"empty_first_copy", "s", "k"});
    for (const char* key : {"k", ";k", "# j"}) reads.push_back({"comment_then_key", "s", key});
    for (const char* key : {"k", "j"}) reads.push_back({"cr_only", "s", key});
    for (const char* key : {"k", "j"}) reads.push_back({"inner_cr", "s", key});
    reads.push_back({"long_lines", LongSection, LongKey, LongValue.size() + 1});
    reads.push_back({"long_lines", LongSection, LongKey, LongValue.size()});
    reads.push_back({"long_lines", LongSection, LongKey});
    reads.push_back({"long_lines", LongSection, "k"});
    for (const char* key : {"k", "last"}) reads.push_back({"ctrl_z_at_end", "s", key});
    reads.push_back({"ctrl_z_line", "s", "k"});
    reads.push_back({"nbsp", "s", "k"});
    reads.push_back({"utf16", "s", "k"});
    reads.push_back({"bom_non_ascii", "s", "k"});
    reads.push_back({"non_ascii_names", "Caf\xC3\x89", "K\xC3\x89Y"});
    reads.push_back({"non_ascii_names", "caf\xC3\x89", "k\xC3\x89y"});
    reads.push_back({"non_ascii_names", "Caf\xC3\xA9", "K\xC3\xA9Y"});
    for (const char* fallback : {"dflt  ", "  lead", "tab\t", "", static_cast<const char*>(nullptr)})
        reads.push_back({"fallbacks", "s", "missing", Big, fallback});
    for (size_t size : {1, 2, 4}) reads.push_back({"fallbacks", "s", "missing", size, "abcdef"});
    reads.push_back({"fallbacks", "s", "k", 2, ""});
    for (const char* file : MissingFiles) reads.push_back({file, "s", "k"});
    return reads;
}

// A read where the two readers part, each one's result, and why ours is what it is.
// Ours and Theirs null: the read's fallback.
struct KnownDifference {
    const char* File;
    const char* Section;
    const char* Key;
    size_t Size;
    const char* Ours;
    const char* Theirs;
    const char* Reason;
    const char* FallbackText = Fallback;
};

const KnownDifference KnownDifferences[] = {
    {"comments", "c", "; hidden", Big, nullptr, "1",
     "Wine takes a ';' line with an '=' for a key named \";...\"; for us it is a comment, so a commented-out "
     "line never reads"},
    {"comments", "c", ";also", Big, nullptr, "2", "as above"},
    {"comment_then_key", "s", ";k", Big, nullptr, "hidden", "as above"},
    {"keys_before_section", "", "k", Big, nullptr, "orphan",
     "Wine files keys before the first section under a section named \"\"; we read them nowhere, as no "
     "key of ours lives outside a section"},
    {"key_line_first", "", "k", Big, nullptr, "orphan", "as above"},
    {"key_line_first", " ", "k", Big, nullptr, "orphan", "as above; the caller's blank section name trims to \"\""},
    {"empty_section_name", "", "k", Big, "1", nullptr,
     "as above: for Wine that nameless stretch (here empty) comes before \"[]\" and hides it, as a first copy"},
    {"bare_name", "s", "k", Big, "v", nullptr,
     "Wine takes the bare line \"k\" for a first key k without a value; for us a line without '=' is no key"},
    {"bom_not_at_start", "a", "\xEF\xBB\xBFk", Big, "v", nullptr,
     "Wine reads a file without a byte-order mark in the ANSI code page; we read it as UTF-8 when it is valid "
     "UTF-8 with bytes outside ASCII, as today's editors save it, so the inner mark is U+FEFF here"},
    {"long_value", "s", "q", 9, "abcdefgh", "abcdefg",
     "Wine cuts a quoted value one character short when the buffer ends just at its closing quote; we cut at "
     "size - 1"},
    {"fallbacks", "s", "missing", Big, "dflt  ", "dflt",
     "Wine drops the blanks at the end of a fallback; we copy the caller's fallback as given (none of ours "
     "ends in a blank)", "dflt  "},
};

// An integer read where the two readers part, keyed by the value text as both read it.
struct KnownIntDifference {
    const char* Value;
    int32_t Ours, Theirs;
    const char* Reason;
};

const KnownIntDifference KnownIntDifferences[] = {
    {"0x10", 0, 16, "Wine reads the 0x, 0o and 0b prefixes; the file's numbers are decimal, written so by us"},
    {"-0x10", 0, -16, "as above"},
    {"0b101", 0, 5, "as above"},
    {"0o17", 0, 15, "as above"},
    {"00000000000000000000000000000000009", 9, 0,
     "Wine reads only the first 29 characters of the value; we read the whole number"},
};

// The integers of the integer read test, one key each; both readers trim and unquote first.
const char* const IntValues[] = {
    "42", "-16", "\"  -12abc\"", "-12abc", "+7", "0x10", "0X10", "-0x10", "0b101", "0o17", "010", "",
    "   ", "\"\"", "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296",
    "99999999999", "1e3", "abc", "-", "- 5", "00000000000000000000000000000000009", "12 34", "\t5\t", "'7'",
};

// A fresh folder under the user's temporary folder, removed with everything in it.
class Kernel32ProfileTest : public ::testing::Test {
protected:
    std::string Folder;
    std::vector<std::string> Written;

    void SetUp() override {
        char temp[MAX_PATH];
        const DWORD n = GetTempPathA(sizeof temp, temp);
        ASSERT_TRUE(n > 0 && n < sizeof temp);
        static int serial = 0;
        Folder = std::string(temp) + "tavrin-kernel32-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++serial);
        ASSERT_TRUE(CreateDirectoryA(Folder.c_str(), nullptr)) << Folder;
        ASSERT_EQ(GetACP(), 1252u) << "the cases with bytes above 0x7F are those of code page 1252";
    }

    void TearDown() override {
        for (const std::string& path : Written) DeleteFileA(path.c_str());
        RemoveDirectoryA(Folder.c_str());
    }

    // Every name gets a prefix: "nul.ini" and the like would name a device, not a file.
    std::string PathOf(const std::string& name) const { return Folder + "\\case-" + name + ".ini"; }

    void WriteFileBytes(const std::string& name, std::string_view bytes) {
        const std::string path = PathOf(name);
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
        DWORD n = 0;
        const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
        CloseHandle(h);
        ASSERT_TRUE(ok && n == bytes.size()) << path;
        Written.push_back(path);
    }

    void WriteAllCaseFiles() {
        for (const IniCaseFile& f : IniCaseFiles) WriteFileBytes(f.Name, f.Bytes);
        for (const ExtraFile& f : ExtraFiles()) WriteFileBytes(f.Name, f.Bytes);
    }

    std::string Ours(const std::string& file, const Read& r) const {
        ProfileFile profile;
        EXPECT_TRUE(ProfileLoad(PathOf(file).c_str(), &profile)) << file;
        std::vector<char> buffer(r.Size + 1, '#');
        ProfileGetString(profile, r.Section.c_str(), r.Key.c_str(), r.FallbackText, buffer.data(), r.Size);
        EXPECT_EQ(buffer[r.Size], '#') << "our read wrote past its buffer";
        return std::string(buffer.data(), strnlen(buffer.data(), r.Size));
    }

    // The buffer counts UTF-16 units, ours bytes: the reads that cut are of ASCII values.
    std::string Theirs(const std::string& file, const Read& r) const {
        std::vector<wchar_t> buffer(r.Size + 1, L'#');
        GetPrivateProfileStringW(Wide(r.Section).c_str(), Wide(r.Key).c_str(), WideArg(r.FallbackText).get(),
                                 buffer.data(), static_cast<DWORD>(r.Size), Wide(PathOf(file)).c_str());
        EXPECT_EQ(buffer[r.Size], L'#') << "KERNEL32's read wrote past its buffer";
        return Narrow(std::wstring(buffer.data(), wcsnlen(buffer.data(), r.Size)));
    }

    int32_t OursInt(const std::string& file, const char* section, const char* key) const {
        ProfileFile profile;
        EXPECT_TRUE(ProfileLoad(PathOf(file).c_str(), &profile)) << file;
        return ProfileGetInt(profile, section, key, IntFallback);
    }

    int32_t TheirsInt(const std::string& file, const char* section, const char* key) const {
        return static_cast<int32_t>(
            GetPrivateProfileIntW(Wide(section).c_str(), Wide(key).c_str(), IntFallback, Wide(PathOf(file)).c_str()));
    }
};

bool SameText(const char* a, const char* b) { return a == b || (a && b && std::strcmp(a, b) == 0); }

std::string Describe(const Read& r) {
    return r.File + ": [" + Shown(r.Section) + "] " + Shown(r.Key) + " size " + std::to_string(r.Size) +
           " fallback " + (r.FallbackText ? Shown(r.FallbackText) : "null");
}

// Both integer reads of one key, where the string reads agree on `value`.
void CompareInts(const std::string& where, const std::string& value, int32_t ours, int32_t theirs) {
    if (ours == theirs) return;
    for (const KnownIntDifference& d : KnownIntDifferences) {
        if (value != d.Value) continue;
        EXPECT_EQ(ours, d.Ours) << where << ": " << d.Reason;
        EXPECT_EQ(theirs, d.Theirs) << where << ": " << d.Reason;
        return;
    }
    ADD_FAILURE() << where << ": an integer difference not in KnownIntDifferences, value " << Shown(value)
                  << ": ours " << ours << ", KERNEL32 " << theirs;
}

TEST_F(Kernel32ProfileTest, ReadsAgreeOrDifferAsListed) {
    WriteAllCaseFiles();
    std::vector<Read> reads;
    std::vector<const char*> tableExpected;  // the shared table's value of each of its reads
    for (const IniCaseRead& r : IniCaseReads) {
        reads.push_back({r.File, r.Section, r.Key});
        tableExpected.push_back(r.Expected ? r.Expected : Fallback);
    }
    for (Read& r : ExtraReads()) reads.push_back(std::move(r));

    std::vector<bool> shown(std::size(KnownDifferences), false);
    for (size_t i = 0; i < reads.size(); ++i) {
        const Read& r = reads[i];
        SCOPED_TRACE(Describe(r));
        const std::string ours = Ours(r.File, r), theirs = Theirs(r.File, r);
        // Read from a real file through Win32, ours must still say what the table says.
        if (i < tableExpected.size()) {
            EXPECT_EQ(ours, tableExpected[i]);
        }

        const KnownDifference* known = nullptr;
        for (size_t d = 0; d < std::size(KnownDifferences); ++d) {
            const KnownDifference& k = KnownDifferences[d];
            if (r.File == k.File && r.Section == k.Section && r.Key == k.Key && r.Size == k.Size &&
                SameText(r.FallbackText, k.FallbackText)) {
                known = &k;
                shown[d] = true;
            }
        }

        if (known) {
            const std::string fallback = r.FallbackText ? r.FallbackText : "";
            EXPECT_EQ(ours, known->Ours ? known->Ours : fallback) << known->Reason;
            EXPECT_EQ(theirs, known->Theirs ? known->Theirs : fallback) << known->Reason;
            continue;
        }
        EXPECT_EQ(ours, theirs) << "a difference not in KnownDifferences: ours " << Shown(ours) << ", KERNEL32 "
                                << Shown(theirs);
        if (r.Size == Big && r.FallbackText == Fallback && ours == theirs)
            CompareInts(Describe(r), ours, OursInt(r.File, r.Section.c_str(), r.Key.c_str()),
                        TheirsInt(r.File, r.Section.c_str(), r.Key.c_str()));
    }
    for (size_t d = 0; d < std::size(KnownDifferences); ++d)
        EXPECT_TRUE(shown[d]) << "no read makes the listed difference " << KnownDifferences[d].File << ": ["
                              << Shown(KnownDifferences[d].Section) << "] " << Shown(KnownDifferences[d].Key);
}

TEST_F(Kernel32ProfileTest, IntegersAgreeOrDifferAsListed) {
    std::string text = "[n]\r\n";
    for (size_t i = 0; i < std::size(IntValues); ++i) text += "k" + std::to_string(i) + "=" + IntValues[i] + "\r\n";
    WriteFileBytes("ints", text);
    std::vector<bool> shown(std::size(KnownIntDifferences), false);
    for (size_t i = 0; i < std::size(IntValues); ++i) {
        const std::string key = "k" + std::to_string(i);
        SCOPED_TRACE(std::string("value ") + Shown(IntValues[i]));
        const std::string value = Ours("ints", {"ints", "n", key});
        ASSERT_EQ(value, Theirs("ints", {"ints", "n", key})) << "the string reads must agree first";
        const int32_t ours = OursInt("ints", "n", key.c_str()), theirs = TheirsInt("ints", "n", key.c_str());
        CompareInts("ints", value, ours, theirs);
        for (size_t d = 0; d < std::size(KnownIntDifferences); ++d)
            if (value == KnownIntDifferences[d].Value && ours != theirs) shown[d] = true;
    }
    for (size_t d = 0; d < std::size(KnownIntDifferences); ++d)
        EXPECT_TRUE(shown[d]) << "no value makes the listed difference " << Shown(KnownIntDifferences[d].Value);

    // A missing key, section or file gives the fallback to both.
    for (const auto& [file, section] : {std::pair{"ints", "n"}, {"ints", "none"}, {"missing_file", "n"}}) {
        SCOPED_TRACE(std::string(file) + " [" + section + "]");
        EXPECT_EQ(OursInt(file, section, "missing"), IntFallback);
        EXPECT_EQ(TheirsInt(file, section, "missing"), IntFallback);
    }
}

// One edit as both writers make it; a null key removes the section, a null value the key.
struct Edit {
    const char* Section;
    const char* Key;
    const char* Value;
};

// A key's value once all edits are made; null: gone, so the read gives its fallback.
// TheyWrote, where set, is the value in the file KERNEL32 wrote.
struct Outcome {
    const char* Section;
    const char* Key;
    const char* Value;
    const char* TheyWrote = nullptr;
};

const std::string LongWritten(1000, 'L');

const char SeedText[] =
    "; hand-written\n[Choice]\nPos = 1, 2\nFontFace=Arial ; note\nSlow=1\n\n[Event0]\nName=Old\n"
    "[Event1]\nName=Gone\nMonth=1\n";

const std::vector<Edit>& Edits() {
    static const std::vector<Edit> edits = {
        {"Choice", "Pos", "10, 20"},
        {"choice", "FONTFACE", "Courier New"},
        {"Choice", "FontHeight", "-16"},
        {"Choice", "Slow", nullptr},
        {"Event0", "Name", "New Year's Eve"},
        {"Event0", "Note", "a=b ; c"},
        {"Event2", "Name", "Caf\xC3\xA9"},
        {"Event2", "Empty", ""},
        {"Event2", "Long", LongWritten.c_str()},
        {"Event2", "Quoted", "\"q\""},
        {"Event 3", "Name", "blank in the section"},
        {"Event1", nullptr, nullptr},
        {"Event9", nullptr, nullptr},
    };
    return edits;
}

const std::vector<Outcome>& Outcomes() {
    static const std::vector<Outcome> outcomes = {
        {"Choice", "Pos", "10, 20"},        {"Choice", "FontFace", "Courier New"}, {"Choice", "FontHeight", "-16"},
        {"Choice", "Slow", nullptr},        {"Event0", "Name", "New Year's Eve"},  {"Event0", "Note", "a=b ; c"},
        {"Event2", "Name", "Caf\xC3\xA9"}, {"Event2", "Empty", ""},               {"Event2", "Long", LongWritten.c_str()},
        // KERNEL32 writes a value as given, so reading takes its quotes off; we write it quoted, so
        // that it reads back whole.
        {"Event2", "Quoted", "\"q\"", "q"}, {"Event 3", "Name", "blank in the section"},
        {"Event1", "Name", nullptr},        {"Event1", "Month", nullptr},
    };
    return outcomes;
}

// What we write, KERNEL32 reads as we do, and the reverse; both from the same hand-written
// start, with replacements, new keys and sections, and removals.
TEST_F(Kernel32ProfileTest, EachReadsBackWhatTheOtherWrote) {
    WriteFileBytes("ours_wrote", SeedText);
    WriteFileBytes("theirs_wrote", SeedText);
    ProfileFile profile;
    ASSERT_TRUE(ProfileLoad(PathOf("ours_wrote").c_str(), &profile));
    for (const Edit& e : Edits()) {
        ProfileSetString(&profile, e.Section, e.Key, e.Value);
        EXPECT_TRUE(WritePrivateProfileStringW(WideArg(e.Section).get(), WideArg(e.Key).get(), WideArg(e.Value).get(),
                                               Wide(PathOf("theirs_wrote")).c_str()))
            << e.Section;
    }
    ASSERT_TRUE(ProfileSave(profile));

    for (const char* file : {"ours_wrote", "theirs_wrote"}) {
        for (const Outcome& o : Outcomes()) {
            const Read r{file, o.Section, o.Key, LongWritten.size() + 1};
            SCOPED_TRACE(Describe(r));
            const std::string ours = Ours(file, r);
            const char* value = std::string(file) == "theirs_wrote" && o.TheyWrote ? o.TheyWrote : o.Value;
            EXPECT_EQ(ours, value ? value : Fallback);
            EXPECT_EQ(Theirs(file, r), ours);
            EXPECT_EQ(TheirsInt(file, o.Section, o.Key), OursInt(file, o.Section, o.Key));
        }
    }
}

// Values that our writer must quote, or pass through untouched, so that they read back as
// set: KERNEL32 must read each of them as we do, and as it was set.
TEST_F(Kernel32ProfileTest, AwkwardValuesWeWriteReadAlike) {
    struct Case {
        const char* value;
        const char* theirs;  // KERNEL32's read where it differs, with the reason; null: as set
        const char* reason;
    } cases[] = {
        {"   ", nullptr, nullptr},
        {"''", nullptr, nullptr},
        {"\" x \"", nullptr, nullptr},
        {" lead", nullptr, nullptr},
        {"trail ", nullptr, nullptr},
        {"Caf\xC3\xA9", nullptr, nullptr},
        {"a=b", nullptr, nullptr},
        {"[x]", nullptr, nullptr},
        {";c", nullptr, nullptr},
        {"Fifty characters of a name, the widest one allowed", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.value));
        ASSERT_EQ(std::strlen(cases[9].value), 50u);
        Written.push_back(PathOf("awkward"));
        ASSERT_TRUE(ProfileWriteString("s", "k", c.value, PathOf("awkward").c_str()));
        const Read r{"awkward", "s", "k"};
        EXPECT_EQ(Ours("awkward", r), c.value);
        EXPECT_EQ(Theirs("awkward", r), c.theirs ? c.theirs : c.value) << (c.reason ? c.reason : "");
    }
}

// Each encoding of a file with each name, saved by us: KERNEL32 reads back the name and the
// text beside it, and a file KERNEL32 writes in its Unicode form we read back alike. An ANSI
// file that receives a name outside its code page is UTF-16LE afterwards. (KERNEL32 reads a
// file without a mark in the ANSI code page, so UTF-8 without one has no reference here.)
TEST_F(Kernel32ProfileTest, EveryEncodingAndNameWeSaveReadsBackInKernel32) {
    const struct {
        const char* what;
        std::string bytes;  // [Event0] Name=Old, [Event1] Name=Café, in that encoding
    } files[] = {
        {"ANSI", "[Event0]\r\nName=Old\r\n[Event1]\r\nName=Caf\xE9\r\n"},
        {"UTF-8 with mark", "\xEF\xBB\xBF[Event0]\r\nName=Old\r\n[Event1]\r\nName=Caf\xC3\xA9\r\n"},
        {"UTF-16LE", std::string("\xFF\xFE", 2) + [] {
             std::string le;
             for (const wchar_t c : std::wstring(L"[Event0]\r\nName=Old\r\n[Event1]\r\nName=Caf\u00E9\r\n"))
                 le += std::string{static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
             return le;
         }()},
        {"UTF-16BE", std::string("\xFE\xFF", 2) + [] {
             std::string be;
             for (const wchar_t c : std::wstring(L"[Event0]\r\nName=Old\r\n[Event1]\r\nName=Caf\u00E9\r\n"))
                 be += std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
             return be;
         }()},
    };
    const struct {
        const char* name;
        bool inAnsi;
    } names[] = {
        {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", false},               // Привет
        {"\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1", false},                           // Ωμέγα
        {"\xe6\x9d\xb1\xe4\xba\xac\xe3\x82\xbf\xe3\x83\xaf\xe3\x83\xbc", false},         // 東京タワー
        {"\xf0\x9d\x84\x9e clef \xf0\x9f\x98\x80", false},                             // outside the BMP
        {"e\xcc\x81t\xc3\xa9 n\xcc\x83", false},                                        // combining marks
        {"Caf\xc3\xa9 \xe2\x82\xac", true},                                             // Café €
    };
    for (const auto& f : files) {
        for (const auto& n : names) {
            SCOPED_TRACE(std::string(f.what) + ", " + Shown(n.name));
            WriteFileBytes("encoded", f.bytes);
            ProfileFile profile;
            ASSERT_TRUE(ProfileLoad(PathOf("encoded").c_str(), &profile));
            ProfileSetString(&profile, "Event0", "Name", n.name);
            ASSERT_TRUE(ProfileSave(profile));
            EXPECT_EQ(Theirs("encoded", {"encoded", "Event0", "Name"}), n.name);
            EXPECT_EQ(Theirs("encoded", {"encoded", "Event1", "Name"}), "Caf\xC3\xA9");
            if (std::string(f.what) == "ANSI" && !n.inAnsi) {
                ProfileFile again;
                ASSERT_TRUE(ProfileLoad(PathOf("encoded").c_str(), &again));
                EXPECT_EQ(again.Encoding, TextEncoding::Utf16Le);
            }
        }
    }
    // KERNEL32 writes names in other scripts into a UTF-16 file; we read them as it does.
    WriteFileBytes("theirs_unicode", files[2].bytes);
    for (const auto& n : names) {
        SCOPED_TRACE(Shown(n.name));
        ASSERT_TRUE(WritePrivateProfileStringW(L"Event0", L"Name", Wide(n.name).c_str(), Wide(PathOf("theirs_unicode")).c_str()));
        EXPECT_EQ(Ours("theirs_unicode", {"theirs_unicode", "Event0", "Name"}), n.name);
        EXPECT_EQ(Ours("theirs_unicode", {"theirs_unicode", "Event1", "Name"}), "Caf\xC3\xA9");
    }
}

TEST_F(Kernel32ProfileTest, WritesSucceedAndFailAlike) {
    struct Case {
        const char* name;
        const char* file;
        const char* section;
        const char* key;
        const char* value;
        bool ok;
    } cases[] = {
        {"a new file", "fresh", "s", "k", "v", true},
        {"removing a section that is not there", "fresh", "none", nullptr, nullptr, true},
        {"removing a key that is not there", "fresh", "s", "none", nullptr, true},
        {"a file in a missing folder", "no_such_folder\\x", "s", "k", "v", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ours = PathOf(std::string(c.file) + "_ours"), theirs = PathOf(std::string(c.file) + "_theirs");
        Written.push_back(ours);
        Written.push_back(theirs);
        EXPECT_EQ(ProfileWriteString(c.section, c.key, c.value, ours.c_str()), c.ok);
        EXPECT_EQ(WritePrivateProfileStringW(WideArg(c.section).get(), WideArg(c.key).get(), WideArg(c.value).get(),
                                             Wide(theirs).c_str()) != 0,
                  c.ok);
    }
}

}  // namespace

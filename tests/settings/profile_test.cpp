// Tests of the settings file's INI component: reads, edits, atomic saves and bad input.
#include "ini_cases.h"
#include "store/store_platform.h"
#include "profile.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <iterator>
#include <cstdint>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <new>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <fstream>
#include <random>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "address_sanitizer.h"

#ifndef TAVRIN_ADDRESS_SANITIZER  // the sanitizer counts (and checks) the heap itself
#include "counting_new.h"
#endif

namespace {

constexpr char Fallback[] = "<fallback>";

ProfileFile FromText(std::string text) {
    ProfileFile profile;
    profile.Text = std::move(text);
    ProfileIndex(&profile);
    return profile;
}

std::string Get(const ProfileFile& profile, const char* section, const char* key, size_t size = 4096) {
    std::vector<char> buffer(size);
    ProfileGetString(profile, section, key, Fallback, buffer.data(), buffer.size());
    return buffer.data();
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string_view CaseBytes(const char* name) {
    for (const IniCaseFile& f : IniCaseFiles)
        if (std::strcmp(f.Name, name) == 0) return f.Bytes;
    ADD_FAILURE() << "no case file " << name;
    return {};
}

TEST(IniCases, ReadAsTheConventionsSay) {
    for (const IniCaseRead& r : IniCaseReads) {
        SCOPED_TRACE(std::string(r.File) + ": [" + r.Section + "] " + r.Key);
        const ProfileFile profile = FromText(std::string(CaseBytes(r.File)));
        EXPECT_EQ(Get(profile, r.Section, r.Key), r.Expected ? r.Expected : Fallback);
    }
}

// The case files are what other readers are checked against, so they must be the table's.
TEST(IniCases, CaseFilesHoldTheTableBytes) {
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAVRIN_INI_CASE_DIR))
        if (entry.path().extension() == ".ini") ++files;
    EXPECT_EQ(files, std::size(IniCaseFiles)) << "a case file without a table entry, or the reverse";
    for (const IniCaseFile& f : IniCaseFiles) {
        SCOPED_TRACE(f.Name);
        ProfileFile profile;
        ASSERT_TRUE(ProfileLoad((std::string(TAVRIN_INI_CASE_DIR) + "/" + f.Name + ".ini").c_str(), &profile));
        EXPECT_EQ(profile.Text, f.Bytes);
    }
}

TEST(ProfileGetString, CutsValueAndFallbackToTheBufferWithoutWritingPastIt) {
    const ProfileFile profile = FromText("[s]\r\nk=12345\r\n");
    struct Case {
        size_t size;
        const char* value;
        const char* fallback;
    } cases[] = {{0, nullptr, nullptr}, {1, "", ""},           {2, "1", "a"},         {4, "123", "abc"},
                 {5, "1234", "abcd"}, {6, "12345", "abcde"}, {7, "12345", "abcde"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        for (const char* key : {"k", "missing"}) {
            char buffer[16];
            std::memset(buffer, '#', sizeof buffer);
            ProfileGetString(profile, "s", key, "abcde", buffer, c.size);
            const char* expected = std::strcmp(key, "k") == 0 ? c.value : c.fallback;
            if (expected) {
                EXPECT_STREQ(buffer, expected);
            }
            for (size_t i = c.size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << "written at " << i;
        }
    }
}

TEST(ProfileGetString, NullNamesAndNullFallbackGiveTheFallbackOrEmpty) {
    const ProfileFile profile = FromText("[s]\r\nk=v\r\n");
    EXPECT_EQ(Get(profile, nullptr, "k"), Fallback);
    EXPECT_EQ(Get(profile, "s", nullptr), Fallback);
    char buffer[8] = "xxxxxxx";
    ProfileGetString(profile, "s", "missing", nullptr, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(ProfileGetInt, ReadsTheLeadingNumberWrappingTo32Bits) {
    struct Case {
        const char* value;
        int32_t expected;
    } cases[] = {
        {"42", 42},
        {"-30", -30},
        {"+7", 7},
        {"\"  12\"", 12},  // blanks inside quotes survive the trim, then are skipped
        {"12abc", 12},
        {"1e3", 1},
        {"0x10", 0},
        {"abc", 0},
        {"-", 0},
        {"- 5", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"4294967295", -1},
        {"4294967296", 0},
        {"-4294967297", -1},
        {"99999999999", 1215752191},  // 99999999999 - 23 * 2^32
        {"00000000000000000000000000000000000000000000000000000000000000009", 9},
        {"", 77},        // present but empty: the fallback
        {"   ", 77},
        {"\"\"", 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const ProfileFile profile = FromText(std::string("[Choice]\r\nFontHeight=") + c.value + "\r\n");
        EXPECT_EQ(ProfileGetInt(profile, "choice", "FONTHEIGHT", 77), c.expected);
    }
    const ProfileFile profile = FromText("[Choice]\r\nFontHeight=-16\r\n");
    EXPECT_EQ(ProfileGetInt(profile, "Choice", "FontWeight", -5), -5);
    EXPECT_EQ(ProfileGetInt(profile, "Missing", "FontHeight", INT32_MIN), INT32_MIN);
    EXPECT_EQ(ProfileGetInt(profile, "Choice", "FontHeight", 0), -16);
}

// Each edit is made on its own text; the whole text after it is compared, so every byte
// that the edit must not touch is checked too. `read` is the key's value read right after.
TEST(ProfileSetString, ChangesOnlyTheLinesItMust) {
    const char* const Remove = nullptr;
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
        const char* read;
    } cases[] = {
        {"replacing keeps every other byte, BOM and line ends included",
         "\xEF\xBB\xBF; settings\n[Choice]\nPos=1, 2\n; note\r\nEvent = 3 ; old\r\n\n[Other]\nEvent=9\n", "Choice",
         "Event", "4", "\xEF\xBB\xBF; settings\n[Choice]\nPos=1, 2\n; note\r\nEvent=4\r\n\n[Other]\nEvent=9\n", "4"},
        {"replacing matches any case and writes the caller's spelling", "[choice]\r\nfontface=Arial\r\n", "Choice",
         "FontFace", "Times", "[choice]\r\nFontFace=Times\r\n", "Times"},
        {"replacing a last line without line end adds none", "[s]\r\nk=1", "s", "k", "2", "[s]\r\nk=2", "2"},
        {"a replaced line keeps its LF", "[Choice]\nPos=1, 2\nEvent=0\n", "Choice", "Pos", "100, 100",
         "[Choice]\nPos=100, 100\nEvent=0\n", "100, 100"},
        {"a key set to the value it reads as keeps its bytes", "[s]\r\n K = '1' \n", "s", "k", "1",
         "[s]\r\n K = '1' \n", "1"},
        {"a new key takes the file's first line end", "[a]\nx=1\r\n", "a", "k", "v", "[a]\nx=1\r\nk=v\n", "v"},
        {"a lone CR ends a line: the key behind it stays", "[Event0]\rMonth=Feb\rDay=03\r\n", "Event0", "Month",
         "Mar", "[Event0]\rMonth=Mar\rDay=03\r\n", "Mar"},
        {"a new key behind a last key ended by a lone CR", "[a]\rx=1\r", "a", "k", "v", "[a]\rx=1\rk=v\r", "v"},
        {"a new section behind a lone CR", "[a]\rx=1\r", "b", "k", "v", "[a]\rx=1\r[b]\rk=v\r", "v"},
        {"a removed key takes its lone CR along", "[a]\rx=1\rk=2\ry=3", "a", "k", nullptr, "[a]\rx=1\ry=3", nullptr},
        {"of duplicate keys the first is replaced", "[s]\r\nk=1\r\nK=2\r\n", "s", "k", "3", "[s]\r\nk=3\r\nK=2\r\n", "3"},
        {"a new key goes behind the last key, before blank lines and comments",
         "[a]\r\nx=1\r\ny=2\r\n\r\n; end of a\r\n[b]\r\nz=3\r\n", "a", "k", "v",
         "[a]\r\nx=1\r\ny=2\r\nk=v\r\n\r\n; end of a\r\n[b]\r\nz=3\r\n", "v"},
        {"a new key in a section without keys goes right behind its line", "[a]\r\n; only a comment\r\n[b]\r\n",
         "a", "k", "v", "[a]\r\nk=v\r\n; only a comment\r\n[b]\r\n", "v"},
        {"a new key behind a last key without line end", "[a]\r\nx=1", "a", "k", "v", "[a]\r\nx=1\r\nk=v\r\n", "v"},
        {"a new key behind a last section line without line end", "[a]", "a", "k", "v", "[a]\r\nk=v\r\n", "v"},
        {"a new key goes into the first of duplicate sections", "[s]\r\nx=1\r\n[S]\r\nk=old\r\n", "s", "k", "new",
         "[s]\r\nx=1\r\nk=new\r\n[S]\r\nk=old\r\n", "new"},
        {"a key before the sections is not the section's", "k=orphan\r\n[s]\r\n", "s", "k", "v",
         "k=orphan\r\n[s]\r\nk=v\r\n", "v"},
        {"a new section goes at the end", "[a]\r\nx=1\r\n", "b", "k", "v", "[a]\r\nx=1\r\n[b]\r\nk=v\r\n", "v"},
        {"a new section behind LF line ends", "[a]\nx=1\n", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n", "v"},
        {"a new section behind a file without final line end", "[a]\r\nx=1", "b", "k", "v",
         "[a]\r\nx=1\r\n[b]\r\nk=v\r\n", "v"},
        {"a new section in an empty file", "", "Choice", "Pos", "0, 0", "[Choice]\r\nPos=0, 0\r\n", "0, 0"},
        {"a new section behind a BOM alone", "\xEF\xBB\xBF", "b", "k", "v", "\xEF\xBB\xBF[b]\r\nk=v\r\n", "v"},
        {"a '[' line without ']' is no section", "[s\r\n", "s", "k", "v", "[s\r\n[s]\r\nk=v\r\n", "v"},
        {"names are trimmed and the value ends at its line end", "", " s ", "\tk ", "one\r\ntwo=2", "[s]\r\nk=one\r\n",
         "one"},
        {"a removed section takes its lines up to the next section",
         "; top\r\n[a]\r\nx=1\r\n; a's comment\r\n[b]\r\ny=2\r\n", "a", Remove, nullptr, "; top\r\n[b]\r\ny=2\r\n",
         nullptr},
        {"every copy of a removed section goes", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n[A]\r\nz=3", "a", Remove, nullptr,
         "[b]\r\ny=2\r\n", nullptr},
        {"removing the last section keeps the one before", "[a]\nx=1\n[b]\ny=2", "b", Remove, nullptr, "[a]\nx=1\n",
         nullptr},
        {"removing the first section keeps the BOM and keys before it", "\xEF\xBB\xBFk=1\r\n[a]\r\nx=1\r\n[b]\r\n", "A",
         Remove, nullptr, "\xEF\xBB\xBFk=1\r\n[b]\r\n", nullptr},
        {"removing a missing section changes nothing", "[a]\r\nx=1\r\n", "c", Remove, nullptr, "[a]\r\nx=1\r\n",
         nullptr},
        {"a null value removes the key read, and its later copies in that section",
         "[s]\r\nk=1\r\nj=2\r\nK=3\r\n[s]\r\nk=4\r\n", "s", "k", nullptr, "[s]\r\nj=2\r\n[s]\r\nk=4\r\n", nullptr},
        {"a null value of a missing key changes nothing", "[s]\r\nj=2\r\n", "s", "k", nullptr, "[s]\r\nj=2\r\n",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFile profile = FromText(c.before);
        ProfileSetString(&profile, c.section, c.key, c.value);
        EXPECT_EQ(ProfileText(profile), c.after);
        EXPECT_EQ(Get(profile, c.section, c.key ? c.key : "x"), c.read ? c.read : Fallback);
    }
}

// The way the event list is saved: many keys into many sections, then the sections behind
// the last event removed, with every value read back in between.
TEST(ProfileSetString, BuildsAndPrunesManySectionsInOrder) {
    static const char* const Keys[] = {"Name", "Month", "Day", "Year", "Hour", "Min", "Sec", "AmPm", "TZ"};
    ProfileFile profile = FromText("[Choice]\r\nPos=0, 0\r\n");
    std::string expected = profile.Text;
    for (int i = 0; i < 50; ++i) {
        const std::string section = "Event" + std::to_string(i);
        expected += "[" + section + "]\r\n";
        for (const char* key : Keys) {
            const std::string value = std::string(key) + std::to_string(i);
            ProfileSetString(&profile, section.c_str(), key, value.c_str());
            expected += std::string(key) + "=" + value + "\r\n";
        }
    }
    ASSERT_EQ(ProfileText(profile), expected);
    for (int i = 0; i < 50; ++i)
        for (const char* key : Keys)
            ASSERT_EQ(Get(profile, ("event" + std::to_string(i)).c_str(), key), std::string(key) + std::to_string(i));
    for (int i = 3; i < 50; ++i) ProfileSetString(&profile, ("Event" + std::to_string(i)).c_str(), nullptr, nullptr);
    EXPECT_EQ(ProfileText(profile), expected.substr(0, expected.find("[Event3]")));
    EXPECT_EQ(Get(profile, "Event2", "TZ"), "TZ2");
    EXPECT_EQ(Get(profile, "Event3", "Name"), Fallback);
}

// Edits are applied together, as if made one after the other: random edits of random small
// files give the same bytes and reads when applied at once as when applied one by one.
TEST(ProfileSetString, EditsAppliedTogetherMatchEditsAppliedOneByOne) {
    static const char* const Lines[] = {"[a]", "[B]", "[ c ]", "k=1", "K=2", "j=x", "; c",  "",
                                        "x",   "=e",  "[a]b]", "[A]", "n = 3 ", "[d", "k=\"q\""};
    static const char* const Ends[] = {"\r\n", "\n", "\r"};
    static const char* const Sections[] = {"a", "A", "b", "c", "d"};
    static const char* const Keys[] = {"k", "K", "j", "n", "m", "", "a=b", ";x", "[y]"};
    static const char* const Values[] = {"1", " sp ", "\"q\"", ""};
    auto reads = [&](const ProfileFile& p) {
        std::string all;
        for (const char* s : Sections)
            for (const char* k : Keys) all += Get(p, s, k) + "|";
        return all;
    };
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        std::string text = random() % 8 == 0 ? "\xEF\xBB\xBF" : "";
        for (int i = 0, n = static_cast<int>(random() % 12); i < n; ++i) {
            const char* line = Lines[random() % std::size(Lines)];
            text += line;
            // No empty line ends in a lone LF: removing the lines between it and a lone CR would
            // make the two one line end, a case where the two ways part (see profile_apply.cpp).
            const char* end = *line ? Ends[random() % std::size(Ends)] : Ends[random() % 2 == 0 ? 0 : 2];
            if (i + 1 < n || random() % 3) text += end;
        }
        ProfileFile together = FromText(text), oneByOne = FromText(text);
        SCOPED_TRACE(text);
        for (int op = 0, ops = 1 + static_cast<int>(random() % 10); op < ops; ++op) {
            const char* section = Sections[random() % std::size(Sections)];
            const unsigned kind = random() % 6;
            const char* key = kind == 0 ? nullptr : Keys[random() % std::size(Keys)];
            const char* value = kind <= 1 ? nullptr : Values[random() % std::size(Values)];
            ProfileSetString(&together, section, key, value);
            ProfileSetString(&oneByOne, section, key, value);
            ProfileApplyEdits(&oneByOne);
            ASSERT_EQ(reads(together), reads(oneByOne));
        }
        ASSERT_EQ(ProfileText(together), oneByOne.Text);
        ProfileApplyEdits(&together);
        ASSERT_EQ(together.Text, oneByOne.Text);
        ASSERT_EQ(reads(together), reads(oneByOne));
    }
}

// A fresh folder for each test, with `File` not yet created in it.
class ProfileFileTest : public ::testing::Test {
protected:
    std::string Folder, File;

    void SetUp() override {
        char name[] = "/tmp/tavrin-profile-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Folder = name;
        File = Folder + "/Tavrin.ini";
    }

    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
    }

    // The names in the folder other than the settings file: temporary files of saves.
    std::vector<std::string> Others() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Folder))
            if (entry.path().filename() != "Tavrin.ini") names.push_back(entry.path().filename().string());
        return names;
    }

    mode_t Mode() const {
        struct stat st;
        return stat(File.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
};

// Values that the reader's trimming or unquoting would change are written quoted, so that
// each one reads back byte for byte, through the file on disk as well.
TEST_F(ProfileFileTest, EveryValueReadsBackAsWritten) {
    struct Case {
        const char* value;
        const char* line;  // as the file holds it
    } cases[] = {
        {"plain", "k=plain"},
        {"   ", "k=\"   \""},
        {"''", "k=\"''\""},
        {"\"\"", "k=\"\"\"\""},
        {"\" x \"", "k=\"\" x \"\""},
        {" lead", "k=\" lead\""},
        {"trail ", "k=\"trail \""},
        {"\ttab", "k=\"\ttab\""},
        {"\"open", "k=\"open"},
        {"'mixed\"", "k='mixed\""},
        {"\"", "k=\""},
        {"a=b", "k=a=b"},
        {"[x]", "k=[x]"},
        {";c", "k=;c"},
        {"Caf\xC3\xA9", "k=Caf\xE9"},  // UTF-8 inside, Windows-1252 in an ANSI file
        {"", "k="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(ProfileWriteString("s", "k", c.value, File.c_str()));
        EXPECT_EQ(ReadFile(File), std::string("[s]\r\n") + c.line + "\r\n");
        ProfileFile profile;
        ASSERT_TRUE(ProfileLoad(File.c_str(), &profile));
        EXPECT_EQ(Get(profile, "s", "k"), c.value);
    }
}

TEST_F(ProfileFileTest, LoadTellsAMissingFileFromAnUnreadableOne) {
    ProfileFile profile;
    EXPECT_TRUE(ProfileLoad(File.c_str(), &profile));  // missing: empty, and no error
    EXPECT_EQ(profile.Path, File);
    EXPECT_TRUE(profile.Text.empty());
    EXPECT_TRUE(ProfileLoad((Folder + "/no/such/folder.ini").c_str(), &profile));
    EXPECT_TRUE(ProfileLoad("", &profile));
    EXPECT_TRUE(profile.Path.empty());

    profile.Text = "stale";
    EXPECT_FALSE(ProfileLoad(Folder.c_str(), &profile));  // a folder cannot be read
    EXPECT_TRUE(profile.Text.empty());
    EXPECT_TRUE(profile.Sections.empty() && profile.SectionLines.empty() && profile.KeyLines.empty());

    const std::string fifo = Folder + "/pipe.ini";  // would wait for a writer if opened plainly
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ProfileLoad(fifo.c_str(), &profile));
    EXPECT_FALSE(ProfileWriteString("s", "k", "v", fifo.c_str()));
}

// A load that fails for any reason but a missing file leaves the profile without a path,
// so that a save after it, edited or not, fails and the file stays as it was.
TEST_F(ProfileFileTest, AFailedLoadLeavesNothingToSave) {
    const std::string big = Folder + "/big.ini", fifo = Folder + "/pipe.ini";
    WriteFile(big, "[s]\r\nk=1\r\n");
    ASSERT_EQ(truncate(big.c_str(), static_cast<off_t>(MaxWholeFileBytes) + 1), 0);  // sparse: cheap
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {Folder, fifo, big}) {
        SCOPED_TRACE(path);
        ProfileFile profile;
        EXPECT_FALSE(ProfileLoad(path.c_str(), &profile));
        EXPECT_TRUE(profile.Path.empty());
        EXPECT_FALSE(ProfileSave(profile));
        ProfileSetString(&profile, "s", "k", "v");
        EXPECT_FALSE(ProfileSave(profile));
    }
    struct stat st;
    ASSERT_EQ(stat(big.c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), MaxWholeFileBytes + 1);
}

TEST_F(ProfileFileTest, LoadKeepsEveryByteAndIndexesIt) {
    const std::string bytes(IniBytes("\xEF\xBB\xBF[s]\r\nk=a\0b\r\n\xC3\xA9\n[t]\nj=2"));
    WriteFile(File, bytes);
    ProfileFile profile;
    ASSERT_TRUE(ProfileLoad(File.c_str(), &profile));
    EXPECT_EQ(profile.Text, bytes);
    EXPECT_EQ(Get(profile, "s", "k"), "a");
    EXPECT_EQ(Get(profile, "t", "j"), "2");
}

TEST_F(ProfileFileTest, WriteStringCreatesSetsAndRemoves) {
    EXPECT_TRUE(ProfileWriteString("Choice", "Pos", "0, 0", File.c_str()));
    EXPECT_TRUE(ProfileWriteString("Choice", "Event", "0", File.c_str()));
    EXPECT_TRUE(ProfileWriteString("Event1", "Name", "x", File.c_str()));
    EXPECT_TRUE(ProfileWriteString("choice", "pos", "5, 6", File.c_str()));
    EXPECT_EQ(ReadFile(File), "[Choice]\r\npos=5, 6\r\nEvent=0\r\n[Event1]\r\nName=x\r\n");
    EXPECT_TRUE(ProfileWriteString("Event1", nullptr, nullptr, File.c_str()));
    EXPECT_TRUE(ProfileWriteString("Event7", nullptr, nullptr, File.c_str()));  // none is no error
    EXPECT_EQ(ReadFile(File), "[Choice]\r\npos=5, 6\r\nEvent=0\r\n");
    EXPECT_TRUE(Others().empty()) << Others().front();
}

TEST_F(ProfileFileTest, WithoutAPathNothingIsWritten) {
    ProfileFile profile;
    ASSERT_TRUE(ProfileLoad("", &profile));
    ProfileSetString(&profile, "s", "k", "v");
    EXPECT_FALSE(ProfileSave(profile));
    EXPECT_FALSE(ProfileWriteString("s", "k", "v", ""));
    EXPECT_FALSE(ProfileWriteString("s", "k", "v", nullptr));
    EXPECT_FALSE(ProfileWriteString(nullptr, "k", "v", File.c_str()));
}

// Tests run as root, who may write any file; a file without its owner's write bit still
// counts as read-only, as it does on Windows.
TEST_F(ProfileFileTest, AReadOnlyFileRefusesEveryWriteAndStaysAsItWas) {
    const std::string bytes = "; mine\n[Choice]\nPos=1, 2\n";
    WriteFile(File, bytes);
    ASSERT_EQ(chmod(File.c_str(), 0444), 0);
    EXPECT_FALSE(ProfileWriteString("Choice", "Pos", "3, 4", File.c_str()));
    EXPECT_FALSE(ProfileWriteString("Event9", nullptr, nullptr, File.c_str()));  // a removal of nothing too
    ProfileFile profile;
    ASSERT_TRUE(ProfileLoad(File.c_str(), &profile));
    EXPECT_FALSE(ProfileSave(profile));
    EXPECT_EQ(ReadFile(File), bytes);
    EXPECT_EQ(Mode(), 0444u);
    EXPECT_TRUE(Others().empty());
}

// A file that exists but cannot be read must not be replaced by one holding only the new
// key. Root reads every file, so as root the write is made by a child that gives up root.
TEST_F(ProfileFileTest, AFileThatCannotBeReadIsNotWrittenOver) {
    const std::string bytes = "[Event0]\r\nName=kept\r\n";
    WriteFile(File, bytes);
    ASSERT_EQ(chmod(File.c_str(), 0200), 0);  // writable, not readable
    if (geteuid() != 0) {
        EXPECT_FALSE(ProfileWriteString("Choice", "Pos", "0, 0", File.c_str()));
    } else {
        const uid_t nobody = 65534;
        ASSERT_EQ(chown(File.c_str(), nobody, nobody), 0);
        ASSERT_EQ(chmod(Folder.c_str(), 0777), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
            _exit(ProfileWriteString("Choice", "Pos", "0, 0", File.c_str()) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write was made; 2: root could not be given up";
    }
    ASSERT_EQ(chmod(File.c_str(), 0600), 0);  // so that the test itself may read it back
    EXPECT_EQ(ReadFile(File), bytes);
}

TEST_F(ProfileFileTest, AReplacedFileKeepsItsModeAndOwner) {
    for (mode_t mode : {0640u, 0600u, 0664u}) {
        SCOPED_TRACE(mode);
        WriteFile(File, "[s]\r\nk=1\r\n");
        ASSERT_EQ(chmod(File.c_str(), mode), 0);
        ASSERT_TRUE(ProfileWriteString("s", "k", "2", File.c_str()));
        EXPECT_EQ(Mode(), mode);
        EXPECT_EQ(ReadFile(File), "[s]\r\nk=2\r\n");
    }
}

TEST_F(ProfileFileTest, AReplacedFileKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the file to another owner";
    WriteFile(File, "[s]\r\nk=2\r\n");
    ASSERT_EQ(chown(File.c_str(), 4321, 4322), 0);
    ASSERT_TRUE(ProfileWriteString("s", "k", "3", File.c_str()));
    struct stat st;
    ASSERT_EQ(stat(File.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
}

// Runs `save` in a child that has given up root for user and group nobody, with `groups`
// as its other groups; true when it saved.
template <class Save>
bool SavesAsNobody(const Save& save, const std::vector<gid_t>& groups) {
    const pid_t child = fork();
    if (child == 0) {
        const gid_t nobody = 65534;
        if (setgroups(groups.size(), groups.data()) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
        _exit(save() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Saves the file after `make` has set it up, as root or, with `saverGroups`, as nobody in those
// groups, and checks that it keeps its names, owner, group, mode and attributes, and that
// nothing is left over.
void ExpectASaveKeepsTheFile(const std::string& file, const std::function<void()>& make,
                             const std::vector<gid_t>& saverGroups) {
    const std::string folder = std::filesystem::path(file).parent_path().string(), other = folder + "/other.ini";
    std::filesystem::remove(other);
    std::filesystem::remove(file);
    std::ofstream(file, std::ios::binary) << "[s]\r\nk=1\r\n";
    make();
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    char tag[16] = "";
    const ssize_t tagged = getxattr(file.c_str(), "user.tag", tag, sizeof tag);
    auto save = [&] { return ProfileWriteString("s", "k", "2", file.c_str()); };
    EXPECT_TRUE(saverGroups.empty() ? save() : SavesAsNobody(save, saverGroups));
    EXPECT_EQ(ReadFile(file), "[s]\r\nk=2\r\n");
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    char tagAfter[16] = "";
    EXPECT_EQ(getxattr(file.c_str(), "user.tag", tagAfter, sizeof tagAfter), tagged);
    EXPECT_STREQ(tagAfter, tag);
    if (before.st_nlink > 1) {
        EXPECT_EQ(ReadFile(other), "[s]\r\nk=2\r\n");
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "Tavrin.ini" || name == "other.ini") << name;
    }
}

// What a replacement would lose makes the save write in place: another name of the file.
// Attributes travel with a replacement.
TEST_F(ProfileFileTest, ASaveKeepsTheFilesNamesAndAttributes) {
    const std::string other = Folder + "/other.ini";
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a second name", [&] { ASSERT_EQ(link(File.c_str(), other.c_str()), 0); }},
        {"an extended attribute",
         [&] { ASSERT_EQ(setxattr(File.c_str(), "user.tag", "blue", 4, 0), 0) << std::strerror(errno); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectASaveKeepsTheFile(File, c.make, {});
    }
}

// An owner that the saver cannot give a new file makes the save write in place: a member of
// the file's group saves root's file.
TEST_F(ProfileFileTest, AGroupMembersSaveKeepsTheFilesOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give the file to another owner";
    const gid_t staff = 50;
    ExpectASaveKeepsTheFile(
        File,
        [&] {
            ASSERT_EQ(chown(File.c_str(), 0, staff), 0);
            ASSERT_EQ(chmod(File.c_str(), 0664), 0);
            ASSERT_EQ(chmod(Folder.c_str(), 0777), 0);
        },
        {staff});
}

// In a sticky folder that everyone may write, a link is followed only when it is the
// saver's own or the folder owner's: one that another user planted there, pointing at a
// file of root's, is refused with the reason and neither writes that file nor, dangling,
// creates it. Outside such a folder every link is followed.
TEST_F(ProfileFileTest, ALinkPlantedInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to own links of another user";
    const uid_t nobody = 65534;
    const std::string vault = Folder + "/vault", shared = Folder + "/shared", link = shared + "/Tavrin.ini";
    ASSERT_EQ(mkdir(vault.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
    struct Case {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner, linkOwner;
        bool dangling, followed;
    };
    const Case cases[] = {
        {"another user's link in a shared sticky folder", 01777, 0, nobody, false, false},
        {"the same, dangling", 01777, 0, nobody, true, false},
        {"the saver's own link there", 01777, 0, 0, false, true},
        {"the folder owner's link there", 01777, nobody, nobody, false, true},
        {"another user's link in a folder without the sticky bit", 0777, 0, nobody, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = vault + "/secret.ini";
        std::filesystem::remove(target);
        std::filesystem::remove(link);
        if (!c.dangling) WriteFile(target, "[s]\r\nk=1\r\n");
        ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0);
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        ProfileFile profile;
        profile.Path = link;
        profile.Text = "[s]\r\nk=2\r\n";
        std::string reason;
        EXPECT_EQ(ProfileSave(profile, nullptr, &reason), c.followed);
        if (c.followed) {
            EXPECT_EQ(ReadFile(target), profile.Text);
        } else {
            EXPECT_EQ(reason, "is a link that another user made in a shared folder");
            EXPECT_EQ(std::filesystem::exists(target), !c.dangling);
            if (!c.dangling) {
                EXPECT_EQ(ReadFile(target), "[s]\r\nk=1\r\n");
            }
        }
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(vault)) left.push_back(entry.path().filename());
        EXPECT_EQ(left.size(), std::filesystem::exists(target) ? 1u : 0u);
    }
}

// No save writes a file larger than a load reads: the save is refused with the reason, and
// the file, one key short of the limit, stays as it was. The child keeps the test runner's
// heap from holding on to 64 MB strings' worth of room, which would loosen the memory
// limits of the tests after it.
TEST_F(ProfileFileTest, ASaveLargerThanALoadAcceptsIsRefused) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string head = "[s]\r\nk=";
        const std::string text = head + std::string(MaxWholeFileBytes - head.size() - 2, 'v') + "\r\n";
        WriteFile(File, text);
        ProfileFile profile;
        if (!ProfileLoad(File.c_str(), &profile)) _exit(1);
        ProfileSetString(&profile, "s", "j", "1");
        std::string reason;
        if (ProfileSave(profile, nullptr, &reason)) _exit(2);
        if (reason != "would be larger than 64 MB") _exit(3);
        if (ProfileWriteString("s", "j", "1", File.c_str())) _exit(4);
        _exit(ReadFile(File) == text ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not loaded; 2, 4: saved; 3: another reason; 5: the file changed";
    EXPECT_TRUE(Others().empty());
}

TEST_F(ProfileFileTest, ASaveIntoAMissingFolderOrOntoAFolderFails) {
    const std::string missing = Folder + "/missing";
    EXPECT_FALSE(ProfileWriteString("s", "k", "v", (missing + "/Tavrin.ini").c_str()));
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(ProfileWriteString("s", "k", "v", Folder.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(Folder));
}

#ifndef TAVRIN_ADDRESS_SANITIZER  // the sanitizer's own mappings do not fit under a memory limit
// A file whose index does not fit in memory counts as unreadable: a child with a tight
// memory limit neither crashes on it nor writes over it.
TEST_F(ProfileFileTest, AFileTooLargeToIndexIsLeftAlone) {
    std::string text;
    for (int i = 0; i < (1 << 21); ++i) text += "[a]\n";  // 8 MB of sections, and an index of twice that
    WriteFile(File, text);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (16u << 20);
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        try {
            ProfileFile profile;
            const bool loaded = ProfileLoad(File.c_str(), &profile);
            const bool kept = profile.Path.empty() && profile.SectionLines.empty();
            const bool wrote = ProfileWriteString("s", "k", "v", File.c_str());
            _exit(!loaded && kept && !wrote ? 0 : 1);
        } catch (...) {
            _exit(3);  // never back into the test runner
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: loaded or written; 2: no memory limit could be set; 3: threw";
    EXPECT_TRUE(ReadFile(File) == text);
}
#endif

#ifndef TAVRIN_ADDRESS_SANITIZER
// Whatever its shape, a file loads in at most four times its size plus 8 MB of heap.
TEST_F(ProfileFileTest, ALoadTakesAtMostFourTimesTheFileSizeOfHeap) {
    constexpr size_t Size = size_t{16} << 20, Slack = size_t{8} << 20, PerByte = 4;
    auto repeated = [&](std::string text, const std::string& line) {
        while (text.size() < Size) text += line;
        return text;
    };
    std::string distinct;
    for (int i = 0; distinct.size() < Size; ++i) distinct += "[" + std::to_string(i) + "]\nk=1\n";
    std::mt19937 random(3);
    std::string junk(Size, '\0');
    for (char& c : junk) c = static_cast<char>(random());
    const std::pair<const char*, std::string> shapes[] = {
        {"one section name", repeated("", "[a]\n")},       {"the shortest sections", repeated("", "[]\n")},
        {"one key name", repeated("[s]\n", "k=1\n")},     {"the shortest keys", repeated("[s]\n", "=\n")},
        {"distinct sections", distinct},                     {"one long line", "[s]\nk=" + std::string(Size, 'v')},
        {"NUL bytes", std::string(Size, '\0')},            {"binary junk", junk},
        {"lone CR line ends", repeated("[s]\r", "k=1\r")},
    };
    for (const auto& [name, text] : shapes) {
        SCOPED_TRACE(name);
        WriteFile(File, text);
        const size_t before = LiveBytes;
        PeakBytes = LiveBytes.load();
        {
            ProfileFile profile;
            // Zero bytes in bulk are no 8-bit text, and load without a path to save to.
            EXPECT_EQ(ProfileLoad(File.c_str(), &profile), std::strcmp(name, "NUL bytes") != 0);
        }
        EXPECT_LE(PeakBytes - before, PerByte * text.size() + Slack);
    }
}
#endif

// A child saves two large versions in turn while it is killed at random moments; the file
// on disk must each time be one whole version. A kill may leave a temporary file behind,
// at most one per kill, but never a torn settings file. A file with a second name is written
// in place: there a kill may tear the file, but then the complete copy beside it holds a
// whole version, and the next save removes that copy.
TEST_F(ProfileFileTest, ASaveKilledAtAnyMomentLeavesAWholeFile) {
    std::string versions[2];
    for (int v = 0; v < 2; ++v) {
        versions[v] = "[Big]\r\n";
        for (int i = 0; i < 20000 * (v + 2); ++i)
            versions[v] += "Key" + std::to_string(i) + "=" + std::string(40, static_cast<char>('a' + v)) + "\r\n";
    }
    auto whole = [&](const std::string& text) { return text == versions[0] || text == versions[1]; };
    const std::string other = Folder + "/other.ini", copy = File + UnsavedSuffix;
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "written in place" : "replaced");
        ProfileFile first;
        first.Path = File;
        first.Text = versions[0];
        ASSERT_TRUE(ProfileSave(first));
        if (linked) {
            ASSERT_EQ(link(File.c_str(), other.c_str()), 0);
        }

        std::mt19937 random(20240229);
        std::uniform_int_distribution<int> delay(0, 30000);  // microseconds
        int kills = 0;
        for (int round = 0; round < 40; ++round) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ProfileFile profile;
                profile.Path = File;
                for (int i = 0; i < 10000; ++i) {
                    profile.Text = versions[i % 2 == 0 ? 1 : 0];
                    if (!ProfileSave(profile)) _exit(1);
                }
                _exit(0);
            }
            usleep(static_cast<useconds_t>(delay(random)));
            kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            if (WIFSIGNALED(status)) {
                ++kills;
            } else {
                EXPECT_EQ(WEXITSTATUS(status), 0) << "a save failed";
            }
            const std::string now = ReadFile(File);
            std::string copied;
            ASSERT_TRUE(whole(now) || (linked && ReadUnsavedCopy(File.c_str(), &copied) == UnsavedCopy::Proven && whole(copied)))
                << "round " << round << ": " << now.size() << " bytes";
            if (linked) {
                ASSERT_TRUE(ReadFile(other) == now);
            }
        }
        EXPECT_GT(kills, 0);
        ASSERT_TRUE(ProfileSave(first));
        EXPECT_FALSE(std::filesystem::exists(copy));
        std::vector<std::string> left = Others();
        left.erase(std::remove(left.begin(), left.end(), "other.ini"), left.end());
        EXPECT_LE(left.size(), static_cast<size_t>(kills));
        std::filesystem::remove(other);
    }
}

// Random bytes in bulk: the index must finish, stay inside the text, and an edit must keep
// every byte it does not own.
TEST(ProfileBadInput, TwentyMegabytesOfRandomBytes) {
    std::mt19937 random(7);
    std::string junk(20u << 20, '\0');
    for (char& c : junk) c = static_cast<char>(random());
    ProfileFile profile = FromText(junk);
    EXPECT_EQ(Get(profile, "Choice", "Pos"), Fallback);
    EXPECT_EQ(ProfileGetInt(profile, "Choice", "Event", 5), 5);
    ProfileSetString(&profile, "Tavrin test", "k", "v");
    // New lines take the junk's first line end, whatever it is.
    const size_t first = junk.find_first_of("\r\n");
    const std::string own = junk.compare(first, 2, "\r\n") == 0 ? "\r\n" : junk.substr(first, 1);
    const std::string joint = junk.back() == '\n' ? "" : own;
    EXPECT_TRUE(ProfileText(profile) == junk + joint + "[Tavrin test]" + own + "k=v" + own);
    EXPECT_EQ(Get(profile, "Tavrin test", "k"), "v");
}

// Bytes drawn from the characters the parser cares about make many odd sections and keys;
// every entry of the index must lie where its line lies.
TEST(ProfileBadInput, DenseJunkIndexesConsistently) {
    static const char Alphabet[] = "[]=;\"' \t\r\n\nab";
    std::mt19937 random(11);
    std::string junk(4u << 20, '\0');
    for (char& c : junk) c = Alphabet[random() % (sizeof Alphabet - 1)];
    for (size_t i = 0; i < junk.size(); i += 997) junk[i] = '\0';
    ProfileFile profile = FromText(junk);
    ASSERT_GT(profile.Sections.size(), 1000u);
    auto lineStart = [&](size_t at) {
        return at == 0 || junk[at - 1] == '\n' || (junk[at - 1] == '\r' && (at == junk.size() || junk[at] != '\n'));
    };
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    auto lineEnd = [&](size_t at) { return junk.find_first_of("\r\n", at); };
    // A section entry is the last ']' of a line that starts with blanks and '['.
    for (const uint32_t close : profile.SectionLines) {
        ASSERT_EQ(junk[close], ']');
        ASSERT_EQ(junk.find(']', close + 1) < lineEnd(close), false);
        size_t at = close;
        while (!lineStart(at)) --at;
        while (isBlank(junk[at])) ++at;
        ASSERT_EQ(junk[at], '[');
    }
    // A key entry is the first non-blank byte of a line behind a section line, with an '='.
    size_t keys = 0;
    for (const uint32_t entry : profile.KeyLines) {
        const uint32_t name = entry & ~(uint32_t{1} << 31);  // the top bit marks a later copy
        ASSERT_GT(name, profile.SectionLines.front());
        size_t at = name;
        while (!lineStart(at)) ASSERT_TRUE(isBlank(junk[--at]));
        if (junk[name] == '[') {
            ASSERT_GE(junk.find(']', name), lineEnd(name));  // else a section line
        }
        ASSERT_NE(junk[name], ';');
        ASSERT_LT(junk.find('=', name), lineEnd(name));
        ++keys;
    }
    ASSERT_GT(keys, 1000u);
    ASSERT_TRUE(std::is_sorted(profile.SectionLines.begin(), profile.SectionLines.end()));
    ProfileSetString(&profile, "a", nullptr, nullptr);
    ProfileSetString(&profile, " A ", "k", "v");
    EXPECT_EQ(Get(profile, "a", "k"), "v");
    ProfileApplyEdits(&profile);
    EXPECT_EQ(Get(profile, "a", "k"), "v");
    // Of every copy of "a", only the new one at the end is left.
    const std::string text = ProfileText(profile);
    ASSERT_EQ(junk[junk.find_first_of("\r\n")], '\n');  // the junk's own line end is LF
    EXPECT_EQ(text.substr(text.size() - 8), "[A]\nk=v\n");
    ProfileSetString(&profile, "a", nullptr, nullptr);
    EXPECT_EQ(Get(profile, "a", "k"), Fallback);
    ProfileSetString(&profile, "a", "k", "v");
    EXPECT_EQ(Get(profile, "a", "k"), "v");
}

TEST(ProfileBadInput, OneMegabyteLines) {
    const std::string big(1u << 20, 'x');
    ProfileFile profile = FromText("[" + big + "]\r\n" + big + "\r\n[s]\r\nk=" + big + "\r\n[" + big + "\r\n" +
                                   std::string(1u << 20, '[') + "\r\nj=1");
    EXPECT_EQ(Get(profile, "s", "k", big.size() + 1), big);
    EXPECT_EQ(Get(profile, "s", "k", 51), big.substr(0, 50));
    EXPECT_EQ(Get(profile, "s", "j"), "1");
    EXPECT_EQ(Get(profile, big.c_str(), "k"), Fallback);
    ProfileSetString(&profile, big.c_str(), "k", big.c_str());
    EXPECT_EQ(Get(profile, big.c_str(), "k", big.size() + 1), big);
}

// Many copies of one section and of one key, each copy behind thousands of other names, so
// that most copies reach the sort of names: there the first copy must still come first
// (more than 16 equal names, where a sort no longer works by insertion).
TEST(ProfileBadInput, TheFirstOfManyCopiesWins) {
    constexpr int Copies = 24, Others = 10000;
    std::string sections, keys = "[Wide]\r\n";
    for (int i = 0; i < Copies; ++i) {
        sections += (i % 2 ? "[dup]\r\nk=" : "[Dup]\r\nk=") + std::to_string(i) + "\r\n";
        keys += (i % 2 ? "K=" : "k=") + std::to_string(i) + "\r\n";
        for (int j = 0; j < Others; ++j) {
            sections += "[O" + std::to_string(i) + "_" + std::to_string(j) + "]\r\n";
            keys += "o" + std::to_string(i) + "_" + std::to_string(j) + "=1\r\n";
        }
    }
    ProfileFile profile = FromText(sections);
    EXPECT_EQ(Get(profile, "DUP", "k"), "0");
    profile = FromText(keys);
    EXPECT_EQ(Get(profile, "wide", "K"), "0");
    ProfileSetString(&profile, "Wide", "k", "new");
    ProfileApplyEdits(&profile);
    EXPECT_EQ(Get(profile, "wide", "k"), "new");
    EXPECT_EQ(profile.Text.find("\nk=0\r\n"), std::string::npos);  // the first copy was replaced...
    EXPECT_NE(profile.Text.find("\nK=1\r\n"), std::string::npos);  // ...and no later one
    ProfileSetString(&profile, "Wide", "k", nullptr);
    ProfileApplyEdits(&profile);
    EXPECT_EQ(Get(profile, "wide", "k"), Fallback);
    EXPECT_EQ(profile.Text.find("\nK="), std::string::npos);  // every copy went
}

// Many entries: each lookup is a search of the index, so thousands of them finish at once.
TEST(ProfileBadInput, ManySectionsAndKeys) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "[S" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
    text += "[Wide]\r\n";
    for (int i = 0; i < 100000; ++i) text += "K" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    const ProfileFile profile = FromText(text);
    for (int i = 0; i < 100000; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_EQ(ProfileGetInt(profile, ("s" + n).c_str(), "K", -1), i);
        ASSERT_EQ(ProfileGetInt(profile, "WIDE", ("k" + n).c_str(), -1), i);
    }
}

}  // namespace

// The saves of one settings file met from other processes, as a Windows desktop meets them:
// a process that looks at the file while another saves it, saves killed at any moment, two
// writers through two names of one file, and files and folders reached through links.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "profile.h"
#include "store/store_platform.h"
#include "test_folder.h"

namespace {

constexpr DWORD HelperWaitMilliseconds = 120000;

// A path as Windows names it: CMake gives the build's paths as the host writes them, which
// under Wine are reached through drive Z.
std::string WindowsPath(const char* path) {
    std::string result = path[0] == '/' ? "Z:" : "";
    for (const char* c = path; *c; ++c) result += *c == '/' ? '\\' : *c;
    return result;
}

// Starts the save helper with these arguments.
PROCESS_INFORMATION StartHelper(const std::string& arguments) {
    std::string command = "\"" + WindowsPath(TAVRIN_SAVE_HELPER) + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    EXPECT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        << command;
    CloseHandle(process.hThread);
    return process;
}

// Waits for the helper; its exit code (the number of failed saves), or -1.
long FinishHelper(PROCESS_INFORMATION& process) {
    DWORD code = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, HelperWaitMilliseconds) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    return static_cast<long>(code);
}

class SaveOutsideTest : public ::testing::Test {
protected:
    std::string Folder, File;

    void SetUp() override {
        Folder = MakeTestFolder("tavrin-outside-");
        ASSERT_FALSE(Folder.empty());
        File = Folder + "\\Tavrin.ini";
    }

    void TearDown() override { RemoveTestFolder(Folder); }

    // The names in the folder, "." and ".." left out.
    std::vector<std::string> Names() const { return NamesIn(Folder); }
};

// A settings file with an event and a key of `padding` bytes, so that a save takes a while.
std::string SettingsText(size_t padding) {
    return "[Choice]\r\nFlip=start\r\nPad=" + std::string(padding, 'x') +
           "\r\n[Event0]\r\nName=Kept\r\nMonth=1\r\nDay=2\r\nYear=2003\r\nHour=4\r\nMin=5\r\nSec=6\r\nAmPm=am\r\nTZ=0\r\n";
}

// How many of the keys a0 to a149 and b0 to b149, which two writers set to 1, the file kept.
int KeysKept(const ProfileFile& profile) {
    int kept = 0;
    for (const char* prefix : {"a", "b"})
        for (int i = 0; i < 150; ++i) {
            char value[4];
            ProfileGetString(profile, "Keys", (prefix + std::to_string(i)).c_str(), "", value, sizeof value);
            kept += std::strcmp(value, "1") == 0;
        }
    return kept;
}

// Another process looks at the file again and again while 200 saves replace it: it is there
// at every look, and whole.
TEST_F(SaveOutsideTest, AProcessLookingDuringSavesNeverFindsTheFileMissing) {
    ASSERT_TRUE(ReplaceWholeFile(File.c_str(), SettingsText(64 * 1024)));
    PROCESS_INFORMATION helper = StartHelper("flip \"" + File + "\" 200");
    long looks = 0, missing = 0, unreadable = 0;
    while (WaitForSingleObject(helper.hProcess, 0) == WAIT_TIMEOUT) {
        ++looks;
        if (GetFileAttributesA(File.c_str()) == INVALID_FILE_ATTRIBUTES) ++missing;
        HANDLE h = CreateFileA(File.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) ++unreadable;
        else CloseHandle(h);
    }
    EXPECT_EQ(FinishHelper(helper), 0);
    std::printf("looks %ld, missing %ld, not opened %ld\n", looks, missing, unreadable);
    EXPECT_GT(looks, 200);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(unreadable, 0);
    ProfileFile profile;
    ASSERT_TRUE(ProfileLoad(File.c_str(), &profile));
    char flip[16];
    ProfileGetString(profile, "Choice", "Flip", "", flip, sizeof flip);
    EXPECT_STREQ(flip, "199");
    EXPECT_EQ(Names(), std::vector<std::string>{"Tavrin.ini"});  // no temporary file of any kind is left
}

// Saves of a 4 MB file killed at random moments: after every kill the file is there, whole
// (one of the texts a save wrote), with its event, and nothing but it and the one temporary
// file of its saves is left in the folder.
TEST_F(SaveOutsideTest, SavesKilledAtAnyMomentNeverLeaveTheFileMissingOrTorn) {
    constexpr size_t Padding = 4 << 20;
    ASSERT_TRUE(ReplaceWholeFile(File.c_str(), SettingsText(Padding)));
    std::mt19937 random(20261226);
    int kills = 0, missing = 0, torn = 0, changed = 0;
    std::string last = "start";
    for (int round = 0; round < 40; ++round) {
        PROCESS_INFORMATION helper = StartHelper("flip \"" + File + "\" 0");
        Sleep(150 + random() % 400);
        TerminateProcess(helper.hProcess, 9);
        WaitForSingleObject(helper.hProcess, HelperWaitMilliseconds);
        CloseHandle(helper.hProcess);
        ++kills;
        if (GetFileAttributesA(File.c_str()) == INVALID_FILE_ATTRIBUTES) {
            ++missing;
            continue;
        }
        ProfileFile profile;
        char name[16], pad[8], flip[16];
        const bool loaded = ProfileLoad(File.c_str(), &profile);
        ProfileGetString(profile, "Event0", "Name", "", name, sizeof name);
        ProfileGetString(profile, "Choice", "Flip", "", flip, sizeof flip);
        changed += last != flip;
        last = flip;
        ProfileGetString(profile, "Choice", "Pad", "", pad, sizeof pad);
        if (!loaded || std::strcmp(name, "Kept") != 0 || std::strcmp(pad, "xxxxxxx") != 0 || profile.Text.size() < Padding)
            ++torn;
    }
    std::printf("kills %d, missing %d, torn %d, saves between kills %d\n", kills, missing, torn, changed);
    EXPECT_GT(changed, kills / 2);  // the kills came while saves ran
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(torn, 0);
    EXPECT_LE(Names().size(), 2u);  // the file, and at most the temporary of a killed save
    ASSERT_TRUE(ReplaceWholeFile(File.c_str(), SettingsText(16)));
}

// The links that tests/windows/make_links.sh made on the host's side (TAVRIN_LINKS names
// their folder): Tavrin.ini a link to real\mine.ini, and linked a link to the folder real.
// Two processes save 150 keys each into one file, each through one of its two hard links:
// they take one lock, and every key of both is kept.
TEST_F(SaveOutsideTest, TwoWritersThroughTwoHardLinksKeepEveryKey) {
    const std::string other = Folder + "\\other.ini";
    ASSERT_TRUE(ReplaceWholeFile(File.c_str(), SettingsText(16)));
    ASSERT_TRUE(CreateHardLinkA(other.c_str(), File.c_str(), nullptr));
    PROCESS_INFORMATION a = StartHelper("keys \"" + File + "\" a 150");
    PROCESS_INFORMATION b = StartHelper("keys \"" + other + "\" b 150");
    EXPECT_EQ(FinishHelper(a), 0);
    EXPECT_EQ(FinishHelper(b), 0);
    ProfileFile profile;
    ASSERT_TRUE(ProfileLoad(other.c_str(), &profile));
    EXPECT_EQ(KeysKept(profile), 300);
}

class LinkTest : public ::testing::Test {
protected:
    std::string Folder;

    void SetUp() override {
        const char* links = std::getenv("TAVRIN_LINKS");
        if (!links) GTEST_SKIP() << "no links were made for this run (TAVRIN_LINKS)";
        Folder = WindowsPath(links);
    }

    // The volume and file index of what a path names, which tell one file from another.
    static std::pair<DWORD, uint64_t> Identity(const std::string& path) {
        HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        BY_HANDLE_FILE_INFORMATION info = {};
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
        EXPECT_TRUE(GetFileInformationByHandle(h, &info));
        CloseHandle(h);
        return {info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    }

    static std::string Read(const std::string& path) {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(path.c_str(), &text)) << path;
        return text;
    }
};

// A save through a linked file or a linked folder replaces the file that the link names, in
// its own folder: the link still leads to it, and it holds the settings.
TEST_F(LinkTest, ASaveThroughALinkReplacesTheFileItNamesAndKeepsTheLink) {
    const std::string real = Folder + "\\real\\mine.ini";
    const struct {
        const char* what;
        std::string path;
    } cases[] = {{"a linked file", Folder + "\\Tavrin.ini"}, {"a linked folder", Folder + "\\linked\\mine.ini"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "[Choice]\r\nVia=" + std::string(c.what) + "\r\n[Event0]\r\nName=Mine\r\n";
        ASSERT_TRUE(ReplaceWholeFile(c.path.c_str(), text));
        EXPECT_EQ(Read(real), text);
        EXPECT_EQ(Read(c.path), text);
        EXPECT_EQ(Identity(c.path), Identity(real));
        EXPECT_EQ(Identity(Folder + "\\Tavrin.ini"), Identity(real));
    }
}

// Two processes save 150 keys each into one file, one naming the link Tavrin.ini and one
// the file through the linked folder: they take one lock, and every key is kept.
TEST_F(LinkTest, TwoWritersThroughTwoNamesOfOneFileKeepEveryKey) {
    const std::string byLink = Folder + "\\Tavrin.ini", byFolder = Folder + "\\linked\\mine.ini";
    PROCESS_INFORMATION a = StartHelper("keys \"" + byLink + "\" a 150");
    PROCESS_INFORMATION b = StartHelper("keys \"" + byFolder + "\" b 150");
    EXPECT_EQ(FinishHelper(a), 0);
    EXPECT_EQ(FinishHelper(b), 0);
    ProfileFile profile;
    ASSERT_TRUE(ProfileLoad((Folder + "\\real\\mine.ini").c_str(), &profile));
    EXPECT_EQ(KeysKept(profile), 300);
    char name[8];
    ProfileGetString(profile, "Event0", "Name", "", name, sizeof name);
    EXPECT_STREQ(name, "Mine");
    EXPECT_EQ(Identity(byLink), Identity(byFolder));
}

}  // namespace

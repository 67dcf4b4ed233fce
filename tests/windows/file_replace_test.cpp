// Tests of the Win32 file replacement under other handles, its clean-up and the save lock.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "store/store_platform.h"
#include "lock_probe.h"
#include "test_folder.h"
#include "settings_keys.h"
#include "settings_path.h"

namespace {

class FileReplaceTest : public ::testing::Test {
protected:
    std::string Folder, File;

    void SetUp() override {
        Folder = MakeTestFolder("tavrin-replace-");
        ASSERT_FALSE(Folder.empty());
        File = Folder + "\\Tavrin.ini";
        ASSERT_TRUE(ReplaceWholeFile(File.c_str(), "[Choice]\r\nPos=1, 2\r\n"));
    }

    void TearDown() override { RemoveTestFolder(Folder); }

    // The names in the folder, "." and ".." left out.
    std::vector<std::string> Names() const { return NamesIn(Folder); }

    std::string Contents() const {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(File.c_str(), &text));
        return text;
    }

    // Opens the settings file as a sync client or a scanner does: sharing reads and writes,
    // not deletion, and holds it open on a thread for `milliseconds`.
    std::thread HoldWithoutDeleteSharing(int milliseconds, HANDLE* opened,
                                         DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE) const {
        *opened = CreateFileA(File.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        const HANDLE h = *opened;
        return std::thread([h, milliseconds] {
            Sleep(static_cast<DWORD>(milliseconds));
            CloseHandle(h);
        });
    }
};

// Wine keeps sharing modes between its own handles: a file held open without delete sharing
// can be neither deleted nor replaced while the handle lives.
TEST_F(FileReplaceTest, AHandleWithoutDeleteSharingBlocksDeletion) {
    HANDLE h = CreateFileA(File.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA(File.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    CloseHandle(h);
}

// A file with one name is renamed over, one with two (hard links) written in place: both
// wait for a handle that blocks them for a moment, one without delete sharing or one that
// shares only reads.
TEST_F(FileReplaceTest, AReplacementBlockedForAMomentSucceedsOnceTheHandleCloses) {
    const std::string other = Folder + "\\other.ini";
    const struct {
        const char* what;
        bool linked;
        DWORD share;
    } cases[] = {
        {"one name, no delete sharing", false, FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"one name, reads only", false, FILE_SHARE_READ},
        {"hard-linked, reads only", true, FILE_SHARE_READ},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.linked) {
            ASSERT_TRUE(CreateHardLinkA(other.c_str(), File.c_str(), nullptr));
        }
        HANDLE h;
        std::thread holder = HoldWithoutDeleteSharing(300, &h, c.share);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        const std::string text = "[Choice]\r\nPos=3, " + std::to_string(++round) + "\r\n";
        const auto start = std::chrono::steady_clock::now();
        const bool replaced = ReplaceWholeFile(File.c_str(), text);
        const auto took = std::chrono::steady_clock::now() - start;
        holder.join();
        EXPECT_TRUE(replaced);
        EXPECT_GE(took, std::chrono::milliseconds(200));  // it waited for the handle
        EXPECT_EQ(Contents(), text);
        std::vector<std::string> names = Names();
        std::sort(names.begin(), names.end());
        const std::vector<std::string> expected = c.linked ? std::vector<std::string>{"Tavrin.ini", "other.ini"}
                                                           : std::vector<std::string>{"Tavrin.ini"};
        EXPECT_EQ(names, expected);
        if (c.linked) {
            std::string text2;
            EXPECT_TRUE(ReadWholeFile(other.c_str(), &text2));
            EXPECT_EQ(text2, text);
            DeleteFileA(other.c_str());
        }
    }
}

TEST_F(FileReplaceTest, AReplacementBlockedPastItsRetriesFailsAndLeavesTheFileWhole) {
    HANDLE h;
    std::thread holder = HoldWithoutDeleteSharing(ReplaceRetryMilliseconds + 1500, &h);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const auto start = std::chrono::steady_clock::now();
    const bool replaced = ReplaceWholeFile(File.c_str(), "[Choice]\r\nPos=5, 6\r\n");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(replaced);
    EXPECT_GE(took, std::chrono::milliseconds(ReplaceRetryMilliseconds / 2));
    EXPECT_EQ(Contents(), "[Choice]\r\nPos=1, 2\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"Tavrin.ini"});
    holder.join();
}

// Sets a file's last write time to `seconds` ago.
void Age(const std::string& path, int seconds) {
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime, t.HighPart = now.dwHighDateTime;
    t.QuadPart -= static_cast<ULONGLONG>(seconds) * 10000000u;
    const FILETIME then = {t.LowPart, t.HighPart};
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &then));
    CloseHandle(h);
}

// A save killed before its rename leaves its temporary file, whose name tells the file: the
// next save of that file writes over it and leaves nothing. No save removes what it did not
// make: the temporary files of earlier versions, which may be the only copy of a settings
// file that one of their saves lost, and those of other files.
TEST_F(FileReplaceTest, ASaveLeavesNoTemporaryOfItsFileAndRemovesNoOtherFile) {
    ASSERT_TRUE(ReplaceWholeFile((Folder + "\\other.ini").c_str(), "[Choice]\r\n"));
    std::vector<std::string> before = Names();
    ASSERT_EQ(before.size(), 2u);
    const char* kept[] = {"tvr1A2B.tmp", "tvr3f.tmp", "tvrC0DE.TMP", "tvr12345678.tmp", "notes.tmp"};
    for (const char* name : kept) {
        HANDLE h = CreateFileA((Folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        CloseHandle(h);
        Age(Folder + "\\" + name, 120);
    }
    // A killed save's half-written temporary: the one a save of Tavrin.ini writes.
    ASSERT_TRUE(ReplaceWholeFile(File.c_str(), "[Choice]\r\nSlow=2\r\n"));
    std::vector<std::string> own = Names();
    for (const std::string& name : before) own.erase(std::remove(own.begin(), own.end(), name), own.end());
    for (const char* name : kept) own.erase(std::remove(own.begin(), own.end(), std::string(name)), own.end());
    EXPECT_TRUE(own.empty()) << own.size();
    ASSERT_TRUE(ReplaceWholeFile(File.c_str(), "[Choice]\r\nSlow=1\r\n"));
    EXPECT_EQ(Contents(), "[Choice]\r\nSlow=1\r\n");
    for (const char* name : kept)
        EXPECT_NE(GetFileAttributesA((Folder + "\\" + name).c_str()), INVALID_FILE_ATTRIBUTES) << name;
    EXPECT_EQ(Names().size(), before.size() + std::size(kept));
}

// A lock that another thread or process keeps makes a save wait a bounded time and then
// fail, with the file as it was; the lock is a mutex, so no lock file ever appears.
TEST_F(FileReplaceTest, ALockKeptPastTheWaitFailsTheSaveAndMakesNoFile) {
    std::strcpy(SettingsPath, File.c_str());
    FileLock held = AcquireFileLock(File.c_str());
    ASSERT_NE(held.Handle, -1);
    EXPECT_EQ(Names(), std::vector<std::string>{"Tavrin.ini"});
    FileLock other = {-1, false, nullptr};
    int saved = -1;
    std::chrono::steady_clock::duration waited{};
    std::thread([&] {  // a mutex is had again by the thread that holds it
        other = AcquireFileLock(File.c_str(), 50);
        const auto start = std::chrono::steady_clock::now();
        saved = SaveKey("Choice", "Slow", "1");
        waited = std::chrono::steady_clock::now() - start;
    }).join();
    EXPECT_EQ(other.Handle, -1);
    EXPECT_TRUE(other.Busy);
    EXPECT_EQ(saved, 0);
    EXPECT_GE(waited, std::chrono::milliseconds(LockWaitMilliseconds - 100));
    EXPECT_LT(waited, std::chrono::milliseconds(LockWaitMilliseconds + 1500));
    EXPECT_EQ(Contents(), "[Choice]\r\nPos=1, 2\r\n");
    ReleaseFileLock(&held);
    std::thread([&] {
        FileLock again = AcquireFileLock(File.c_str(), 0);  // released: free at once
        EXPECT_NE(again.Handle, -1);
        ReleaseFileLock(&again);
        saved = SaveKey("Choice", "Slow", "1");
    }).join();
    EXPECT_NE(saved, 0);
    EXPECT_NE(Contents().find("Slow=1"), std::string::npos);
    EXPECT_EQ(Names(), std::vector<std::string>{"Tavrin.ini"});
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Every name of one file takes one lock: its letter case (for a file that exists and one
// that does not yet), its folder's short name, a ".." on the way; another file takes another.
TEST_F(FileReplaceTest, EveryNameOfOneFileTakesOneLock) {
    char shortFolder[MAX_PATH];
    ASSERT_NE(GetShortPathNameA(Folder.c_str(), shortFolder, sizeof shortFolder), 0u);
    ASSERT_TRUE(CreateDirectoryA((Folder + "\\sub").c_str(), nullptr));
    struct Case {
        const char* what;
        std::string held, other;
        bool shared;
    } cases[] = {
        {"letter case", File, Upper(File), true},
        {"letter case of a missing file", Folder + "\\new.ini", Folder + "\\NEW.INI", true},
        {"short name", File, std::string(shortFolder) + "\\Tavrin.ini", true},
        {"a .. on the way", File, Folder + "\\sub\\..\\Tavrin.ini", true},
        {"another file", File, Folder + "\\other.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileLock held = AcquireFileLock(c.held.c_str(), 0);
        ASSERT_NE(held.Handle, -1);
        EXPECT_EQ(LockedElsewhere(c.other), c.shared) << c.other;
        ReleaseFileLock(&held);
        EXPECT_FALSE(LockedElsewhere(c.other));
    }
    RemoveDirectoryA((Folder + "\\sub").c_str());
}

// A file with a second name is written in place, so both names keep showing one file; the
// copy that guards the write is gone after it.
TEST_F(FileReplaceTest, AHardLinkedFileIsWrittenInPlace) {
    const std::string other = Folder + "\\other.ini";
    ASSERT_TRUE(CreateHardLinkA(other.c_str(), File.c_str(), nullptr));
    ASSERT_TRUE(ReplaceWholeFile(File.c_str(), "[Choice]\r\nPos=7, 8\r\n"));
    EXPECT_EQ(Contents(), "[Choice]\r\nPos=7, 8\r\n");
    std::string text;
    EXPECT_TRUE(ReadWholeFile(other.c_str(), &text));
    EXPECT_EQ(text, "[Choice]\r\nPos=7, 8\r\n");
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Tavrin.ini", "other.ini"}));
}

// No save writes more than a load reads back; the refused one leaves the file as it was.
TEST_F(FileReplaceTest, ASaveLargerThanALoadAcceptsIsRefused) {
    std::string reason;
    EXPECT_FALSE(ReplaceWholeFile(File.c_str(), std::string(MaxWholeFileBytes + 1, 'x'), nullptr, &reason));
    EXPECT_EQ(reason, "would be larger than 64 MB");
    EXPECT_EQ(Contents(), "[Choice]\r\nPos=1, 2\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"Tavrin.ini"});
}

}  // namespace

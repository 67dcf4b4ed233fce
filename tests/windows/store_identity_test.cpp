// Tests of what the Win32 store finds beside a settings file: the lock of every name of one
// file, lock names held by others, temporary names in the way, a busy reader, and recovery
// copies that prove themselves or not.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "event_list.h"
#include "profile.h"
#include "settings_keys.h"
#include "settings_path.h"
#include "store/store_platform.h"
#include "store/store_unsaved_copy.h"
#include "store/store_win32.h"
#include "lock_probe.h"
#include "test_folder.h"

namespace {

constexpr char WholeText[] = "[Event0]\r\nName=Whole\r\n[Event1]\r\nName=Kept\r\n";
constexpr char TornText[] = "[Event0]\r\nName=Wh";
constexpr char OldText[] = "[Event0]\r\nName=Old\r\n";

class StoreIdentityTest : public ::testing::Test {
protected:
    std::string Folder, File, Other;

    void SetUp() override {
        Folder = MakeTestFolder("tavrin-identity-");
        ASSERT_FALSE(Folder.empty());
        File = Folder + "\\Tavrin.ini", Other = Folder + "\\other.ini";
        std::snprintf(SettingsPath, SettingsPathWidth, "%s", File.c_str());
        EventList = CreateEventList();
        SettingsWritesAllowed = 1;
        ASSERT_TRUE(ReplaceWholeFile(File.c_str(), OldText));
    }

    void TearDown() override {
        ReleaseEventBlock(EventList);
        EventList = nullptr;
        for (const std::string& name : NamesIn(Folder)) {
            SetFileAttributesA((Folder + "\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
            RemoveDirectoryA((Folder + "\\" + name).c_str());
        }
        RemoveTestFolder(Folder);
    }

    std::string Contents(const std::string& path) const {
        std::string text;
        ReadWholeFile(path.c_str(), &text);
        return text;
    }

    // A name beside the file, as the store names its own: "tvr", the identity's hash, `tail`.
    std::string StoreName(const char* tail) const {
        char name[32];
        std::snprintf(name, sizeof name, "tvr%08x%s", static_cast<unsigned>(IdentityHash(IdentityOf(File.c_str()))), tail);
        return Folder + "\\" + name;
    }
};

// Two hard links of one file take one lock, whichever name is held.
TEST_F(StoreIdentityTest, TwoHardLinksOfOneFileTakeOneLock) {
    ASSERT_TRUE(CreateHardLinkA(Other.c_str(), File.c_str(), nullptr));
    for (const auto& [held, other] : {std::pair(File, Other), std::pair(Other, File)}) {
        FileLock lock = AcquireFileLock(held.c_str(), 0);
        ASSERT_NE(lock.Handle, -1);
        EXPECT_TRUE(LockedElsewhere(other)) << other;
        ReleaseFileLock(&lock);
        EXPECT_FALSE(LockedElsewhere(other));
    }
}

// A lock name that another program holds with an object that is not a mutex, in the session
// or globally, fails the save with that reason; it never goes on unlocked.
TEST_F(StoreIdentityTest, ALockNameHeldByAnotherKindOfObjectFailsTheSave) {
    for (const wchar_t* scope : {L"Local", L"Global"}) {
        wchar_t names[2][LockNameUnits];
        LockNames(File.c_str(), scope, names);
        ASSERT_NE(names[0][0], L'\0');
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, names[0]);
        ASSERT_NE(event, nullptr);
        const std::string before = Contents(File);
        EXPECT_EQ(SaveKey("Choice", "Slow", "1"), 0);
        std::string reason;
        EXPECT_TRUE(SaveFailure(&reason, false));
        EXPECT_EQ(reason, "another program holds the name of its lock with an object that is not a lock");
        EXPECT_EQ(Contents(File), before);
        CloseHandle(event);
        EXPECT_NE(SaveKey("Choice", "Slow", "1"), 0);
    }
}

// A process that could take only the session's mutex (a global one refused) still keeps
// every other process of its session out.
TEST_F(StoreIdentityTest, TheSessionsOwnLockIsAlwaysTaken) {
    wchar_t names[2][LockNameUnits];
    LockNames(File.c_str(), L"Local", names);
    std::atomic<int> stage{0};
    std::thread holder([&] {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, names[0]);
        stage = 1;
        while (stage != 2) Sleep(1);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    });
    while (stage != 1) Sleep(1);
    FileLock lock = AcquireFileLock(File.c_str(), 50);
    EXPECT_EQ(lock.Handle, -1);
    EXPECT_TRUE(lock.Busy);
    stage = 2;
    holder.join();
}

// A name that the store's temporary file would take, held by what the store did not make,
// does not block a save: another name is taken, or with none free the file is written in
// place through its copy. What was in the way stays.
TEST_F(StoreIdentityTest, ANameInTheWayOfTheTemporaryFileDoesNotBlockASave) {
    const struct {
        const char* what;
        int names;  // of the temporary file's names that are taken
        bool folder;
    } cases[] = {
        {"a folder", 1, true},
        {"a read-only file", 1, false},
        {"folders at every name", 8, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> blockers;
        for (int n = 0; n < c.names; ++n) {
            char tail[16];
            std::snprintf(tail, sizeof tail, n ? "-%d.tmp" : ".tmp", n);
            blockers.push_back(StoreName(tail));
            if (c.folder) {
                ASSERT_TRUE(CreateDirectoryA(blockers.back().c_str(), nullptr));
            } else {
                ASSERT_TRUE(ReplaceWholeFile(blockers.back().c_str(), "mine"));
                ASSERT_TRUE(SetFileAttributesA(blockers.back().c_str(), FILE_ATTRIBUTE_READONLY));
            }
        }
        const FileStamp before = ReadFileStamp(File.c_str());
        const std::string value = std::to_string(++round);
        ASSERT_NE(SaveKey("Choice", "Round", value.c_str()), 0);
        EXPECT_NE(Contents(File).find("Round=" + value), std::string::npos);
        const FileStamp after = ReadFileStamp(File.c_str());
        EXPECT_EQ(after.Index == before.Index, c.names == 8) << "written in place only when no name is free";
        for (const std::string& blocker : blockers) {
            EXPECT_NE(GetFileAttributesA(blocker.c_str()), INVALID_FILE_ATTRIBUTES) << blocker;
            SetFileAttributesA(blocker.c_str(), FILE_ATTRIBUTE_NORMAL);
            c.folder ? RemoveDirectoryA(blocker.c_str()) : DeleteFileA(blocker.c_str());
        }
        EXPECT_EQ(NamesIn(Folder).size(), 1u);  // no copy, no temporary file left
    }
}

// A process that opens the file in a tight loop, sharing everything, as an indexer or a
// scanner does, makes no save fail: a refused rename is tried again.
TEST_F(StoreIdentityTest, AReaderInATightLoopFailsNoSave) {
    std::atomic<bool> stop{false};
    std::atomic<int> opens{0};
    std::thread reader([&] {
        while (!stop) {
            HANDLE h = CreateFileA(File.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h), ++opens;
        }
    });
    int failed = 0;
    constexpr int Saves = 80;
    for (int i = 0; i < Saves; ++i) {
        if (SaveKey("Choice", "Flip", std::to_string(i).c_str())) continue;
        std::string reason;
        SaveFailure(&reason, false);
        std::printf("save %d failed: %s\n", i, reason.c_str());
        ++failed;
    }
    stop = true;
    reader.join();
    std::printf("%d saves, %d failed, %d opens by the reader\n", Saves, failed, opens.load());
    EXPECT_EQ(failed, 0);
    EXPECT_GT(opens.load(), 0);
}

// The clock as file stamps count it.
int64_t StampNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
}

// A hard-linked file (which saves write in place) torn by an interrupted save, with the
// copy `copy` beside it: a proven one completes the save; any other is set aside by a locked
// start, which says so once, and ignored by a reader without the lock.
TEST_F(StoreIdentityTest, OnlyACopyThatProvesItselfIsUsed) {
    ASSERT_TRUE(CreateHardLinkA(Other.c_str(), File.c_str(), nullptr));
    const std::string whole = WholeText;
    const struct {
        const char* what;
        std::function<std::string(const FileStamp&, int64_t)> bytes;
        bool proven;
    } cases[] = {
        {"proven", [&](const FileStamp& st, int64_t made) { return whole + UnsavedTrailer(whole, st, made); }, true},
        {"empty", [](const FileStamp&, int64_t) { return std::string(); }, false},
        {"without a trailer", [&](const FileStamp&, int64_t) { return whole; }, false},
        {"made for another file", [&](const FileStamp& st, int64_t made) { FileStamp o = st; ++o.Index; return whole + UnsavedTrailer(whole, o, made); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : NamesIn(Folder))
            if (name != "Tavrin.ini" && name != "other.ini") DeleteFileA((Folder + "\\" + name).c_str());
        ASSERT_TRUE(ReplaceWholeFile(File.c_str(), OldText));  // in place: both names stay one file
        const FileStamp before = ReadFileStamp(File.c_str());
        const int64_t made = StampNow();
        ASSERT_TRUE(ReplaceWholeFile(File.c_str(), TornText));
        const std::string copy = StoreName(".unsaved");
        ASSERT_TRUE(ReplaceWholeFile(copy.c_str(), c.bytes(before, made)));
        SettingsWritesAllowed = 0;
        LoadedSettings loaded = LoadSettings();
        EXPECT_STREQ(EventList[0].Name, c.proven ? "Whole" : "Wh");
        EXPECT_TRUE(loaded.SetAsideCopy.empty());
        EXPECT_NE(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
        SettingsWritesAllowed = 1;
        loaded = LoadSettings();
        const std::string expected = c.proven ? WholeText : TornText;  // and the Pos written back
        EXPECT_EQ(Contents(Other).compare(0, expected.size(), expected), 0) << Contents(Other);
        EXPECT_EQ(GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(loaded.SetAsideCopy.empty(), c.proven);
        if (!c.proven) {
            EXPECT_EQ(loaded.SetAsideCopy.compare(0, copy.size() + 1, copy + "-"), 0) << loaded.SetAsideCopy;
            EXPECT_EQ(Contents(loaded.SetAsideCopy), c.bytes(before, made));
        }
        EXPECT_TRUE(LoadSettings().SetAsideCopy.empty());  // told once
    }
}

// A write in place that fails once the file is opened keeps its copy, which proves itself:
// the file is mapped by another handle, so it cannot be cut to the shorter text.
TEST_F(StoreIdentityTest, AFailedWriteInPlaceKeepsItsCopy) {
    ASSERT_TRUE(ReplaceWholeFile(File.c_str(), std::string(OldText) + std::string(200, ';') + "\r\n"));
    ASSERT_TRUE(CreateHardLinkA(Other.c_str(), File.c_str(), nullptr));
    HANDLE h = CreateFileA(File.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    std::string reason;
    const bool replaced = ReplaceWholeFile(File.c_str(), WholeText, nullptr, &reason);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(h);
    EXPECT_FALSE(replaced);
    EXPECT_FALSE(reason.empty());
    std::string text;
    EXPECT_EQ(ReadUnsavedCopy(File.c_str(), &text), UnsavedCopy::Proven);
    EXPECT_EQ(text, WholeText);
    EXPECT_TRUE(ProfileCompleteInterruptedSave(File.c_str()));
    EXPECT_EQ(Contents(Other), WholeText);
    EXPECT_EQ(ReadUnsavedCopy(File.c_str(), &text), UnsavedCopy::None);
}

}  // namespace

// Tests of saves cut short while they write in place: the copy beside the file completes
// them, under real kills too, and a copy planted by someone else is never trusted.
#include "settings_fixture.h"
#include "store/store_platform.h"
#include "store/store_unsaved_copy.h"
#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <ctime>

namespace {

using InterruptedSaveTest = SettingsTest;

// A torn file (cut off in the middle of a value) and the whole text its save was writing.
constexpr char WholeText[] = "[Choice]\r\nPos=7, 8\r\nCharRed=9\r\n[Event0]\r\nName=Whole\r\n[Event1]\r\nName=Kept\r\n";
constexpr char TornText[] = "[Choice]\r\nPos=7, 8\r\nCharRed=9\r\n[Event0]\r\nNa";
constexpr char OldText[] = "[Choice]\r\nPos=1, 2\r\n[Event0]\r\nName=Old\r\n";

// The clock as file stamps count it: nanoseconds since 1970.
int64_t StampNow() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A recovery copy of `text`, as a save in place makes it for a file whose stamp is `before`,
// at `made`.
std::string CopyOf(const std::string& text, const FileStamp& before, int64_t made = StampNow()) {
    return text + UnsavedTrailer(text, before, made);
}

// The names in `folder` that begin with `prefix`.
std::vector<std::string> NamesStarting(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    }
    return names;
}

// Each way of coming upon the copy: a locked save or a locked load completes the file from
// it and removes it; a reader without writes reads the copy and touches neither. The file
// is written in place (it has a second name) or replaced (it has one).
TEST_F(InterruptedSaveTest, TheCopyBesideATornFileCompletesItsSave) {
    struct Case {
        const char* name;
        bool linked;
        std::function<void()> act;
        bool completes;  // else: only reads
    };
    const Case cases[] = {
        {"a locked save of a file written in place", true, [] { EXPECT_NE(SaveKey("Choice", "Slow", "1"), 0); }, true},
        {"a locked save of a file replaced", false, [] { EXPECT_NE(SaveKey("Choice", "Slow", "1"), 0); }, true},
        {"a locked load", true,
         [] {
             EXPECT_NE(LoadSettings().Usable, 0);
             EXPECT_STREQ(EventList[1].Name, "Kept");
         },
         true},
        {"a load without writes", true,
         [] {
             SettingsWritesAllowed = 0;
             EXPECT_NE(LoadSettings().Usable, 0);
             EXPECT_STREQ(EventList[1].Name, "Kept");
         },
         false},
    };
    const std::string copy = File + UnsavedSuffix, other = Folder + "/other.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsWritesAllowed = 1;
        std::filesystem::remove(other);
        std::filesystem::remove(File);
        Write(OldText);
        const FileStamp before = ReadFileStamp(File.c_str());
        const int64_t made = StampNow();
        Write(TornText);  // over the same file, as a write in place does
        std::ofstream(copy, std::ios::binary) << CopyOf(WholeText, before, made);
        if (c.linked) {
            ASSERT_EQ(link(File.c_str(), other.c_str()), 0);
        }
        c.act();
        if (c.completes) {
            EXPECT_FALSE(std::filesystem::exists(copy));
            EXPECT_EQ(Value("Event1", "Name"), "Kept");
            EXPECT_EQ(Value("Choice", "CharRed"), "9");
            if (c.linked) {
                EXPECT_EQ(ReadFile(other), Read());
            }
        } else {
            EXPECT_EQ(Read(), TornText);
            EXPECT_EQ(ReadFile(copy), CopyOf(WholeText, before, made));
        }
        EXPECT_TRUE(Temporaries(Folder).empty());
    }
}

// A copy that is not this user's nor the file's owner's, that is a link, or that has a
// second name may have been planted by another user of a shared folder: it is neither read
// nor written over the file, nor set aside, even when its trailer checks.
TEST_F(InterruptedSaveTest, ACopyPlantedBySomeoneElseIsIgnored) {
    const std::string copy = File + UnsavedSuffix, secret = Folder + "/secret.ini";
    const std::string planted = "[Event0]\r\nName=Planted\r\n";
    struct Case {
        const char* name;
        std::function<void()> plant;
        bool needsRoot;
    };
    const Case cases[] = {
        {"a link", [&] { ASSERT_EQ(symlink(secret.c_str(), copy.c_str()), 0); }, false},
        {"a second name", [&] { ASSERT_EQ(link(secret.c_str(), copy.c_str()), 0); }, false},
        {"another user's file",
         [&] {
             std::filesystem::copy_file(secret, copy);
             ASSERT_EQ(chown(copy.c_str(), 4321, 4321), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) continue;  // only root can give a file away
        std::filesystem::remove(copy);
        std::filesystem::remove(secret);
        Write("[Event0]\r\nName=Mine\r\n");
        std::ofstream(secret, std::ios::binary) << CopyOf(planted, ReadFileStamp(File.c_str()));
        c.plant();
        EXPECT_NE(LoadSettings().Usable, 0);
        EXPECT_STREQ(EventList[0].Name, "Mine");
        EXPECT_NE(SaveKey("Choice", "Slow", "1"), 0);
        EXPECT_EQ(Value("Event0", "Name"), "Mine");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(copy)));  // not ours to move
    }
}

// A copy that does not prove itself is never used, by a locked start or by a reader without
// the lock, and never removed: the locked start renames it aside and reports the new name,
// the reader leaves it where it is. The file keeps its three events.
TEST_F(InterruptedSaveTest, ACopyThatDoesNotProveItselfIsSetAsideAndNeverUsed) {
    const std::string file = "[Event0]\r\nName=One\r\n[Event1]\r\nName=Two\r\n[Event2]\r\nName=Three\r\n";
    const std::string copied = "[Event0]\r\nName=Copy\r\n", copy = File + UnsavedSuffix;
    constexpr int64_t Day = int64_t{86400} * 1000000000;
    const struct {
        const char* name;
        std::function<std::string(const FileStamp&)> bytes;  // of the copy, given the file's stamp
        bool sparse;  // then bytes() gives its size in decimal, of zeros
    } cases[] = {
        {"empty", [](const FileStamp&) { return std::string(); }, false},
        {"without a trailer", [&](const FileStamp&) { return copied; }, false},
        {"cut short", [&](const FileStamp& st) { return CopyOf(copied, st).substr(0, 30); }, false},
        {"its text changed", [&](const FileStamp& st) { std::string b = CopyOf(copied, st); b[12] = 'X'; return b; }, false},
        {"made for another file", [&](const FileStamp& st) { FileStamp o = st; ++o.Index; return CopyOf(copied, o); }, false},
        {"a day old, the file changed since",
         [&](const FileStamp& st) { FileStamp o = st; o.Modified -= Day; return CopyOf(copied, o, StampNow() - Day); }, false},
        {"UTF-16 of an odd length", [](const FileStamp&) { return std::string("\xFF\xFE[\0E\0v\0", 9); }, false},
        {"63 MB of zeros", [](const FileStamp&) { return std::to_string(63 << 20); }, true},
        {"larger than a load reads", [](const FileStamp&) { return std::to_string(MaxWholeFileBytes + 1024); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : NamesStarting(Folder, "Tavrin.ini.")) std::filesystem::remove(Folder + "/" + name);
        Write(file);
        const std::string bytes = c.bytes(ReadFileStamp(File.c_str()));
        if (c.sparse) {
            std::ofstream(copy, std::ios::binary).close();
            std::filesystem::resize_file(copy, std::stoull(bytes));
        } else {
            std::ofstream(copy, std::ios::binary) << bytes;
        }
        const uintmax_t size = std::filesystem::file_size(copy);
        SettingsWritesAllowed = 0;  // a reader without the lock: ignores it, moves nothing
        LoadedSettings loaded = LoadSettings();
        EXPECT_STREQ(EventList[2].Name, "Three");
        EXPECT_TRUE(loaded.SetAsideCopy.empty());
        EXPECT_EQ(std::filesystem::file_size(copy), size);
        SettingsWritesAllowed = 1;
        loaded = LoadSettings();
        EXPECT_NE(loaded.Usable, 0);
        EXPECT_STREQ(EventList[2].Name, "Three");
        EXPECT_EQ(Value("Event1", "Name"), "Two");
        EXPECT_FALSE(std::filesystem::exists(copy));
        const std::vector<std::string> aside = NamesStarting(Folder, "Tavrin.ini.unsaved-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].size(), std::string("Tavrin.ini.unsaved-YYYYMMDD-HHMMSS").size()) << aside[0];
        EXPECT_EQ(loaded.SetAsideCopy, Folder + "/" + aside[0]);
        EXPECT_EQ(std::filesystem::file_size(loaded.SetAsideCopy), size);
        EXPECT_TRUE(LoadSettings().SetAsideCopy.empty());  // told once
    }
}

// A completion that cannot write the file keeps the copy, the only whole text, and fails.
TEST_F(InterruptedSaveTest, ACompletionThatCannotWriteTheFileKeepsTheCopy) {
    const std::string copy = File + UnsavedSuffix;
    Write(OldText);
    const FileStamp before = ReadFileStamp(File.c_str());
    Write(TornText);
    const std::string bytes = CopyOf(WholeText, before);
    std::ofstream(copy, std::ios::binary) << bytes;
    ASSERT_EQ(chmod(File.c_str(), 0444), 0);  // read-only, even to root
    EXPECT_FALSE(ProfileCompleteInterruptedSave(File.c_str()));
    EXPECT_EQ(ReadFile(copy), bytes);
    EXPECT_EQ(Read(), TornText);
    ASSERT_EQ(chmod(File.c_str(), 0644), 0);
    EXPECT_TRUE(ProfileCompleteInterruptedSave(File.c_str()));
    EXPECT_EQ(Read(), WholeText);
    EXPECT_FALSE(std::filesystem::exists(copy));
}

// The lines of `keys` keys of 100 bytes, for section Notes.
std::string Notes(int keys) {
    std::string text;
    for (int i = 0; i < keys; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "Note%05d=%s\r\n", i, std::string(88, 'n').c_str());
        text += line;
    }
    return text;
}

// Whole: every note and the last section are there, byte for byte, whatever the counters.
bool HoldsEveryKey(const std::string& text, const std::string& notes) {
    constexpr char Tail[] = "[Zend]\r\nLast=line\r\n";
    const size_t at = text.find("[Notes]\r\n");
    return at != std::string::npos && text.compare(at + 9, notes.size(), notes) == 0 &&
           text.size() == at + 9 + notes.size() + sizeof Tail - 1 && text.compare(text.size() - (sizeof Tail - 1), std::string::npos, Tail) == 0;
}

// A saver of a file with a second name, which is written in place, killed again and again at
// random moments, and at moments aimed at the write over the file: a kill may tear the file, but a reader without the lock then reads the
// copy beside it, and the next locked save completes the interrupted one first, so no key is
// ever lost. The file is large enough for a kill to land inside the write over it. The loop
// ends after MaxKills kills or after Budget, whichever comes first, so that a busy machine
// only makes it shorter.
TEST_F(InterruptedSaveTest, SavesKilledWhileTheyWriteInPlaceLoseNoKey) {
    constexpr int Keys = 10000, MaxKills = 200, MinKills = 5;  // a file of about 1 MB
    constexpr auto Budget = std::chrono::seconds(20);
    const std::string notes = Notes(Keys);
    Write("[Choice]\r\nCounter=0\r\n[Notes]\r\n" + notes + "[Zend]\r\nLast=line\r\n");
    const std::string other = Folder + "/other.ini", copy = File + UnsavedSuffix;
    ASSERT_EQ(link(File.c_str(), other.c_str()), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_NE(SaveKey("Choice", "Counter", "1"), 0);
    const auto save = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    std::mt19937 random(26);
    std::uniform_int_distribution<long> delay(0, 3 * save.count());
    int kills = 0, torn = 0;
    while (kills < MaxKills && std::chrono::steady_clock::now() - start < Budget) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Counters of 1 and of 100 digits in turn, so that every key behind moves.
            for (long i = 2;; ++i)
                if (!SaveKey("Choice", "Counter", std::string(i % 2 ? 1 : 100, '1').c_str())) _exit(1);
        }
        if (kills % 2 == 0) {
            usleep(static_cast<useconds_t>(delay(random)));
        } else {  // aimed: once the copy is there, as soon as the write over the file begins
            const auto wait = std::chrono::steady_clock::now();
            while (!std::filesystem::exists(copy) && std::chrono::steady_clock::now() - wait < 4 * save) {
            }
            const FileStamp before = ReadFileStamp(File.c_str());
            while (SameStamp(before, ReadFileStamp(File.c_str())) && std::chrono::steady_clock::now() - wait < 4 * save) {
            }
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "a save failed";
        ++kills;
        torn += !HoldsEveryKey(Read(), notes);
        ProfileFile read;
        ASSERT_TRUE(ProfileLoad(File.c_str(), &read));  // no lock: the copy, when it is there
        ASSERT_TRUE(HoldsEveryKey(ProfileText(read), notes)) << "a reader saw a torn file after kill " << kills;
        ASSERT_NE(SaveKey("Choice", "Check", std::to_string(kills).c_str()), 0);
        ASSERT_FALSE(std::filesystem::exists(copy));
        const std::string now = Read();
        ASSERT_TRUE(HoldsEveryKey(now, notes)) << "keys lost after kill " << kills;
        ASSERT_EQ(Value("Choice", "Check"), std::to_string(kills));
        ASSERT_TRUE(ReadFile(other) == now);
    }
    EXPECT_GE(kills, MinKills);
    std::printf("%d kills, %d torn files completed\n", kills, torn);
}

}  // namespace

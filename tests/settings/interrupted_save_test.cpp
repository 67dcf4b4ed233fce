// Tests of saves cut short while they write in place: the copy beside the file completes
// them, under real kills too, and a copy planted by someone else is never trusted.
#include "settings_fixture.h"
#include "store/store_platform.h"
#include <chrono>
#include <cstdio>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/wait.h>

namespace {

using InterruptedSaveTest = SettingsTest;

// A torn file (cut off in the middle of a value) and the whole text its save was writing.
constexpr char WholeText[] = "[Choice]\r\nPos=7, 8\r\nCharRed=9\r\n[Event0]\r\nName=Whole\r\n[Event1]\r\nName=Kept\r\n";
constexpr char TornText[] = "[Choice]\r\nPos=7, 8\r\nCharRed=9\r\n[Event0]\r\nNa";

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
        Write(TornText);
        std::ofstream(copy, std::ios::binary) << WholeText;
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
            EXPECT_EQ(ReadFile(copy), WholeText);
        }
        EXPECT_TRUE(Temporaries(Folder).empty());
    }
}

// A copy that is not this user's nor the file's owner's, or that is a link, may have been
// planted by another user of a shared folder: it is neither read nor written over the file.
TEST_F(InterruptedSaveTest, ACopyPlantedBySomeoneElseIsIgnored) {
    const std::string copy = File + UnsavedSuffix, secret = Folder + "/secret.ini";
    std::ofstream(secret, std::ios::binary) << "[Event0]\r\nName=Planted\r\n";
    struct Case {
        const char* name;
        std::function<void()> plant;
        bool needsRoot;
    };
    const Case cases[] = {
        {"a link", [&] { ASSERT_EQ(symlink(secret.c_str(), copy.c_str()), 0); }, false},
        {"another user's file",
         [&] {
             std::ofstream(copy, std::ios::binary) << "[Event0]\r\nName=Planted\r\n";
             ASSERT_EQ(chown(copy.c_str(), 4321, 4321), 0);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) continue;  // only root can give a file away
        std::filesystem::remove(copy);
        Write("[Event0]\r\nName=Mine\r\n");
        c.plant();
        const std::string before = Read();
        EXPECT_NE(LoadSettings().Usable, 0);
        EXPECT_STREQ(EventList[0].Name, "Mine");
        EXPECT_NE(SaveKey("Choice", "Slow", "1"), 0);
        EXPECT_EQ(Value("Event0", "Name"), "Mine");
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(copy)));  // not ours to remove
    }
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

// Tests of the settings keys: loading with defaults and cuts, the first-run rule, every save.
#include "settings_fixture.h"
#include "store/store_platform.h"
#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

using SettingsKeysTest = SettingsTest;

TEST_F(SettingsKeysTest, FirstRunWritesPosEventAndTheDefaultEventOnly) {
    AttachSettingsToSelection();
    const LoadedSettings loaded = LoadSettings();
    SettingsUsable = loaded.Usable;
    ASSERT_NE(SettingsUsable, 0);
    SelectEvent(0);
    EXPECT_EQ(Read(),
              "[Choice]\r\nPos=0, 0\r\nEvent=0\r\n"
              "[Event0]\r\nName=Y2k | last year of the millenium\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\n"
              "Hour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT-05:00) Eas\r\n");
    EXPECT_EQ(loaded.BackColor, 0u);
    EXPECT_EQ(loaded.CharColor, 0u | 255u << 8 | 190u << 16);
    EXPECT_EQ(loaded.Pos.x, 0);
    EXPECT_EQ(loaded.Pos.y, 0);
}

TEST_F(SettingsKeysTest, FirstRunInAMissingFolderIsUnusableAndCreatesNothing) {
    File = Folder + "/missing/Tavrin.ini";
    UsePath(File);
    EXPECT_EQ(LoadSettings().Usable, 0);
    EXPECT_FALSE(Exists());
    EXPECT_STREQ(EventList[0].Name, DefaultEvent.Name);
}

// Negative places are monitors left of or above the primary, and come back as they were.
TEST_F(SettingsKeysTest, PosIsReadSignedAndWrittenBackInItsOwnForm) {
    struct Case {
        const char* written;
        int x, y;
        const char* after;
    } cases[] = {
        {"-30, 40", -30, 40, "-30, 40"},
        {"-800, 300", -800, 300, "-800, 300"},
        {"100, -200", 100, -200, "100, -200"},
        {"-32768, -32768", -32768, -32768, "-32768, -32768"},
        {"-2147483648, -2147483648", -2147483647 - 1, -2147483647 - 1, "-2147483648, -2147483648"},
        {"12,34", 12, 34, "12, 34"},
        {"7", 7, 0, "7, 0"},  // no comma: no y part
        {"  5 ,  -9", 5, -9, "5, -9"},
        {"1234567890123456, 8", 1015724736, 8, "1015724736, 8"},  // the digits wrap
        {"-1234567890123456789012345, 8", -1900168395, 0, "-1900168395, 0"},  // cut to 24 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Write(std::string("[Choice]\r\nPos=") + c.written + "\r\n" + Events(1));
        const LoadedSettings loaded = LoadSettings();
        EXPECT_NE(loaded.Usable, 0);
        EXPECT_EQ(loaded.Pos.x, c.x);
        EXPECT_EQ(loaded.Pos.y, c.y);
        EXPECT_EQ(Value("Choice", "Pos"), c.after);
    }
}

TEST_F(SettingsKeysTest, ColourPartsKeepTheLowByteOfAtMostThreeCharacters) {
    struct Case {
        const char* text;
        uint32_t part;
    } cases[] = {{"300", 44}, {"-1", 255}, {"1000", 100}, {"abc", 0}, {"", 0}, {" 12", 12}, {"+7", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write(std::string("[Choice]\r\nBackRed=") + c.text + "\r\nCharBlu=" + c.text + "\r\n" + Events(1));
        const LoadedSettings loaded = LoadSettings();
        EXPECT_EQ(loaded.BackColor, c.part);
        EXPECT_EQ(loaded.CharColor >> 16, c.part);
        EXPECT_EQ((loaded.CharColor >> 8) & 0xff, 255u);  // CharGrn keeps its default
    }
}

TEST_F(SettingsKeysTest, FlagsCustomColoursAndSavedEventAreRead) {
    Write("[Choice]\r\nSlow=3\r\nNoborder=2\r\nCustColor00=-1\r\nCustColor15=65280\r\nEvent=7\r\n" + Events(2));
    const LoadedSettings loaded = LoadSettings();
    EXPECT_NE(loaded.Usable, 0);
    EXPECT_EQ(loaded.Slow, 3);
    EXPECT_EQ(loaded.Noborder, 2);
    EXPECT_EQ(loaded.CustomColors[0], 0xffffffffu);
    EXPECT_EQ(loaded.CustomColors[15], 65280u);
    EXPECT_EQ(loaded.CustomColors[7], 0u);
    EXPECT_EQ(loaded.EventIndex, 7);
}

TEST_F(SettingsKeysTest, MissingEvent0NameAppliesTheFirstRunRuleAndRemovesLaterSections) {
    Write("[Event0]\r\nMonth=Feb\r\n" + Events(2, 1) + "[Event50]\r\nName=beyond\r\n");
    EXPECT_NE(LoadSettings().Usable, 0);
    EXPECT_EQ(LastEventIndex(EventList), 0);
    EXPECT_EQ(Value("Event0", "Name"), DefaultEvent.Name);
    EXPECT_EQ(Value("Event0", "Month"), "Jan");
    EXPECT_EQ(Value("Event1", "Name"), "<missing>");
    EXPECT_EQ(Value("Event2", "Name"), "<missing>");
    EXPECT_EQ(Value("Event50", "Name"), "beyond");  // sections past 49 are never touched
}

TEST_F(SettingsKeysTest, AGapEndsTheListAndTheNextSaveRemovesWhatFollows) {
    Write(Events(3) + Events(1, 4));
    SettingsUsable = LoadSettings().Usable;
    EXPECT_NE(SettingsUsable, 0);
    EXPECT_EQ(LastEventIndex(EventList), 2);
    EXPECT_STREQ(EventList[1].Name, "E1");
    EXPECT_STREQ(EventList[1].AmPm, "pm");
    EXPECT_STREQ(EventList[4].Name, "");
    EXPECT_NE(SaveEventList(), 0);
    EXPECT_EQ(Value("Event2", "Name"), "E2");
    EXPECT_EQ(Value("Event4", "Name"), "<missing>");
}

TEST_F(SettingsKeysTest, FiftyEventsLoadAndSaveWithoutRemovingAnything) {
    Write(Events(50) + "[Event50]\r\nName=E50\r\n");
    EXPECT_NE(LoadSettings().Usable, 0);
    EXPECT_EQ(LastEventIndex(EventList), 49);
    const std::string before = Read();
    EXPECT_NE(SaveEventList(), 0);
    EXPECT_EQ(Read(), before);
}

TEST_F(SettingsKeysTest, LongValuesAreCutToTheirFields) {
    Write("[Event0]\r\nName=" + std::string(60, 'n') + "\r\nYear=20001\r\nTZ=(GMT-05:00) Eastern Time\r\nDay=123\r\n");
    EXPECT_NE(LoadSettings().Usable, 0);
    EXPECT_EQ(std::string(EventList[0].Name), std::string(50, 'n'));
    EXPECT_STREQ(EventList[0].Year, "2000");
    EXPECT_STREQ(EventList[0].TZ, "(GMT-05:00) Eas");
    EXPECT_STREQ(EventList[0].Day, "12");
    EXPECT_STREQ(EventList[0].Month, "");  // missing keys give empty fields
}

TEST_F(SettingsKeysTest, FontKeysOverrideTheSystemFont) {
    const FontRecord system = LoadFont();
    EXPECT_STREQ(system.lfFaceName, "System");

    Write("[Choice]\r\nFontHeight=-19\r\nFontWeight=400\r\nFontItalic=256\r\n");
    FontRecord font = LoadFont();
    EXPECT_EQ(font.lfHeight, -19);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_EQ(font.lfItalic, 0);
    EXPECT_EQ(font.lfPitchAndFamily, system.lfPitchAndFamily);  // "System" keeps the rest

    Write("[Choice]\r\nFontFace=Courier New and a face name that is far too long\r\nFontItalic=1\r\n");
    font = LoadFont();
    EXPECT_STREQ(font.lfFaceName, "Courier New and a face name tha");
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfHeight, system.lfHeight);
    EXPECT_EQ(font.lfWidth, 0);
    EXPECT_EQ(font.lfPitchAndFamily, 0);
    EXPECT_EQ(font.lfCharSet, 0);
}

TEST_F(SettingsKeysTest, SavesWriteTheirKeys) {
    Write(Events(1));
    SettingsUsable = LoadSettings().Usable;
    uint32_t custom[CustomColorCount] = {};
    custom[0] = 0xffffffffu;
    custom[3] = 0x123456;
    FontRecord font = {};
    std::strcpy(font.lfFaceName, "Arial");
    font.lfHeight = -12, font.lfWeight = 700, font.lfItalic = 255;
    EXPECT_NE(SaveBackColor(0x00302010, custom), 0);
    EXPECT_NE(SaveCharColor(0x00060504, custom), 0);
    SavePosition({-20, 30});
    SaveNoborder(5);
    SaveFont(font);
    SaveCurrentEvent(3);
    EXPECT_EQ(Value("Choice", "BackRed"), "16");
    EXPECT_EQ(Value("Choice", "BackGrn"), "32");
    EXPECT_EQ(Value("Choice", "BackBlu"), "48");
    EXPECT_EQ(Value("Choice", "CharBlu"), "6");
    EXPECT_EQ(Value("Choice", "CustColor00"), "-1");
    EXPECT_EQ(Value("Choice", "CustColor03"), "1193046");
    EXPECT_EQ(Value("Choice", "CustColor15"), "0");
    EXPECT_EQ(Value("Choice", "Pos"), "-20, 30");
    EXPECT_EQ(Value("Choice", "Noborder"), "1");
    EXPECT_EQ(Value("Choice", "FontFace"), "Arial");
    EXPECT_EQ(Value("Choice", "FontHeight"), "-12");
    EXPECT_EQ(Value("Choice", "FontItalic"), "255");
    EXPECT_EQ(Value("Choice", "Event"), "3");
    EXPECT_EQ(Value("Choice", "Slow"), "<missing>");

    // What was saved loads back.
    EventList[0].Name[0] = '\0';
    const LoadedSettings loaded = LoadSettings();
    font = LoadFont();
    EXPECT_EQ(loaded.BackColor, 0x00302010u);
    EXPECT_EQ(loaded.CustomColors[0], 0xffffffffu);
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfItalic, 255);
    EXPECT_EQ(loaded.Pos.x, -20);
    EXPECT_EQ(loaded.Pos.y, 30);
}

TEST_F(SettingsKeysTest, AReadOnlyFileWithEventsLoadsAndEverySaveFailsLeavingItAsItWas) {
    Write("[Choice]\r\nPos=5, 6\r\nCharRed=9\r\n" + Events(2));
    MakeReadOnly();
    const std::string before = Read();
    const LoadedSettings loaded = LoadSettings();
    SettingsUsable = loaded.Usable;
    EXPECT_NE(SettingsUsable, 0);
    EXPECT_EQ(loaded.Pos.y, 6);
    EXPECT_EQ(loaded.CharColor & 0xff, 9u);
    EXPECT_EQ(SaveCharColor(loaded.CharColor, loaded.CustomColors), 0);
    EXPECT_EQ(SaveBackColor(loaded.BackColor, loaded.CustomColors), 0);
    EXPECT_EQ(SaveEventList(), 0);
    EXPECT_EQ(SaveCustomColors("Choice", loaded.CustomColors), 0);
    SaveFont(LoadFont());
    SavePosition(loaded.Pos);
    SaveNoborder(0);
    SaveCurrentEvent(1);
    EXPECT_EQ(Read(), before);
}

TEST_F(SettingsKeysTest, AReadOnlyFileWithoutEventsIsUnusableButItsValuesApply) {
    Write("[Choice]\r\nPos=11, 12\r\nBackBlu=200\r\nNoborder=1\r\nCustColor02=77\r\n");
    MakeReadOnly();
    const LoadedSettings loaded = LoadSettings();
    EXPECT_EQ(loaded.Usable, 0);
    EXPECT_EQ(loaded.Pos.x, 11);
    EXPECT_EQ(loaded.BackColor, 200u << 16);
    EXPECT_EQ(loaded.Noborder, 1);
    EXPECT_EQ(loaded.CustomColors[2], 77u);
    EXPECT_STREQ(EventList[0].Name, DefaultEvent.Name);
}

TEST_F(SettingsKeysTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    ASSERT_EQ(mkdir(File.c_str(), 0755), 0);  // a folder where the file should be
    const LoadedSettings loaded = LoadSettings();
    EXPECT_EQ(loaded.Usable, 0);
    SettingsUsable = 1;
    EXPECT_EQ(SaveEventList(), 0);
    EXPECT_EQ(SaveBackColor(loaded.BackColor, loaded.CustomColors), 0);
    SaveNoborder(1);
    struct stat st;
    ASSERT_EQ(stat(File.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

// Unusable settings were reported once at start: every save but Noborder's then writes
// nothing and reports no failure, so no command shows a second message.
TEST_F(SettingsKeysTest, WithUnusableSettingsOnlyNoborderIsWritten) {
    const std::string before = Events(1);
    Write(before);
    SettingsUsable = 0;
    const uint32_t custom[CustomColorCount] = {5};
    EXPECT_NE(SaveEventList(), 0);
    EXPECT_NE(SaveBackColor(7, custom), 0);
    EXPECT_NE(SaveCharColor(8, custom), 0);
    EXPECT_NE(SaveCustomColors("Choice", custom), 0);
    SaveFont(LoadFont());
    SavePosition({5, 6});
    SaveCurrentEvent(3);
    EXPECT_EQ(Read(), before);
    SaveNoborder(1);
    EXPECT_EQ(Value("Choice", "Noborder"), "1");
}

TEST_F(SettingsKeysTest, AnEmptyPathReadsDefaultsAndWritesNothing) {
    SettingsPath[0] = '\0';
    const LoadedSettings loaded = LoadSettings();
    EXPECT_EQ(loaded.Usable, 0);
    SettingsUsable = 1;
    EXPECT_EQ(SaveEventList(), 0);
    EXPECT_EQ(SaveBackColor(loaded.BackColor, loaded.CustomColors), 0);
    EXPECT_EQ(SaveCharColor(loaded.CharColor, loaded.CustomColors), 0);
    EXPECT_EQ(loaded.CharColor, 0u | 255u << 8 | 190u << 16);
}

// A named file past the path limit: no default Tavrin.ini in its place, nothing written
// even by the save that ignores SettingsUsable, and the load says why.
TEST_F(SettingsKeysTest, ANamePastThePathLimitIsReportedAndNothingIsCreated) {
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    ASSERT_EQ(chdir(Folder.c_str()), 0);
    ChooseSettingsPath((std::string(SettingsPathLength, 'n') + ".ini").c_str());
    const LoadedSettings loaded = LoadSettings();
    SettingsUsable = loaded.Usable;
    SaveNoborder(1);
    SaveCurrentEvent(0);
    ASSERT_EQ(chdir(before), 0);
    EXPECT_EQ(loaded.Usable, 0);
    EXPECT_EQ(std::string(SettingsPathProblem), "its full path cannot be formed within 259 characters");
    EXPECT_EQ(std::string(SettingsPath), "");
    DIR* folder = opendir(Folder.c_str());
    ASSERT_NE(folder, nullptr);
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    closedir(folder);
    EXPECT_EQ(names, std::vector<std::string>());
}

TEST_F(SettingsKeysTest, WritesDisallowedLeaveAMissingFileMissing) {
    SettingsWritesAllowed = 0;
    EXPECT_EQ(LoadSettings().Usable, 0);
    SaveNoborder(1);
    EXPECT_FALSE(Exists());
}

// A settings file that is a symbolic link (often into a dotfiles folder) stays a link: the
// save writes the file at the end of the chain, and a dangling link's target is created.
TEST_F(SettingsKeysTest, ASaveWritesTheFileAtTheEndOfALinkChainAndKeepsTheLinks) {
    const std::string dotfiles = Folder + "/dotfiles";
    ASSERT_EQ(mkdir(dotfiles.c_str(), 0755), 0);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
        std::string target;
        bool targetExists;
    } cases[] = {
        {"relative link", {{File, "dotfiles/a.ini"}}, dotfiles + "/a.ini", true},
        {"chain", {{File, Folder + "/hop"}, {Folder + "/hop", "dotfiles/b.ini"}}, dotfiles + "/b.ini", true},
        {"dangling link", {{File, "dotfiles/c.ini"}}, dotfiles + "/c.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& link : c.links) {
            unlink(link.first.c_str());
            ASSERT_EQ(symlink(link.second.c_str(), link.first.c_str()), 0);
        }
        if (c.targetExists) std::ofstream(c.target, std::ios::binary) << Events(1);
        SaveNoborder(1);
        for (const auto& link : c.links) EXPECT_TRUE(IsLink(link.first)) << link.first;
        EXPECT_FALSE(IsLink(c.target));
        EXPECT_EQ(Value("Choice", "Noborder"), "1");  // read through the links
        EXPECT_EQ(Value("Event0", "Name"), c.targetExists ? "E0" : "<missing>");
        EXPECT_TRUE(Temporaries(dotfiles).empty());
    }
}

TEST_F(SettingsKeysTest, AReadOnlyLinkTargetFailsTheSaveAndLosesNothing) {
    const std::string target = Folder + "/target.ini";
    std::ofstream(target, std::ios::binary) << Events(1);
    ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    ASSERT_EQ(symlink("target.ini", File.c_str()), 0);
    const std::string before = ReadFile(target);
    const LoadedSettings loaded = LoadSettings();
    SettingsUsable = loaded.Usable;
    EXPECT_NE(SettingsUsable, 0);
    EXPECT_EQ(SaveCharColor(loaded.CharColor, loaded.CustomColors), 0);  // the colour command shows its message
    EXPECT_EQ(SaveEventList(), 0);
    EXPECT_TRUE(IsLink(File));
    EXPECT_EQ(ReadFile(target), before);
    EXPECT_TRUE(Temporaries(Folder).empty());
}

TEST_F(SettingsKeysTest, ALinkLoopFailsTheSaveAndCreatesNothing) {
    ASSERT_EQ(symlink("loop.ini", File.c_str()), 0);
    ASSERT_EQ(symlink("Tavrin.ini", (Folder + "/loop.ini").c_str()), 0);
    EXPECT_EQ(SaveKey("Choice", "Pos", "1, 2"), 0);
    EXPECT_TRUE(IsLink(File));
    EXPECT_TRUE(Temporaries(Folder).empty());
}

// A save killed before its rename leaves its temporary file behind, named after the file it
// was saving (75e3eb15 stands for "Tavrin.ini"). The next save, holding the lock, removes
// at once those of its own file, and of ours for other files those more than a minute old,
// and nothing else.
TEST_F(SettingsKeysTest, ASaveRemovesStaleTemporaryFilesOfOursOnly) {
    Write(Events(1));
    struct Case {
        const char* name;
        time_t age;
        bool kept;
    } cases[] = {
        {".Tavrin-a1B2c3-75e3eb15", 0, false},    // a save of this file: none can run now
        {".Tavrin-d4E5f6-0badf00d", 30, true},    // another file's, whose save may still run
        {".Tavrin-g7H8i9-0badf00d", 120, false},  // another file's, stale
        {".Tavrin-a1B2c3-75E3EB15", 0, true},     // not our name: capital hexadecimal digits
        {".Tavrin-a1B2c3-75e3eb1", 120, true},    // a tag too short
        {".Tavrin-a1B2c3", 120, false},  // ours without a tag, and stale
        {".Tavrin-Zz9yY8", 61, false},
        {".Tavrin-young1", 30, true},    // ours, but its save may still run
        {".Tavrin-abc12", 120, true},    // not our name: too short
        {".Tavrin-abc1234", 120, true},  // too long
        {".Tavrin-ab.c12", 120, true},   // not letters and digits
        {"Tavrin-abc123", 120, true},
        {"notes.txt", 120, true},
    };
    for (const Case& c : cases) {
        std::ofstream(Folder + "/" + c.name) << "partial";
        Age(Folder + "/" + c.name, c.age);
    }
    ASSERT_EQ(mkdir((Folder + "/.Tavrin-folder").c_str(), 0755), 0);
    Age(Folder + "/.Tavrin-folder", 120);
    EXPECT_NE(SaveKey("Choice", "Slow", "1"), 0);
    for (const Case& c : cases) EXPECT_EQ(access((Folder + "/" + c.name).c_str(), F_OK) == 0, c.kept) << c.name;
    EXPECT_EQ(access((Folder + "/.Tavrin-folder").c_str(), F_OK), 0);  // a folder is not our file
    EXPECT_EQ(Value("Event0", "Name"), "E0");
}

// Saves an 8 KB value under key in Choice while the process may write files of 4 KB at
// most, so that the write fails midway; the limit is lifted again before it returns.
int SaveUnderSizeLimit(const char* key) {
    struct rlimit old;
    if (getrlimit(RLIMIT_FSIZE, &old) != 0) return -1;
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) return -1;
    const int saved = SaveKey("Choice", key, std::string(8192, 'b').c_str());
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    return saved;
}

// A write that fails midway (here the file size limit) removes the temporary file it made.
TEST_F(SettingsKeysTest, AFailedWriteRemovesItsTemporaryFileAndKeepsTheOldFile) {
    Write(Events(1));
    const std::string before = Read();
    EXPECT_EQ(SaveUnderSizeLimit("Big"), 0);
    EXPECT_EQ(Read(), before);
    EXPECT_TRUE(Temporaries(Folder).empty());
}

// A save keeps the file it wrote and reads it again only when it changed since: changed in
// place to the same size, or replaced by another file, the change survives the next save.
// A save that failed leaves nothing of its edits for the next one to write.
TEST_F(SettingsKeysTest, ASaveSeesEveryChangeSinceTheLastAndForgetsAFailedOne) {
    Write(Events(1));
    ASSERT_NE(SaveKey("Choice", "A", "1"), 0);
    std::string text = Read();
    text.replace(text.find("A=1"), 3, "Z=9");  // the same size, in place
    { std::ofstream(File, std::ios::binary | std::ios::in) << text; }
    ASSERT_NE(SaveKey("Choice", "B", "2"), 0);
    EXPECT_EQ(Value("Choice", "Z"), "9");
    EXPECT_EQ(Value("Choice", "A"), "<missing>");

    const std::string other = Folder + "/other.ini";
    { std::ofstream(other, std::ios::binary) << Read() << "[Mine]\r\nK=v\r\n"; }
    ASSERT_EQ(rename(other.c_str(), File.c_str()), 0);
    ASSERT_NE(SaveKey("Choice", "C", "3"), 0);
    EXPECT_EQ(Value("Mine", "K"), "v");

    // A save that fails as the file system refuses its size leaves the file untouched.
    EXPECT_EQ(SaveUnderSizeLimit("Lost"), 0);
    ASSERT_NE(SaveKey("Choice", "D", "4"), 0);
    EXPECT_EQ(Value("Choice", "Lost"), "<missing>");
    EXPECT_EQ(Value("Choice", "B") + Value("Choice", "C") + Value("Choice", "D"), "234");
}

// Two processes saving the same file, 500 keys each, one save per key: under the lock each
// save reads the file afresh, so every key of both survives.
TEST_F(SettingsKeysTest, TwoWriterProcessesKeepEachOthersKeys) {
    constexpr int KeysPerWriter = 500;
    Write(Events(1));
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) != 0) _exit(3);  // both start when the gate closes
            int failed = 0;
            for (int k = 0; k < KeysPerWriter; ++k) {
                const std::string key = std::string(w ? "B" : "A") + std::to_string(k);
                failed += SaveKey("Writers", key.c_str(), key.c_str()) == 0;
            }
            _exit(failed ? 1 : 0);
        }
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ProfileFile profile;
    ASSERT_TRUE(ProfileLoad(File.c_str(), &profile));
    int missing = 0;
    for (const char* prefix : {"A", "B"})
        for (int k = 0; k < KeysPerWriter; ++k) {
            const std::string key = prefix + std::to_string(k);
            char value[16];
            ProfileGetString(profile, "Writers", key.c_str(), "", value, sizeof value);
            missing += key != value;
        }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(Value("Event0", "Name"), "E0");
}

// A lock that another process keeps makes a save wait a bounded time and then fail, with
// the file as it was: a save never writes without the lock.
TEST_F(SettingsKeysTest, ALockKeptPastTheWaitFailsTheSaveAndLeavesTheFile) {
    Write(Events(1));
    const std::string before = Read();
    FileLock held = AcquireFileLock(File.c_str());
    ASSERT_GE(held.Handle, 0);
    const FileLock second = AcquireFileLock(File.c_str(), 50);  // flock locks per open file
    EXPECT_EQ(second.Handle, -1);
    EXPECT_TRUE(second.Busy);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SaveKey("Choice", "Slow", "1"), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(LockWaitMilliseconds));
    EXPECT_LT(waited, std::chrono::milliseconds(5 * LockWaitMilliseconds)) << "the wait is bounded";
    EXPECT_EQ(Read(), before);
    ReleaseFileLock(&held);
    EXPECT_NE(SaveKey("Choice", "Slow", "1"), 0);
    EXPECT_EQ(Value("Choice", "Slow"), "1");

    // A name of 255 characters, the longest a folder holds, saves at once: the lock needs
    // no longer name beside it. The path is taken relative to the folder, as an absolute
    // one would not fit in SettingsPath.
    const std::string name = std::string(251, 'n') + ".ini";
    File = Folder + "/" + name;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(Folder.c_str()), 0);
    UsePath(name);
    const auto quick = std::chrono::steady_clock::now();
    const int saved = SaveKey("Choice", "Slow", "2");
    const auto took = std::chrono::steady_clock::now() - quick;
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_NE(saved, 0);
    EXPECT_LT(took, std::chrono::milliseconds(LockWaitMilliseconds)) << "the save waited for a lock";
    EXPECT_EQ(Value("Choice", "Slow"), "2");
}

// The names in the folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Whatever the folder held, a save leaves in it the settings file and nothing else, and a
// refused save leaves it as it was; the lock follows no link and makes no file.
TEST_F(SettingsKeysTest, ASaveLeavesNothingBesideTheFile) {
    struct Case {
        const char* name;
        std::function<void(const std::string& folder, const std::string& file)> make;
        bool saves;
    };
    const Case cases[] = {
        {"an existing file", [](const std::string&, const std::string& file) { std::ofstream(file) << "[s]\nk=1\n"; },
         true},
        {"no file yet", [](const std::string&, const std::string&) {}, true},
        {"a link where a lock file stood",
         [](const std::string& folder, const std::string& file) {
             ASSERT_EQ(symlink((folder + "/elsewhere").c_str(), (file + ".lock").c_str()), 0);
         },
         true},
        {"a UTF-16 file of odd length, which no save may write over",
         [](const std::string&, const std::string& file) { std::ofstream(file) << std::string("\xFF\xFE[\0s\0]", 7); },
         false},
        {"a file over 64 MB",
         [](const std::string&, const std::string& file) {
             std::ofstream(file) << "[s]\nk=1\n";
             ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(MaxWholeFileBytes) + 1), 0);
         },
         false},
        {"a folder", [](const std::string&, const std::string& file) { ASSERT_EQ(mkdir(file.c_str(), 0755), 0); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Folder + "/" + std::to_string(&c - cases);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        File = folder + "/Tavrin.ini";
        UsePath(File);
        c.make(folder, File);
        std::vector<std::string> expected = Names(folder);
        if (c.saves && !Exists()) expected.insert(expected.begin(), "Tavrin.ini");
        EXPECT_EQ(SaveKey("Choice", "Event", "3") != 0, c.saves);
        EXPECT_EQ(Names(folder), expected);
        if (c.saves) {
            EXPECT_EQ(Value("Choice", "Event"), "3");
        }
    }
}

// Gives up root, in a child process: user and group nobody.
bool BecomeNobody() {
    const gid_t nobody = 65534;
    return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
}

// A child that holds the settings file's lock (as user nobody when asked) until the test
// lets it go or ends: it never lets go by itself, however long a busy machine makes a wait.
struct LockHolder {
    pid_t Pid = -1;
    int Release = -1;  // closed to let the child go
    char Held = '?';   // '1': it holds the lock; '0': it could not take it
};

LockHolder HoldLock(const std::string& file, bool asNobody) {
    LockHolder h;
    int gate[2], release[2];
    if (pipe(gate) != 0 || pipe(release) != 0) return h;
    h.Pid = fork();
    if (h.Pid == 0) {
        close(gate[0]), close(release[1]);
        if (asNobody && !BecomeNobody()) _exit(2);
        FileLock lock = AcquireFileLock(file.c_str(), 0);
        if (write(gate[1], lock.Handle >= 0 ? "1" : "0", 1) != 1) _exit(3);
        char end;
        while (read(release[0], &end, 1) > 0) {
        }
        _exit(0);
    }
    close(gate[1]), close(release[0]);
    h.Release = release[1];
    if (h.Pid < 0 || read(gate[0], &h.Held, 1) != 1) h.Held = '?';
    close(gate[0]);
    return h;
}

void LetGo(LockHolder* h) {
    close(h->Release);
    if (h->Pid > 0) waitpid(h->Pid, nullptr, 0);
}

// The lock is the settings file itself, so a process that may read the file (as root, that
// of another user who may only read it) can hold it: a save then fails after the wait, and
// never goes on unlocked.
TEST_F(SettingsKeysTest, AProcessThatMayReadTheFileCanHoldItsLock) {
    ASSERT_EQ(chmod(Folder.c_str(), 0755), 0);
    Write(Events(1));
    ASSERT_EQ(chmod(File.c_str(), 0644), 0);
    const std::string before = Read();
    LockHolder holder = HoldLock(File, geteuid() == 0);
    EXPECT_EQ(holder.Held, '1');
    const auto start = std::chrono::steady_clock::now();
    const int saved = SaveKey("Choice", "Slow", "1");
    const auto took = std::chrono::steady_clock::now() - start;
    LetGo(&holder);
    EXPECT_EQ(saved, 0);
    EXPECT_GE(took, std::chrono::milliseconds(LockWaitMilliseconds));
    EXPECT_EQ(Read(), before);
}

// A user who may not read the file cannot take its lock, so cannot delay a save at all.
TEST_F(SettingsKeysTest, AUserWhoMayNotReadTheFileCannotDelayASave) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run a second user";
    ASSERT_EQ(chmod(Folder.c_str(), 0755), 0);
    Write(Events(1));
    ASSERT_EQ(chmod(File.c_str(), 0600), 0);
    LockHolder holder = HoldLock(File, true);
    EXPECT_EQ(holder.Held, '0');
    const auto start = std::chrono::steady_clock::now();
    const int saved = SaveKey("Choice", "Slow", "1");
    const auto took = std::chrono::steady_clock::now() - start;
    LetGo(&holder);
    EXPECT_NE(saved, 0);
    EXPECT_LT(took, std::chrono::milliseconds(LockWaitMilliseconds)) << "the save waited for a lock";
    EXPECT_EQ(Value("Choice", "Slow"), "1");
}

// A start, the selection it saves, an Events OK without edits and a close that change no
// value write nothing: the file keeps its bytes and its stamp, so nothing was written or
// flushed. The first change then writes its line with the line end of the line it replaces.
TEST_F(SettingsKeysTest, AStartAndACloseThatChangeNothingWriteNothing) {
    for (const std::string end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end.size());
        std::string text = "[Choice]\r\nPos=100, 100\r\nEvent=1\r\n" + Events(2);
        for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += end.size())
            text.replace(at, 2, end);
        Write(text);
        const FileStamp before = ReadFileStamp(File.c_str());
        const LoadedSettings loaded = LoadSettings();
        SettingsUsable = loaded.Usable;
        ASSERT_NE(SettingsUsable, 0);
        SaveCurrentEvent(loaded.EventIndex);
        EXPECT_NE(SaveEventList(), 0);
        SavePosition(loaded.Pos);
        EXPECT_TRUE(SameStamp(before, ReadFileStamp(File.c_str())));
        EXPECT_EQ(Read(), text);
        SavePosition({5, 6});
        std::string moved = text;
        moved.replace(moved.find("100, 100"), 8, "5, 6");
        EXPECT_EQ(Read(), moved);
    }
}

// The start reads the file once, for the font and the settings both, and the selection it
// saves reads it no more: each read of the file's bytes is one inotify access event, and
// the opens and closes between reads keep two of them from being merged into one.
TEST_F(SettingsKeysTest, AStartReadsTheFileOnce) {
    Write("[Choice]\r\nPos=1, 2\r\nEvent=0\r\n" + Events(1));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, File.c_str(), IN_ACCESS | IN_OPEN | IN_CLOSE_NOWRITE), 0);
    LoadFont();
    const LoadedSettings loaded = LoadSettings();
    SettingsUsable = loaded.Usable;
    SaveCurrentEvent(loaded.EventIndex);
    int reads = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
        for (char* at = events; at < events + n;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(at);
            reads += (e->mask & IN_ACCESS) != 0;
            at += sizeof(inotify_event) + e->len;
        }
    close(watch);
    EXPECT_EQ(reads, 1);
}

// The terminal clock never writes: loading reads alone, with the results it always had.
TEST_F(SettingsKeysTest, LoadingWithoutWritesNeitherWritesBackNorSaves) {
    SettingsWritesAllowed = 0;
    Write("[Choice]\r\nPos=-3,4\r\n");
    const std::string before = Read();
    const LoadedSettings loaded = LoadSettings();
    EXPECT_EQ(loaded.Usable, 0);  // no events, and no first-run save to make them
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(loaded.Pos.y, 4);
    EXPECT_STREQ(EventList[0].Name, DefaultEvent.Name);
    Write(Events(2) + "[Choice]\r\nPos=-3,4\r\n");
    const std::string withEvents = Read();
    EXPECT_NE(LoadSettings().Usable, 0);
    EXPECT_STREQ(EventList[1].Name, "E1");
    EXPECT_EQ(Read(), withEvents);
}

}  // namespace

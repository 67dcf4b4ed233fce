// A temporary folder with a settings file, and a fresh start state for each settings test.
#pragma once
#include "event_list.h"
#include "selection.h"
#include "profile.h"
#include "settings_keys.h"
#include "settings_path.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

// Gives each settings test its own folder under /tmp and points the global SettingsPath at a file
// in it that does not exist yet. SetUp also resets the shared event list and save flags, so
// nothing carries over between tests. Tests then put raw bytes in the file, run a load or save,
// and compare the bytes or single keys on disk.
class SettingsTest : public ::testing::Test {
protected:
    std::string Folder, File;

    void SetUp() override {
        // A writable array, because mkdtemp replaces the six X characters in place.
        char name[] = "/tmp/tavrin-settings-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Folder = name;
        File = Folder + "/Tavrin.ini";
        UsePath(File);
        EventList = CreateEventList();
        ASSERT_NE(EventList, nullptr);
        // A test that expects saves to write sets this itself, usually from what LoadSettings
        // returned.
        SettingsUsable = 0;
        SettingsWritesAllowed = 1;
        DetachSelection();
    }

    void TearDown() override {
        ReleaseEventBlock(EventList);
        EventList = nullptr;
        std::string command = "chmod -R u+w '" + Folder + "' && rm -rf '" + Folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    static void UsePath(const std::string& path) {
        std::strncpy(SettingsPath, path.c_str(), SettingsPathWidth - 1);
        // strncpy adds no terminator when the path fills the space, so a longer path is cut here.
        SettingsPath[SettingsPathWidth - 1] = '\0';
    }

    void Write(const std::string& text) const { std::ofstream(File, std::ios::binary) << text; }

    std::string Read() const {
        std::ifstream in(File, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    bool Exists() const {
        struct stat st;
        return stat(File.c_str(), &st) == 0;
    }

    // Loads the file anew on each call, so it checks what reached the disk. The default
    // "<missing>" tells an absent key from an empty one.
    std::string Value(const char* section, const char* key) const {
        ProfileFile profile;
        ProfileLoad(File.c_str(), &profile);
        char buffer[256];
        ProfileGetString(profile, section, key, "<missing>", buffer, sizeof buffer);
        return buffer;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static bool IsLink(const std::string& path) {
        struct stat st;
        // lstat looks at the link itself, so a dangling or looping link still counts; stat would
        // fail on both.
        return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }

    // Sets a file's times to `seconds` ago.
    static void Age(const std::string& path, time_t seconds) {
        const struct timespec then = {time(nullptr) - seconds, 0};
        const struct timespec times[2] = {then, then};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // The names in a folder that start with the saves' temporary prefix.
    static std::vector<std::string> Temporaries(const std::string& folder) {
        std::vector<std::string> names;
        if (DIR* dir = opendir(folder.c_str())) {
            // 8 is the length of ".Tavrin-", so names with malformed endings are listed too.
            while (const dirent* e = readdir(dir))
                if (std::strncmp(e->d_name, ".Tavrin-", 8) == 0) names.push_back(e->d_name);
            closedir(dir);
        }
        return names;
    }

    void MakeReadOnly() const { ASSERT_EQ(chmod(File.c_str(), 0444), 0); }

    // An INI text of n named events, Event0 to Event{n-1}.
    static std::string Events(int n, int first = 0) {
        std::string text;
        // Numbering starts at first: Events(2, 1) gives Event1 and Event2, and Events(3) +
        // Events(1, 4) leaves a gap at Event3.
        for (int i = first; i < first + n; ++i)
            text += "[Event" + std::to_string(i) + "]\r\nName=E" + std::to_string(i) +
                    "\r\nMonth=Feb\r\nDay=03\r\nYear=2010\r\nHour=04\r\nMin=05\r\nSec=06\r\nAmPm=pm\r\n"
                    "TZ=(GMT) Monrovia\r\n";
        return text;
    }
};

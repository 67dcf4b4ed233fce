// A temporary folder with a settings file, and a fresh start state for each settings test.
#pragma once
#include "event_list.h"
#include "selection.h"
#include "profile.h"
#include "settings_keys.h"
#include "settings_path.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class SettingsTest : public ::testing::Test {
protected:
    std::string Folder, File;

    void SetUp() override {
        char name[] = "/tmp/tavrin-settings-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Folder = name;
        File = Folder + "/Tavrin.ini";
        UsePath(File);
        EventList = CreateEventList();
        ASSERT_NE(EventList, nullptr);
        SettingsUsable = 0;
        SettingsWritesAllowed = 1;
        DetachSelection();
        ApplyLoadedColors = nullptr;
    }

    void TearDown() override {
        ReleaseEventBlock(EventList);
        EventList = nullptr;
        std::string command = "chmod -R u+w '" + Folder + "' && rm -rf '" + Folder + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    static void UsePath(const std::string& path) {
        std::strncpy(SettingsPath, path.c_str(), SettingsPathWidth - 1);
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

    std::string Value(const char* section, const char* key) const {
        ProfileFile profile;
        ProfileLoad(File.c_str(), &profile);
        char buffer[256];
        ProfileGetString(profile, section, key, "<missing>", buffer, sizeof buffer);
        return buffer;
    }

    void MakeReadOnly() const { ASSERT_EQ(chmod(File.c_str(), 0444), 0); }

    // An INI text of n named events, Event0 to Event{n-1}.
    static std::string Events(int n, int first = 0) {
        std::string text;
        for (int i = first; i < first + n; ++i)
            text += "[Event" + std::to_string(i) + "]\r\nName=E" + std::to_string(i) +
                    "\r\nMonth=Feb\r\nDay=03\r\nYear=2010\r\nHour=04\r\nMin=05\r\nSec=06\r\nAmPm=pm\r\n"
                    "TZ=(GMT) Monrovia\r\n";
        return text;
    }
};

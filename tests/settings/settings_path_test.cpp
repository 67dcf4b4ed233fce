// Tests of the choice of the settings file from the command-line tail.
#include "settings_path.h"
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

TEST(ChooseSettingsPath, TakesTheWholeTailWhenItNamesAnIniFile) {
    const std::string cwd = CurrentFolder();
    struct Case {
        std::string tail, path;
    } cases[] = {
        {"", cwd + "/Tavrin.ini"},
        {"My.INI", cwd + "/My.INI"},
        {"clock.inix", cwd + "/clock.inix"},
        {"notes.txt", cwd + "/Tavrin.ini"},
        {"clock", cwd + "/Tavrin.ini"},
        {"a.ini second", cwd + "/a.ini second"},
        {"\"quoted.ini\"", cwd + "/\"quoted.ini\""},
        {"/etc/abs.ini", cwd + "/etc/abs.ini"},
        {"sub/../x.ini ", cwd + "/x.ini "},
        {"no-such-folder/x.ini", cwd + "/no-such-folder/x.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        SettingsPath[0] = '\0';
        ChooseSettingsPath(c.tail.c_str());
        EXPECT_EQ(std::string(SettingsPath), c.path);
    }
}

TEST(ChooseSettingsPath, KeepsTheDefaultWhenTheNameDoesNotFit) {
    const std::string fallback = CurrentFolder() + "/Tavrin.ini";
    const size_t room = SettingsPathWidth - 1 - CurrentFolder().size() - 1;  // characters left for the name
    for (const std::string& tail : {std::string(254, 'x') + ".ini", std::string(300, 'y') + ".ini",
                                    std::string(room - 3, 'z') + ".ini"}) {
        SCOPED_TRACE(tail.size());
        ChooseSettingsPath(tail.c_str());
        EXPECT_EQ(std::string(SettingsPath), fallback);
        EXPECT_LT(std::string(SettingsPath).size(), SettingsPathWidth);
    }
    // The longest name that fits is taken.
    const std::string longest = std::string(room - 4, 'w') + ".ini";
    ChooseSettingsPath(longest.c_str());
    EXPECT_EQ(std::string(SettingsPath), CurrentFolder() + "/" + longest);
}

}  // namespace

// Tests of the choice of the settings file from the command-line tail.
#include "settings_path.h"
#include "store_platform.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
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
        {"sub/../x.ini ", cwd + "/sub/../x.ini "},  // ".." is left to the system
        {"./a//./b.ini", cwd + "/a/b.ini"},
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
    const size_t room = SettingsPathLength - CurrentFolder().size() - 1;  // characters left for the name
    for (const std::string& tail : {std::string(254, 'x') + ".ini", std::string(300, 'y') + ".ini",
                                    std::string(room - 3, 'z') + ".ini"}) {
        SCOPED_TRACE(tail.size());
        ChooseSettingsPath(tail.c_str());
        EXPECT_EQ(std::string(SettingsPath), fallback);
        EXPECT_LE(std::string(SettingsPath).size(), SettingsPathLength);
    }
    // The longest name that fits is taken; the limit counts UTF-16 units, not bytes.
    const std::string longest = std::string(room - 4, 'w') + ".ini";
    ChooseSettingsPath(longest.c_str());
    EXPECT_EQ(std::string(SettingsPath), CurrentFolder() + "/" + longest);
    std::string cyrillic;
    for (size_t i = 0; i < room - 4; ++i) cyrillic += "\xd0\x96";
    for (const std::string& name : {cyrillic + ".ini", cyrillic + "x.ini"}) {
        ChooseSettingsPath(name.c_str());
        EXPECT_EQ(std::string(SettingsPath), name.size() == cyrillic.size() + 4 ? CurrentFolder() + "/" + name : fallback);
    }
}

// "lnk/../x.ini" with lnk a link to a folder elsewhere names the x.ini beside that folder,
// as the system opens it, not the x.ini beside lnk.
TEST(ChooseSettingsPath, DotDotBehindALinkedFolderNamesTheFileTheSystemOpens) {
    char name[] = "/tmp/tavrin-path-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string root = name, before = CurrentFolder();
    ASSERT_EQ(mkdir((root + "/here").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/far").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root + "/far/inner").c_str(), 0755), 0);
    ASSERT_EQ(symlink("../far/inner", (root + "/here/lnk").c_str()), 0);
    std::ofstream(root + "/here/x.ini") << "beside the link";
    std::ofstream(root + "/far/x.ini") << "beside the linked folder";
    ASSERT_EQ(chdir((root + "/here").c_str()), 0);
    const std::string here = CurrentFolder();
    ChooseSettingsPath("lnk/../x.ini");
    const std::string chosen = SettingsPath;
    std::string contents;
    const bool read = ReadWholeFile(chosen.c_str(), &contents);
    ASSERT_EQ(chdir(before.c_str()), 0);  // back out of the folder before it goes
    EXPECT_EQ(chosen, here + "/lnk/../x.ini");
    EXPECT_TRUE(read);
    EXPECT_EQ(contents, "beside the linked folder");
    EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

}  // namespace

// Tests of the choice of the settings file from the command-line tail.
#include "settings_path.h"
#include "store/store_platform.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// What the tail names, as Windows writes file names into a command line.
TEST(NameOfTail, QuotesBlanksDrivesAndUncPaths) {
    struct Case {
        const char* tail;
        bool named, absolute;
        const char* name;
    } cases[] = {
        {"", false, false, ""},
        {"clock", false, false, ""},
        {"notes.txt", false, false, ""},
        {"\"notes.txt\"", false, false, ""},
        {"My.INI", true, false, "My.INI"},
        {"clock.inix", true, false, "clock.inix"},  // ".ini" anywhere, as before
        {"a.ini second", true, false, "a.ini second"},
        {"sub\\..\\x.ini ", true, false, "sub\\..\\x.ini "},  // trailing blanks stay when unquoted
        {"..\\up.ini", true, false, "..\\up.ini"},
        {"\"quoted.ini\"", true, false, "quoted.ini"},
        {"\"D:\\My Events\\work.ini\"", true, true, "D:\\My Events\\work.ini"},
        {"\"D:\\My Events\\work.ini\"  ", true, true, "D:\\My Events\\work.ini"},
        {"\"My Events\\work.ini\" /min", true, false, "My Events\\work.ini"},  // quotes around the name within
        {"/min \"a b.ini\"", true, false, "a b.ini"},
        {"\"My Events\"\\work.ini", true, false, "\"My Events\"\\work.ini"},  // the quoted part names no file
        {"\"a.ini", true, false, "\"a.ini"},                          // an unpaired quote stays
        {"\"a.ini\" \"b.ini\"", true, false, "a.ini"},  // the first quoted name
        {"\"\"", false, false, ""},
        {"C:\\data\\events.ini", true, true, "C:\\data\\events.ini"},
        {"z:/data/events.ini", true, true, "z:/data/events.ini"},
        {"C:events.ini", true, false, "C:events.ini"},  // a drive without its root is no full path
        {"\\\\server\\share\\events.ini", true, true, "\\\\server\\share\\events.ini"},
        {"//server/share/events.ini", true, true, "//server/share/events.ini"},
        {"\\events.ini", true, false, "\\events.ini"},  // the current drive's root: relative, as before
        {"/etc/abs.ini", true, false, "/etc/abs.ini"},
        {"1:\\x.ini", true, false, "1:\\x.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        const TailName t = NameOfTail(c.tail);
        EXPECT_EQ(t.Named, c.named);
        EXPECT_EQ(t.Absolute, c.absolute);
        if (c.named) {
            EXPECT_EQ(std::string(t.Name, t.Length), c.name);
        }
    }
}

TEST(ChooseSettingsPath, TakesTheNamedFileRelativeToTheCurrentFolder) {
    const std::string cwd = CurrentFolder();
    struct Case {
        std::string tail, path;
    } cases[] = {
        {"", cwd + "/Tavrin.ini"},
        {"My.INI", cwd + "/My.INI"},
        {"notes.txt", cwd + "/Tavrin.ini"},
        {"a.ini second", cwd + "/a.ini second"},
        {"\"quoted name.ini\"", cwd + "/quoted name.ini"},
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
        EXPECT_EQ(std::string(SettingsPathProblem), "");
        EXPECT_EQ(std::string(SettingsFileName()), c.path);
    }
}

// A name whose full path is past the limit leaves no path at all, never the default file,
// and says why; the limit counts UTF-16 units, not bytes.
TEST(ChooseSettingsPath, NamesNoFileWhenTheFullPathIsPastTheLimit) {
    const std::string cwd = CurrentFolder();
    const size_t room = SettingsPathLength - cwd.size() - 1;  // characters left for the name
    std::string cyrillic;
    for (size_t i = 0; i < room - 4; ++i) cyrillic += "\xd0\x96";
    const std::string tooLong = "its full path cannot be formed within 259 characters";
    struct Case {
        std::string tail;
        bool fits;
    } cases[] = {
        {std::string(room - 4, 'w') + ".ini", true},
        {std::string(room - 3, 'z') + ".ini", false},
        {cyrillic + ".ini", true},
        {cyrillic + "x.ini", false},
        {"\"" + std::string(room - 4, 'q') + ".ini\"", true},
        {"\"" + std::string(room - 3, 'q') + ".ini\"", false},
        {std::string(254, 'x') + ".ini", false},
        {std::string(5000, 'y') + ".ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail.size());
        std::strcpy(SettingsPath, "stale");
        ChooseSettingsPath(c.tail.c_str());
        const TailName t = NameOfTail(c.tail.c_str());
        const std::string name(t.Name, t.Length);
        EXPECT_EQ(std::string(SettingsPath), c.fits ? cwd + "/" + name : "");
        EXPECT_EQ(std::string(SettingsPathProblem), c.fits ? "" : tooLong);
        // Unusable, the name is shown as it was asked for, cut at four times the limit.
        EXPECT_EQ(std::string(SettingsFileName()), c.fits ? cwd + "/" + name : ("./" + name).substr(0, 3120));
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

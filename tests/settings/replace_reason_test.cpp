// Tests that a POSIX replacement that fails always says why, in words that name the cause.
#include "settings_fixture.h"
#include "store/store_platform.h"
#include <filesystem>
#include <functional>

namespace {

using ReplaceReasonTest = SettingsTest;

// Runs ReplaceWholeFile against a table of targets it must refuse, and compares each reason with
// the exact text expected. Each row's path function builds its obstacle in the shared Folder only
// when the loop reaches that row, so the rows use different names there.
TEST_F(ReplaceReasonTest, AReplacementThatFailsAlwaysSaysWhy) {
    const struct {
        const char* what;
        std::function<std::string(const std::string& folder)> path;  // made ready, given the folder
        const char* reason;
        bool needsUser;  // root may write where the mode says not
    } cases[] = {
        {"no name", [](const std::string&) { return std::string(); }, "no file name could be formed", false},
        {"a folder", [](const std::string& f) { std::filesystem::create_directory(f + "/dir.ini"); return f + "/dir.ini"; },
         "is a folder", false},
        {"a read-only file",
         [](const std::string& f) {
             // The temporary stream closes at the end of this statement, so the text is on file
             // before the mode changes.
             std::ofstream(f + "/ro.ini") << "[s]\n";
             std::filesystem::permissions(f + "/ro.ini", std::filesystem::perms::owner_read);
             return f + "/ro.ini";
         },
         "the file is read-only", false},
        {"a missing folder", [](const std::string& f) { return f + "/missing/Tavrin.ini"; }, "No such file or directory", false},
        {"a folder that may not be written",
         [](const std::string& f) {
             std::filesystem::create_directory(f + "/locked");
             // Keeping owner_exec lets names inside be looked up, so the refusal comes from the
             // missing write permission.
             std::filesystem::permissions(f + "/locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
             return f + "/locked/Tavrin.ini";
         },
         "Permission denied", true},
        {"a device", [](const std::string&) { return std::string("/dev/null"); }, "is not a regular file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Root bypasses the folder's mode bits, so the expected refusal would not occur.
        if (c.needsUser && geteuid() == 0) continue;
        const std::string path = c.path(Folder);
        // Declared afresh for each row, so an earlier row's message cannot satisfy the comparison.
        std::string reason;
        EXPECT_FALSE(ReplaceWholeFile(path.c_str(), "[s]\nk=v\n", nullptr, &reason));
        EXPECT_EQ(reason, c.reason);
    }
}

}  // namespace

// The start's note of a recovery copy that did not belong to the settings file: shown once,
// naming where the copy was kept, while the clock runs on the file as it is.
#include "clock_fixture.h"
#include "store/store_win32.h"

namespace {

using SetAsideCopyTest = ClockTest;

TEST_F(SetAsideCopyTest, AStartSaysOnceWhereACopyThatDoesNotBelongWasKept) {
    WriteSettings("[Event0]\r\nName=Mine\r\nMonth=Jan\r\nDay=01\r\nYear=2000\r\n");
    char copy[32];
    std::snprintf(copy, sizeof copy, "tvr%08x.unsaved", static_cast<unsigned>(IdentityHash(IdentityOf(Path().c_str()))));
    WriteSettings("", copy);  // empty: it proves nothing
    Start();
    ASSERT_EQ(Boxes.size(), 1u);
    const std::string shown = Boxes[0].Text;
    const std::string start = "A recovery copy of the settings file was found that does not match the file as it is now, "
                              "so it was not used. It was kept as " + Path(copy) + "-";
    EXPECT_EQ(shown.compare(0, start.size(), start), 0) << shown;
    EXPECT_EQ(shown.size(), start.size() + std::string("YYYYMMDD-HHMMSS.").size()) << shown;
    EXPECT_EQ(Title(), "Mine Tavrin");
    const std::string aside = shown.substr(start.size() - Path(copy).size() - 1, Path(copy).size() + 16);
    EXPECT_NE(GetFileAttributesA(aside.c_str()), INVALID_FILE_ATTRIBUTES) << aside;
    EXPECT_EQ(GetFileAttributesA(Path(copy).c_str()), INVALID_FILE_ATTRIBUTES);
    Close();
    UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    Boxes.clear();
    Start();
    EXPECT_TRUE(Boxes.empty());  // told once
}

}  // namespace

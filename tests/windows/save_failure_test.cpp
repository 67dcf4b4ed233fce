// A save of the clock that the settings file refuses: the user is told once, with the
// reason, at the step or the close that failed; the file keeps what it held; and what was
// lost is stored by the next save that succeeds.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>
#include <string>

#include "clock_fixture.h"

namespace {

class SaveFailureTest : public ClockTest {
protected:
    static std::string Events(int count) {
        std::string text = "[Choice]\r\nEvent=0\r\n";
        for (int i = 0; i < count; ++i)
            text += "[Event" + std::to_string(i) + "]\r\nName=E" + std::to_string(i) +
                    "\r\nMonth=1\r\nDay=1\r\nYear=" + std::to_string(1990 + i) + "\r\nHour=12\r\nMin=0\r\nSec=0\r\nAmPm=am\r\nTZ=0\r\n";
        return text;
    }
    void Step() { SendMessageA(Clock, WM_KEYDOWN, VK_RIGHT, 0); }
};

// What keeps the file from being written: the read-only attribute, or another program that
// holds it open sharing only reads (an editor, a sync client), so that it can be neither
// renamed over nor written.
struct Blocker {
    const char* name;
    const char* reason;  // the reason told, or nullptr: the system's own text
};
void PrintTo(const Blocker& b, std::ostream* out) { *out << b.name; }
const Blocker Blockers[] = {{"read-only", "the file is read-only"}, {"held open", nullptr}};

struct Block {
    std::string path;
    bool readOnly;
    HANDLE held = INVALID_HANDLE_VALUE;
    Block(const std::string& p, bool ro) : path(p), readOnly(ro) {
        if (readOnly) {
            EXPECT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
        } else {
            held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            EXPECT_NE(held, INVALID_HANDLE_VALUE);
        }
    }
    ~Block() {
        if (readOnly) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        else CloseHandle(held);
    }
};

// The clock's title while each box is open.
std::vector<std::string> TitlesAtBoxes;
int RecordBoxAndTitle(HWND owner, const char* text, const char* title, UINT style) {
    TitlesAtBoxes.push_back(owner ? WindowText(owner) : "");
    return RecordBox(owner, text, title, style);
}

// Each blocker in a clock of its own (a start registers the window class, the end of the
// case unregisters it).
class BlockedSave : public SaveFailureTest, public ::testing::WithParamInterface<Blocker> {};

TEST_P(BlockedSave, ARunOfFailedStepsIsToldOnceWithItsReasonAndTheNextSaveStoresTheSelection) {
    const Blocker& b = GetParam();
    {
        WriteSettings(Events(3));
        Start();
        ASSERT_NE(SettingsUsable, 0);
        Boxes.clear();
        TitlesAtBoxes.clear();
        ShowMessageBox = RecordBoxAndTitle;
        const std::string before = ReadSettings();
        {
            Block block(Path(), b.reason != nullptr);
            Step();
            EXPECT_EQ(TitlesAtBoxes, std::vector<std::string>{"E1 Tavrin"}) << "the title names the event shown";
            for (int i = 0; i < 3; ++i) {
                FakeNow += 1;
                Tick();
            }
            Pump();
            Step();
            ASSERT_EQ(Boxes.size(), 1u);
            const std::string start = "Couldn't save settings to " + Path() + ": ";
            EXPECT_EQ(Boxes[0].Text.substr(0, start.size()), start);
            if (b.reason) EXPECT_EQ(Boxes[0].Text, start + b.reason + ".");
            else EXPECT_GT(Boxes[0].Text.size(), start.size() + 2);
            EXPECT_EQ(Boxes[0].Title, "Tavrin");
            EXPECT_EQ(Boxes[0].Style, static_cast<UINT>(MB_ICONINFORMATION));
            EXPECT_EQ(CurrentEvent, 2);  // shown, not saved
        }
        EXPECT_EQ(ReadSettings(), before);
        // The file can be written again: a change of the frame stores the lost selection too.
        SendMessageA(Clock, WM_SYSCOMMAND, CmdNoborder, 0);
        EXPECT_EQ(Value("Choice", "Noborder"), "1");
        EXPECT_EQ(Value("Choice", "Event"), "2");
        Step();
        EXPECT_EQ(Value("Choice", "Event"), "0");
        EXPECT_EQ(Boxes.size(), 1u);
        // A new run of failures, at the close, is told again.
        {
            Block block(Path(), b.reason != nullptr);
            const std::string held = ReadSettings();
            Close();
            ASSERT_EQ(Boxes.size(), 2u);
            EXPECT_EQ(Boxes[1].Text.substr(0, 26), "Couldn't save settings to ");
            EXPECT_EQ(ReadSettings(), held);
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Blockers, BlockedSave, ::testing::ValuesIn(Blockers),
                         [](const ::testing::TestParamInfo<Blocker>& info) { return info.index == 0 ? "ReadOnly" : "HeldOpen"; });

// While a step's save waits for a file that another program holds, the face already shows
// the new event: another thread sees the window's pixels change before the step returns.
TEST_F(SaveFailureTest, AStepIsPaintedBeforeItsSaveWaitsForAHeldFile) {
    WriteSettings(Events(2));
    Start();
    Boxes.clear();
    const std::vector<COLORREF> before = ClientPixels();
    Block block(Path(), false);
    std::atomic<bool> stepping{true}, changed{false};
    std::thread watcher([&] {
        while (stepping && !changed) {
            if (ClientPixels() != before) changed = true;
            Sleep(20);
        }
    });
    Step();
    stepping = false;
    watcher.join();
    EXPECT_TRUE(changed);
    EXPECT_EQ(Boxes.size(), 1u);
}

// A read-only file is read as usual and told of at the first save that it refuses, not at
// start, even when the start's own selection could not be saved (a saved index past the list).
TEST_F(SaveFailureTest, AReadOnlyFileIsToldAtTheFirstSaveThatFailsNotAtStart) {
    std::string text = Events(2);
    text.replace(text.find("Event=0"), 7, "Event=7");
    WriteSettings(text);
    ASSERT_TRUE(SetFileAttributesA(Path().c_str(), FILE_ATTRIBUTE_READONLY));
    Start();
    EXPECT_NE(SettingsUsable, 0);
    EXPECT_TRUE(Boxes.empty()) << "nothing is told at start";
    EXPECT_EQ(Value("Choice", "Event"), "7");
    Step();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Couldn't save settings to " + Path() + ": the file is read-only.");
}

// A file that saves without trouble tells nothing, at a step or at the close.
TEST_F(SaveFailureTest, SavesThatSucceedTellNothing) {
    WriteSettings(Events(2));
    Start();
    Boxes.clear();
    Step();
    Close();
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(Value("Choice", "Event"), "1");
}

}  // namespace

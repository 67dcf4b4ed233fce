// Plays presses, releases and seconds through the real clock and checks the auto-repeat's steps.
#include "auto_repeat.h"
#include "clock_fixture.h"

namespace {

class AutoRepeatTest : public ClockTest {
protected:
    // One action: 'f' a press in the lower half of the step zone (forward), 'b' in its upper
    // half (backward), 'o' a press right of the zone, 'r' the release, 's' a tick with a new
    // second, 't' a tick in the same second, 'm' a pointer movement without a button, 'c'
    // the capture taken by another window.
    void Act(char action) {
        const int h = WindowSize.cy / 2;
        switch (action) {
        case 'f': SendMessageA(Clock, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, h)); break;
        case 'b': SendMessageA(Clock, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(h - 1, h - 1)); break;
        case 'o': SendMessageA(Clock, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(h, 0)); break;
        case 'r': SendMessageA(Clock, WM_LBUTTONUP, 0, 0); break;
        case 's': ++FakeNow; Tick(); break;
        case 't': Tick(); break;
        case 'm': SendMessageA(Clock, WM_MOUSEMOVE, 0, MAKELPARAM(h, 0)); break;
        case 'c': SetCapture(Thief()); break;
        }
    }

    // Another window of the program, to take the pointer capture from the clock.
    HWND Thief() {
        if (!ThiefWindow) ThiefWindow = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        return ThiefWindow;
    }
    void TearDown() override {
        if (ThiefWindow) DestroyWindow(ThiefWindow);
        ClockTest::TearDown();
    }

private:
    HWND ThiefWindow = nullptr;
};

char StateLetter(RepeatState state) {
    switch (state) {
    case RepeatState::Idle: return 'I';
    case RepeatState::Held: return 'H';
    case RepeatState::Repeating: return 'R';
    }
    return '?';
}

TEST_F(AutoRepeatTest, StepsAtThePressSkipsTheFirstSecondThenStepsEachSecondUntilTheRelease) {
    struct Case {
        const char* actions;
        const char* events;  // CurrentEvent after each action, of five events
        const char* states;  // AutoRepeatState after each action
    } cases[] = {
        {"ssmss", "00000", "IIIII"},              // no press: the seconds never step
        {"fsssrss", "1123333", "HRRRIII"},        // forward, wrapping at the end
        {"bsssrs", "443222", "HRRRII"},           // backward, wrapping at the start
        {"fstttsr", "1111122", "HRRRRRI"},        // same-second ticks do not step
        {"frfss", "11223", "HIHRR"},              // a new press skips its first second again
        {"osssr", "00000", "IIIII"},              // right of the zone: a drag, no repeat
        {"fsmsr", "11122", "HRRRI"},              // a movement keeps the repeat going
        {"fscssr", "111111", "HRIIII"},           // a lost capture ends the press: no more steps
        {"fcfss", "11223", "HIHRR"},              // a press after a lost capture repeats anew
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actions);
        WriteSettings(Events(5));
        Start();
        std::string events, states;
        for (const char* a = c.actions; *a; ++a) {
            Act(*a);
            events += static_cast<char>('0' + CurrentEvent);
            states += StateLetter(AutoRepeatState());
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(states, c.states);
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    }
}

}  // namespace

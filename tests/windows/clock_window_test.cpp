// Drives the real clock window: start-up, layout, the tick, stepping, dragging, minimising.
#include "clock_fixture.h"
#include "command_tail.h"
#include "store/store_win32.h"  // SystemReason: the system's own words for an error
#include <algorithm>
#include <cstring>

namespace {

using ClockWindowTest = ClockTest;

TEST_F(ClockWindowTest, FirstRunWritesTheDefaultEventAndTitlesTheWindow) {
    Start();
    EXPECT_EQ(Title(), "Y2k  Tavrin");
    EXPECT_TRUE(Boxes.empty());
    EXPECT_NE(SettingsUsable, 0);
    EXPECT_EQ(Value("Choice", "Pos"), "0, 0");
    EXPECT_EQ(Value("Choice", "Event"), "0");
    EXPECT_EQ(Value("Event0", "TZ"), "(GMT-05:00) Eas");
    EXPECT_TRUE(IsWindowVisible(Clock));
    ASSERT_FALSE(TimerIntervals.empty());
    EXPECT_EQ(TimerIntervals.front(), PollInterval);

    // Close writes the position and ends the loop with exit code 0.
    PlaceClock({40, 50});
    PostMessageA(Clock, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_FALSE(IsWindow(Clock));
    EXPECT_EQ(Value("Choice", "Pos"), "40, 50");
}

TEST_F(ClockWindowTest, AnUnusableSettingsFileWarnsOnceAndSavesNothingButTheFrame) {
    Start("no-such-folder\\clock.ini");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Unable to read or create Initialization file " + Path("no-such-folder\\clock.ini") +
                                 ": " + SystemReason(ERROR_PATH_NOT_FOUND) + ".\r\n\n"
                                 "Your preferences will not be saved for future use.");
    EXPECT_EQ(Boxes[0].Title, "Tavrin");
    EXPECT_EQ(Boxes[0].Style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(SettingsUsable, 0);
    EXPECT_EQ(Title(), "Y2k  Tavrin");
    SendMessageA(Clock, WM_KEYDOWN, VK_RIGHT, 0);
    Close();
    EXPECT_EQ(GetFileAttributesA(Path("no-such-folder").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ClockWindowTest, TheSavedEventIsSelectedAndOneOutsideTheListGivesEventZero) {
    struct Case {
        const char* saved;
        const char* title;
        const char* written;
    } cases[] = {{"2", "E2 Tavrin", "2"}, {"7", "E0 Tavrin", "0"}, {"-1", "E0 Tavrin", "0"}, {"50", "E0 Tavrin", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        WriteSettings(std::string("[Choice]\r\nEvent=") + c.saved + "\r\n" + Events(3));
        Start();
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(Value("Choice", "Event"), c.written);
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    }
}

// Arial's digits (Liberation Sans under Wine) are all one width, so every sample of the
// layout is as wide as the face on show: the window fits that face, less its last blank.
TEST_F(ClockWindowTest, TheWindowIsAsLargeAsTheFaceWithOrWithoutItsFrame) {
    WriteSettings("[Choice]\r\nFontFace=Arial\r\nFontHeight=-20\r\nNoborder=1\r\n" + Events(1));
    Start();
    const SIZE face = TextExtent(Clock, " E0 3/09:05:06 ");
    const RECT bare = Outer();
    EXPECT_EQ(bare.right - bare.left, face.cx);
    EXPECT_EQ(bare.bottom - bare.top, face.cy + 3);
    EXPECT_EQ(LayoutTextLength, 6);  // " E0 3/"

    SendMessageA(Clock, WM_SYSCOMMAND, CmdNoborder, 0);  // the frame comes back
    Pump();
    const RECT framed = Outer();
    EXPECT_EQ(framed.right - framed.left, face.cx + 2 * GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(framed.bottom - framed.top, face.cy + 3 + 2 * GetSystemMetrics(SM_CYDLGFRAME));
    EXPECT_EQ(Value("Choice", "Noborder"), "0");
}

TEST_F(ClockWindowTest, AnItalicFontMeasuresTheSecondTrailingBlankToo) {
    WriteSettings("[Choice]\r\nFontFace=Arial\r\nFontHeight=-20\r\nFontItalic=1\r\nNoborder=1\r\n" + Events(1));
    Start();
    const SIZE italic = TextExtent(Clock, " E0 3/09:05:06  ");
    EXPECT_EQ(WindowSize.cx, italic.cx);
    EXPECT_GT(italic.cx, TextExtent(Clock, " E0 3/09:05:06 ").cx);
}

TEST_F(ClockWindowTest, ANewDayDigitOrDayCountMakesANewLayout) {
    WriteSettings("[Choice]\r\nFontFace=Arial\r\nFontHeight=-20\r\n" + Events(1));
    FakeNow = 946684800 + 9 * 86400 + 86399;  // day 9, last second
    Start();
    EXPECT_EQ(LayoutTextLength, 6);
    EXPECT_EQ(LayoutDays, 9);
    const LONG nineWide = WindowSize.cx;
    ++FakeNow;
    Tick();
    Pump();
    EXPECT_EQ(LayoutTextLength, 7);  // day 10: one digit more
    EXPECT_EQ(LayoutDays, 10);
    EXPECT_GT(WindowSize.cx, nineWide);
    EXPECT_EQ(Outer().right - Outer().left, WindowSize.cx);

    FakeNow += 86400;
    Tick();
    Pump();
    EXPECT_EQ(LayoutTextLength, 7);
    EXPECT_EQ(LayoutDays, 11);  // same length, yet laid out anew
}

TEST_F(ClockWindowTest, ANewSecondRepaintsTheSecondsAndANewMinuteTheWholeWindow) {
    Start();
    RECT client;
    GetClientRect(Clock, &client);
    ValidateRect(Clock, nullptr);

    Tick();  // the same second: nothing to paint, polled again soon
    const RECT nothing = UpdateRect();
    EXPECT_TRUE(IsRectEmpty(&nothing));
    EXPECT_EQ(TimerIntervals.back(), PollInterval);

    ++FakeNow;  // 06 to 07 seconds
    Tick();
    EXPECT_EQ(TimerIntervals.back(), NextSecondInterval);
    RECT seconds = UpdateRect();
    EXPECT_EQ(seconds.left, SecondsRect.left);
    EXPECT_GT(seconds.left, client.right / 2);
    EXPECT_EQ(seconds.right, client.right);
    Pump();

    FakeNow += 53;  // to the next minute of the distance
    Tick();
    RECT whole = UpdateRect();
    EXPECT_TRUE(EqualRect(&whole, &client));
    EXPECT_TRUE(SecondsRectStale);
    Pump();
    EXPECT_FALSE(SecondsRectStale);

    SlowFlag = 1;  // every second repaints the whole window
    ++FakeNow;
    Tick();
    whole = UpdateRect();
    EXPECT_TRUE(EqualRect(&whole, &client));
}

TEST_F(ClockWindowTest, TheMinuteAroundTheInstantTruncatesTowardZero) {
    Start();
    struct Case {
        int32_t from, to;
        bool whole;
    } cases[] = {{-60, -59, true}, {-59, -1, false}, {-1, 0, false}, {0, 59, false}, {59, 60, true}, {60, 61, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        FakeNow = TargetInstant + c.from;
        Tick();
        Pump();
        RECT client;  // the sign and day count change the layout, so measured each time
        GetClientRect(Clock, &client);
        FakeNow = TargetInstant + c.to;
        Tick();
        RECT r = UpdateRect();
        EXPECT_EQ(EqualRect(&r, &client) != 0, c.whole);
        Pump();
    }
}

TEST_F(ClockWindowTest, TheFacePaintsItsColoursAndASecondsRepaintLeavesTheRestUntouched) {
    WriteSettings("[Choice]\r\nPos=100, 100\r\nNoborder=1\r\n" + Events(1));
    Start();
    SetWindowPos(Clock, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(Clock);
    Pump();
    HDC screen = GetDC(nullptr);
    const RECT r = Outer();
    int text = 0, background = 0, other = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = GetPixel(screen, x, y);
            if (c == RGB(0, 255, 190)) ++text;
            else if (c == RGB(0, 0, 0)) ++background;
            else ++other;
        }
    EXPECT_GT(text, 20);
    EXPECT_GT(background, text);

    // Paint a marker over the left part, then let only the seconds repaint.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HDC dc = GetDC(Clock);
    RECT left = {0, 0, 5, 5};
    FillRect(dc, &left, red);
    ReleaseDC(Clock, dc);
    DeleteObject(red);
    ++FakeNow;
    Tick();
    Pump();
    EXPECT_EQ(GetPixel(screen, r.left + 2, r.top + 2), RGB(255, 0, 0)) << "left of the seconds stays as it was";
    ReleaseDC(nullptr, screen);
}

TEST_F(ClockWindowTest, KeysAndTheStepZoneStepThroughTheEventsWithWrapAround) {
    WriteSettings(Events(3));
    Start();
    struct Step {
        WPARAM key;
        int event;
    } keys[] = {{VK_LEFT, 2}, {VK_UP, 1}, {VK_RIGHT, 2}, {VK_DOWN, 0}, {'A', 0}, {VK_SPACE, 0}};
    for (const Step& s : keys) {
        SendMessageA(Clock, WM_KEYDOWN, s.key, 0);
        EXPECT_EQ(CurrentEvent, s.event) << "key " << s.key;
    }
    EXPECT_EQ(Title(), "E0 Tavrin");
    EXPECT_EQ(Value("Choice", "Event"), "0");

    const int h = WindowSize.cy / 2;
    struct Press {
        int x, y, event;
    } presses[] = {{h - 1, 0, 2}, {h - 1, h, 0}, {h, 0, 0}, {0, h - 1, 2}};
    for (const Press& p : presses) {
        SCOPED_TRACE(p.x * 100 + p.y);
        PostPointer(WM_LBUTTONDOWN, MK_LBUTTON, ClientToScreenPoint(p.x, p.y));
        PostPointer(WM_LBUTTONUP, 0, ClientToScreenPoint(0, 0));
        EXPECT_EQ(CurrentEvent, p.event);
    }
}

TEST_F(ClockWindowTest, AHeldPressStepsAtOnceThenAtEachSecondAfterTheFirst) {
    WriteSettings(Events(5));
    Start();
    const POINT inZone = ClientToScreenPoint(0, WindowSize.cy / 2);  // lower half: forward
    PostPointer(WM_LBUTTONDOWN, MK_LBUTTON, inZone);
    EXPECT_EQ(CurrentEvent, 1);
    EXPECT_EQ(AutoRepeatState(), RepeatState::Held);
    const int expected[] = {1, 2, 3, 4, 0};  // none at the first new second, then one each
    for (int e : expected) {
        Tick();  // the same second changes nothing
        ++FakeNow;
        Tick();
        EXPECT_EQ(CurrentEvent, e);
    }
    PostPointer(WM_LBUTTONUP, 0, inZone);
    EXPECT_EQ(AutoRepeatState(), RepeatState::Idle);
    for (int i = 0; i < 3; ++i) {
        ++FakeNow;
        Tick();
    }
    EXPECT_EQ(CurrentEvent, 0);
}

TEST_F(ClockWindowTest, DraggingMovesTheWindowByThePointersMovementAndSavesOnlyAtTheEnd) {
    WriteSettings("[Choice]\r\nPos=300, 200\r\n" + Events(1));
    Start();
    EXPECT_EQ(Outer().left, 300);
    POINT p = ClientToScreenPoint(WindowSize.cy, 2);  // right of the step zone
    PostPointer(WM_LBUTTONDOWN, MK_LBUTTON, p);
    for (int i = 0; i < 4; ++i) {
        p.x -= 70, p.y -= 50;  // faster than a small window is wide: the capture keeps it
        PostPointer(WM_MOUSEMOVE, MK_LBUTTON, p);
    }
    PostPointer(WM_LBUTTONUP, 0, p);
    EXPECT_EQ(WindowPos.x, 20);
    EXPECT_EQ(WindowPos.y, 0);
    EXPECT_EQ(Outer().left, 20);
    EXPECT_EQ(Outer().top, 0);
    EXPECT_EQ(DragOrigin, NoDrag);
    EXPECT_EQ(CurrentEvent, 0);
    EXPECT_EQ(Value("Choice", "Pos"), "300, 200");
    Close();
    EXPECT_EQ(Value("Choice", "Pos"), "20, 0");
}

TEST_F(ClockWindowTest, DoubleClickMinimisesAndRestoreBringsTheClockBack) {
    WriteSettings(Events(2));
    Start();
    EXPECT_EQ(MenuState(0) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(MenuState(1) & MF_GRAYED, 0u);
    SendMessageA(Clock, WM_LBUTTONDBLCLK, 0, MAKELPARAM(WindowSize.cy, 2));
    Pump();
    EXPECT_TRUE(IsIconic(Clock));
    EXPECT_EQ(MenuState(0) & MF_GRAYED, 0u);
    EXPECT_EQ(MenuState(1) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(MenuState(2) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(CurrentEvent, 0);

    TimerIntervals.clear();
    SendMessageA(Clock, WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump();
    EXPECT_FALSE(IsIconic(Clock));
    ASSERT_EQ(TimerIntervals.size(), 1u);
    EXPECT_EQ(TimerIntervals[0], PollInterval);
    EXPECT_EQ(MenuState(0) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));

    // A double click in the step zone steps twice instead.
    SendMessageA(Clock, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, WindowSize.cy));
    SendMessageA(Clock, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(0, WindowSize.cy));
    SendMessageA(Clock, WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(IsIconic(Clock));
    EXPECT_EQ(CurrentEvent, 0);

    // The minimise command from the menu does the same as the double click.
    SendMessageA(Clock, WM_COMMAND, SC_MINIMIZE, 0);
    Pump();
    EXPECT_TRUE(IsIconic(Clock));
    EXPECT_EQ(MenuState(1) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
}

TEST_F(ClockWindowTest, ARefusedTimerAsksAndCancelEndsOrClosesTheClock) {
    RefuseTimers = true;
    BoxAnswer = IDCANCEL;
    Clock = StartClock(GetModuleHandleA(nullptr), "", &ExitCode);
    EXPECT_EQ(Clock, nullptr);
    EXPECT_EQ(ExitCode, 0);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Too many clocks or timers!");
    EXPECT_EQ(Boxes[0].Style, static_cast<UINT>(MB_ICONWARNING | MB_RETRYCANCEL));
    UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    Pump();

    // Refused at a restore: the window closes, its position saved.
    RefuseTimers = false;
    BoxAnswer = IDOK;
    Start();
    SendMessageA(Clock, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    PlaceClock({12, 34});
    RefuseTimers = true;
    BoxAnswer = IDCANCEL;
    SendMessageA(Clock, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsWindow(Clock));
    EXPECT_EQ(Value("Choice", "Pos"), "12, 34");
}

TEST_F(ClockWindowTest, AClassThatCannotBeRegisteredIsReportedWithANonzeroExitCode) {
    WNDCLASSEXA taken = {};
    taken.cbSize = sizeof taken;
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = GetModuleHandleA(nullptr);
    taken.lpszClassName = ProgramName;
    ASSERT_NE(RegisterClassExA(&taken), 0);  // the name is taken, so the clock's own fails
    const int before = LiveGdiObjects();
    EXPECT_EQ(StartClock(GetModuleHandleA(nullptr), "", &ExitCode), nullptr);
    EXPECT_NE(ExitCode, 0);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    EXPECT_EQ(LiveGdiObjects(), before) << "the class brush is not left behind";
    EXPECT_EQ(GetFileAttributesA(Path().c_str()), INVALID_FILE_ATTRIBUTES) << "nothing was written";
}

TEST_F(ClockWindowTest, TheSystemMenuHoldsThePlatformItemsAndTheProgramsOwn) {
    WriteSettings("[Choice]\r\nNoborder=1\r\n" + Events(1));
    Start();
    // Wine adds an item of its own after Close; the program's items are the last seven.
    const int count = GetMenuItemCount(SystemMenu);
    ASSERT_GE(count, 13);
    const UINT platform[] = {SC_RESTORE, SC_MOVE, SC_MINIMIZE, 0, SC_CLOSE};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetMenuItemID(SystemMenu, i), platform[i]) << i;
    EXPECT_EQ(GetMenuItemID(SystemMenu, count - 8), 0u) << "a separator before the program's items";
    const UINT ids[] = {32, 48, 64, 80, 96, 112, 128};
    const char* texts[] = {"Always on &Top", "&Events...", "&Font...", "C&haracter Color...",
                           "&Background Color...", "&Noborder", "&About..."};
    for (int i = 0; i < 7; ++i) {
        char text[64];
        GetMenuStringA(SystemMenu, count - 7 + i, text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, texts[i]);
        EXPECT_EQ(GetMenuItemID(SystemMenu, count - 7 + i), ids[i]);
    }
    EXPECT_EQ(GetMenuState(SystemMenu, CmdNoborder, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(GetWindowLongA(Clock, GWL_STYLE) & WS_DLGFRAME, 0);
}

TEST_F(ClockWindowTest, ThousandsOfTicksAndPaintsLeaveNoDrawingObjectBehind) {
    const int before = LiveGdiObjects();
    Start();
    const int running = LiveGdiObjects();
    EXPECT_EQ(running, before + 2);  // the class brush and the font
    for (int i = 0; i < 3000; ++i) {
        ++FakeNow;
        Tick();
        UpdateWindow(Clock);
        if (i % 500 == 0) SendMessageA(Clock, WM_KEYDOWN, VK_RIGHT, 0);
    }
    Pump();
    EXPECT_EQ(LiveGdiObjects(), running);
    Close();
    EXPECT_EQ(LiveGdiObjects(), before);
}

TEST_F(ClockWindowTest, AChangeOfTheRegionalSettingsLaysTheFaceOutAnew) {
    Start();
    Pump();
    SendMessageA(Clock, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("Intl"));
    EXPECT_EQ(LayoutTextLength, 0);
    Pump();
    EXPECT_NE(LayoutTextLength, 0);
}

TEST_F(ClockWindowTest, APositionOnNoMonitorIsBroughtOntoTheNearestOne) {
    WriteSettings("[Choice]\r\nPos=30000, 20000\r\n" + Events(1));
    Start();
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    const RECT r = Outer();
    EXPECT_EQ(r.right, work.right);
    EXPECT_EQ(r.bottom, work.bottom);
    Close();
    EXPECT_EQ(Value("Choice", "Pos"), std::to_string(r.left) + ", " + std::to_string(r.top));
}

// Each tick moves the seconds on within one minute (08 to 12, so the tens digit changes
// too) and repaints only SecondsRect; a whole repaint of the same instant must then change
// nothing. The clock starts with these Choice lines and one event of this name.
class SecondsRepaintTest : public ClockTest {
protected:
    void ExpectSecondsRepaintsMatchWholeOnes(const std::string& choice, const std::string& name) {
        WriteSettings("[Choice]\r\nNoborder=1\r\n" + choice + EventNamed(name));
        FakeNow = 946684800 + 3 * 86400 + 9 * 3600 + 5 * 60 + 8;  // 3 days 09:05:08 after the event
        Start();
        UpdateWindow(Clock);
        for (int second = 9; second <= 12; ++second) {
            ++FakeNow;
            Tick();
            RECT client, update = UpdateRect();
            GetClientRect(Clock, &client);
            ASSERT_FALSE(EqualRect(&update, &client)) << "a seconds-only repaint";
            UpdateWindow(Clock);
            const std::vector<COLORREF> seconds = ClientPixels();
            InvalidateRect(Clock, nullptr, FALSE);
            UpdateWindow(Clock);
            const std::vector<COLORREF> whole = ClientPixels();
            ASSERT_EQ(seconds.size(), whole.size());
            int differing = 0, firstX = -1;
            for (size_t i = 0; i < whole.size(); ++i)
                if (seconds[i] != whole[i] && differing++ == 0) firstX = int(i % size_t(client.right));
            EXPECT_EQ(differing, 0) << "at second " << second << ", first at x " << firstX << "; SecondsRect from "
                                    << SecondsRect.left;
        }
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    }
};

// Names with "&" show whether what is drawn is what SecondsRect was measured on, and names in
// other scripts whether both are the text as drawn, in UTF-16.
TEST_F(SecondsRepaintTest, ASecondsRepaintShowsWhatAWholeRepaintOfTheSameInstantShows) {
    const char* const fonts[] = {"", "FontFace=Arial\r\nFontHeight=-20\r\n"};
    const char* const names[] = {"R&D", "a&&b", "W&", "plain",
                                 "\xe6\x9d\xb1\xe4\xba\xac\xe3\x82\xbf\xe3\x83\xaf\xe3\x83\xbc",  // 東京タワー
                                 "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1",
                                 "e\xcc\x81 \xf0\x9f\x98\x80",
                                 "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d",  // שלום עולם
                                 "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 2"};                          // مرحبا 2
    for (const char* font : fonts) {
        for (const char* name : names) {
            SCOPED_TRACE(std::string(name) + (*font ? " in Arial" : " in the default font"));
            ExpectSecondsRepaintsMatchWholeOnes(font, name);
        }
    }
}

// Faces raster and scalable, from a few pixels to 72 points, plain, bold and italic (run at
// 96, 120, 144 and 192 dpi). Tahoma Bold 20 is the default face at 120 dpi, where its glyphs
// are drawn narrower than GetTextExtentPoint32W measures the whole face.
TEST_F(SecondsRepaintTest, ASecondsRepaintShowsWhatAWholeRepaintShowsInEveryFont) {
    const char* const fonts[] = {
        "",  // the stock system font, a raster face
        "FontFace=Tahoma\r\nFontHeight=20\r\nFontWeight=700\r\n",
        "FontFace=Tahoma\r\nFontHeight=-9\r\n",
        "FontFace=Tahoma\r\nFontHeight=-15\r\nFontItalic=1\r\n",
        "FontFace=Arial\r\nFontHeight=-20\r\nFontItalic=1\r\n",
        "FontFace=Arial\r\nFontHeight=-13\r\nFontWeight=700\r\nFontItalic=1\r\n",
        "FontFace=Times New Roman\r\nFontHeight=-96\r\nFontWeight=700\r\n",  // 72 points at 96 dpi
        "FontFace=Times New Roman\r\nFontHeight=-96\r\nFontItalic=1\r\n",
        "FontFace=Courier New\r\nFontHeight=-24\r\nFontWeight=700\r\nFontItalic=1\r\n",
        "FontFace=MS Sans Serif\r\nFontHeight=13\r\n",  // raster faces
        "FontFace=MS Sans Serif\r\nFontHeight=16\r\nFontWeight=700\r\nFontItalic=1\r\n",
        "FontFace=Small Fonts\r\nFontHeight=-7\r\n",
        "FontFace=Courier\r\nFontHeight=16\r\nFontItalic=1\r\n",
        "FontFace=Fixedsys\r\nFontHeight=15\r\n",
    };
    for (const char* font : fonts) {
        SCOPED_TRACE(*font ? font : "the default font");
        ExpectSecondsRepaintsMatchWholeOnes(font, "R&D");
    }
}

TEST_F(ClockWindowTest, TheEndOfTheSessionSavesThePositionAsClosingDoes) {
    WriteSettings("[Choice]\r\nPos=300, 200\r\n" + Events(1));
    Start();
    struct Case {
        const char* story;
        UINT message;
        WPARAM wParam;
        LRESULT result;
        bool saves;
    } cases[] = {
        {"asked whether the session may end", WM_QUERYENDSESSION, 0, TRUE, true},
        {"the session ends", WM_ENDSESSION, TRUE, 0, true},
        {"the session goes on after all", WM_ENDSESSION, FALSE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        const std::string before = Value("Choice", "Pos");
        DragBy(-20, 10);
        const std::string moved = std::to_string(WindowPos.x) + ", " + std::to_string(WindowPos.y);
        ASSERT_NE(moved, before);
        EXPECT_EQ(Value("Choice", "Pos"), before) << "a drag alone saves nothing";
        EXPECT_EQ(SendMessageA(Clock, c.message, c.wParam, ENDSESSION_LOGOFF), c.result);
        EXPECT_EQ(Value("Choice", "Pos"), c.saves ? moved : before);
        EXPECT_TRUE(IsWindow(Clock));
    }
}

// The platform's move loop, moved by the pointer and ended with Enter: the window is centred
// under the pointer before the loop starts, and where the loop leaves it is the position kept.
TEST_F(ClockWindowTest, TheMoveCommandCentresTheWindowUnderThePointerAndKeepsWhereTheMoveEnds) {
    WriteSettings("[Choice]\r\nPos=100, 100\r\n" + Events(1));
    Start();
    static RECT atStart;  // the window when the move loop begins
    static WNDPROC clockProc;
    atStart = {};
    clockProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Clock, GWLP_WNDPROC));
    SetWindowLongPtrA(Clock, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                          if (m == WM_ENTERSIZEMOVE) GetWindowRect(h, &atStart);
                          return CallWindowProcA(clockProc, h, m, w, l);
                      }));
    // Queued before the command: a pointer movement (posted messages carry the pointer's
    // position at posting) and Enter, which ends the loop; the pointer then rests at 400, 300.
    const POINT pointer = {400, 300};
    SetCursorPos(pointer.x + 60, pointer.y + 40);
    PostMessageA(Clock, WM_MOUSEMOVE, 0, 0);
    SetCursorPos(pointer.x, pointer.y);
    PostMessageA(Clock, WM_KEYDOWN, VK_RETURN, 1);
    SendMessageA(Clock, WM_SYSCOMMAND, SC_MOVE, 0);
    EXPECT_EQ(atStart.left, pointer.x - WindowSize.cx / 2);
    EXPECT_EQ(atStart.top, pointer.y - WindowSize.cy / 2);
    const RECT after = Outer();
    EXPECT_TRUE(after.left != atStart.left || after.top != atStart.top) << "the pointer moved the window";
    EXPECT_EQ(WindowPos.x, after.left);
    EXPECT_EQ(WindowPos.y, after.top);
    EXPECT_EQ(Value("Choice", "Pos"), "100, 100");
    Close();
    EXPECT_EQ(Value("Choice", "Pos"), std::to_string(after.left) + ", " + std::to_string(after.top));
}

// The built program beside this test program: build/windows/window/Tavrin.exe.
std::string ProgramPath() {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string path = self;
    for (int up = 0; up < 3; ++up) path = path.substr(0, path.find_last_of("\\/"));
    return path + "\\window\\Tavrin.exe";
}

// The program started as a shortcut set to "Minimized" starts it: the show command comes
// with the start-up information, and the platform would apply it to the first window shown.
TEST_F(ClockWindowTest, AStartAskedToShowMinimisedShowsTheClockNormally) {
    const std::string program = ProgramPath();
    if (GetFileAttributesA(program.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no " << program;
    WriteSettings(Events(1));
    for (WORD show : {SW_SHOWMINIMIZED, SW_MINIMIZE, SW_SHOWMINNOACTIVE}) {
        SCOPED_TRACE(show);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = show;
        PROCESS_INFORMATION started = {};
        std::string command = "\"" + program + "\"";
        ASSERT_TRUE(CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, Folder.c_str(),
                                   &startup, &started));
        HWND clock = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            clock = ClockOfProcess(started.dwProcessId);
            return clock && IsWindowVisible(clock);
        })) << "the clock was never shown";
        WaitForInputIdle(started.hProcess, 10000);  // its start-up done, its loop waiting
        if (clock) {
            EXPECT_FALSE(IsIconic(clock));
            RECT r;
            GetWindowRect(clock, &r);
            EXPECT_GT(r.right - r.left, 1) << "laid out and shown at its size";
            PostMessageA(clock, WM_CLOSE, 0, 0);
        } else {
            TerminateProcess(started.hProcess, 1);
        }
        EXPECT_EQ(WaitForSingleObject(started.hProcess, 10000), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(started.hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }
}

// An event at the given date, 00:00:00 UTC (a zone text of no label), in slot `slot`.
std::string EventOn(const char* month, const char* day, const char* year, const std::string& name = "E0",
                    int slot = 0) {
    return "[Event" + std::to_string(slot) + "]\r\nName=" + name + "\r\nMonth=" + month + "\r\nDay=" + day +
           "\r\nYear=" + year + "\r\nHour=00\r\nMin=00\r\nSec=00\r\nAmPm=24\r\nTZ=(GMT)\r\n";
}

// With the event at 0, the seconds either side of 2^31 and of -2^31 are one second apart,
// in one minute of the distance and on one side of the event: only the seconds repaint.
TEST_F(ClockWindowTest, TheTickCountsOnAcrossTheEndsOfThe32BitRange) {
    WriteSettings(EventOn("Jan", "01", "1970"));
    Start();
    ASSERT_EQ(TargetInstant, 0);
    const int64_t two31 = int64_t{1} << 31;
    struct Case {
        int64_t boundary;
        int32_t prefixLength;  // " E0 24855/" after the event, " E0 -24855/" before it
    } cases[] = {{two31, 10}, {-two31, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boundary);
        FakeNow = c.boundary - 1;
        Tick();
        Pump();
        EXPECT_EQ(LastInstant, c.boundary - 1);
        Tick();  // the same second: polled again, nothing to paint
        EXPECT_EQ(TimerIntervals.back(), PollInterval);
        RECT r = UpdateRect();
        EXPECT_TRUE(IsRectEmpty(&r));
        FakeNow = c.boundary;
        Tick();
        EXPECT_EQ(TimerIntervals.back(), NextSecondInterval);
        EXPECT_EQ(LastInstant, c.boundary);
        r = UpdateRect();
        EXPECT_EQ(r.left, SecondsRect.left) << "the same minute of the distance";
        Pump();
        EXPECT_EQ(LayoutTextLength, c.prefixLength);
        EXPECT_EQ(LayoutDays, 24855);
    }
}

// An event at the end of year 9999, seen from 2000: seven digits of days, and the window
// holds the whole face.
TEST_F(ClockWindowTest, ASevenDigitDayCountIsLaidOutWhole) {
    WriteSettings("[Choice]\r\nFontFace=Arial\r\nFontHeight=-20\r\nNoborder=1\r\n" + EventOn("Dec", "31", "9999"));
    FakeNow = 946684800;  // 2000-01-01 00:00:00 UTC, 2921939 days before
    Start();
    EXPECT_EQ(LayoutDays, 2921939);
    EXPECT_EQ(LayoutTextLength, 13);  // " E0 -2921939/"
    EXPECT_EQ(WindowSize.cx, TextExtent(Clock, " E0 -2921939/00:00:00 ").cx);  // Arial's digits are all one width
    HDC dc = GetDC(Clock);
    const char face[] = " E0 -2921939/00:00:00 ";
    SIZE extent;
    GetTextExtentPoint32A(dc, face, static_cast<int>(std::strlen(face)), &extent);
    ReleaseDC(Clock, dc);
    RECT client;
    GetClientRect(Clock, &client);
    EXPECT_GE(client.right, extent.cx);
}

// The window formats its own title: the whole 50-character display name, or none at all,
// in any script (50 Cyrillic letters, 25 characters outside the BMP).
TEST_F(ClockWindowTest, TheTitleIsTheDisplayNameAndTheProgramsName) {
    std::string cyrillic, astral;
    for (int i = 0; i < 50; ++i) cyrillic += "\xd0\x96";
    for (int i = 0; i < 25; ++i) astral += "\xf0\x9f\x98\x80";
    for (const std::string& name : {std::string(50, 'n'), cyrillic, astral}) {
        SCOPED_TRACE(name);
        WriteSettings(EventOn("Jan", "01", "2000", name) + EventOn("Jan", "01", "2000", "|only a note", 1));
        Start();
        EXPECT_EQ(Title(), name + " Tavrin");
        SendMessageA(Clock, WM_KEYDOWN, VK_RIGHT, 0);
        EXPECT_EQ(Title(), " Tavrin");
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
    }
}

// A file that does not decode without loss shows what it could read, says why at start, and
// is never written over.
TEST_F(ClockWindowTest, AFileThatCannotBeDecodedWithoutLossIsNamedWithWhyAndKeptAsItIs) {
    std::string bytes = "\xFF\xFE";  // UTF-16LE with an odd last byte
    for (const char c : std::string("[Event0]\r\nName=W")) bytes += std::string{c, '\0'};
    bytes += 'x';
    WriteSettings(bytes);
    Start();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, "Unable to read Initialization file " + Path() +
                                 ": it is not valid UTF-16 (an odd length or an unpaired surrogate).\r\n\n"
                                 "Your preferences will not be saved for future use.");
    EXPECT_EQ(SettingsUsable, 0);
    EXPECT_EQ(Title(), "W\xef\xbf\xbd Tavrin");
    SendMessageA(Clock, WM_KEYDOWN, VK_RIGHT, 0);
    Close();
    EXPECT_TRUE(ReadSettings() == bytes);
}

}  // namespace

namespace {

// Folders below the test's folder, removed with what they hold when the test ends.
class NamedFileTest : public ClockTest {
protected:
    std::vector<std::string> Made;
    void MakeFolder(const std::string& name) {
        ASSERT_TRUE(CreateDirectoryA(Path(name.c_str()).c_str(), nullptr)) << name;
        Made.push_back(name);
    }
    void TearDown() override {
        ClockTest::TearDown();  // first out of the folders
        for (auto name = Made.rbegin(); name != Made.rend(); ++name) {
            const std::string folder = Folder + "\\" + *name;
            WIN32_FIND_DATAA found;
            HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &found);
            if (h != INVALID_HANDLE_VALUE) {
                do DeleteFileA((folder + "\\" + found.cFileName).c_str());
                while (FindNextFileA(h, &found));
                FindClose(h);
            }
            RemoveDirectoryA(folder.c_str());
        }
        RemoveDirectoryA(Folder.c_str());
    }
    bool Exists(const std::string& path) const { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
};

// The tail as a shortcut, a drop or a shell writes it: the file it names is read and written,
// from whichever folder the clock starts in, and no Tavrin.ini appears there.
TEST_F(NamedFileTest, TheFileThatTheTailNamesIsReadAndWritten) {
    MakeFolder("My Events");
    MakeFolder("data");
    MakeFolder("elsewhere");
    struct Case {
        std::string startIn, tail, file;
    } cases[] = {
        {"elsewhere", "\"" + Folder + "\\My Events\\work.ini\"", "My Events\\work.ini"},
        {"", "\"My Events\\work.ini\" ", "My Events\\work.ini"},
        {"elsewhere", Folder + "\\data\\events.ini", "data\\events.ini"},
        {"elsewhere", Folder + "/data/slashes.ini", "data\\slashes.ini"},
        {"elsewhere", "..\\data\\up.ini", "data\\up.ini"},
        {"data", "sub\\..\\dots.ini", "data\\dots.ini"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail);
        const std::string name = "Case " + std::to_string(++n);
        const std::string file = Path(c.file.c_str());
        std::ofstream(file, std::ios::binary) << EventNamed(name);
        SetCurrentDirectoryA(Path(c.startIn.c_str()).c_str());
        Boxes.clear();
        Start(c.tail.c_str());
        EXPECT_EQ(std::string(SettingsPath), file);
        EXPECT_EQ(Title(), name + " Tavrin");
        EXPECT_TRUE(Boxes.empty());
        PlaceClock({30 + n, 40});
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
        SetCurrentDirectoryA(Folder.c_str());
        EXPECT_EQ(Value("Choice", "Pos", c.file.c_str()), std::to_string(30 + n) + ", 40");
        EXPECT_FALSE(Exists(Path((c.startIn + "\\Tavrin.ini").c_str())));
    }
}

// Drive and UNC names are full paths of their own, whatever the current folder; Win32 only
// resolves their dots and slashes.
TEST_F(NamedFileTest, DriveAndUncNamesAreTakenAsTheyAre) {
    const struct {
        const char* tail;
        const char* path;
    } cases[] = {
        {"\"D:\\My Events\\work.ini\"", "D:\\My Events\\work.ini"},
        {"Z:\\data\\events.ini", "Z:\\data\\events.ini"},
        {"Z:/data/./events.ini", "Z:\\data\\events.ini"},
        {"C:\\a\\..\\b.ini", "C:\\b.ini"},
        {"\\\\server\\share\\events.ini", "\\\\server\\share\\events.ini"},
        {"\"\\\\server\\my share\\e.ini\"", "\\\\server\\my share\\e.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        ChooseSettingsPath(c.tail);
        EXPECT_EQ(std::string(SettingsPath), c.path);
        EXPECT_EQ(std::string(SettingsPathProblem), "");
    }
}

// A name past the path limit is named in the start's warning with why; no default file takes
// its place, and nothing is written, not even the frame.
TEST_F(NamedFileTest, ANamePastThePathLimitIsWarnedAboutAndNothingIsCreated) {
    const std::string absolute = Folder + "\\" + std::string(260 - Folder.size(), 'n') + ".ini";
    const std::string relative = std::string(256, 'r') + ".INI";
    for (const std::string& tail : {"\"" + absolute + "\"", absolute, relative, "\"" + relative + "\" "}) {
        SCOPED_TRACE(tail);
        const std::string named = tail.find(relative) != std::string::npos ? ".\\" + relative : absolute;
        Boxes.clear();
        Start(tail.c_str());
        ASSERT_EQ(Boxes.size(), 1u);
        // The name is broken into lines that fit on a screen; joined, the text reads whole.
        std::string joined = Boxes[0].Text;
        for (size_t at; (at = joined.find("\r\n")) != std::string::npos && joined[at + 2] != '\n';) joined.erase(at, 2);
        EXPECT_EQ(joined, "Unable to read Initialization file " + named +
                              ": its full path cannot be formed within 259 characters.\r\n\n"
                              "Your preferences will not be saved for future use.");
        std::istringstream lines(Boxes[0].Text);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 100u) << line;
        EXPECT_EQ(Boxes[0].Style & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_EQ(Title(), "Y2k  Tavrin");
        SendMessageA(Clock, WM_SYSCOMMAND, CmdNoborder, 0);
        SendMessageA(Clock, WM_KEYDOWN, VK_RIGHT, 0);
        Close();
        UnregisterClassA(ProgramName, GetModuleHandleA(nullptr));
        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((Folder + "\\*").c_str(), &found);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        std::vector<std::string> names;
        do
            if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0) names.push_back(found.cFileName);
        while (FindNextFileA(h, &found));
        FindClose(h);
        EXPECT_EQ(names, std::vector<std::string>());
    }
}

}  // namespace

namespace {

// The tail behind the program's name, as the settings path is chosen from it.
TEST(TailOfCommandLine, SkipsTheProgramsNameAndTheBlanksBehindIt) {
    const struct {
        const wchar_t* line;
        const char* tail;
    } cases[] = {
        {L"Tavrin.exe", ""},
        {L"", ""},
        {L"Tavrin.exe my.ini", "my.ini"},
        {L"Tavrin.exe \t my.ini  ", "my.ini  "},  // blanks at the end stay
        {L"\"C:\\Program Files\\Tavrin.exe\" \"D:\\My Events\\work.ini\"", "\"D:\\My Events\\work.ini\""},
        {L"\"C:\\Tavrin\\Tavrin.exe\"my.ini", "my.ini"},
        {L"\"C:\\unclosed quote.exe my.ini", ""},
        {L"C:\\Tavrin\\Tavrin.exe\tsub\\a b.ini", "sub\\a b.ini"},
        {L"Tavrin.exe \x0416\x0443\x043a\\\x6771\x4eac.ini", "\xd0\x96\xd1\x83\xd0\xba\\\xe6\x9d\xb1\xe4\xba\xac.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        EXPECT_EQ(TailOfCommandLine(c.line), c.tail);
    }
}

}  // namespace
